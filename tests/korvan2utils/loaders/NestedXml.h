// A document of one element nested in itself as deep as asked, for the tests of the XML reader's depth.
#pragma once

#include <string>

namespace KorvanTest
{

inline std::string NestedXml(int levels)
{
    std::string text;
    for (int i = 0; i < levels; i++)
        text += "<e>";
    for (int i = 0; i < levels; i++)
        text += "</e>";
    return text;
}

} // namespace KorvanTest
