// TiXmlWrapperElement: a read-only engine element over a node of a parsed TinyXML document; its child and
// sibling wrappers are built when first asked for.
#pragma once

#include "korvan2utils/xml/Element.h"

class TiXmlElement;

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

class TiXmlWrapperElement : public Xml::Element
{
public:
    TiXmlWrapperElement(TiXmlElement* element, Xml::Element* parent);
    // Releases the child and sibling wrappers; the TinyXML node belongs to its document.
    virtual ~TiXmlWrapperElement();

    TiXmlWrapperElement(const TiXmlWrapperElement&) = delete;
    TiXmlWrapperElement& operator=(const TiXmlWrapperElement&) = delete;

    virtual Xml::Element* GetParent();
    virtual void SetParent(Xml::Element* parent);
    virtual void AddChild(Xml::Element* child);
    virtual void AddSibling(Xml::Element* sibling);
    virtual String GetName();
    virtual void SetName(String name);
    virtual String GetAttribute(String name);
    virtual void SetAttribute(String name, String value);
    virtual bool HasAttribute(String name);
    virtual void GetAttributes(AbstractMap<String, String>* attributes);
    virtual String GetInnerText();
    virtual void SetInnerText(String text);
    virtual Xml::Element* GetFirstChild();
    virtual Xml::Element* GetNextSibling();

private:
    String name;
    Xml::Element* parent;
    Xml::Element* firstChild;
    Xml::Element* nextSibling;
    TiXmlElement* element;
};

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
