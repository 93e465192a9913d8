// The Wynml node elements: one scene-graph node per element, element nesting as node nesting, and the
// material parameter elements that both the tree and a material use.
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/importers/Wynml.h"
#include "korvan2utils/importers/WynmlLoading.h"
#include "korvan2utils/render/TargetType.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/scenegraph/ApplyMaterialNode.h"
#include "korvan2utils/scenegraph/BoundingShape.h"
#include "korvan2utils/scenegraph/Camera.h"
#include "korvan2utils/scenegraph/CameraNode.h"
#include "korvan2utils/scenegraph/Diffuse.h"
#include "korvan2utils/scenegraph/Displacement.h"
#include "korvan2utils/scenegraph/DrawGeometryNode.h"
#include "korvan2utils/scenegraph/Emission.h"
#include "korvan2utils/scenegraph/Light.h"
#include "korvan2utils/scenegraph/LightNode.h"
#include "korvan2utils/scenegraph/MatrixNode.h"
#include "korvan2utils/scenegraph/NameNode.h"
#include "korvan2utils/scenegraph/Normal.h"
#include "korvan2utils/scenegraph/ProgramNode.h"
#include "korvan2utils/scenegraph/Reflection.h"
#include "korvan2utils/scenegraph/Reflectivity.h"
#include "korvan2utils/scenegraph/RotateNode.h"
#include "korvan2utils/scenegraph/ScaleNode.h"
#include "korvan2utils/scenegraph/SceneInstance.h"
#include "korvan2utils/scenegraph/Shininess.h"
#include "korvan2utils/scenegraph/SolidNode.h"
#include "korvan2utils/scenegraph/Specular.h"
#include "korvan2utils/scenegraph/TimeNode.h"
#include "korvan2utils/scenegraph/TranslateNode.h"
#include "korvan2utils/scenegraph/Transparency.h"
#include "korvan2utils/shapes/BoxAligned.h"
#include "korvan2utils/shapes/Sphere.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

