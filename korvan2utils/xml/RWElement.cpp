// Xml::RWElement: the writable element and its ownership of the tree below and beside it.
#include "korvan2utils/xml/RWElement.h"

namespace Korvan
{
namespace Utils
{
namespace Xml
{

// Stores a tree as linked elements: each one points to its first child, and that child heads the
// chain of its siblings. Children keep the order in which they were added. The links to child and
// sibling own what they point to, while the parent pointer only leads back up.
RWElement::RWElement() : parent(nullptr), firstChild(nullptr), nextSibling(nullptr) {}

RWElement* RWElement::Create()
{
    return new RWElement();
}

RWElement::~RWElement()
{
    delete nextSibling;
    delete firstChild;
}

Element* RWElement::GetParent()
{
    return parent;
}

void RWElement::SetParent(Element* parent)
{
    this->parent = parent;
}

void RWElement::AddChild(Element* child)
{
    // The parent is set here because AddSibling only links and leaves the parent alone.
    child->SetParent(this);
    if (!firstChild)
        firstChild = child;
    else
        firstChild->AddSibling(child);
}

// Hands the newcomer along the chain, one nested call per sibling, until the last element takes
// it.
void RWElement::AddSibling(Element* sibling)
{
    if (!nextSibling)
        nextSibling = sibling;
    else
        nextSibling->AddSibling(sibling);
}

String RWElement::GetName()
{
    return name;
}

void RWElement::SetName(String name)
{
    this->name = name;
}

String RWElement::GetAttribute(String name)
{
    return attributes[name];
}

void RWElement::SetAttribute(String name, String value)
{
    attributes.Add(name, value);
}

bool RWElement::HasAttribute(String name)
{
    return attributes.ContainsKey(name);
}

// Adds to whatever the target already holds; it is not emptied first.
void RWElement::GetAttributes(AbstractMap<String, String>* target)
{
    Managed<Iterator<Pair<String, String>>> iterator = attributes.GetIterator();
    while (iterator->MoveNext())
    {
        Pair<String, String> entry = iterator->GetCurrent();
        target->Add(entry.key, entry.value);
    }
}

String RWElement::GetInnerText()
{
    return innerText;
}

void RWElement::SetInnerText(String text)
{
    innerText = text;
}

Element* RWElement::GetFirstChild()
{
    return firstChild;
}

Element* RWElement::GetNextSibling()
{
    return nextSibling;
}

} // namespace Xml
} // namespace Utils
} // namespace Korvan
