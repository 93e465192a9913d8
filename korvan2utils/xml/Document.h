// Xml::Document: the engine's interface to a whole XML tree.
#pragma once

#include "korvan/core/Object.h"
#include "korvan2utils/xml/Element.h"

namespace Korvan
{
namespace Utils
{
namespace Xml
{

class Document : public Object
{
public:
    virtual ~Document() {}
    // No new reference; null for a document without any element.
    virtual Element* GetRoot() = 0;
};

} // namespace Xml
} // namespace Utils
} // namespace Korvan
