// TiXmlDocumentWrapper: the parsed document and the wrapper of its root element.
#include "korvan2utils/loaders/TiXmlDocumentWrapper.h"

#include "korvan2utils/loaders/TiXmlWrapperElement.h"

#include <tinyxml.h>

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

TiXmlDocumentWrapper::TiXmlDocumentWrapper(TiXmlDocument* document) : document(document), root(nullptr) {}

TiXmlDocumentWrapper::~TiXmlDocumentWrapper()
{
    delete document;
    delete root;
}

Xml::Element* TiXmlDocumentWrapper::GetRoot()
{
    if (!root)
    {
        TiXmlElement* element = document->RootElement();
        if (!element)
            return nullptr;
        root = new TiXmlWrapperElement(element, nullptr);
    }
    return root;
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
