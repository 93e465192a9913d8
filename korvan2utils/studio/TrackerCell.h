// Studio::TrackerCell: one cell of the tracker's grid: the key of one track at one row, shown as an
// editable value over a background coloured by the row's shade and the cell's status, with a strip at
// the right edge coloured by the key's interpolation.
#pragma once

#include "korvan/math/Vector4t.h"
#include "korvan2utils/gui/Image.h"
#include "korvan2utils/gui/TextBox.h"
#include "korvan2utils/gui/Widget.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

class Tracker;

class TrackerCell : public GUI::Widget
{
public:
    // Status values: the background colour tells them apart.
    enum
    {
        StatusInvalid = 0,
        StatusOffRow = 1,
        StatusCrowded = 2,
        StatusNormal = 3
    };

    TrackerCell(Tracker* tracker, int column, int row);
    ~TrackerCell() override;

    void SetShade(Math::Vector4t<unsigned char> shade);
    void SetStatus(int status);
    int GetStatus() const { return status; }
    void SetInterpolation(int mode);
    int GetInterpolation() const { return interpolation; }
    void ShowKey(float left, float right, int interpolation);
    void Clear();
    bool HasKey() const { return hasKey; }
    virtual void BeginEdit();

    GUI::TextBox* GetTextBox() { return textBox; }
    GUI::Rectangle* GetBackground() { return background; }
    GUI::Rectangle* GetIndicator() { return indicator; }

    void Update(GUI::Widget* self) override;
    void Invalidate(GUI::Widget* self) override;
    void OnKey(GUI::Widget* sender, int key, int kind) override;
    void OnNotify(GUI::Widget* sender, int code, GUI::Widget* source) override;

    // "%.3f" without trailing zeros and point: 1.5, 2, 0.
    static String FormatValue(float value);

private:
    void Retype(int mode);

    int column;
    int row;
    Math::Vector4t<unsigned char> shade;
    int interpolation;
    Tracker* tracker;
    GUI::Rectangle* background;
    GUI::Rectangle* indicator;
    GUI::TextBox* textBox;
    bool dirty;
    float leftValue;
    float rightValue;
    bool hasKey;
    int status;
    bool ignoreNextChange;
    // The text the cell itself last wrote: a notification of it is no edit, however many refreshes wrote
    // it before the text box told of the change.
    String shownText;
    // The text the box last told of.
    String toldText;

    // Shared by all cells: the focus moves between them.
    static bool shiftHeld;
    static bool edgeReached;
};

} // namespace Studio
} // namespace Utils
} // namespace Korvan
