// Studio::TrackerCell: colours, showing and typing keys, and the cell's navigation keys.
#include "korvan2utils/studio/TrackerCell.h"

#include "korvan/core/Exception.h"
#include "korvan/input/Key.h"
#include "korvan/input/KeyEvent.h"
#include "korvan2utils/studio/Tracker.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

// Translates between a key and its text. The tracker's Refresh pushes keys in through ShowKey and
// Clear, and typing returns through OnNotify, which parses the text and calls the tracker's SetKey
// or RemoveKey. shownText is the text that matches the cell's present state and toldText the last
// one judged, which keeps the cell's own writes from being taken for typing. The flags here are
// static because the focus can pass to another cell while Shift is still down.
bool TrackerCell::shiftHeld = false;
bool TrackerCell::edgeReached = false;

namespace
{

typedef Math::Vector4t<unsigned char> Rgba;

// Hold is red, cosine green, and linear or an unknown mode blue.
Rgba IndicatorColor(int mode)
{
    switch (mode)
    {
    case InterpolationModeHold:
        return Rgba(255, 0, 0, 255);
    case InterpolationModeCosine:
        return Rgba(0, 255, 0, 255);
    default:
        return Rgba(0, 0, 255, 255);
    }
}

} // namespace

TrackerCell::TrackerCell(Tracker* tracker, int column, int row)
    : GUI::Widget(tracker->GetBlitter()), column(column), row(row), shade(255, 255, 255, 255),
      interpolation(InterpolationModeLinear), tracker(tracker), background(nullptr), indicator(nullptr),
      textBox(nullptr), dirty(true), leftValue(0.0f), rightValue(0.0f), hasKey(false), status(StatusNormal),
      ignoreNextChange(false)
{
    background = new GUI::Rectangle(GetBlitter());
    background->SetColor(Rgba(255, 255, 255, 255));
    indicator = new GUI::Rectangle(GetBlitter());
    indicator->SetColor(Rgba(255, 255, 255, 255));
    indicator->SetColor(IndicatorColor(interpolation));
    textBox = new GUI::TextBox(GetBlitter());
    textBox->SetColor(Rgba(0, 0, 0, 255));
    AddChild(background);
    AddChild(textBox);
    AddChild(indicator);
    SetClipping(true);
}

TrackerCell::~TrackerCell() {}

void TrackerCell::SetShade(Rgba s)
{
    shade = s;
    // The background is derived from the shade and the status, so it is worked out again. The
    // indicator takes the plain shade and stays unobtrusive until SetInterpolation colours it for
    // a key.
    SetStatus(status);
    indicator->SetColor(shade);
}

// Tints the row's shade instead of replacing it, so the stripes stay visible. A shade of 239 gives
// (239, 239, 0) off the row, (239, 119, 0) when crowded and (239, 0, 0) when invalid.
void TrackerCell::SetStatus(int s)
{
    status = s;
    switch (s)
    {
    case StatusOffRow:
        background->SetColor(Rgba(shade.x, shade.y, 0, 255));
        break;
    case StatusCrowded:
        background->SetColor(Rgba(shade.x, static_cast<unsigned char>(shade.y / 2), 0, 255));
        break;
    case StatusInvalid:
        background->SetColor(Rgba(shade.x, 0, 0, 255));
        break;
    default:
        background->SetColor(shade);
        break;
    }
}

void TrackerCell::SetInterpolation(int mode)
{
    interpolation = mode;
    indicator->SetColor(IndicatorColor(mode));
}

String TrackerCell::FormatValue(float value)
{
    String text = String::Format("%.3f", static_cast<double>(value));
    int length = text.GetLength();
    const char* c = text.GetCString();
    // Zeros go first and then the bare point: "1.500" ends as "1.5" and "2.000" as "2". The point
    // stops the loop, so "100.000" keeps the zeros of 100. Values that round to 0.000 show "0".
    while (length > 0 && c[length - 1] == '0')
        --length;
    if (length > 0 && c[length - 1] == '.')
        --length;
    return text.SubString(0, length);
}

void TrackerCell::ShowKey(float left, float right, int mode)
{
    if (!hasKey || left != leftValue || right != rightValue)
    {
        leftValue = left;
        rightValue = right;
        // Set before the text box changes, so OnNotify recognises the text and does not store it
        // as a key. That matters because the text is rounded: 0.12345 shows "0.123" while
        // leftValue keeps the full value. Equal sides show one number, others two, such as "1,
        // 2.5".
        shownText = left == right ? FormatValue(left) : FormatValue(left) + String(", ") + FormatValue(right);
        textBox->SetText(shownText);
        hasKey = true;
        ignoreNextChange = true;
    }
    SetInterpolation(mode);
}

