// Studio::Root: the studio's top widget, whose layout element gathers those of its tool windows.
#pragma once

#include "korvan2utils/gui/Widget.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

class Root : public GUI::Widget
{
public:
    // Draws nothing yet: the studio root makes its blitter once it draws.
    Root() : GUI::Widget(nullptr) {}
    virtual ~Root() {}

    // A new element named "studio_root".
    virtual Xml::Element* SaveToXml();
};

} // namespace Studio
} // namespace Utils
} // namespace Korvan
