// libFuzzer target: the XML reader on arbitrary bytes, walking every element it parses. The nesting that
// the reader measures before it parses must never fall short of what TinyXML reaches on the same text,
// and must equal it when TinyXML reads the text without an error; texts measured deeper than the reader
// takes are refused without TinyXML.
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/core/Map.h"
#include "korvan2utils/loaders/XmlLoader.h"
#include "korvan2utils/loaders/XmlNesting.h"
#include "korvan2utils/xml/Nesting.h"

#include <tinyxml.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

void Walk(Korvan::Utils::Xml::Element* element, int depth)
{
    for (; element && depth < 200; element = element->GetNextSibling())
    {
        Korvan::Map<Korvan::String, Korvan::String> attributes;
        element->GetAttributes(&attributes);
        element->GetInnerText();
        Walk(element->GetFirstChild(), depth + 1);
    }
}

// The deepest element of the parsed tree (an element that failed half-way is in it too), counted without
// recursion.
int ElementDepth(const TiXmlDocument& document)
{
    int deepest = 0;
    int depth = 0;
    const TiXmlNode* node = document.FirstChild();
    while (node)
    {
        const bool element = node->ToElement() != nullptr;
        if (element && depth + 1 > deepest)
            deepest = depth + 1;
        if (node->FirstChild())
        {
            depth += element;
            node = node->FirstChild();
            continue;
        }
        while (node && !node->NextSibling())
        {
            node = node->Parent();
            if (node == &document)
                return deepest;
            depth -= node->ToElement() != nullptr;
        }
        if (node)
            node = node->NextSibling();
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Korvan;
    // Zero bytes after the text, as the reader gives the parser.
    std::string text(reinterpret_cast<const char*>(data), size);
    text.append(4, '\0');
    const int measured = Utils::Loaders::XmlNesting::Depth(text.c_str(), static_cast<int>(size), INT_MAX - 1);
    // TinyXML recurses once per level and overflows the stack on a deep enough text: it is the reference
    // only for the texts the reader hands it, those measured no deeper than the reader takes.
    if (measured <= Utils::Xml::MaxElementDepth)
    {
        TiXmlDocument parsed;
        parsed.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
        const int reached = ElementDepth(parsed);
        if (measured < reached || (!parsed.Error() && measured != reached))
            std::abort();
    }
    try
    {
        Managed<Utils::Xml::Document> document(
            Utils::Loaders::XmlLoader::Parse(data, static_cast<int>(size)));
        Walk(document->GetRoot(), 0);
    }
    catch (Exception&)
    {
    }
    return 0;
}
