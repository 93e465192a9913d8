// COLLADA::Parser: building the scene from the parsed records: the sampler controllers, the controllers of
// every animatable value, geometries, materials and the node tree of the first visual scene.
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/importers/collada/Parser.h"
#include "korvan2utils/scenegraph/ApplyMaterialNode.h"
#include "korvan2utils/scenegraph/Camera.h"
#include "korvan2utils/scenegraph/CameraNode.h"
#include "korvan2utils/scenegraph/CompositeController.h"
#include "korvan2utils/scenegraph/ConstantController.h"
#include "korvan2utils/scenegraph/Diffuse.h"
#include "korvan2utils/scenegraph/DrawGeometryNode.h"
#include "korvan2utils/scenegraph/Emission.h"
#include "korvan2utils/scenegraph/Light.h"
#include "korvan2utils/scenegraph/LightNode.h"
#include "korvan2utils/scenegraph/LinearController.h"
#include "korvan2utils/scenegraph/Material.h"
#include "korvan2utils/scenegraph/MatrixNode.h"
#include "korvan2utils/scenegraph/NameNode.h"
#include "korvan2utils/scenegraph/Normal.h"
#include "korvan2utils/scenegraph/Reflection.h"
#include "korvan2utils/scenegraph/Reflectivity.h"
#include "korvan2utils/scenegraph/RotateNode.h"
#include "korvan2utils/scenegraph/ScaleNode.h"
#include "korvan2utils/scenegraph/Scene.h"
#include "korvan2utils/scenegraph/Shininess.h"
#include "korvan2utils/scenegraph/SkeletonNode.h"
#include "korvan2utils/scenegraph/Specular.h"
#include "korvan2utils/scenegraph/TranslateNode.h"
#include "korvan2utils/scenegraph/Transparency.h"

#include <vector>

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

// Hands a new node to its parent; the parent keeps it alive from then on.
void InsertNode(SceneGraph::Node* parent, SceneGraph::Node* node, const char* failure)
{
    // Takes over the reference that came with new and drops it on either way out. A refused node
    // is thus released as the exception leaves, while an inserted one lives on through its parent,
    // which lets buildNode go on using the plain pointer.
    Managed<SceneGraph::Node> held(node);
    if (!parent->Insert(node))
        throw Exception(failure);
}

using TextureHandle = Resource<Graphics::Texture, ResourceTypeTexture>;

// The address of a constructor cannot be taken, so this template and FromMap wrap the two
// constructors in functions of one common signature, which the EffectChannels table can point to.
template <class Parameter> SceneGraph::MaterialParameter* FromController(SceneGraph::Controller* controller)
{
    return new Parameter(controller);
}

template <class Parameter> SceneGraph::MaterialParameter* FromMap(const TextureHandle& map)
{
    return new Parameter(map);
}

// The effect channels the materials use and the parameter node each becomes, from a colour (or a value)
// and from a texture; "bump" is a texture channel alone.
struct EffectChannel
{
    const char* name;
    // Null when the channel has no colour or value form, so it must be tested before the call, as
    // buildMaterial does.
    SceneGraph::MaterialParameter* (*fromController)(SceneGraph::Controller*);
    SceneGraph::MaterialParameter* (*fromMap)(const TextureHandle&);
};

const EffectChannel EffectChannels[] = {
    {"emission", FromController<SceneGraph::Emission>, FromMap<SceneGraph::Emission>},
    {"diffuse", FromController<SceneGraph::Diffuse>, FromMap<SceneGraph::Diffuse>},
    {"bump", nullptr, FromMap<SceneGraph::Normal>},
    {"shininess", FromController<SceneGraph::Shininess>, FromMap<SceneGraph::Shininess>},
    {"reflective", FromController<SceneGraph::Reflection>, FromMap<SceneGraph::Reflection>},
    {"reflectivity", FromController<SceneGraph::Reflectivity>, FromMap<SceneGraph::Reflectivity>},
    {"transparent", FromController<SceneGraph::Transparency>, FromMap<SceneGraph::Transparency>},
    {"specular", FromController<SceneGraph::Specular>, FromMap<SceneGraph::Specular>},
};

