// The engine's XML writer.
#include "korvan2utils/xml/Writer.h"

#include "korvan/core/Array.h"
#include "korvan/core/Map.h"

namespace Korvan
{
namespace Utils
{
namespace Xml
{

namespace
{

void WriteIndentation(IO::Stream* stream, int depth)
{
    for (int i = 0; i < depth; ++i)
        stream->WriteText(String("  "));
}

} // namespace

void WriteDocument(Resource<Document, ResourceTypeXmlDocument> document,
                   Resource<IO::Stream, ResourceTypeOutputStream> stream)
{
    stream.Get()->WriteText(String("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"));
    WriteElement(document.Get()->GetRoot(), stream.Get(), 0);
    // Each piece of text is written without looking at what the write answered.
    stream.Get()->Flush();
}

void WriteElement(Element* element, IO::Stream* stream, int depth)
{
    // Siblings are written in a loop rather than by recursion, so a long chain costs no stack.
    for (; element; element = element->GetNextSibling())
    {
        Map<String, String> attributes;
        element->GetAttributes(&attributes);
        WriteIndentation(stream, depth);
        stream->WriteText(String("<"));
        stream->WriteText(element->GetName());
        stream->WriteText(String(" "));
        Managed<Iterator<Pair<String, String>>> iterator = attributes.GetIterator();
        while (iterator->MoveNext())
        {
            Pair<String, String> entry = iterator->GetCurrent();
            stream->WriteText(entry.key);
            stream->WriteText(String("=\""));
            stream->WriteText(EscapeQuotes(entry.value));
            stream->WriteText(String("\" "));
        }
        Element* child = element->GetFirstChild();
        if (child)
        {
            stream->WriteText(String(">\n"));
            WriteElement(child, stream, depth + 1);
            WriteIndentation(stream, depth);
            stream->WriteText(String("</"));
            stream->WriteText(element->GetName());
            stream->WriteText(String(">\n"));
        }
        else
        {
            stream->WriteText(String("/>\n"));
        }
    }
}

String EscapeQuotes(String value)
{
    Array<char> text;
    for (int i = 0; i < value.GetLength(); ++i)
    {
        const char* entity = nullptr;
        switch (value.GetChar(i))
        {
        case '"':
            entity = "&quot;";
            break;
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        // A reader turns these into blanks when they stand in an attribute value as they are.
        case '\t':
            entity = "&#9;";
            break;
        case '\n':
            entity = "&#10;";
            break;
        case '\r':
            entity = "&#13;";
            break;
        default:
            break;
        }
        if (entity)
            for (const char* c = entity; *c; ++c)
                text.Add(*c);
        else
            text.Add(value.GetChar(i));
    }
    return String(text.GetCount() ? &text[0] : "", text.GetCount());
}

} // namespace Xml
} // namespace Utils
} // namespace Korvan
