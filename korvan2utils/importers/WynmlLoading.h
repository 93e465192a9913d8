// What the two halves of the Wynml reader share: the material parameter elements and the guard against
// scenes that lead back to a document being loaded.
#pragma once

#include "korvan/core/String.h"
#include "korvan2utils/resources/ResourceProxy.h"
#include "korvan2utils/scenegraph/Node.h"
#include "korvan2utils/scenegraph/Scene.h"
#include "korvan2utils/xml/Element.h"
#include "korvan2utils/xml/Nesting.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{
namespace WynmlLoading
{

// Documents nested deeper than this are taken for a loop that names its files differently.
const int MaxNesting = Xml::MaxNesting;

// True when the descriptor's document is being loaded already, or the nesting is at its limit.
bool IsBeingLoaded(const String& descriptor);

// The parameter of a material parameter element or "program", with its creation reference; null for an
// element of another name.
SceneGraph::Node* LoadMaterialParameter(Xml::Element* element, ResourceProxy* proxy, Scene* scene);

} // namespace WynmlLoading
} // namespace Loaders
} // namespace Utils
} // namespace Korvan
