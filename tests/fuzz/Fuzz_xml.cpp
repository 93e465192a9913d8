// libFuzzer target: the XML reader on arbitrary bytes, walking every element it parses.
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/core/Map.h"
#include "korvan2utils/loaders/XmlLoader.h"

#include <cstddef>
#include <cstdint>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Korvan;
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