void TrackerCell::Clear()
{
    // Text that was told and refused goes as a key's does: the cell may show another row next. Text not yet
    // told stays, to be judged at the next update.
    if (hasKey || (textBox->GetLength() > 0 && textBox->GetText() == toldText))
    {
        shownText = String("");
        textBox->SetText(shownText);
        ignoreNextChange = true;
        hasKey = false;
    }
    if (status != StatusNormal)
    {
        background->SetColor(shade);
        status = StatusNormal;
    }
}

void TrackerCell::BeginEdit()
{
    textBox->Focus();
    textBox->BeginEdit();
}

void TrackerCell::Update(GUI::Widget* self)
{
    if (self != this || !dirty)
        return;
    Math::Vector2t<int> size = GetSize();
    textBox->SetSize(size);
    background->SetSize(size);
    indicator->SetSize(5, size.y);
    indicator->SetPosition(size.x - 5, 0);
    dirty = false;
}

void TrackerCell::Invalidate(GUI::Widget*)
{
    dirty = true;
}

// Judges the text box's content after a change. Text that cannot be used turns the cell invalid
// and leaves the stored key as it was.
void TrackerCell::OnNotify(GUI::Widget*, int, GUI::Widget*)
{
    ignoreNextChange = false;
    String text = textBox->GetText();
    toldText = text;
    // An invalid cell goes on even with the known text: after "1" was spoiled and typed back, the
    // values match, no key is written, and the status returns to normal at the end.
    if (text == shownText && status != StatusInvalid)
        return;
    try
    {
        if (text.GetLength() > 0)
        {
            Array<float> values;
            text.ToArray(values);
            float left, right;
            if (values.GetCount() == 1)
                left = right = values[0];
            else if (values.GetCount() == 2)
            {
                left = values[0];
                right = values[1];
            }
            else
            {
                SetStatus(StatusInvalid);
                return;
            }
            shownText = text;
            // Another spelling of the same numbers, such as "1.0" for "1", updates shownText but
            // writes no key.
            if (!hasKey || left != leftValue || right != rightValue)
            {
                leftValue = left;
                rightValue = right;
                tracker->SetKey(column, row, left, right, interpolation);
                hasKey = true;
            }
        }
        else if (hasKey)
        {
            // Emptying the text deletes the row's keys. Without a key there is nothing to delete,
            // and only the status is reset.
            shownText = text;
            tracker->RemoveKey(column, row);
            hasKey = false;
        }
        if (status != StatusNormal)
            SetStatus(StatusNormal);
    }
    catch (const Exception&)
    {
        SetStatus(StatusInvalid);
    }
}

void TrackerCell::Retype(int mode)
{
    if (!hasKey || interpolation == mode)
        return;
    // Writes the stored values back with the new mode, not the rounded text. A cell without a key
    // is left alone, so F5 to F7 create none.
    SetInterpolation(mode);
    tracker->SetKey(column, row, leftValue, rightValue, mode);
}

void TrackerCell::OnKey(GUI::Widget*, int key, int kind)
{
    // Handled before the filter below, which drops events other than key down.
    if (key == Input::KeyShift && kind == Input::KeyEventUp)
        shiftHeld = false;
    if (kind != Input::KeyEventDown)
        return;
    switch (key)
    {
    case Input::KeyShift:
        shiftHeld = true;
        break;
    case Input::KeyTab:
        // The target may lie one past the grid; FocusCell scrolls to it.
        tracker->FocusCell(shiftHeld ? column - 1 : column + 1, row);
        break;
    case Input::KeyArrowUp:
        tracker->FocusCell(column, row - 1);
        break;
    case Input::KeyArrowDown:
        tracker->FocusCell(column, row + 1);
        break;
    case Input::KeyPageUp:
        tracker->FocusCell(column, row - 16);
        break;
    case Input::KeyPageDown:
        tracker->FocusCell(column, row + 16);
        break;
    case Input::KeyArrowLeft:
    case Input::KeyArrowRight:
    {
        bool left = key == Input::KeyArrowLeft;
        int edge = left ? 0 : textBox->GetLength();
        // Away from the edge, or with a selection, the arrow does not leave the cell.
        if (textBox->GetCaret() != edge || textBox->HasSelection())
            break;
        // With a key in the cell, the first arrow press at the edge only sets the flag and the
        // second one leaves. A cell without a key is left at the first press. The flag is cleared
        // before moving so that the next cell starts afresh.
        if (edgeReached || !hasKey)
        {
            edgeReached = false;
            tracker->FocusCell(left ? column - 1 : column + 1, row);
        }
        else
            edgeReached = true;
        break;
    }
    case Input::KeyHome:
    case Input::KeyEnd:
        // Home and End count as the first press at the edge, so one arrow press there leaves the
        // cell.
        edgeReached = true;
        break;
    case Input::KeyF5:
        Retype(InterpolationModeLinear);
        break;
    case Input::KeyF6:
        Retype(InterpolationModeCosine);
        break;
    case Input::KeyF7:
        Retype(InterpolationModeHold);
        break;
    default:
        break;
    }
}

} // namespace Studio
} // namespace Utils
} // namespace Korvan
