// Studio::TrackWidget: the background follows the row's size.
#include "korvan2utils/studio/TrackWidget.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

// Stretches a translucent white rectangle over the whole widget, and does so lazily: Invalidate
// only marks the widget dirty, and the next Update addressed to it copies the current size and
// clears the mark.
TrackWidget::TrackWidget(GUI::Skin* skin) : GUI::Widget(skin->GetBlitter()), background(nullptr), dirty(true)
{
    background = new GUI::Rectangle(skin->GetBlitter());
    AddChild(background);
}

void TrackWidget::Update(GUI::Widget* self)
{
    if (self != this || !dirty)
        return;
    background->SetSize(GetSize());
    background->SetPosition(0, 0);
    background->SetColor(Math::Vector4t<unsigned char>(255, 255, 255, 100));
    dirty = false;
}

void TrackWidget::Invalidate(GUI::Widget*)
{
    dirty = true;
}

} // namespace Studio
} // namespace Utils
} // namespace Korvan
