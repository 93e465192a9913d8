// GUI::DefaultSlider: a thin track panel and a thumb panel dragged along it.
#pragma once

#include "korvan2utils/gui/Panel.h"
#include "korvan2utils/gui/Skin.h"
#include "korvan2utils/gui/Slider.h"
#include "korvan2utils/gui/ValueRange.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

// A slider that keeps its value in a range and its look in two panels placed by Update. The mouse
// handlers share the drag flag and the last pointer position, and feed relative movement into the
// value.
class DefaultSlider : public Slider
{
public:
    explicit DefaultSlider(Skin* skin);

    void SetMin(float min) override;
    void SetMax(float max) override;
    void SetSensitivity(float sensitivity) override;
    void SetValue(float value) override;
    float GetMin() override { return range.min; }
    float GetMax() override { return range.max; }
    float GetSensitivity() override { return sensitivity; }
    float GetValue() override { return range.value; }

    Panel* GetTrack() { return track; }
    Panel* GetThumb() { return thumb; }

    void Update(Widget* self) override;
    void Invalidate(Widget* self) override;
    void OnMouseDown(Widget* sender, Input::MouseEvent event) override;
    void OnMouseMove(Widget* sender, Input::MouseEvent event) override;
    void OnMouseButtonReleased(Widget* sender, int button) override;

private:
    ValueRange range;
    // Value units added per pixel of horizontal drag.
    float sensitivity;
    bool layoutStale;
    bool dragging;
    Panel* track;
    Panel* thumb;
    // Pointer position at the press or at the latest move of a drag, from which the next move is
    // measured; it means nothing while no drag is on.
    Math::Vector2t<int> lastPointer;
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan
