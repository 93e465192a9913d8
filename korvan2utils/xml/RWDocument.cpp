// Xml::RWDocument: the owner of a tree built in memory.
#include "korvan2utils/xml/RWDocument.h"

namespace Korvan
{
namespace Utils
{
namespace Xml
{

RWDocument::RWDocument(Element* root) : root(root) {}

RWDocument* RWDocument::Create(Element* root)
{
    return new RWDocument(root);
}

RWDocument::~RWDocument()
{
    delete root;
}

Element* RWDocument::GetRoot()
{
    return root;
}

} // namespace Xml
} // namespace Utils
} // namespace Korvan
