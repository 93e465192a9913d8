// GUI::DefaultScrollBar: a track panel and a thumb panel whose length shows the page's share of the steps.
#pragma once

#include "korvan2utils/gui/Panel.h"
#include "korvan2utils/gui/ScrollBar.h"
#include "korvan2utils/gui/Skin.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

// A scroll bar whose position lives in one fraction, with its pixel geometry cached between
// layouts. Callers set the steps and page size and read the position back as a step; the mouse
// handlers change the same fraction while a drag is on.
class DefaultScrollBar : public ScrollBar
{
public:
    explicit DefaultScrollBar(Skin* skin);

    void SetStepCount(int count) override;
    int GetStepCount() override { return stepCount; }
    void SetScrollPosition(int position) override;
    int GetScrollPosition() override;
    void SetPageSize(int size) override;
    int GetPageSize() override { return pageSize; }
    void SetHorizontal() override;
    void SetVertical() override;

    Panel* GetThumb() { return thumb; }

    void Update(Widget* self) override;
    void Invalidate(Widget* self) override;
    void OnMouseDown(Widget* sender, Input::MouseEvent event) override;
    void OnMouseMove(Widget* sender, Input::MouseEvent event) override;
    void OnMouseButtonReleased(Widget* sender, int button) override;

private:
    int Axis(Input::MouseEvent event);
    int AbsoluteAxis();

    float fraction;
    // Distance along the axis from the thumb's start to the pointer at the press; used only while
    // dragging.
    int grabOffset;
    int stepCount;
    int pageSize;
    // This and the thumb length are in pixels along the current axis, and stay 0 until the first
    // Update.
    int trackLength;
    int thumbLength;
    int thumbOffset;
    bool dragging;
    bool horizontal;
    bool layoutStale;
    Panel* track;
    Panel* thumb;
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan
