// XmlLoader: TinyXML parsing of a document's bytes from the program-wide proxy.
#include "korvan2utils/loaders/XmlLoader.h"

#include "korvan/core/Buffer.h"
#include "korvan/core/Exception.h"
#include "korvan2utils/loaders/TiXmlDocumentWrapper.h"
#include "korvan2utils/loaders/XmlNesting.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/xml/Nesting.h"

#include <tinyxml.h>

#include <cstring>

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

Xml::Document* XmlLoader::Parse(const unsigned char* data, int length)
{
    // The parser wants a terminated text; the buffer has no terminator of its own. In a UTF-8 document
    // the parser steps over a multi-byte character whole, also when its lead byte is the last one, so
    // the terminator is followed by as many zero bytes as such a step can pass.
    const int padding = 4;
    char* text = new char[length + 1 + padding];
    if (length > 0)
        std::memcpy(text, data, length);
    std::memset(text + length, 0, 1 + padding);
    // The parser recurses once per element level.
    if (XmlNesting::Depth(text, length, Xml::MaxElementDepth) > Xml::MaxElementDepth)
    {
        delete[] text;
        throw Exception(String::Format("XML document nested deeper than %d elements", Xml::MaxElementDepth));
    }
    TiXmlDocument* document = new TiXmlDocument();
    document->Parse(text, nullptr, TIXML_ENCODING_UNKNOWN);
    delete[] text;
    if (document->Error())
    {
        String message(document->ErrorDesc());
        delete document;
        throw Exception(message);
    }
    // TinyXML stops early, without an error, at some documents it cannot read (a DOCTYPE with an
    // internal subset, for one); a document without a root element is of no use to anyone.
    if (!document->RootElement())
    {
        delete document;
        throw Exception("XML document has no root element");
    }
    return new TiXmlDocumentWrapper(document);
}

Object* XmlLoader::Load(ResourceType type, String descriptor, ResourceProxy* proxy)
{
    Resource<Buffer, ResourceTypeBuffer> buffer(ResourceProxy::GetGlobal(), descriptor);
    return Parse(buffer.Get()->GetData(), buffer.Get()->GetSize());
}

void XmlLoader::GetSupportedTypes(Array<ResourceType>* types)
{
    types->Add(ResourceTypeXmlDocument);
}

String XmlLoader::GetName()
{
    return String("XmlLoader");
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