namespace
{

using SceneGraph::Controller;
using SceneGraph::Node;

// Used for the "tex" attributes, where it is built with the proxy of the load and not the
// program-wide one.
typedef Resource<Graphics::Texture, ResourceTypeTexture> TextureHandle;

// A node made on the controller of one attribute.
template <class N> Node* OnController(Xml::Element* element, const char* attribute, int count, Scene* scene)
{
    // An id that the scene does not resolve gives null, which goes on to the constructor of N. The
    // Managed gives up the loader's reference on return, so N must take its own to keep the
    // controller.
    Managed<Controller> controller(Wynml::LoadController(element, attribute, count, scene));
    return new N(controller.Get());
}

// V has to derive from both Value and Node. The Managed frees the new leaf if reading its
// attributes throws.
template <class V> Node* ValueParameter(Xml::Element* element, ResourceProxy* proxy, Scene* scene)
{
    Managed<V> leaf(new V);
    Wynml::LoadValueParameter(element, leaf.Get(), proxy, scene);
    V* result = leaf.Get();
    // Balances the release by the Managed, leaving the caller exactly one reference.
    result->AddRef();
    return result;
}

// The counterpart for leaves derived from Vector, with the same handling of references.
template <class V> Node* VectorParameter(Xml::Element* element, ResourceProxy* proxy, Scene* scene)
{
    Managed<V> leaf(new V);
    Wynml::LoadVectorParameter(element, leaf.Get(), proxy, scene);
    V* result = leaf.Get();
    result->AddRef();
    return result;
}

// Sets the light's controller from the attribute.
void SetFrom(Xml::Element* element, const char* attribute, int count, Scene* scene, SceneGraph::Light* light,
             void (SceneGraph::Light::*set)(Controller*))
{
    // The setter is called even when the attribute is absent, then with a constant of count zeros,
    // so the value the light was constructed with does not survive.
    Managed<Controller> controller(Wynml::LoadController(element, attribute, count, scene));
    (light->*set)(controller.Get());
}

// The same for cameras; the type of the object passed selects the overload.
void SetFrom(Xml::Element* element, const char* attribute, int count, Scene* scene,
             SceneGraph::Camera* camera, void (SceneGraph::Camera::*set)(Controller*))
{
    Managed<Controller> controller(Wynml::LoadController(element, attribute, count, scene));
    (camera->*set)(controller.Get());
}

// Every value the light reads from an attribute is a controller, so each may be numbers or the id
// of an animated one. A light without "color" gets 0, 0, 0.
Node* LoadLight(Xml::Element* element, Scene* scene)
{
    Managed<SceneGraph::Light> light(new SceneGraph::Light);
    SceneGraph::Light* l = light.Get();
    SetFrom(element, "color", 3, scene, l, &SceneGraph::Light::SetColor);
    SetFrom(element, "constant_attenuation", 1, scene, l, &SceneGraph::Light::SetConstantAttenuation);
    SetFrom(element, "linear_attenuation", 1, scene, l, &SceneGraph::Light::SetLinearAttenuation);
    SetFrom(element, "quadratic_attenuation", 1, scene, l, &SceneGraph::Light::SetQuadraticAttenuation);
    SetFrom(element, "near_attenuation_start", 1, scene, l, &SceneGraph::Light::SetNearAttenuationStart);
    SetFrom(element, "far_attenuation_start", 1, scene, l, &SceneGraph::Light::SetFarAttenuationStart);
    SetFrom(element, "near_attenuation_end", 1, scene, l, &SceneGraph::Light::SetNearAttenuationEnd);
    SetFrom(element, "far_attenuation_end", 1, scene, l, &SceneGraph::Light::SetFarAttenuationEnd);
    SetFrom(element, "falloff_angle", 1, scene, l, &SceneGraph::Light::SetFalloffAngle);
    SetFrom(element, "falloff_exponent", 1, scene, l, &SceneGraph::Light::SetFalloffExponent);
    // A missing or unknown type word is no error: the light keeps the type its constructor gave
    // it.
    if (element->HasAttribute("type"))
    {
        String type = element->GetAttribute("type");
        if (type == "ambient")
            l->SetType(0);
        else if (type == "omni")
            l->SetType(1);
        else if (type == "spot")
            l->SetType(2);
        else if (type == "directional")
            l->SetType(3);
    }
    // The local Managed releases the light on return, so the node must hold a reference of its
    // own.
    return new SceneGraph::LightNode(l);
}

// Absent attributes become zeros here too. A camera without "aspect" has an aspect controller that
// yields 0, not a default ratio.
Node* LoadCamera(Xml::Element* element, Scene* scene)
{
    Managed<SceneGraph::Camera> camera(new SceneGraph::Camera);
    SceneGraph::Camera* c = camera.Get();
    SetFrom(element, "xfov", 1, scene, c, &SceneGraph::Camera::SetXFov);
    SetFrom(element, "aspect", 1, scene, c, &SceneGraph::Camera::SetAspect);
    SetFrom(element, "znear", 1, scene, c, &SceneGraph::Camera::SetZNear);
    SetFrom(element, "zfar", 1, scene, c, &SceneGraph::Camera::SetZFar);
    SetFrom(element, "up", 3, scene, c, &SceneGraph::Camera::SetUp);
    return new SceneGraph::CameraNode(c);
}

// Unlike lights and cameras, a shape takes literal numbers only and has no optional attributes:
// whatever is missing for its type throws. The Managed frees the unfinished node in that case.
Node* LoadShape(Xml::Element* element)
{
    Managed<SceneGraph::BoundingShape> node(new SceneGraph::BoundingShape);
    if (!element->HasAttribute("type"))
        throw Exception("Missing attribute 'shape'");
    String type = element->GetAttribute("type");
    // Empty until one of the branches fills it. The last branch throws, so SetShape below is
    // reached only with a shape.
    Managed<Shapes::Shape> shape;
    if (type == "box")
    {
        if (!element->HasAttribute("min"))
            throw Exception("Type is 'box', missing attribute 'min'");
        if (!element->HasAttribute("max"))
            throw Exception("Type is 'box', missing attribute 'max'");
        shape = new Shapes::BoxAligned(Wynml::ParseVector3(element->GetAttribute("min")),
                                       Wynml::ParseVector3(element->GetAttribute("max")));
    }
    else if (type == "sphere")
    {
        if (!element->HasAttribute("position"))
            throw Exception("Type is 'sphere', missing attribute 'position'");
        if (!element->HasAttribute("radius"))
            throw Exception("Type is 'sphere', missing attribute 'radius'");
        shape = new Shapes::Sphere(Wynml::ParseVector3(element->GetAttribute("position")),
                                   element->GetAttribute("radius").ToFloat());
    }
    else
        throw Exception(String("Unsupported shape type: ") + type);
    node->SetShape(shape.Get());

    if (!element->HasAttribute("bounds"))
        throw Exception("Missing attribute 'bounds'");
    // Maps the words of "bounds" to target flags. Each flag must be nonzero, because the search
    // below uses 0 for a word that was not found.
    struct Bound
    {
        const char* word;
        int flag;
    };
    static const Bound bounds[] = {{"drawable", TargetDrawable},
                                   {"playable", TargetPlayable},
                                   {"light", TargetLight},
                                   {"camera", TargetCamera},
                                   {"solid", TargetSolid}};
    Array<String> pieces;
    // "(drawable, light)" becomes "drawable,light" and then two pieces, which give TargetDrawable
    // | TargetLight.
    element->GetAttribute("bounds").Remove('(').Remove(')').Remove(' ').Split(',', pieces);
    int flags = 0;
    for (int i = 0; i < pieces.GetCount(); i++)
    {
        String word = pieces[i].Remove(' ');
        int flag = 0;
        for (const Bound& b : bounds)
            if (word == b.word)
                flag = b.flag;
        // One unknown word refuses the whole shape; no flags have been set on the node by then.
        if (!flag)
            throw Exception(String("Unsupported bound flag: ") + word);
        // Combined with OR, so a repeated word changes nothing and the order of the words does not
        // matter.
        flags |= flag;
    }
    node->SetFlags(flags);
    SceneGraph::BoundingShape* result = node.Get();
    // The Managed releases its reference on return; this one goes to the caller.
    result->AddRef();
    return result;
}

Node* LoadSceneInstance(Xml::Element* element, ResourceProxy* proxy)
{
    if (!element->HasAttribute("desc"))
        throw Exception("Missing attribute 'desc'");
    String desc = element->GetAttribute("desc");
    // Must come before the handle is made, since loading the scene runs Wynml::Load again. If
    // document A contains B and B refers back to A, the stack holds A and B at this point, A is
    // found, and the load ends with a message instead of endless recursion.
    if (WynmlLoading::IsBeingLoaded(desc))
        throw Exception(String("Recursive scene reference: ") + desc);
    return new SceneGraph::SceneInstance(Resource<Scene, ResourceTypeScene>(proxy, desc));
}

} // namespace

