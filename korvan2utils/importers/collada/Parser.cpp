// COLLADA::Parser: the diagnostics, the reader of the document root, the source reader and the number and
// name list readers.
#include "korvan2utils/importers/collada/Parser.h"

#include "korvan/core/Exception.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>

namespace Korvan
{
namespace Utils
{
namespace Loaders
{
namespace COLLADA
{

namespace
{

// A carriage return is not a separator, so "1\r\n2" splits into "1\r" and "2"; the number readers
// stop at the trailing '\r' and still give 1 and 2.
bool IsSeparator(char c)
{
    return c == ' ' || c == '\n' || c == '\t';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The longest prefix of the token that is a decimal number, as the C library reads it but whatever the
// locale; no number gives 0.
float ReadFloat(const char* p, const char* end)
{
    while (p < end && IsBlank(*p))
        ++p;
    // std::from_chars accepts a leading minus but no plus, so the plus is stepped over here. A
    // second sign must be refused by hand, or "+-5" would be read as -5 instead of 0.
    if (p < end && *p == '+')
    {
        ++p;
        if (p < end && (*p == '-' || *p == '+'))
            return 0.0f;
    }
    double value = 0.0;
    // Parsing stops at the first character that no longer fits, so "1.5abc" gives 1.5. The number
    // is read as a double and narrowed at the end.
    std::from_chars_result result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument)
        return 0.0f;
    // The range meant here is that of double, and from_chars leaves value untouched in this case,
    // so the result has to be chosen from the text: "1e-400" gives 0 and "-1e400" gives minus
    // infinity.
    if (result.ec == std::errc::result_out_of_range)
    {
        // Too small reads as zero, too large as infinity: the exponent's sign tells which.
        bool negative = *p == '-';
        bool tiny = false;
        for (const char* q = p; q < result.ptr; ++q)
            if ((*q == 'e' || *q == 'E') && q + 1 < result.ptr && q[1] == '-')
                tiny = true;
        if (tiny)
            return negative ? -0.0f : 0.0f;
        return negative ? -HUGE_VALF : HUGE_VALF;
    }
    // A double such as 1e39 is valid but lies beyond float, where the cast would be undefined, so
    // it becomes infinity first. A NaN fails both comparisons and passes through the cast.
    if (value > FLT_MAX)
        return HUGE_VALF;
    if (value < -FLT_MAX)
        return -HUGE_VALF;
    return static_cast<float>(value);
}

// An optional sign and decimal digits, as the C library reads them; no digits give 0, and a value past the
// int range is held at its end.
int ReadInt(const char* p, const char* end)
{
    while (p < end && IsBlank(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    long long value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
    {
        // Holding the value at 2^31 after every digit keeps the next multiplication far inside
        // long long, however many digits follow.
        value = value * 10 + (*p - '0');
        if (value > 0x80000000LL)
            value = 0x80000000LL;
    }
    if (negative)
        value = -value;
    // Only the positive end needs a check: the held 2^31 negates to exactly INT_MIN. So
    // "3000000000" gives 2147483647 and "-3000000000" gives -2147483648.
    if (value > INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

// Hands each run of non-separators to read and appends the result, keeping what values already
// holds. Repeated separators yield no empty tokens: " 1  2 " calls read twice.
template <class T, class Read> void ReadTokens(const String& text, Array<T>* values, Read read)
{
    const char* p = text.GetCString();
    const char* end = p + text.GetLength();
    while (p < end)
    {
        while (p < end && IsSeparator(*p))
            ++p;
        // Trailing separators end here; going on would pass an empty token to read and append a
        // spurious 0.
        if (p == end)
            break;
        const char* start = p;
        while (p < end && !IsSeparator(*p))
            ++p;
        values->Add(read(start, p));
    }
}

} // namespace

// The whole document is read during construction, so an error thrown while parsing leaves no
// Parser object behind.
Parser::Parser(Xml::Element* root) : scene(nullptr), proxy(nullptr), nodeDepth(0)
{
    if (!root)
        throw Exception("COLLADA: document has no root element");
    parseRoot(root);
}

Parser::~Parser() {}

// Climbs from the element to the root, putting each parent's name in front, which gives a path
// such as "COLLADA/library_lights/light".
String Parser::getPath(Xml::Element* element) const
{
    String path = element->GetName();
    for (Xml::Element* parent = element->GetParent(); parent; parent = parent->GetParent())
        path = parent->GetName() + "/" + path;
    return path;
}

void Parser::warnIgnored(Xml::Element* element)
{
    messages.Add("Element ignored: " + getPath(element));
}

void Parser::hint(Xml::Element* element, String text)
{
    messages.Add("Hint: " + text + ". In " + getPath(element));
}

void Parser::hint(String text)
{
    messages.Add("Hint: " + text);
}

// The message joins the list before the throw, so the exception's text also carries the warnings
// and hints gathered so far. This never returns, and callers rely on that to go on without a check
// of their own.
void Parser::error(Xml::Element* element, String text)
{
    messages.Add("Error: " + text + ". In " + getPath(element));
    throw Exception(getMessageText());
}

void Parser::errorNotRecognized(Xml::Element* element)
{
    error(element, "Element not recognized");
}

void Parser::errorNotSupported(Xml::Element* element)
{
    error(element, "Element not supported");
}

String Parser::getMessageText() const
{
    // The first pass measures and the second fills, so the text is allocated once. Each message
    // counts one extra for its newline: "ab" and "c" need 5 characters, plus the terminating zero.
    int length = 0;
    for (int i = 0; i < messages.GetCount(); i++)
        length += messages[i].GetLength() + 1;
    char* text = new char[length + 1];
    int at = 0;
    for (int i = 0; i < messages.GetCount(); i++)
    {
        const String& message = messages[i];
        for (int j = 0; j < message.GetLength(); j++)
            text[at++] = message.GetChar(j);
        text[at++] = '\n';
    }
    text[at] = 0;
    String result(text, length);
    delete[] text;
    return result;
}

// One pass in document order. Known but unused sections are skipped with a warning, while an
// unknown name ends the parse.
void Parser::parseRoot(Xml::Element* root)
{
    for (Xml::Element* child = root->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "asset" || name == "library_force_fields" || name == "library_nodes" ||
            name == "library_physics_materials" || name == "library_physics_models" || name == "scene" ||
            name == "extra")
            warnIgnored(child);
        else if (name == "library_animations")
            parseLibraryAnimations(child);
        else if (name == "library_cameras")
            parseLibraryCameras(child);
        else if (name == "library_controllers")
            parseLibraryControllers(child);
        else if (name == "library_effects")
            parseLibraryEffects(child);
        else if (name == "library_geometries")
            parseLibraryGeometries(child);
        else if (name == "library_images")
            parseLibraryImages(child);
        else if (name == "library_lights")
            parseLibraryLights(child);
        else if (name == "library_materials")
            parseLibraryMaterials(child);
        else if (name == "library_visual_scenes")
            parseLibraryVisualScenes(child);
        else
            error(child, "unknown library");
    }
}

void Parser::parseSource(Xml::Element* element)
{
    if (!element->HasAttribute("id"))
        error(element, "source missing required attribute 'id'");
    // The document takes ownership before any child is read, so an error further down does not
    // leak the record.
    Source* source = document.Keep(new Source());
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "asset" || name == "technique")
            warnIgnored(child);
        else if (name == "IDREF_array" || name == "Name_array")
            parseNameArray(child, &source->names);
        else if (name == "bool_array")
            errorNotSupported(child);
        else if (name == "float_array")
            parseFloatArray(child, &source->floats);
        else if (name == "int_array")
            parseIntArray(child, &source->ints);
        else if (name == "technique_common")
            parseSourceTechnique(child, source);
        else
            errorNotRecognized(child);
    }
    // Entered only once its children are read, so a lookup by id cannot meet a half-filled source.
    // A repeated id runs into the map's duplicate-key error.
    document.sources.Add(element->GetAttribute("id"), source);
}

void Parser::parseSourceTechnique(Xml::Element* element, Source* source)
{
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        if (child->GetName() != "accessor")
            errorNotRecognized(child);
        // The offset is optional and keeps the value the Source was created with; stride and count
        // are required. With several accessors, the last one's values stand.
        if (child->HasAttribute("offset"))
            source->offset = child->GetAttribute("offset").ToInt();
        if (!child->HasAttribute("stride"))
            error(child, "accessor missing required attribute 'stride'");
        source->stride = child->GetAttribute("stride").ToInt();
        if (!child->HasAttribute("count"))
            error(child, "accessor missing required attribute 'count'");
        source->count = child->GetAttribute("count").ToInt();
        // Every user reads the values through offset and stride.
        if (source->stride < 1)
            error(child, "accessor attribute 'stride' must be at least 1");
        if (source->offset < 0)
            error(child, "accessor attribute 'offset' must not be negative");
    }
}

// Looks the id up without the '#' of a reference, so "#a" finds the source entered as "a". The
// source must already have been parsed. An unknown id throws, so the result comes from the map.
Source* Parser::findSource(Xml::Element* element, String reference)
{
    String id = reference.Trim('#');
    Source* source = nullptr;
    if (!document.sources.TryGetValue(id, source))
        error(element, "unknown id '" + id + "'");
    return source;
}

// A token that is no number still takes its place as 0, so later values keep their positions: "1 x
// 2.5" appends 1, 0 and 2.5.
void Parser::parseFloatText(const String& text, Array<float>* values)
{
    ReadTokens(text, values, ReadFloat);
}

// Reading stops at the first non-digit, so "3.7" appends 3.
void Parser::parseIntText(const String& text, Array<int>* values)
{
    ReadTokens(text, values, ReadInt);
}

void Parser::parseNameText(const String& text, Array<String>* values)
{
    // The same three characters that IsSeparator accepts, so names and numbers split at the same
    // places.
    Array<char> separators;
    separators.Add(' ');
    separators.Add('\n');
    separators.Add('\t');
    text.Split(separators, *values);
}

// The number of values comes from the text alone; the element's attributes are not consulted.
void Parser::parseFloatArray(Xml::Element* element, Array<float>* values)
{
    parseFloatText(element->GetInnerText(), values);
}

void Parser::parseIntArray(Xml::Element* element, Array<int>* values)
{
    parseIntText(element->GetInnerText(), values);
}

void Parser::parseNameArray(Xml::Element* element, Array<String>* values)
{
    parseNameText(element->GetInnerText(), values);
}

} // namespace COLLADA
} // namespace Loaders
} // namespace Utils
} // namespace Korvan
