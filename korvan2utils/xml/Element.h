// Xml::Element: the engine's interface to one element of an XML tree, parsed or built in memory.
#pragma once

#include "korvan/core/AbstractMap.h"
#include "korvan/core/Object.h"
#include "korvan/core/String.h"

namespace Korvan
{
namespace Utils
{
namespace Xml
{

class Element : public Object
{
public:
    Element() {}
    virtual ~Element() {}

    virtual Element* GetParent() = 0;
    virtual void SetParent(Element* parent) = 0;
    virtual void AddChild(Element* child) = 0;
    virtual void AddSibling(Element* sibling) = 0;
    virtual String GetName() = 0;
    virtual void SetName(String name) = 0;
    virtual String GetAttribute(String name) = 0;
    virtual void SetAttribute(String name, String value) = 0;
    virtual bool HasAttribute(String name) = 0;
    virtual void GetAttributes(AbstractMap<String, String>* attributes) = 0;
    virtual String GetInnerText() = 0;
    virtual void SetInnerText(String text) = 0;
    // Neither carries a new reference: the element stays valid as long as its document.
    virtual Element* GetFirstChild() = 0;
    virtual Element* GetNextSibling() = 0;
};

} // namespace Xml
} // namespace Utils
} // namespace Korvan