// The channel of that name; null for one the materials do not use.
const EffectChannel* FindChannel(const String& name)
{
    // The result points into the static table, so it stays valid and nobody has to free it.
    for (const EffectChannel& channel : EffectChannels)
        if (name == channel.name)
            return &channel;
    return nullptr;
}

} // namespace

// The order of the steps matters. The sampler controllers come first because materials and nodes
// both go through buildController, which looks them up. Materials and geometries must be in the
// scene before buildNode fetches them by id. An exception from any step leaves through built,
// which releases the unfinished scene.
Utils::Scene* Parser::BuildScene(ResourceProxy* proxy)
{
    this->proxy = proxy;
    Managed<Utils::Scene> built(new Utils::Scene());
    scene = built.Get();
    buildAnimations();
    buildMaterials();
    buildGeometries();
    if (document.scenes.GetCount() == 0)
        throw Exception("Document did not contain any scenes");
    Scene* visualScene = document.scenes.GetValueAt(0);
    Managed<SceneGraph::NameNode> root(new SceneGraph::NameNode(visualScene->name));
    for (int i = 0; i < visualScene->nodes.GetCount(); i++)
        buildNode(visualScene->nodes[i], root.Get(), scene);
    scene->SetRoot(root.Get());
    // built drops its reference on return; this extra one is the reference the caller receives.
    scene->AddRef();
    return scene;
}

void Parser::buildAnimations()
{
    for (int i = 0; i < document.animationSamplers.GetCount(); i++)
    {
        const String& id = document.animationSamplers.GetKeyAt(i);
        AnimationSampler* sampler = document.animationSamplers.GetValueAt(i);
        // The null tests come before the interpolation names are read. The tangent inputs are not
        // required, since no controller built here uses them.
        if (!sampler->input || !sampler->output || !sampler->interpolation ||
            sampler->interpolation->names.GetCount() == 0)
            throw Exception("Invalid animation sampler: " + id);
        // The first name decides for the whole sampler, even if later keys name something else. A
        // name other than LINEAR or BEZIER builds no controller, and a value whose channel refers
        // to such a sampler then ends in the exception in buildController.
        const String& interpolation = sampler->interpolation->names[0];
        if (interpolation == "LINEAR")
            buildLinearController(id, sampler);
        else if (interpolation == "BEZIER")
        {
            // The tangents are not passed on: the keys are joined as in the LINEAR case, and the
            // hint tells the user so.
            hint("BEZIER interpolation interpreted as LINEAR, might result in incorrect animation");
            buildLinearController(id, sampler);
        }
    }
}

void Parser::buildLinearController(String id, AnimationSampler* sampler)
{
    const Source* input = sampler->input;
    const Source* output = sampler->output;
    // The stride is the number of floats from one key's value to the next, and it is taken as the
    // controller's component count: 3 for a translation, 16 for a whole matrix.
    const int components = output->stride;
    // An output that cannot hold one value is no animation.
    if (components > output->floats.GetCount())
        throw Exception("Invalid animation sampler: " + id);
    std::vector<float> defaults(static_cast<size_t>(components), 0.0f);
    // Only the keys both sources hold, each read from its accessor's offset.
    int keys = input->floats.GetCount() - input->offset;
    // Counts complete values only. With 5 times, 14 output floats, a stride of 3 and both offsets
    // 0, this is 14 / 3 = 4, so the fifth time is dropped rather than read past the end of the
    // output.
    int values = (output->floats.GetCount() - output->offset) / components;
    if (values < keys)
        keys = values;
    // An offset beyond the end of its source makes the count negative: 2 times read from offset 3
    // give -1. The controller is then built without keys.
    if (keys < 0)
        keys = 0;
    Managed<SceneGraph::LinearController> controller(
        new SceneGraph::LinearController(components, defaults.data()));
    controller->Reserve(keys);
    // Key j takes one time and a run of components floats. With a stride of 3 and an offset of 0,
    // key 2 reads floats 6 to 8.
    for (int j = 0; j < keys; j++)
        controller->AddKey(input->floats[input->offset + j], components,
                           output->floats.GetData() + output->offset + j * components);
    // The scene must take the controller, because samplerControllers stores a plain pointer that
    // has to outlive the Managed in this method.
    addController(id, controller.Get());
    samplerControllers.Add(id, controller.Get());
}

