// XmlLoader: the resource service that parses XML documents with TinyXML into read-only engine trees.
#pragma once

#include "korvan2utils/resources/ResourceProxy.h"
#include "korvan2utils/xml/Document.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

class XmlLoader : public ResourceProxy::Service
{
public:
    virtual Object* Load(ResourceType type, String descriptor, ResourceProxy* proxy);
    virtual void GetSupportedTypes(Array<ResourceType>* types);
    virtual String GetName();

    // Parses the bytes (a zero byte ends them) into a new document, or throws the parser's description;
    // a document that yields no root element throws "XML document has no root element".
    static Xml::Document* Parse(const unsigned char* data, int length);
};

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
