// Wynml: the engine's XML scene documents. The service builds a Utils::Scene from a document's library
// elements and node tree (type Scene), or a node tree from the root element itself (type SceneNode).
#pragma once

#include "korvan/math/Vector3t.h"
#include "korvan2utils/resources/ResourceProxy.h"
#include "korvan2utils/scenegraph/Controller.h"
#include "korvan2utils/scenegraph/Node.h"
#include "korvan2utils/scenegraph/Scene.h"
#include "korvan2utils/scenegraph/Value.h"
#include "korvan2utils/scenegraph/Vector.h"
#include "korvan2utils/xml/Element.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

class Wynml : public ResourceProxy::Service
{
public:
    virtual Object* Load(ResourceType type, String descriptor, ResourceProxy* proxy);
    virtual void GetSupportedTypes(Array<ResourceType>* types);
    virtual String GetName();

    // A new scene from the root's child elements; the caller owns it.
    static Scene* LoadScene(Xml::Element* root, ResourceProxy* proxy);

    // The value syntax: a list of numbers (padded with zeros to count) as a new constant, else the text as
    // the id of a controller of the scene (null when absent); an absent attribute gives count zeros. The
    // caller owns the reference that comes with a non-null result.
    static SceneGraph::Controller* LoadController(Xml::Element* element, const char* attribute, int count,
                                                  Scene* scene);
    // Three numbers, blanks and parentheses ignored; throws "Invalid Vector3 String".
    static Math::Vector3t<float> ParseVector3(const String& text);

    // The element's node with the trees of its children inserted; null for a library element met in the
    // tree, which goes to the scene instead. Errors of an element are wrapped once, with its own name.
    static SceneGraph::Node* LoadNodeTree(Xml::Element* element, ResourceProxy* proxy, Scene* scene);
    static SceneGraph::Node* LoadNode(Xml::Element* element, ResourceProxy* proxy, Scene* scene);

    static void LoadValueParameter(Xml::Element* element, SceneGraph::Value* leaf, ResourceProxy* proxy,
                                   Scene* scene);
    static void LoadVectorParameter(Xml::Element* element, SceneGraph::Vector* leaf, ResourceProxy* proxy,
                                    Scene* scene);
    // A new program node for the element's "desc", requested through the global proxy.
    static SceneGraph::Node* LoadProgramNode(Xml::Element* element);

private:
    // True when the element was a library element and has been added to the scene.
    static bool LoadLibraryElement(Xml::Element* element, ResourceProxy* proxy, Scene* scene);
    static SceneGraph::Node* BuildNode(Xml::Element* element, ResourceProxy* proxy, Scene* scene);
    // The tree of an element that depth - 1 node elements enclose.
    static SceneGraph::Node* LoadSubtree(Xml::Element* element, ResourceProxy* proxy, Scene* scene,
                                         int depth);
};

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