// Returns the same pointer without adding a reference for the caller. Sampler ids and the
// addresses of animated values both serve as ids here.
SceneGraph::Controller* Parser::addController(String id, SceneGraph::Controller* controller)
{
    scene->AddController(id, controller);
    return controller;
}

// Turns one parsed value into a controller: a constant if no channel targets it, otherwise a
// composite that takes the targeted components from the sampler's controller and the rest from the
// document. The caller owns one reference to the result and has to release it, which the callers
// do through Managed. Pass one record and null for the other; if both are given, the attribute is
// used.
SceneGraph::Controller* Parser::buildController(Attribute* attribute, Transformation* transformation)
{
    if (!attribute && !transformation)
        throw Exception("COLLADA::Parser::buildController(): one parameter must be non-NULL");
    String address;
    // Kept apart from the address text, so that a record found in neither table skips the channel
    // lookup instead of searching with an empty address.
    bool addressed = false;
    if (attribute)
    {
        // The record does not know its own address, so the table is searched backwards, by
        // pointer. The match is on identity: two records with equal numbers remain distinct.
        int index = attributes.IndexOfValue(attribute);
        if (index >= 0)
        {
            address = attributes.GetKeyAt(index);
            addressed = true;
        }
    }
    else
    {
        int index = transformations.IndexOfValue(transformation);
        if (index >= 0)
        {
            address = transformations.GetKeyAt(index);
            addressed = true;
        }
    }
    const Array<float>& values = attribute ? attribute->values : transformation->values;
    const int n = values.GetCount();
    Channel* channel = nullptr;
    // The usual case, a value that is not animated. This constant carries all n components and is
    // not added to the scene's controllers.
    if (!addressed || !document.channels.TryGetValue(address, channel))
        return new SceneGraph::ConstantController(n, values.GetData());

    SceneGraph::Controller* sampled = nullptr;
    if (!samplerControllers.TryGetValue(channel->source, sampled))
        throw Exception("Invalid animation sampler: " + channel->source);
    // A matrix is stored by columns while channels name its elements by rows.
    const bool matrix = !attribute && transformation->type == TransformationMatrix;
    // from[m] is the sampler component that drives component m of the value, and -1 means that m
    // keeps its number from the document. A one-component sampler aimed at Y of a translation
    // gives -1, 0, -1.
    std::vector<int> from(static_cast<size_t>(n), -1);
    const int count = sampled->GetComponentCount();
    for (int j = 0; j < count; j++)
    {
        int component = channel->component + j;
        if (matrix)
        {
            // Has to come before the transposition, which would fold a number past the end back
            // into the matrix: 17 would become (17 % 4) x 4 + 17 / 4 = 8 and drive an unrelated
            // element.
            if (component >= 16)
                continue;
            // Row 1, column 2 arrives as 6 and becomes (6 % 4) x 4 + 6 / 4 = 9, which is column 2,
            // row 1 in the stored order.
            component = (component % 4) * 4 + component / 4;
        }
        // A sampler may have more components than are left after the channel's first one. The
        // surplus is dropped, which also keeps the index inside from.
        if (component < n)
            from[static_cast<size_t>(component)] = j;
    }
    Managed<SceneGraph::CompositeController> composite(new SceneGraph::CompositeController(n));
    for (int m = 0; m < n; m++)
    {
        if (from[static_cast<size_t>(m)] >= 0)
            composite->SetSource(m, sampled, from[static_cast<size_t>(m)]);
        else
        {
            // A component without a sampler gets a one-component constant of its own, so its
            // source component is 0 and not m.
            Managed<SceneGraph::ConstantController> constant(new SceneGraph::ConstantController(values[m]));
            composite->SetSource(m, constant.Get(), 0);
        }
    }
    addController(address, composite.Get());
    // The Managed releases its reference on return, so one is added for the caller. This matches
    // the other path, which returns a newly created constant.
    composite->AddRef();
    return composite.Get();
}

