// TiXmlDocumentWrapper: a read-only engine document over a parsed TinyXML document, which it owns.
#pragma once

#include "korvan2utils/xml/Document.h"

class TiXmlDocument;

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

class TiXmlDocumentWrapper : public Xml::Document
{
public:
    explicit TiXmlDocumentWrapper(TiXmlDocument* document);
    virtual ~TiXmlDocumentWrapper();

    TiXmlDocumentWrapper(const TiXmlDocumentWrapper&) = delete;
    TiXmlDocumentWrapper& operator=(const TiXmlDocumentWrapper&) = delete;

    virtual Xml::Element* GetRoot();

private:
    TiXmlDocument* document;
    Xml::Element* root;
};

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
