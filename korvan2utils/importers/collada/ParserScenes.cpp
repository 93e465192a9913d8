// COLLADA::Parser: the readers of visual scenes and nodes, materials, lights and cameras.
#include "korvan/core/Exception.h"
#include "korvan2utils/importers/collada/Parser.h"
#include "korvan2utils/xml/Nesting.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{
namespace COLLADA
{

namespace
{

// One more level of node nesting while it lives.
class NestingLevel
{
public:
    // In the body, depth is the parameter, not the member; both refer to the caller's counter, so
    // raising either raises the same int.
    explicit NestingLevel(int& depth) : depth(depth) { depth++; }
    // Runs on every way out of the scope, an exception included, so a failed node cannot leave the
    // counter raised.
    ~NestingLevel() { depth--; }

private:
    // A reference, not a copy: the counter must outlive this object.
    int& depth;
};

// The texts that the readers of every node use, made once: a String made from a literal allocates its
// text each time, and a document may hold many thousands of nodes.
struct NodeNames
{
    String id{"id"};
    String name{"name"};
    String sid{"sid"};
    String slash{"/"};
};

const NodeNames& Names()
{
    // Built at the first call and shared by all later ones; it is const because every caller reads
    // the same strings.
    static const NodeNames names;
    return names;
}

} // namespace

void Parser::parseLibraryVisualScenes(Xml::Element* element)
{
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "asset" || name == "extra")
            warnIgnored(child);
        else if (name == "visual_scene")
            parseVisualScene(child);
        else
            errorNotRecognized(child);
    }
}

// A scene without id is skipped with all its nodes, so their ids and transformations are not
// registered either.
void Parser::parseVisualScene(Xml::Element* element)
{
    if (!element->HasAttribute("id"))
        return;
    Scene* visualScene = document.Keep(new Scene());
    if (element->HasAttribute("name"))
        visualScene->name = element->GetAttribute("name");
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "asset" || name == "evaluate_scene" || name == "extra")
            warnIgnored(child);
        else if (name == "node")
            visualScene->nodes.Add(parseNode(child));
        else
            errorNotRecognized(child);
    }
    // Comes last, so the scene is only listed once all its nodes are read. Its nodes register
    // their own ids earlier, as parseNode reaches them.
    document.scenes.Add(element->GetAttribute("id"), visualScene);
}

// Reads a node and, by calling itself, the nodes below it. The test comes before the level is
// raised, so exactly Xml::MaxNesting levels pass: with a limit of 3, the depths 0, 1 and 2 are
// accepted and a fourth nested node is refused.
Node* Parser::parseNode(Xml::Element* element)
{
    // Every level is a level of recursion here and in the building, and the nodes it builds are levels of
    // the scene graph that every traversal recurses through.
    if (nodeDepth >= Xml::MaxNesting)
        error(element, String::Format("nodes nested deeper than %d levels", Xml::MaxNesting));
    // Needs its name: an unnamed temporary would be destroyed at the end of the statement and the
    // depth would never build up. Siblings do not add up, since each one's level ends when its
    // call returns.
    NestingLevel level(nodeDepth);
    Node* node = document.Keep(new Node());
    if (element->HasAttribute(Names().id))
    {
        // The id must be set before the children are read, because parseTransformation builds its
        // addresses from it.
        node->id = element->GetAttribute(Names().id);
        document.nodes.Add(node->id, node);
    }
    if (element->HasAttribute(Names().name))
        node->name = element->GetAttribute(Names().name);
    if (element->HasAttribute(Names().sid))
        node->sid = element->GetAttribute(Names().sid);
    // Transformations of all kinds go into one list in document order, which must be kept because
    // their order changes the result. Cameras, lights and geometry are stored as ids without the
    // '#', so "#lamp1" becomes "lamp1"; nothing is looked up here, and their libraries may follow
    // the scenes. Controllers and geometries share one path, so a batch id may name either.
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "asset" || name == "extra")
            warnIgnored(child);
        else if (name == "lookat")
            error(child, "Unsupported transform type: lookat");
        else if (name == "matrix")
            parseTransformation(TransformationMatrix, child, node);
        else if (name == "rotate")
            parseTransformation(TransformationRotate, child, node);
        else if (name == "scale")
            parseTransformation(TransformationScale, child, node);
        else if (name == "translate")
            parseTransformation(TransformationTranslate, child, node);
        else if (name == "instance_camera")
            node->cameras.Add(child->GetAttribute("url").Trim('#'));
        else if (name == "instance_controller" || name == "instance_geometry")
            parseInstance(child, node);
        else if (name == "instance_light")
            node->lights.Add(child->GetAttribute("url").Trim('#'));
        else if (name == "instance_node")
            error(child, "COLLADA Node instancing not supported (yet)");
        else if (name == "node")
            node->children.Add(parseNode(child));
        else
            errorNotRecognized(child);
    }
    return node;
}

