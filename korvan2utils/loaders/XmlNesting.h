// XmlNesting: how deep TinyXML will nest the elements of a text, found without parsing it. TinyXML
// recurses once per element level, so a document is measured before it is handed over.
#pragma once

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

class XmlNesting
{
public:
    // The deepest element nesting that TinyXML reaches on the text (ended by a zero byte), counted up to
    // limit + 1 and no further. The text is stepped through as TinyXML steps through it (comments,
    // character data, declarations, quoted values, entities and, once the document is known to be UTF-8,
    // multi-byte characters), so the count is never below what TinyXML reaches; at the first point
    // where TinyXML stops with an error the count stops too.
    static int Depth(const char* text, int limit);
};

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
