// Xml::RWDocument: a writable document that owns the root of a tree built in memory.
#pragma once

#include "korvan2utils/xml/Document.h"

namespace Korvan
{
namespace Utils
{
namespace Xml
{

class RWDocument : public Document
{
public:
    // The document takes over the root and deletes it with itself.
    static RWDocument* Create(Element* root);
    virtual ~RWDocument();

    RWDocument(const RWDocument&) = delete;
    RWDocument& operator=(const RWDocument&) = delete;

    virtual Element* GetRoot();

private:
    explicit RWDocument(Element* root);

    Element* root;
};

} // namespace Xml
} // namespace Utils
} // namespace Korvan