// Reads one transformation and appends it to the node. With a sid it can also be found by address:
// sid "rotX" in node "arm" is filed as "arm/rotX".
void Parser::parseTransformation(int type, Xml::Element* element, Node* node)
{
    // Each transformation of a node becomes the parent of the next one in the scene graph.
    if (node->transformations.GetCount() >= Xml::MaxNesting)
        error(element, String::Format("more than %d transformations in one node", Xml::MaxNesting));
    Transformation* transformation = document.Keep(new Transformation(type));
    if (element->HasAttribute(Names().sid))
    {
        transformation->sid = element->GetAttribute(Names().sid);
        // A node without id has no address: two such nodes may well use the same sid.
        if (node->id.GetLength() > 0)
            transformations.Add(node->id + Names().slash + transformation->sid, transformation);
    }
    parseFloatArray(element, &transformation->values);
    if (type == TransformationMatrix)
    {
        // Must be tested before the loops below, which read and write the first 16 values by
        // index.
        if (transformation->values.GetCount() < 16)
            error(element, "matrix needs 16 numbers");
        // Written row by row; stored column by column.
        Math::Matrix4 matrix;
        // The numbers are first copied in reading order and then transposed, which swaps rows and
        // columns. A translation, written at places 3, 7 and 11, ends up at 12, 13 and 14.
        for (int i = 0; i < 16; i++)
            matrix[i] = transformation->values[i];
        matrix.Transpose();
        for (int i = 0; i < 16; i++)
            transformation->values[i] = matrix[i];
    }
    node->transformations.Add(transformation);
}

// Makes one Batch per instance element. It joins the node before its children are read, so an
// instance without 'bind_material' still counts as a batch, only with no material set by this
// reader.
void Parser::parseInstance(Xml::Element* element, Node* node)
{
    if (!element->HasAttribute("url"))
        error(element, "instance missing required attribute 'url'");
    Batch* batch = document.Keep(new Batch());
    batch->id = element->GetAttribute("url").Trim('#');
    node->batches.Add(batch);
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "skeleton" || name == "extra")
            warnIgnored(child);
        else if (name == "bind_material")
            parseBindMaterial(child, batch);
        else
            errorNotRecognized(child);
    }
}

// Calls itself to pass through the technique wrappers, with the same batch, until it reaches the
// 'instance_material' elements.
void Parser::parseBindMaterial(Xml::Element* element, Batch* batch)
{
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "technique_common" || name == "technique")
            parseBindMaterial(child, batch);
        else if (name == "instance_material")
        {
            if (!child->HasAttribute("target"))
                error(child, "instance_material missing required attribute 'target'");
            // A batch has room for one material, so with several the last wins: targets "#red" and
            // then "#blue" leave "blue". This matches parseGeometry, which accepts a mesh with one
            // SubMesh at most.
            batch->material = child->GetAttribute("target").Trim('#');
        }
        else
            errorNotRecognized(child);
    }
}

void Parser::parseLibraryMaterials(Xml::Element* element)
{
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "asset" || name == "extra")
            warnIgnored(child);
        else if (name == "material")
            parseMaterial(child);
        else
            errorNotRecognized(child);
    }
}

// A material is reduced to an entry from its own id to the id of its effect; there is no material
// object.
void Parser::parseMaterial(Xml::Element* element)
{
    // Without an id there is no key to file the material under, so its content is not read.
    if (!element->HasAttribute("id"))
        return;
    String id = element->GetAttribute("id");
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "asset" || name == "extra")
            warnIgnored(child);
        else if (name == "instance_effect")
        {
            if (!child->HasAttribute("url"))
                error(child, "instance_effect missing required attribute 'url'");
            // Stores the effect's id as text and does not look it up, so the effects may come
            // after the materials in the document.
            document.materials.Add(id, child->GetAttribute("url").Trim('#'));
        }
        else
            errorNotRecognized(child);
    }
}

void Parser::parseLibraryLights(Xml::Element* element)
{
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "asset" || name == "extra")
            warnIgnored(child);
        else if (name == "light")
            parseLight(child);
        else
            errorNotRecognized(child);
    }
}

// Both kinds of technique feed the same Light. Only 'technique_common' goes through parseLightType
// and can set the type; the children of a plain 'technique' are read directly as parameters.
void Parser::parseLight(Xml::Element* element)
{
    Light* light = document.Keep(new Light());
    // The address of the light's parameters; a light without id has none.
    String address;
    if (element->HasAttribute("id"))
    {
        address = element->GetAttribute("id");
        document.lights.Add(address, light);
    }
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "technique_common")
            parseLightType(child, light, address);
        else if (name == "technique")
            parseLightParameters(child, light, address);
        else if (name == "extra")
            parseLight(child);
        else
            warnIgnored(child);
    }
}

