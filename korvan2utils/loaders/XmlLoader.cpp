// XmlLoader: TinyXML parsing of a document's bytes from the program-wide proxy.
#include "korvan2utils/loaders/XmlLoader.h"

#include "korvan/core/Buffer.h"
#include "korvan/core/Exception.h"
#include "korvan2utils/loaders/TiXmlDocumentWrapper.h"
#include "korvan2utils/loaders/XmlNesting.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/xml/Nesting.h"

#include <tinyxml.h>

#include <vector>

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
    // The size in size_t: near the largest int, the length and the zero bytes overflow an int.
    const size_t padding = 4;
    std::vector<char> text;
    text.reserve(static_cast<size_t>(length) + 1 + padding);
    text.assign(data, data + length);
    text.resize(text.size() + 1 + padding, '\0');
    // The parser recurses once per element level.
    if (XmlNesting::Depth(text.data(), length, Xml::MaxElementDepth) > Xml::MaxElementDepth)
        throw Exception(String::Format("XML document nested deeper than %d elements", Xml::MaxElementDepth));
    TiXmlDocument* document = new TiXmlDocument();
    document->Parse(text.data(), nullptr, TIXML_ENCODING_UNKNOWN);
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
