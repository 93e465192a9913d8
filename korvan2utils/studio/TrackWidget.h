// Studio::TrackWidget: the light background of one track group's row in the sequencer's timeline.
#pragma once

#include "korvan2utils/gui/Image.h"
#include "korvan2utils/gui/Skin.h"
#include "korvan2utils/gui/Widget.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

class TrackWidget : public GUI::Widget
{
public:
    explicit TrackWidget(GUI::Skin* skin);

    GUI::Rectangle* GetBackground() { return background; }

    void Update(GUI::Widget* self) override;
    void Invalidate(GUI::Widget* self) override;

private:
    GUI::Rectangle* background;
    bool dirty;
};

} // namespace Studio
} // namespace Utils
} // namespace Korvan
