// GUI::SaveLayout: the root widget's element tree in a writable document, through the engine's writer.
#include "korvan2utils/gui/SaveLayout.h"

#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/xml/RWDocument.h"
#include "korvan2utils/xml/Writer.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

void SaveLayout(Resource<Widget, ResourceTypeGUIWidget> root,
                Resource<IO::Stream, ResourceTypeOutputStream> stream)
{
    Xml::Element* tree = root.Get()->SaveToXml();
    if (!tree)
        throw Exception("GUI::SaveLayout(): The root widget has no layout to save");
    Managed<Xml::RWDocument> document(Xml::RWDocument::Create(tree));
    Xml::WriteDocument(Resource<Xml::Document, ResourceTypeXmlDocument>(document.Get()), stream);
}

} // namespace GUI
} // namespace Utils
} // namespace Korvan
