// The engine's XML writer: a document as text, one line per start or end tag, two blanks per level.
#pragma once

#include "korvan/io/Stream.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/xml/Document.h"

namespace Korvan
{
namespace Utils
{
namespace Xml
{

// Ends with the stream's Flush, so that a file that refused some of the text throws its reason here.
void WriteDocument(Resource<Document, ResourceTypeXmlDocument> document,
                   Resource<IO::Stream, ResourceTypeOutputStream> stream);
// Writes the element, its subtree and all its later siblings.
void WriteElement(Element* element, IO::Stream* stream, int depth);
// The value as it may stand between double quotes: quote, ampersand and angle brackets as entities,
// tab, line feed and carriage return as character references (a reader would make blanks of them).
String EscapeQuotes(String value);

} // namespace Xml
} // namespace Utils
} // namespace Korvan
