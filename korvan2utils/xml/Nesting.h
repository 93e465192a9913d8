// How deep the readers of XML documents let what they build nest. Every level is a level of recursion while
// a document is read, and the scene graph's traversal and destruction recurse through every level that a
// scene and the scenes it instantiates hold, so each limit keeps the stack bounded whatever a file holds.
#pragma once

namespace Korvan
{
namespace Utils
{
namespace Xml
{

// Nodes within nodes (COLLADA and Wynml), transformations chained within one COLLADA node, widgets within
// widgets (the studio layout) and documents within documents (Wynml's scene element). The engine's own
// files nest a few levels; files of other programs seldom pass a dozen.
const int MaxNesting = 32;

// Elements within elements, for any document: the XML parser itself recurses once per level, so deeper
// documents are refused before it reads them. Far above what MaxNesting leaves the readers.
const int MaxElementDepth = 1024;

} // namespace Xml
} // namespace Utils
} // namespace Korvan