namespace WynmlLoading
{

// Serves LoadMaterial and BuildNode. LoadMaterial casts the result to MaterialParameter without a
// check, so an element added here must make a node of that kind.
Node* LoadMaterialParameter(Xml::Element* element, ResourceProxy* proxy, Scene* scene)
{
    String name = element->GetName();
    if (name == "shininess")
        return ValueParameter<SceneGraph::Shininess>(element, proxy, scene);
    if (name == "transparency")
        return ValueParameter<SceneGraph::Transparency>(element, proxy, scene);
    if (name == "displacement")
        return ValueParameter<SceneGraph::Displacement>(element, proxy, scene);
    if (name == "reflectivity")
        return ValueParameter<SceneGraph::Reflectivity>(element, proxy, scene);
    if (name == "diffuse")
        return VectorParameter<SceneGraph::Diffuse>(element, proxy, scene);
    if (name == "normal")
        return VectorParameter<SceneGraph::Normal>(element, proxy, scene);
    if (name == "specular")
        return VectorParameter<SceneGraph::Specular>(element, proxy, scene);
    if (name == "emission")
        return VectorParameter<SceneGraph::Emission>(element, proxy, scene);
    if (name == "reflection")
        return VectorParameter<SceneGraph::Reflection>(element, proxy, scene);
    if (name == "program")
        return Wynml::LoadProgramNode(element);
    // Null instead of an exception, so that each caller can report the unknown name in its own
    // words.
    return nullptr;
}

} // namespace WynmlLoading

Node* Wynml::LoadNodeTree(Xml::Element* element, ResourceProxy* proxy, Scene* scene)
{
    // The root counts as level 1, so a tree of exactly MaxNesting levels is still accepted.
    return LoadSubtree(element, proxy, scene, 1);
}

