// Studio::Root: the studio's top widget.
#include "korvan2utils/studio/Root.h"

#include "korvan2utils/xml/RWElement.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

Xml::Element* Root::SaveToXml()
{
    Xml::RWElement* element = Xml::RWElement::Create();
    element->SetName(String("studio_root"));
    return element;
}

} // namespace Studio
} // namespace Utils
} // namespace Korvan
