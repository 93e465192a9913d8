// XmlNesting: a walk through the text in the steps TinyXML takes, counting the elements it has open. Where
// TinyXML reads a construct character by character its end is found the same way: a numeric entity runs
// to the next ';' whatever lies between, and in a UTF-8 document a multi-byte character's lead byte
// carries the bytes after it along, quotes and '<' included.
#include "korvan2utils/loaders/XmlNesting.h"

#include <tinyxml.h>

#include <cstring>
#include <string>

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

namespace
{

// TinyXML's character classes: its letters are the ASCII letters and every byte from 127 on.
bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsLetter(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 127 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsNameCharacter(char c)
{
    return IsLetter(c) || IsDigit(c) || c == '_' || c == '-' || c == '.' || c == ':';
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsQuote(char c)
{
    return c == '"' || c == '\'';
}

class Walk
{
public:
    Walk(const char* text, int length, int limit)
        : p(text), end(nullptr), bufferEnd(text + length), limit(limit), depth(0), deepest(0),
          mode(ModeUnknown)
    {
        end = ZeroFrom(p);
    }

    int Run()
    {
        // A UTF-8 byte order mark makes the document UTF-8 from its first byte.
        if (end - p >= 3 && Byte(0) == 0xef && Byte(1) == 0xbb && Byte(2) == 0xbf)
            mode = ModeUtf8;
        SkipSpace();
        while (p < end && deepest <= limit)
        {
            if (*p != '<')
            {
                // Text at the top level ends the document without an error.
                if (depth == 0 || !Text())
                    break;
                continue;
            }
            if (depth > 0 && At("</"))
            {
                depth--;
                SkipPastClose();
            }
            else if (AtIgnoringCase("<?xml"))
            {
                if (!Declaration(depth == 0))
                    break;
            }
            else if (At("<!--"))
                SkipPast(4, "-->");
            else if (At("<![CDATA["))
                SkipPast(9, "]]>");
            else if (At("<!"))
                SkipPastClose();
            else if (end - p >= 2 && (IsLetter(p[1]) || p[1] == '_'))
            {
                // Counted from its start tag on: an element that fails inside the tag is open already.
                if (++depth > deepest)
                    deepest = depth;
                bool empty = false;
                if (!StartTag(empty))
                    break;
                if (empty)
                    depth--;
            }
            else
                SkipPastClose();
            if (depth == 0)
                SkipSpace();
        }
        return deepest > limit ? limit + 1 : deepest;
    }

private:
    enum Mode
    {
        ModeUnknown,
        ModeUtf8,
        ModeLegacy
    };

    unsigned Byte(int at) const { return static_cast<unsigned char>(p[at]); }

    // The first zero byte from there on, or the end of the bytes.
    const char* ZeroFrom(const char* from) const
    {
        const void* zero = std::memchr(from, 0, static_cast<size_t>(bufferEnd - from));
        return zero ? static_cast<const char*>(zero) : bufferEnd;
    }

    bool At(const char* tag) const
    {
        const size_t length = std::strlen(tag);
        return static_cast<size_t>(end - p) >= length && std::memcmp(p, tag, length) == 0;
    }

    bool AtIgnoringCase(const char* tag) const
    {
        const size_t length = std::strlen(tag);
        if (static_cast<size_t>(end - p) < length)
            return false;
        for (size_t i = 0; i < length; i++)
            if (Lower(p[i]) != tag[i])
                return false;
        return true;
    }

    // Spaces and, in a UTF-8 document, the three byte-order-mark-like sequences TinyXML skips with them.
    void SkipSpace()
    {
        while (p < end)
        {
            if (mode == ModeUtf8 && end - p >= 3 && Byte(0) == 0xef &&
                ((Byte(1) == 0xbb && Byte(2) == 0xbf) ||
                 (Byte(1) == 0xbf && (Byte(2) == 0xbe || Byte(2) == 0xbf))))
                p += 3;
            else if (IsSpace(*p))
                p++;
            else
                break;
        }
    }

    // From start bytes on to just after the closing tag, or to the end.
    void SkipPast(int start, const char* close)
    {
        const size_t length = std::strlen(close);
        for (p += start; p < end; p++)
            if (static_cast<size_t>(end - p) >= length && std::memcmp(p, close, length) == 0)
            {
                p += length;
                return;
            }
    }

    void SkipPastClose()
    {
        const void* found = std::memchr(p, '>', static_cast<size_t>(end - p));
        p = found ? static_cast<const char*>(found) + 1 : end;
    }

    // One character of text or of a quoted value; false where TinyXML fails on it.
    bool Character()
    {
        const int length = mode == ModeUtf8 ? TiXmlBase::utf8ByteTable[Byte(0)] : 1;
        if (length == 0)
            return false;
        if (length > 1)
        {
            // The step passes zero bytes too: the text ends at the next one the parser lands on.
            p += length;
            if (p > end)
            {
                if (p < bufferEnd)
                    end = ZeroFrom(p);
                else
                    p = end;
            }
            return true;
        }
        if (*p != '&' || end - p < 3 || p[1] != '#')
        {
            // Named entities hold nothing that counts; any other '&' stands for itself.
            p++;
            return true;
        }
        const bool hex = p[2] == 'x';
        const char* digits = p + (hex ? 3 : 2);
        if (digits >= end)
            return false;
        const void* found = std::memchr(digits, ';', static_cast<size_t>(end - digits));
        if (!found)
            return false;
        const char* semicolon = static_cast<const char*>(found);
        // Read back from the ';' to the nearest 'x' (or '#'), which may lie anywhere after the '&'.
        for (const char* q = semicolon - 1; *q != (hex ? 'x' : '#'); q--)
            if (!(hex ? IsHexDigit(*q) : IsDigit(*q)))
                return false;
        p = semicolon + 1;
        return true;
    }

    // At the opening quote: to just after the closing one.
    // A byte that is a character of its own whatever the encoding: ASCII other than '&'.
    bool Plain() const { return static_cast<unsigned char>(*p) < 0x80 && *p != '&'; }

    bool QuotedValue()
    {
        const char quote = *p++;
        while (p < end && *p != quote)
            if (Plain())
                p++;
            else if (!Character())
                return false;
        if (p >= end)
            return false;
        p++;
        return true;
    }

    // Text within an element, up to the next '<'.
    bool Text()
    {
        SkipSpace();
        while (p < end && *p != '<')
        {
            if (Plain())
                p++;
            else if (!Character())
                return false;
        }
        return p < end;
    }

    // At '<' and the element's first letter: through its name and attributes to its '>' or '/>'.
    bool StartTag(bool& empty)
    {
        for (p++; p < end;)
        {
            if (IsQuote(*p))
            {
                if (!QuotedValue())
                    return false;
            }
            else if (*p == '/' && end - p >= 2 && p[1] == '>')
            {
                p += 2;
                empty = true;
                return true;
            }
            else if (*p == '>')
            {
                p++;
                return true;
            }
            else
                p++;
        }
        return false;
    }

    // A declaration's attribute: a name, '=' and a quoted or bare value.
    bool Attribute(const char*& value, const char*& valueEnd, bool& quoted)
    {
        SkipSpace();
        if (p >= end || !(IsLetter(*p) || *p == '_'))
            return false;
        while (p < end && IsNameCharacter(*p))
            p++;
        SkipSpace();
        if (p >= end || *p != '=')
            return false;
        p++;
        SkipSpace();
        if (p >= end)
            return false;
        quoted = IsQuote(*p);
        if (quoted)
        {
            value = p + 1;
            if (!QuotedValue())
                return false;
            valueEnd = p - 1;
            return true;
        }
        value = p;
        while (p < end && !IsSpace(*p) && *p != '/' && *p != '>')
        {
            if (IsQuote(*p))
                return false;
            p++;
        }
        valueEnd = p;
        return true;
    }

    // A quoted value with its entities replaced (QuotedValue found each one's ';'), as TinyXML keeps it
    // before it knows the encoding.
    static std::string Decoded(const char* value, const char* valueEnd)
    {
        static const struct
        {
            const char* text;
            char character;
        } names[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        std::string out;
        for (const char* q = value; q < valueEnd;)
        {
            if (*q == '&' && valueEnd - q >= 3 && q[1] == '#')
            {
                const bool hex = q[2] == 'x';
                const char* semicolon = q + (hex ? 3 : 2);
                while (*semicolon != ';')
                    semicolon++;
                unsigned long code = 0;
                unsigned long scale = 1;
                for (const char* d = semicolon - 1; *d != (hex ? 'x' : '#'); d--, scale *= hex ? 16 : 10)
                    code += scale * static_cast<unsigned long>(IsDigit(*d) ? *d - '0' : Lower(*d) - 'a' + 10);
                out += static_cast<char>(code);
                q = semicolon + 1;
                continue;
            }
            bool named = false;
            for (const auto& name : names)
            {
                const size_t length = std::strlen(name.text);
                if (static_cast<size_t>(valueEnd - q) >= length && std::memcmp(q, name.text, length) == 0)
                {
                    out += name.character;
                    q += length;
                    named = true;
                    break;
                }
            }
            if (!named)
                out += *q++;
        }
        return out;
    }

    // At "<?xml": the version, encoding and standalone values are read as attributes, anything else as
    // a word up to a space or '>'. The first one at the top level tells a document of unknown encoding
    // whether it is UTF-8.
    bool Declaration(bool topLevel)
    {
        std::string encoding;
        for (p += 5;;)
        {
            if (p >= end)
                return false;
            if (*p == '>')
            {
                p++;
                break;
            }
            SkipSpace();
            if (p >= end)
                return false;
            if (AtIgnoringCase("version") || AtIgnoringCase("encoding") || AtIgnoringCase("standalone"))
            {
                const bool isEncoding = AtIgnoringCase("encoding");
                const char* value = nullptr;
                const char* valueEnd = nullptr;
                bool quoted = false;
                if (!Attribute(value, valueEnd, quoted))
                    return false;
                if (isEncoding)
                    encoding = quoted ? Decoded(value, valueEnd) : std::string(value, valueEnd);
            }
            else
                while (p < end && *p != '>' && !IsSpace(*p))
                    p++;
        }
        if (topLevel && mode == ModeUnknown)
        {
            // Compared as text ending at its first zero byte, ignoring case, by its start.
            std::string folded;
            for (const char* c = encoding.c_str(); *c; c++)
                folded += Lower(*c);
            mode = folded.empty() || folded.compare(0, 5, "utf-8") == 0 || folded.compare(0, 4, "utf8") == 0
                       ? ModeUtf8
                       : ModeLegacy;
        }
        return true;
    }

    const char* p;
    // Where the parser will stop: the next zero byte.
    const char* end;
    const char* bufferEnd;
    int limit;
    int depth;
    int deepest;
    Mode mode;
};

} // namespace

int XmlNesting::Depth(const char* text, int length, int limit)
{
    return Walk(text, length, limit).Run();
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
