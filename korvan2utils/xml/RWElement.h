// Xml::RWElement: a writable element built in memory, owner of its first child and its next sibling.
#pragma once

#include "korvan/core/Map.h"
#include "korvan2utils/xml/Element.h"

namespace Korvan
{
namespace Utils
{
namespace Xml
{

class RWElement : public Element
{
public:
    static RWElement* Create();
    // Deletes the next sibling first, then the first child: deleting a root deletes the whole tree.
    virtual ~RWElement();

    RWElement(const RWElement&) = delete;
    RWElement& operator=(const RWElement&) = delete;

    virtual Element* GetParent();
    virtual void SetParent(Element* parent);
    virtual void AddChild(Element* child);
    virtual void AddSibling(Element* sibling);
    virtual String GetName();
    virtual void SetName(String name);
    // An absent name is added with an empty value.
    virtual String GetAttribute(String name);
    // A name already present throws and keeps its old value.
    virtual void SetAttribute(String name, String value);
    virtual bool HasAttribute(String name);
    virtual void GetAttributes(AbstractMap<String, String>* attributes);
    virtual String GetInnerText();
    virtual void SetInnerText(String text);
    virtual Element* GetFirstChild();
    virtual Element* GetNextSibling();

private:
    RWElement();

    Element* parent;
    String name;
    Map<String, String> attributes;
    Element* firstChild;
    Element* nextSibling;
    String innerText;
};

} // namespace Xml
} // namespace Utils
} // namespace Korvan