// The element's name gives the type and its children give the parameters, as in point/color. The
// numbers are the codes stored in Light::type.
void Parser::parseLightType(Xml::Element* element, Light* light, const String& address)
{
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "ambient")
            light->type = 0;
        else if (name == "directional")
            light->type = 3;
        else if (name == "point")
            light->type = 1;
        else if (name == "spot")
            light->type = 2;
        // Runs for every child, also one whose name matched no type above: the type then stays as
        // it was, but the parameters are still read.
        parseLightParameters(child, light, address);
    }
}

// Files each child twice when it can: under its element name in the light, and under its address
// if both the light's id and a sid exist. In light "lamp", an element 'color' with sid "c1" is the
// parameter "color" and the address "lamp/c1". There is no "/common/" in between, unlike for
// effects.
void Parser::parseLightParameters(Xml::Element* element, Light* light, const String& address)
{
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        // Inside the loop on purpose: a child that is not a list of numbers costs only itself, and
        // the next ones are still read.
        try
        {
            Attribute* attribute = document.Keep(new Attribute());
            if (child->HasAttribute("sid"))
            {
                attribute->sid = child->GetAttribute("sid");
                if (address.GetLength() > 0)
                    attributes.Add(address + "/" + attribute->sid, attribute);
            }
            parseFloatArray(child, &attribute->values);
            light->parameters.Add(child->GetName(), attribute);
        }
        catch (Exception&)
        {
            // Reported through hint(), whereas parseCameraParameters calls error() in the same
            // place. Plain techniques come through here too, and their content need not be
            // numeric.
            hint(child, "unable to parse light parameters");
        }
    }
}

void Parser::parseLibraryCameras(Xml::Element* element)
{
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "asset" || name == "extra")
            warnIgnored(child);
        else if (name == "camera")
            parseCamera(child);
        else
            errorNotRecognized(child);
    }
}

// A camera without id is still read to the end, so mistakes inside it are reported, but it is not
// listed in the document and its parameters get no address.
void Parser::parseCamera(Xml::Element* element)
{
    Camera* camera = document.Keep(new Camera());
    String address;
    if (element->HasAttribute("id"))
    {
        address = element->GetAttribute("id");
        document.cameras.Add(address, camera);
    }
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "asset" || name == "imager")
            warnIgnored(child);
        else if (name == "optics")
            parseOptics(child, camera, address);
        else if (name == "extra")
            parseCameraExtra(child, camera);
        else
            errorNotRecognized(child);
    }
}

// Only the common technique is used; techniques for particular programs are passed over with a
// warning.
void Parser::parseOptics(Xml::Element* element, Camera* camera, const String& address)
{
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "technique_common")
            parseOpticsTechnique(child, camera, address);
        else if (name == "technique" || name == "extra")
            warnIgnored(child);
        else
            errorNotRecognized(child);
    }
}

// Both projections fill the same parameter table and the choice itself is not stored. What tells
// them apart afterwards is the names of the parameters, such as 'xfov' for perspective and 'xmag'
// for orthographic.
void Parser::parseOpticsTechnique(Xml::Element* element, Camera* camera, const String& address)
{
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "orthographic" || name == "perspective")
            parseCameraParameters(child, camera, address);
        else if (name == "imager" || name == "extra")
            warnIgnored(child);
        else
            errorNotRecognized(child);
    }
}

// Uses the same two keys as parseLightParameters: the element name in the camera, and the camera's
// id, a slash and the sid in the shared attributes table.
void Parser::parseCameraParameters(Xml::Element* element, Camera* camera, const String& address)
{
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        try
        {
            Attribute* attribute = document.Keep(new Attribute());
            if (child->HasAttribute("sid"))
            {
                attribute->sid = child->GetAttribute("sid");
                if (address.GetLength() > 0)
                    attributes.Add(address + "/" + attribute->sid, attribute);
            }
            parseFloatArray(child, &attribute->values);
            camera->parameters.Add(name, attribute);
        }
        catch (Exception&)
        {
            // Replaces the caught exception by one that names the parameter, so the first message,
            // which may say what was wrong with the number, is not passed on.
            error(child, "unable to store camera parameter " + name);
        }
    }
}

// Goes down through 'technique' elements by calling itself and looks for 'target'. With several
// targets the last one stays.
void Parser::parseCameraExtra(Xml::Element* element, Camera* camera)
{
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "technique")
            parseCameraExtra(child, camera);
        else if (name == "target")
            camera->target = child->GetInnerText();
        else
            warnIgnored(child);
    }
}

} // namespace COLLADA
} // namespace Loaders
} // namespace Utils
} // namespace Korvan
