// The Wynml service, the value syntax and the library elements: controllers, materials and imports of Wyn
// files. The node elements are in WynmlNodes.cpp.
#include "korvan2utils/importers/Wynml.h"

#include "korvan/core/Array.h"
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/importers/Wyn.h"
#include "korvan2utils/importers/WynmlLoading.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/scenegraph/CompositeController.h"
#include "korvan2utils/scenegraph/ConstantController.h"
#include "korvan2utils/scenegraph/LinearController.h"
#include "korvan2utils/scenegraph/Material.h"
#include "korvan2utils/scenegraph/MaterialParameter.h"
#include "korvan2utils/xml/Document.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

namespace
{

// Controllers feed fixed buffers of this many values in their readers.
const int MaxComponents = 256;

// The numbers of a value list, or false when a piece is no number.
bool ReadNumbers(const String& text, Array<float>& values)
{
    // A failed conversion is not an error yet. LoadController takes the false result as a sign
    // that the text is a controller's id.
    try
    {
        text.ToArray(values);
        return true;
    }
    catch (Exception&)
    {
        // Numbers converted before the failing piece may already be in the array, so it is emptied
        // to keep a false result from coming with half a list.
        values.Clear();
        return false;
    }
}

// The controller is finished before AddController, so a bad child or number throws with nothing
// entered under the id.
void LoadLinearController(Xml::Element* element, Scene* scene)
{
    if (!element->HasAttribute("components"))
        throw Exception("'linear_controller' missing 'components'");
    if (!element->HasAttribute("id"))
        throw Exception("'linear_controller' missing 'id'");
    const int n = element->GetAttribute("components").ToInt();
    // Checked before n is used with defaults, which holds 256 floats: 256 still fits, while 0,
    // negative numbers and 257 are refused.
    if (n < 1 || n > MaxComponents)
        throw Exception("'linear_controller': 'components' must be 1 to 256");
    float defaults[MaxComponents] = {};
    Managed<SceneGraph::LinearController> controller(new SceneGraph::LinearController(n, defaults));
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        // Stricter than the composite loader, which skips children of other names.
        if (child->GetName() != "key")
            throw Exception(String("'linear_controller': unsupported child element: ") + child->GetName());
        const float time = child->GetAttribute("time").ToFloat();
        Array<float> values;
        child->GetAttribute("value").ToArray(values);
        controller->AddKey(time, values.GetCount(), values.GetData());
    }
    scene->AddController(element->GetAttribute("id"), controller.Get());
}

// Each "comp" child fills the next output component in document order. With components 3 and only
// two "comp" children, i ends at 2 and the last component stays as the constructor left it.
void LoadCompositeController(Xml::Element* element, Scene* scene)
{
    if (!element->HasAttribute("components"))
        throw Exception("'composite_controller' missing 'components'");
    if (!element->HasAttribute("id"))
        throw Exception("'composite_controller' missing 'id'");
    const int n = element->GetAttribute("components").ToInt();
    if (n < 1 || n > MaxComponents)
        throw Exception("'composite_controller': 'components' must be 1 to 256");
    Managed<SceneGraph::CompositeController> controller(new SceneGraph::CompositeController(n));
    int i = 0;
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        // Skipped children do not advance i, so they leave no gap between components.
        if (child->GetName() != "comp")
            continue;
        // Keeps the index given to SetSource within 0 to n - 1.
        if (i >= n)
            throw Exception("'composite_controller': more 'comp' elements than 'components'");
        if (!child->HasAttribute("value"))
            throw Exception("'comp' missing 'value'");
        // The source comes with a reference of its own, which the Managed gives up at the end of
        // each pass. A plain number is widened to n values: with n = 3, "0.5" becomes 0.5, 0, 0,
        // and "comp" then picks one of them.
        Managed<SceneGraph::Controller> source(Wynml::LoadController(child, "value", n, scene));
        const int component = child->HasAttribute("comp") ? child->GetAttribute("comp").ToInt() : 0;
        controller->SetSource(i, source.Get(), component);
        i++;
    }
    scene->AddController(element->GetAttribute("id"), controller.Get());
}

// The material enters the scene only after its last parameter, so a failing parameter leaves no
// partly filled material behind.
void LoadMaterial(Xml::Element* element, ResourceProxy* proxy, Scene* scene)
{
    if (!element->HasAttribute("id"))
        throw Exception("'material' missing 'id'");
    Managed<SceneGraph::Material> material(new SceneGraph::Material);
    // LoadNode calls the library loaders outside its own try block, so this is the one place where
    // a material's errors get the element's name.
    try
    {
        for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
        {
            Managed<SceneGraph::Node> parameter(WynmlLoading::LoadMaterialParameter(child, proxy, scene));
            if (!parameter.IsValid())
                throw Exception("Unsupported material parameter");
            // The cast is unchecked. Whatever LoadMaterialParameter returns, program nodes
            // included, has to derive from MaterialParameter.
            material->AddParameter(static_cast<SceneGraph::MaterialParameter*>(parameter.Get()));
        }
    }
    catch (Exception& e)
    {
        throw Exception(String("Unable to load '") + element->GetName() + String("' node: \n") +
                        e.GetMessage());
    }
    scene->AddMaterial(element->GetAttribute("id"), material.Get());
}

void LoadImport(Xml::Element* element, ResourceProxy* proxy, Scene* scene)
{
    // Through the program-wide proxy, so that the folders of the request in progress apply.
    Resource<IO::Stream, ResourceTypeInputStream> stream(element->GetAttribute("desc"));
    // The proxy hands out its cached stream where the last import left it.
    if (stream.Get()->CanSeek())
        stream.Get()->Seek(IO::SeekOriginBegin, 0);
    // Wyn::Load reads from the current position to the end, hence the seek above. Its records go
    // straight into this document's scene, and those read before a failing one stay there.
    Wyn::Load(scene, stream, proxy);
}