void Parser::buildGeometries()
{
    for (int i = 0; i < document.meshes.GetCount(); i++)
    {
        // COLLADA indexes each input of a vertex separately, while the geometry is drawn with one
        // index per vertex. The conversion yields a separate mesh, held just for this pass; the
        // document keeps its own.
        Managed<Mesh> single(document.meshes.GetValueAt(i)->ConvertToSingleIndexPrVertex());
        Graphics::Device* device = proxy->GetGraphicsDevice();
        Managed<Geometry> geometry(single->CreateGeometry(device, Graphics::BufferModeStatic));
        // Stored under the mesh's id, the key with which buildNode asks for it when it meets a
        // batch.
        scene->AddGeometry(document.meshes.GetKeyAt(i),
                           Resource<Geometry, ResourceTypeGeometry>(geometry.Get()));
    }
}

// The document maps a material's id to the id of its effect. Materials that share an effect still
// get a Material each, since buildMaterial runs once per entry. An effect id that is not in the
// document stops the build.
void Parser::buildMaterials()
{
    for (int i = 0; i < document.materials.GetCount(); i++)
    {
        const String& effectId = document.materials.GetValueAt(i);
        Effect* effect = nullptr;
        if (!document.effects.TryGetValue(effectId, effect))
            throw Exception("Invalid effect (no effect with id '" + effectId + "')");
        Managed<SceneGraph::Material> material(buildMaterial(effect));
        scene->AddMaterial(document.materials.GetKeyAt(i), material.Get());
    }
}

String Parser::texturePath(Sampler2D* sampler)
{
    // The surface's path is tried as an image id first. If an image has that id, its path is the
    // result; otherwise the text is taken as the path itself.
    String path = sampler->surface->path;
    Image* image = nullptr;
    if (document.images.TryGetValue(path, image))
        return image->path;
    return path;
}

// Walks the effect's values and then its textures, and adds a parameter node for those channels
// that EffectChannels lists. Values go through buildController, so an animated colour needs no
// special handling here; textures are plain maps and have no controller. The caller owns one
// reference to the material.
SceneGraph::Material* Parser::buildMaterial(Effect* effect)
{
    Managed<SceneGraph::Material> material(new SceneGraph::Material());
    for (int i = 0; i < effect->parameters.GetCount(); i++)
    {
        const EffectChannel* channel = FindChannel(effect->parameters.GetKeyAt(i));
        // Skips, without a message, both a name that is not in the table and one that exists as a
        // texture alone, such as bump given as a colour.
        if (channel == nullptr || channel->fromController == nullptr)
            continue;
        Managed<SceneGraph::Controller> controller(
            buildController(effect->parameters.GetValueAt(i), nullptr));
        Managed<SceneGraph::MaterialParameter> parameter(channel->fromController(controller.Get()));
        material->AddParameter(parameter.Get());
    }
    for (int i = 0; i < effect->textures.GetCount(); i++)
    {
        const EffectChannel* channel = FindChannel(effect->textures.GetKeyAt(i));
        if (channel == nullptr)
            continue;
        TextureHandle map(ResourceProxy::GetGlobal(), texturePath(effect->textures.GetValueAt(i)));
        Managed<SceneGraph::MaterialParameter> parameter(channel->fromMap(map));
        material->AddParameter(parameter.Get());
    }
    // Balances the release by the Managed, so that buildMaterials receives a reference of its own.
    material->AddRef();
    return material.Get();
}

