// TiXmlWrapperElement: the read-only element over TinyXML.
#include "korvan2utils/loaders/TiXmlWrapperElement.h"

#include "korvan/core/Exception.h"

#include <tinyxml.h>

#include <cstring>

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

// The parent is stored as a plain back pointer and is not released by the destructor, while the
// child and sibling links stay null until a getter or an add call fills them.
TiXmlWrapperElement::TiXmlWrapperElement(TiXmlElement* element, Xml::Element* parent)
    : name(element->Value()), parent(parent), firstChild(nullptr), nextSibling(nullptr), element(element)
{
}

TiXmlWrapperElement::~TiXmlWrapperElement()
{
    if (firstChild)
        firstChild->Release();
    // The siblings after this one go in a loop, not each within the destructor of the one before it: an
    // element may have a great many. One that lives on keeps the rest of the chain.
    Xml::Element* next = nextSibling;
    while (next)
    {
        // A wrapper that someone else still holds, or an element of another class, only loses this
        // chain's reference.
        TiXmlWrapperElement* wrapper = dynamic_cast<TiXmlWrapperElement*>(next);
        if (!wrapper || wrapper->GetReferenceCount() > 1)
        {
            next->Release();
            break;
        }
        next = wrapper->nextSibling;
        // Unlinking before the release keeps that wrapper's destructor from walking the chain
        // again. With A, B and C in a row, A's destructor saves C, cuts B loose, frees B, then
        // moves on to C.
        wrapper->nextSibling = nullptr;
        wrapper->Release();
    }
}

Xml::Element* TiXmlWrapperElement::GetParent()
{
    return parent;
}

void TiXmlWrapperElement::SetParent(Xml::Element* parent)
{
    this->parent = parent;
}

// No reference is added here, yet the destructor releases the link, so the caller's reference
// passes to this element.
void TiXmlWrapperElement::AddChild(Xml::Element* child)
{
    child->SetParent(this);
    if (!firstChild)
        firstChild = child;
    else
        firstChild->AddSibling(child);
}

void TiXmlWrapperElement::AddSibling(Xml::Element* sibling)
{
    if (!nextSibling)
        nextSibling = sibling;
    else
        nextSibling->AddSibling(sibling);
}

String TiXmlWrapperElement::GetName()
{
    return name;
}

void TiXmlWrapperElement::SetName(String name)
{
    throw Exception("Xml::Element::SetName(): Document is read-only");
}

String TiXmlWrapperElement::GetAttribute(String name)
{
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
        if (std::strcmp(a->Name(), name.GetCString()) == 0)
            return String(a->Value());
    // A missing attribute does not throw; HasAttribute tells it apart from one that is present.
    // Names match exactly, case included.
    return String();
}

void TiXmlWrapperElement::SetAttribute(String name, String value)
{
    throw Exception("Xml::Element::SetAttribute(): Document is read-only");
}

bool TiXmlWrapperElement::HasAttribute(String name)
{
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
        if (std::strcmp(a->Name(), name.GetCString()) == 0)
            return true;
    return false;
}

void TiXmlWrapperElement::GetAttributes(AbstractMap<String, String>* attributes)
{
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
        attributes->Add(String(a->Name()), String(a->Value()));
}

String TiXmlWrapperElement::GetInnerText()
{
    // TinyXML gives text only when the element's first child node is text, so "<a><b/>x</a>"
    // yields null here.
    const char* text = element->GetText();
    return text ? String(text) : String();
}

void TiXmlWrapperElement::SetInnerText(String text)
{
    throw Exception("Xml::Element::SetInnerText(): Document is read-only");
}

Xml::Element* TiXmlWrapperElement::GetFirstChild()
{
    if (!firstChild)
    {
        TiXmlElement* child = element->FirstChildElement();
        if (!child)
            return nullptr;
        // The new wrapper is kept in the field, so later calls return the same object, which the
        // caller borrows.
        firstChild = new TiXmlWrapperElement(child, this);
    }
    return firstChild;
}

Xml::Element* TiXmlWrapperElement::GetNextSibling()
{
    if (!nextSibling)
    {
        TiXmlElement* sibling = element->NextSiblingElement();
        if (!sibling)
            return nullptr;
        // A sibling takes the parent this element has now; a later SetParent here does not reach
        // siblings already built.
        nextSibling = new TiXmlWrapperElement(sibling, parent);
    }
    return nextSibling;
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