// Makes the node first and then its children in document order, so a library element is in the
// scene before the siblings after it are read. The Managed frees the partly built tree if a child
// throws.
Node* Wynml::LoadSubtree(Xml::Element* element, ResourceProxy* proxy, Scene* scene, int depth)
{
    // Every level is a level of recursion here and in every traversal of the scene.
    if (depth > Xml::MaxNesting)
        throw Exception(String("Unable to load '") + element->GetName() + String("' node: \n") +
                        String::Format("Node elements nested deeper than %d levels", Xml::MaxNesting));
    Managed<Node> node(LoadNode(element, proxy, scene));
    // Null means a library element whose loader has already read its children. Going on would take
    // its keys or parameters for nodes.
    if (!node.IsValid())
        return nullptr;
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        // The recursion runs outside the try block of LoadNode, so an error from a deep element
        // passes through its ancestors without collecting their names.
        Managed<Node> tree(LoadSubtree(child, proxy, scene, depth + 1));
        // A library element in the tree has no node to insert, but its siblings are still read.
        if (tree.IsValid())
            node->Insert(tree.Get());
    }
    Node* result = node.Get();
    // Keeps the tree alive when the Managed lets go; the caller takes over this reference.
    result->AddRef();
    return result;
}

Node* Wynml::LoadNode(Xml::Element* element, ResourceProxy* proxy, Scene* scene)
{
    // A library element inside the tree adds to the scene like one at the top and makes no node; its
    // children are its own (keys, sources, parameters), not nodes.
    if (LoadLibraryElement(element, proxy, scene))
        return nullptr;
    // Covers this one element only, as BuildNode does not descend into children. Errors of library
    // elements are thrown above and keep their own text.
    try
    {
        return BuildNode(element, proxy, scene);
    }
    catch (Exception& e)
    {
        throw Exception(String("Unable to load '") + element->GetName() + String("' node: \n") +
                        e.GetMessage());
    }
}

// Returns a node with a reference for the caller or throws; it never returns null. That lets
// LoadSubtree read null as a library element.
Node* Wynml::BuildNode(Xml::Element* element, ResourceProxy* proxy, Scene* scene)
{
    String name = element->GetName();
    // The count passed with each transform is the number of values a short list is padded to.
    // Padding uses zeros and not neutral values: a "scale" of "2" becomes 2, 0, 0, and a "matrix"
    // without a value is sixteen zeros, not the identity.
    if (name == "time")
        return OnController<SceneGraph::TimeNode>(element, "value", 1, scene);
    // Takes the attribute as plain text, not in the value syntax, so a name such as "5" stays a
    // name.
    if (name == "name")
        return new SceneGraph::NameNode(element->GetAttribute("value"));
    if (name == "translate")
        return OnController<SceneGraph::TranslateNode>(element, "value", 3, scene);
    if (name == "rotate")
        return OnController<SceneGraph::RotateNode>(element, "value", 4, scene);
    if (name == "scale")
        return OnController<SceneGraph::ScaleNode>(element, "value", 3, scene);
    if (name == "matrix")
        return OnController<SceneGraph::MatrixNode>(element, "value", 16, scene);
    if (name == "apply_material")
    {
        if (!element->HasAttribute("id"))
            throw Exception("Missing attribute 'id'");
        return new SceneGraph::ApplyMaterialNode(scene->GetMaterial(element->GetAttribute("id")));
    }
    if (name == "draw_geometry")
    {
        if (!element->HasAttribute("id"))
            throw Exception("Missing attribute 'id'");
        Resource<Geometry, ResourceTypeGeometry> geometry = scene->GetGeometry(element->GetAttribute("id"));
        // Done while still inside the try block of LoadNode, so whatever it throws is reported
        // with the name of this element.
        geometry.Check();
        return new SceneGraph::DrawGeometryNode(geometry);
    }
    if (name == "solid")
        return new SceneGraph::SolidNode;
    if (name == "light")
        return LoadLight(element, scene);
    if (name == "camera")
        return LoadCamera(element, scene);
    // The current scene is not passed on: the referenced document is loaded into a scene of its
    // own, and the ids of this one are not visible there.
    if (name == "scene")
        return LoadSceneInstance(element, proxy);
    if (name == "shape")
        return LoadShape(element);
    // This and the next three names are recognised but make no node. They stop the load with their
    // own message instead of the general one at the end.
    if (name == "sound")
        throw Exception("wynml: loadSoundNode not implemented");
    if (name == "effect")
        throw Exception("loadEffectNode not implemented");
    if (name == "bone")
        throw Exception("loadBoneNode not implemented");
    if (name == "skeleton")
        throw Exception("loadSkeletonNode not implemented");
    // The parameter elements stand in the tree by themselves too; "program" only inside a material.
    if (name != "program")
    {
        // The surrounding test keeps "program" away from this call, which would accept it.
        Node* parameter = WynmlLoading::LoadMaterialParameter(element, proxy, scene);
        if (parameter)
            return parameter;
    }
    // Reached by unknown names and by a "program" that stands outside a material.
    throw Exception("Unsupported node type");
}