// Builds a chain rather than a single node: the name, then each transformation inside the one
// before, with everything else under the last. A node with a name, a translate and a rotate
// becomes name, translate, rotate, and then its contents. A node with neither a name nor
// transformations adds no level, and its contents go straight under the parent.
void Parser::buildNode(Node* node, SceneGraph::Node* parent, Utils::Scene* scene)
{
    SceneGraph::Node* current = parent;
    if (node->name.GetLength() > 0)
    {
        SceneGraph::Node* name = new SceneGraph::NameNode(node->name);
        InsertNode(current, name, "Unable to insert name node");
        current = name;
    }
    // The document's order is kept, so the first transformation is outermost. Swapping two would
    // change the result, since a rotation and a translation do not commute.
    for (int i = 0; i < node->transformations.GetCount(); i++)
    {
        SceneGraph::Node* transformation = buildTransformation(node->transformations[i]);
        InsertNode(current, transformation, "Unable to insert transformation node");
        current = transformation;
    }
    // Cameras, lights and batches are held by id and resolved here, after the constructor has read
    // the whole document, so the order of the libraries in it does not matter.
    for (int i = 0; i < node->cameras.GetCount(); i++)
    {
        Camera* camera = nullptr;
        if (!document.cameras.TryGetValue(node->cameras[i], camera))
            throw Exception("Invalid camera (no camera with id '" + node->cameras[i] + "')");
        InsertNode(current, buildCamera(camera), "Unable to insert camera node");
    }
    for (int i = 0; i < node->lights.GetCount(); i++)
    {
        Light* light = nullptr;
        if (!document.lights.TryGetValue(node->lights[i], light))
            throw Exception("Invalid light (no light with id '" + node->lights[i] + "')");
        InsertNode(current, buildLight(light), "Unable to insert light node");
    }
    for (int i = 0; i < node->batches.GetCount(); i++)
    {
        Batch* batch = node->batches[i];
        // Each bound material holds only its own geometry, so that its parameters reach nothing else.
        SceneGraph::Node* holder = current;
        // A batch whose material id is not in the document is no error: it goes directly under
        // current, without an ApplyMaterialNode.
        if (document.materials.ContainsKey(batch->material))
        {
            SceneGraph::Node* apply = new SceneGraph::ApplyMaterialNode(scene->GetMaterial(batch->material));
            InsertNode(current, apply, "Unable to insert apply_material node");
            holder = apply;
        }
        Skin* skin = nullptr;
        // Meshes are tried before skins, so an id present in both tables draws the mesh.
        if (document.meshes.ContainsKey(batch->id))
            InsertNode(holder, buildDrawGeometry(scene->GetGeometry(batch->id)),
                       "Unable to insert draw_geometry node");
        else if (document.skins.TryGetValue(batch->id, skin))
            buildSkeleton(skin);
        else
            throw Exception("Invalid batch (no geometry or controller with id '" + batch->id + "')");
    }
    // Children hang from current, below this node's transformations, and so move with it. The
    // material holders are siblings at that level, so no material reaches a child node.
    for (int i = 0; i < node->children.GetCount(); i++)
        buildNode(node->children[i], current, scene);
}

SceneGraph::Node* Parser::buildTransformation(Transformation* transformation)
{
    // Holds the reference from buildController until the node has been made from it, and releases
    // it as well when the default case throws.
    Managed<SceneGraph::Controller> controller(buildController(nullptr, transformation));
    switch (transformation->type)
    {
    case TransformationMatrix:
        return new SceneGraph::MatrixNode(controller.Get());
    case TransformationRotate:
        return new SceneGraph::RotateNode(controller.Get());
    case TransformationScale:
        return new SceneGraph::ScaleNode(controller.Get());
    case TransformationTranslate:
        return new SceneGraph::TranslateNode(controller.Get());
    default:
        throw Exception("Invalid transformation type enum");
    }
}

