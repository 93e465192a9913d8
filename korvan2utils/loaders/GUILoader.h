// Loaders::GUILoader: the resource service that builds widgets from the elements of the studio's layout
// file, with the skin and the studio root registered with the resource proxy.
#pragma once

#include "korvan/math/Vector2t.h"
#include "korvan2utils/resources/ResourceProxy.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{
class Widget;
}
namespace Xml
{
class Element;
}
namespace Loaders
{

class GUILoader : public ResourceProxy::Service
{
public:
    // The descriptor names an element registered with the proxy or else an XML file, whose root element
    // is taken. The widget comes with its creation reference.
    Object* Load(ResourceType type, String descriptor, ResourceProxy* proxy) override;
    void GetSupportedTypes(Array<ResourceType>* types) override;
    String GetName() override;

    // "(x, y)" with any '(', ')' and spaces; each piece a number truncated toward zero. Anything but two
    // pieces, or a number beyond the int range, is "Invalid Vector2 String".
    static Math::Vector2t<int> parseVector2(String text);

private:
    static GUI::Widget* Build(Xml::Element* element, ResourceProxy* proxy);
};

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