// The roots of the documents being loaded, innermost last, so that a scene leading back to one of them is
// refused instead of recursing.
Array<String>& Loading()
{
    static Array<String> loading;
    return loading;
}

// Ties the stack entry to a C++ scope, so it is also removed when loading throws. An entry left
// behind would make later references to that document look recursive. Pop takes the last entry
// whatever it is, so scopes must end in reverse order of creation, as local variables do.
class LoadingScope
{
public:
    explicit LoadingScope(const String& descriptor) { Loading().Add(descriptor); }
    ~LoadingScope() { Loading().Pop(); }
};

} // namespace

namespace WynmlLoading
{

// The parameters are split off first, so it is the body alone that is searched for among the
// entries.
bool IsBeingLoaded(const String& descriptor)
{
    String body;
    Array<String> parameters;
    ResourceProxy::ParseDescriptor(descriptor, body, parameters);
    // Tested before the names: at the limit the answer is true even if no entry matches, and
    // LoadSceneInstance reports both cases as a recursive reference.
    if (Loading().GetCount() >= MaxNesting)
        return true;
    for (int i = 0; i < Loading().GetCount(); i++)
        if (Loading()[i] == body)
            return true;
    return false;
}

} // namespace WynmlLoading

// LoadScene and LoadNode both ask here before they try a node, so a name added to this chain can
// no longer be a node element. False means that nothing was done with the element.
bool Wynml::LoadLibraryElement(Xml::Element* element, ResourceProxy* proxy, Scene* scene)
{
    String name = element->GetName();
    if (name == "linear_controller")
        LoadLinearController(element, scene);
    else if (name == "composite_controller")
        LoadCompositeController(element, scene);
    else if (name == "material")
        LoadMaterial(element, proxy, scene);
    else if (name == "import")
        LoadImport(element, proxy, scene);
    else
        return false;
    return true;
}

Object* Wynml::Load(ResourceType type, String descriptor, ResourceProxy* proxy)
{
    if (type != ResourceTypeScene && type != ResourceTypeSceneNode)
        return nullptr;
    // The elements belong to the document, so this handle has to stay alive until the tree has
    // been walked.
    Resource<Xml::Document, ResourceTypeXmlDocument> document(proxy, descriptor);
    Xml::Element* root = document.Get()->GetRoot();
    if (!root)
        throw Exception("Wynml: document has no root element");
    // Must stand before any element is read, because a "scene" element in the tree checks its
    // descriptor against this stack.
    LoadingScope scope(descriptor);
    if (type == ResourceTypeScene)
        return LoadScene(root, proxy);
    // Ids resolve in a scene of the load's own, which goes when the tree is built.
    Managed<Scene> scratch(new Scene);
    // Here the root element itself is the node. If it is a library element such as "material", it
    // goes to the scratch scene and the result is null.
    return LoadNodeTree(root, proxy, scratch.Get());
}

// Has to agree with the type test in Load, which returns null for other types.
void Wynml::GetSupportedTypes(Array<ResourceType>* types)
{
    types->Add(ResourceTypeScene);
    types->Add(ResourceTypeSceneNode);
}

String Wynml::GetName()
{
    return "Wynml";
}

Scene* Wynml::LoadScene(Xml::Element* root, ResourceProxy* proxy)
{
    Managed<Scene> scene(new Scene);
    for (Xml::Element* child = root->GetFirstChild(); child; child = child->GetNextSibling())
    {
        // Library elements and node elements may be mixed; they are handled in document order.
        if (LoadLibraryElement(child, proxy, scene.Get()))
            continue;
        Managed<SceneGraph::Node> tree(LoadNodeTree(child, proxy, scene.Get()));
        scene->SetRoot(tree.Get());
    }
    Scene* result = scene.Get();
    // Offsets the release by the Managed at the end of the function, so that the caller receives a
    // living scene with one reference.
    result->AddRef();
    return result;
}

SceneGraph::Controller* Wynml::LoadController(Xml::Element* element, const char* attribute, int count,
                                              Scene* scene)
{
    Array<float> values;
    if (element->HasAttribute(attribute))
    {
        String text = element->GetAttribute(attribute);
        // Numbers are tried before ids, so a controller whose id reads as a number, such as "12",
        // cannot be referred to by this syntax.
        if (!ReadNumbers(text, values))
        {
            SceneGraph::Controller* named = scene->GetController(text);
            // A named controller belongs to the scene. The extra reference lets callers release it
            // just like a new constant.
            if (named)
                named->AddRef();
            return named;
        }
    }
    // Also produces the zeros for an absent attribute. It only ever adds: four numbers for a count
    // of 3 stay four.
    while (values.GetCount() < count)
        values.Add(0.0f);
    return new SceneGraph::ConstantController(values.GetCount(), values.GetData());
}

Math::Vector3t<float> Wynml::ParseVector3(const String& text)
{
    Array<String> pieces;
    // "(1, 2, 3)" becomes "1,2,3" and then three pieces. The commas are required: "1 2 3" shrinks
    // to "123", a single piece, and is refused.
    text.Remove('(').Remove(')').Remove(' ').Split(',', pieces);
    if (pieces.GetCount() != 3)
        throw Exception("Invalid Vector3 String");
    return Math::Vector3t<float>(pieces[0].ToFloat(), pieces[1].ToFloat(), pieces[2].ToFloat());
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