// "value" and "tex" may be given together, and at least one is required. The order of the steps
// counts: "tex" selects the red component first, and "comp" may then replace it.
void Wynml::LoadValueParameter(Xml::Element* element, SceneGraph::Value* leaf, ResourceProxy* proxy,
                               Scene* scene)
{
    const bool hasValue = element->HasAttribute("value");
    const bool hasMap = element->HasAttribute("tex");
    if (hasValue)
    {
        // The result is null for an id that does not resolve, and the leaf is then given a null
        // controller.
        Managed<Controller> controller(LoadController(element, "value", 1, scene));
        leaf->SetController(controller.Get());
    }
    if (hasMap)
    {
        leaf->SetMap(TextureHandle(proxy, element->GetAttribute("tex")));
        // The default for a map without "comp". With "tex" and comp="g" the component is red here
        // and green after the switch below.
        leaf->SetComponent(ComponentRed);
    }
    if (!hasValue && !hasMap)
        throw Exception("missing 'value' or 'tex' attribute");
    // Applied whether or not there is a map, so "comp" next to a plain "value" also sets the
    // leaf's component.
    if (element->HasAttribute("comp"))
    {
        String comp = element->GetAttribute("comp");
        // Checked before the first character is read, so an empty attribute ends here and
        // GetChar(0) has a character to return.
        if (comp.GetLength() != 1)
            throw Exception("'comp' must be exactly one character ('r', 'g', 'b', or 'a')");
        switch (comp.GetChar(0))
        {
        case 'r':
            leaf->SetComponent(ComponentRed);
            break;
        case 'g':
            leaf->SetComponent(ComponentGreen);
            break;
        case 'b':
            leaf->SetComponent(ComponentBlue);
            break;
        case 'a':
            leaf->SetComponent(ComponentAlpha);
            break;
        // Takes back the red selected by "tex", leaving the map with no single component chosen.
        case 'n':
            leaf->SetComponent(ComponentNone);
            break;
        default:
            throw Exception("invalid 'comp' character. must be 'r', 'g', 'b', 'a' or 'n'");
        }
    }
}

// More lenient than the value version: with neither attribute the leaf stays as constructed, and
// there is no "comp" because a vector does not pick one component.
void Wynml::LoadVectorParameter(Xml::Element* element, SceneGraph::Vector* leaf, ResourceProxy* proxy,
                                Scene* scene)
{
    // The test matters, since LoadController answers an absent attribute with zeros. Without it, a
    // leaf with only "tex" would be given a constant 0, 0, 0 controller.
    if (element->HasAttribute("value"))
    {
        Managed<Controller> controller(LoadController(element, "value", 3, scene));
        leaf->SetController(controller.Get());
    }
    if (element->HasAttribute("tex"))
        leaf->SetMap(TextureHandle(proxy, element->GetAttribute("tex")));
}

// Takes no proxy, unlike the texture parameters, so the program is looked up in the same way as
// the file of an "import" element. The handle goes straight into the new node, whose one reference
// belongs to the caller.
Node* Wynml::LoadProgramNode(Xml::Element* element)
{
    return new SceneGraph::ProgramNode(
        Resource<Graphics::Program, ResourceTypeProgram>(element->GetAttribute("desc")));
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
