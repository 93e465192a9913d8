// GUI::DefaultButton: a bevel panel with a centred label and a hover glow that follows the clock.
#pragma once

#include "korvan2utils/gui/Button.h"
#include "korvan2utils/gui/Label.h"
#include "korvan2utils/gui/Panel.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

class DefaultButton : public Button
{
public:
    // segments: the nine bitmaps of the background panel.
    DefaultButton(Draw2D::Blitter* blitter, const BitmapResource* segments);

    void SetText(String text) override;
    String GetText() override { return text; }

    Panel* GetBackground() { return background; }
    Label* GetLabel() { return label; }

    void Update(Widget* self) override;
    void Invalidate(Widget* self) override;
    void OnMouseEnter(Widget* sender) override;
    void OnMouseLeave(Widget* sender) override;
    void OnMouseDown(Widget* sender, Input::MouseEvent event) override;
    void OnMouseUp(Widget* sender, Input::MouseEvent event) override;
    void OnMouseButtonReleased(Widget* sender, int button) override;
    void OnDoubleClick(Widget* sender, Input::MouseEvent event) override;

private:
    Panel* background;
    Label* label;
    String text;
    bool animating;
    bool hover;
    bool pressed;
    double pressTime;
    double lastActiveTime;
    double hoverStartTime;
    double glow;
    double pressDepth;
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan
