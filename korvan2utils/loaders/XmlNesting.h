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
    // The deepest element nesting that TinyXML reaches on the length bytes of text, counted up to limit + 1
    // and no further. The bytes must be followed by four zero bytes, as TinyXML may step past their end.
    // They are stepped through as TinyXML steps through them (comments, character data, declarations,
    // quoted values, entities and, once the document is known to be UTF-8, multi-byte characters, whose
    // steps pass zero bytes), so the count is never below what TinyXML reaches; at the first point where
    // TinyXML stops the count stops too.
    static int Depth(const char* text, int length, int limit);
};

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
