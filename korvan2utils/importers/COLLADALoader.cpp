// COLLADALoader: the XML document of the descriptor, parsed and built into a scene.
#include "korvan2utils/importers/COLLADALoader.h"

#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/importers/collada/Parser.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/scenegraph/Scene.h"
#include "korvan2utils/xml/Document.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

Object* COLLADALoader::Load(ResourceType, String descriptor, ResourceProxy* proxy)
{
    Resource<Xml::Document, ResourceTypeXmlDocument> xml(proxy, descriptor);
    Xml::Element* root = xml.Get()->GetRoot();
    if (!root)
        throw Exception("COLLADA: document has no root element");
    Managed<COLLADA::Parser> parser(new COLLADA::Parser(root));
    return parser->BuildScene(proxy);
}

void COLLADALoader::GetSupportedTypes(Array<ResourceType>* types)
{
    types->Add(ResourceTypeScene);
}

String COLLADALoader::GetName()
{
    return String("COLLADALoader");
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
