// GUI::TextBox: the key table, the caret, selection and text quads, and the change notification.
#include "korvan2utils/gui/TextBox.h"

#include "korvan/input/Key.h"
#include "korvan/math/Scalar.h"
#include "korvan/platform/Clock.h"

#include <cmath>
#include <cstdint>

namespace Korvan
{
namespace Utils
{
namespace GUI
{

// Edits a line of text held as a character array, with a caret index and an anchor marking the
// other end of a selection. Key events change the array and the indices and set flags; Update uses
// the flags to rebuild the caret, selection and text drawings, and notifies the parent of text
// changes. Key events also go to the parent after they have been handled here.
TextBox::TextBox(Draw2D::Blitter* blitter)
    : Widget(blitter), color(0, 0, 0, 0), overwrite(false), shiftHeld(false), caretChanged(false),
      textChanged(false), caret(0), selecting(false), anchor(0)
{
}

// Selects the whole text, so the first character typed replaces it.
void TextBox::BeginEdit()
{
    anchor = 0;
    caret = characters.GetCount();
    selecting = true;
    caretChanged = true;
}

void TextBox::EndEdit()
{
    selecting = false;
    caretChanged = true;
}

void TextBox::SetText(String text)
{
    // Setting the same text again leaves caret and selection alone and causes no notification.
    if (text == GetText())
        return;
    characters.Clear();
    for (int i = 0; i < text.GetLength(); ++i)
        characters.Add(text.GetChar(i));
    caret = characters.GetCount();
    // A running selection keeps its anchor, but never beyond the new end.
    if (anchor > caret)
        anchor = caret;
    caretChanged = true;
    textChanged = true;
}

String TextBox::GetText()
{
    return String(characters.GetData() ? characters.GetData() : "", characters.GetCount());
}

// The anchor stays, so a running selection stretches or shrinks to the new caret.
void TextBox::SetCaret(int c)
{
    if (c == caret)
        return;
    caret = c;
    caretChanged = true;
}

void TextBox::MoveCaret(int to)
{
    if (to != caret)
    {
        caret = to;
        caretChanged = true;
    }
}

// Closes the gap by copying the tail down. In "abcdef" with anchor 1 and caret 4, "ef" moves to
// index 1, leaving "aef" and the caret at 1. The anchor is not moved, so callers must end the
// selection afterwards.
void TextBox::DeleteSelection()
{
    int lo = Math::Min(caret, anchor), hi = Math::Max(caret, anchor);
    int length = characters.GetCount();
    for (int i = hi; i < length; ++i)
        characters[lo + i - hi] = characters[i];
    characters.SetCount(length - (hi - lo));
    caret = lo;
    caretChanged = true;
    textChanged = true;
}

void TextBox::OnKey(Widget*, int key, int kind)
{
    int length = characters.GetCount();
    if (kind == Input::KeyEventCharacter)
    {
        // Control codes such as backspace, 8, are ignored here; the editing keys act on key-down
        // events below.
        if (key >= 32 && key <= 255)
        {
            if (selecting)
            {
                if (HasSelection())
                    DeleteSelection();
                // Ended even when nothing was selected. Shift starts a selection at the caret, so
                // typing a capital would otherwise leave the anchor behind and select the new
                // letter.
                selecting = false;
            }
            char c = static_cast<char>(key);
            // At the end of the text there is nothing to overwrite, so the character is inserted
            // there in both modes.
            if (overwrite && caret < characters.GetCount())
                characters[caret] = c;
            else
            {
                characters.AddEmpty();
                // Runs from the back so that no character is overwritten before it has moved:
                // inserting "c" at 2 in "abd" first copies "d" to index 3.
                for (int i = characters.GetCount() - 1; i > caret; --i)
                    characters[i] = characters[i - 1];
                characters[caret] = c;
            }
            caret++;
            caretChanged = true;
            textChanged = true;
        }
    }
    else if (kind == Input::KeyEventDown)
    {
        switch (key)
        {
        case Input::KeyShift:
            shiftHeld = true;
            // A repeated key-down, or Shift on an existing selection, keeps the anchor.
            if (!selecting)
            {
                selecting = true;
                anchor = caret;
            }
            break;
        case Input::KeyArrowLeft:
            if (!selecting || shiftHeld)
            {
                if (caret > 0)
                    MoveCaret(caret - 1);
            }
            else
            {
                // Without Shift, an arrow collapses the selection to its end on that side instead
                // of stepping: with caret 5 and anchor 2, left goes to 2 and right to 5. The caret
                // may already be there, in which case MoveCaret sets no flag, hence the explicit
                // one.
                MoveCaret(Math::Min(caret, anchor));
                selecting = false;
                caretChanged = true;
            }
            break;
        case Input::KeyArrowRight:
            if (!selecting || shiftHeld)
            {
                if (caret < length)
                    MoveCaret(caret + 1);
            }
            else
            {
                MoveCaret(Math::Max(caret, anchor));
                selecting = false;
                caretChanged = true;
            }
            break;
        case Input::KeyHome:
        case Input::KeyEnd:
            if (selecting && !shiftHeld)
            {
                selecting = false;
                caretChanged = true;
            }
            MoveCaret(key == Input::KeyHome ? 0 : length);
            break;
        case Input::KeyInsert:
            overwrite = !overwrite;
            break;
        case Input::KeyDelete:
        case Input::KeyBackspace:
            if (HasSelection())
            {
                DeleteSelection();
                selecting = false;
            }
            else if (key == Input::KeyDelete)
            {
                if (caret < length)
                {
                    characters.RemoveAt(caret);
                    textChanged = true;
                    caretChanged = true;
                }
            }
            else if (caret > 0)
            {
                // The caret steps back first, so the character to remove is the one now at the
                // caret.
                MoveCaret(caret - 1);
                characters.RemoveAt(caret);
                // With Shift held the anchor must follow, or it would stay one place past the
                // caret and mark a character as selected.
                if (selecting)
                    anchor = caret;
                textChanged = true;
            }
            break;
        default:
            break;
        }
    }
    else if (kind == Input::KeyEventUp && key == Input::KeyShift)
        shiftHeld = false;
    // Runs after the edit, so the parent already reads the new text here; OnNotify comes later,
    // from Update.
    if (GetParent())
        GetParent()->OnKey(this, key, kind);
}

void TextBox::OnFocusLost(Widget*)
{
    EndEdit();
}

// The drawings hold window coordinates and the clip rectangle, so both must be rebuilt. As a side
// effect the parent gets OnNotify even though the text is the same.
void TextBox::Invalidate(Widget*)
{
    caretChanged = true;
    textChanged = true;
}

int TextBox::Distance(Typography::FontFace* font, int index)
{
    int d = 0;
    // The cast undoes the sign that codes above 127 may take when stored as char. An index equal
    // to the length is valid and gives the caret place after the last character.
    for (int i = 0; i < index; ++i)
        d += font->GetAdvance(static_cast<unsigned char>(characters[i]));
    return d;
}

void TextBox::Update(Widget* self)
{
    if (self != this)
        return;
    Draw2D::Blitter* blitter = GetBlitter();
    Math::Vector2t<int> at = GetParentOrigin() + GetPosition();
    Math::Rect clip = GetClipRect();
    if (caretChanged)
    {
        Typography::FontFace* font = GetFontFacePointer();
        int* table = blitter->PinFont(font, 1);
        Bitmap2D* bar = font->GetGlyphBitmap('|');
        int16_t barWidth = static_cast<int16_t>(bar->GetWidth()),
                barHeight = static_cast<int16_t>(bar->GetHeight());
        Draw2D::Quad q = {static_cast<int16_t>(at.x + Distance(font, caret)),
                          static_cast<int16_t>(at.y),
                          barWidth,
                          barHeight,
                          static_cast<int16_t>(clip.left),
                          static_cast<int16_t>(clip.top),
                          static_cast<int16_t>(clip.right),
                          static_cast<int16_t>(clip.bottom),
                          color,
                          table[static_cast<unsigned char>('|')]};
        caretQuads = blitter->CreateQuads(1, &q);
        if (HasSelection())
        {
            int from = Distance(font, Math::Min(caret, anchor)),
                to = Distance(font, Math::Max(caret, anchor));
            // Height, top and clip come from the caret quad. With advances of 8, anchor 1 and
            // caret 4, the bar starts at 8 and is 24 wide.
            Draw2D::Quad s = q;
            s.x = static_cast<int16_t>(at.x + from);
            s.width = static_cast<int16_t>(to - from);
            s.color = Math::Vector4t<unsigned char>(204, 204, 204, 255);
            s.bitmap = 0;
            selectionQuads = blitter->CreateQuads(1, &s);
        }
        caretChanged = false;
    }
    if (textChanged)
    {
        // Called before the text is rebuilt and the flag cleared, so a SetText made by the parent
        // in OnNotify is drawn in this pass and causes no second notification.
        if (GetParent())
            GetParent()->OnNotify(this, 0, nullptr);
        if (characters.GetCount() == 0)
            textQuads = nullptr;
        else
            textQuads = new Typography::Text(blitter, GetFontFacePointer(), color, GetText(), at, clip, 1);
        textChanged = false;
    }
    // The caret blinks with focus, shown for the first half of each unit of clock time.
    bool caretShown = HasFocus() && std::fmod(static_cast<float>(GetClockTime()), 1.0f) < 0.5f;
    // Drawn first so that the text lies on top. The quads outlive the selection they were built
    // for, hence the HasSelection test.
    if (HasSelection() && selectionQuads.IsValid())
        blitter->DrawQuads(selectionQuads.Get());
    if (caretShown)
        blitter->DrawQuads(caretQuads.Get());
    if (textQuads.IsValid())
        textQuads->Draw();
}

} // namespace GUI
} // namespace Utils
} // namespace Korvan