SceneGraph::DrawGeometryNode* Parser::buildDrawGeometry(Resource<Geometry, ResourceTypeGeometry> geometry)
{
    return new SceneGraph::DrawGeometryNode(geometry);
}

// Sets just the parameters the document gives; for an absent one the setter is not called and the
// new Camera keeps its own value. Each value goes through buildController, so it can be animated.
// attribute is reused from lookup to lookup and is read only after one has succeeded.
SceneGraph::CameraNode* Parser::buildCamera(Camera* camera)
{
    Managed<SceneGraph::Camera> built(new SceneGraph::Camera());
    Attribute* attribute = nullptr;
    if (camera->parameters.TryGetValue("xfov", attribute))
    {
        Managed<SceneGraph::Controller> controller(buildController(attribute, nullptr));
        built->SetXFov(controller.Get());
    }
    // COLLADA names the aspect aspect_ratio; aspect is accepted too.
    if (camera->parameters.TryGetValue("aspect_ratio", attribute) ||
        camera->parameters.TryGetValue("aspect", attribute))
    {
        Managed<SceneGraph::Controller> controller(buildController(attribute, nullptr));
        built->SetAspect(controller.Get());
    }
    if (camera->parameters.TryGetValue("znear", attribute))
    {
        Managed<SceneGraph::Controller> controller(buildController(attribute, nullptr));
        built->SetZNear(controller.Get());
    }
    if (camera->parameters.TryGetValue("zfar", attribute))
    {
        Managed<SceneGraph::Controller> controller(buildController(attribute, nullptr));
        built->SetZFar(controller.Get());
    }
    return new SceneGraph::CameraNode(built.Get());
}

SceneGraph::LightNode* Parser::buildLight(Light* light)
{
    Managed<SceneGraph::Light> built(new SceneGraph::Light());
    built->SetType(light->type);
    // The position in this list is the case number in the switch below, and the loop bound is its
    // length. A new name therefore needs its own case and a higher bound; inserted in the middle,
    // it would shift the names after it to the wrong setters.
    static const char* const names[] = {"color",
                                        "constant_attenuation",
                                        "linear_attenuation",
                                        "quadratic_attenuation",
                                        "near_attenuation_start",
                                        "far_attenuation_start"};
    for (int i = 0; i < 6; i++)
    {
        Attribute* attribute = nullptr;
        // A parameter the document does not give is skipped, so the new Light keeps its own value
        // for it.
        if (!light->parameters.TryGetValue(names[i], attribute))
            continue;
        Managed<SceneGraph::Controller> controller(buildController(attribute, nullptr));
        SceneGraph::Light* l = built.Get();
        switch (i)
        {
        case 0:
            l->SetColor(controller.Get());
            break;
        case 1:
            l->SetConstantAttenuation(controller.Get());
            break;
        case 2:
            l->SetLinearAttenuation(controller.Get());
            break;
        case 3:
            l->SetQuadraticAttenuation(controller.Get());
            break;
        case 4:
            l->SetNearAttenuationStart(controller.Get());
            break;
        // Reached with i = 5 alone, the last name in the list.
        default:
            l->SetFarAttenuationStart(controller.Get());
            break;
        }
    }
    return new SceneGraph::LightNode(built.Get());
}

void Parser::buildSkeleton(Skin* skin)
{
    Managed<SceneGraph::SkeletonNode> skeleton(new SceneGraph::SkeletonNode());
    skeleton->SetBindShapeMatrix(skin->bindShapeMatrix);
    skeleton->SetInverseBindMatrices(skin->inverseBindMatrices);
    throw Exception("COLLADA skinning import not properly implemented yet");
}

} // namespace COLLADA
} // namespace Loaders
} // namespace Utils
} // namespace Korvan
