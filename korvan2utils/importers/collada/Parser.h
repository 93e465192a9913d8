// COLLADA::Parser: reads a COLLADA element tree into a Document of records (the constructor) and builds a
// Utils::Scene from them (BuildScene). Warnings and hints are collected; the first error throws one
// Exception carrying every message so far.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/LinearMap.h"
#include "korvan/core/Object.h"
#include "korvan/core/String.h"
#include "korvan2utils/importers/collada/Document.h"
#include "korvan2utils/render/Geometry.h"
#include "korvan2utils/render/Mesh.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/resources/ResourceProxy.h"
#include "korvan2utils/xml/Element.h"

namespace Korvan
{
namespace Utils
{
class Scene;
namespace SceneGraph
{
class CameraNode;
class Controller;
class DrawGeometryNode;
class LightNode;
class Material;
class Node;
} // namespace SceneGraph

namespace Loaders
{
namespace COLLADA
{

class Parser : public Object
{
public:
    explicit Parser(Xml::Element* root);
    virtual ~Parser();

    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // The caller owns the scene's one reference.
    Utils::Scene* BuildScene(ResourceProxy* proxy);

    const Document& GetDocument() const { return document; }
    const Array<String>& GetMessages() const { return messages; }
    const LinearMap<String, Attribute*>& GetAttributes() const { return attributes; }
    const LinearMap<String, Transformation*>& GetTransformations() const { return transformations; }

    // The semantic an input stands for, -1 for one that is not kept. With texCoordFromZero (the mesh has a
    // texture coordinate set 0) set k is texture coordinate k, otherwise k - 1.
    static int getSemantic(String semantic, String set, bool texCoordFromZero);

    // Every message followed by "\n".
    String getMessageText() const;

    // The list readers, also used on their own: tokens split at space, newline and tab.
    static void parseFloatText(const String& text, Array<float>* values);
    static void parseIntText(const String& text, Array<int>* values);
    static void parseNameText(const String& text, Array<String>* values);

private:
    // The mesh being read: its inputs wait here until the mesh is complete, so that the vertex count
    // resizes none of them.
    struct MeshReading
    {
        Mesh* mesh = nullptr;
        bool texCoordFromZero = false;
        int vertexCount = 0;
        Array<Mesh::Attribute*> attributes;
        String verticesId;
        Array<Mesh::Attribute*> verticesInputs;
        bool verticesAdded = false;
    };

    // Diagnostics.
    String getPath(Xml::Element* element) const;
    void warnIgnored(Xml::Element* element);
    void hint(Xml::Element* element, String text);
    void hint(String text);
    [[noreturn]] void error(Xml::Element* element, String text);
    [[noreturn]] void errorNotRecognized(Xml::Element* element);
    [[noreturn]] void errorNotSupported(Xml::Element* element);

    void parseRoot(Xml::Element* root);

    // Sources and lists.
    void parseSource(Xml::Element* element);
    void parseSourceTechnique(Xml::Element* element, Source* source);
    void parseFloatArray(Xml::Element* element, Array<float>* values);
    void parseIntArray(Xml::Element* element, Array<int>* values);
    void parseNameArray(Xml::Element* element, Array<String>* values);
    // The source under the reference (its '#' removed); an unknown one is an error on the element.
    Source* findSource(Xml::Element* element, String reference);

    // Visual scenes and nodes.
    void parseLibraryVisualScenes(Xml::Element* element);
    void parseVisualScene(Xml::Element* element);
    Node* parseNode(Xml::Element* element);
    void parseTransformation(int type, Xml::Element* element, Node* node);
    void parseInstance(Xml::Element* element, Node* node);
    void parseBindMaterial(Xml::Element* element, Batch* batch);

    // Materials and lights.
    void parseLibraryMaterials(Xml::Element* element);
    void parseMaterial(Xml::Element* element);
    void parseLibraryLights(Xml::Element* element);
    void parseLight(Xml::Element* element);
    void parseLightType(Xml::Element* element, Light* light, const String& address);
    void parseLightParameters(Xml::Element* element, Light* light, const String& address);

    // Geometry.
    void parseLibraryGeometries(Xml::Element* element);
    void parseGeometry(Xml::Element* element);
    void parseMesh(Xml::Element* element, Mesh* mesh);
    void parseVertices(Xml::Element* element, MeshReading& reading);
    Mesh::Attribute* parseInput(Xml::Element* element, MeshReading& reading, bool inVertices);
    void parseTriangles(Xml::Element* element, MeshReading& reading);

    // Images and effects.
    void parseLibraryImages(Xml::Element* element);
    void parseImage(Xml::Element* element);
    void parseLibraryEffects(Xml::Element* element);
    void parseEffect(Xml::Element* element);
    void parseProfileCommon(Xml::Element* element, Effect* effect, const String& id);
    void parseEffectTechnique(Xml::Element* element, Effect* effect, const String& id);
    void parseShadingModel(Xml::Element* element, Effect* effect, const String& id);
    void parseNewParam(Xml::Element* element, Effect* effect);
    void parseSurface(Xml::Element* element, String sid, Effect* effect);
    void parseSampler2D(Xml::Element* element, String sid, Effect* effect);

    // Skin controllers.
    void parseLibraryControllers(Xml::Element* element);
    void parseController(Xml::Element* element);
    void parseSkin(Xml::Element* element, String id);
    void parseJoints(Xml::Element* element, Skin* skin);
    void parseJointsInput(Xml::Element* element, Skin* skin);
    void parseVertexWeights(Xml::Element* element, Skin* skin);
    void parseVertexWeightsInput(Xml::Element* element, Skin* skin);

    // Cameras.
    void parseLibraryCameras(Xml::Element* element);
    void parseCamera(Xml::Element* element);
    void parseOptics(Xml::Element* element, Camera* camera, const String& address);
    void parseOpticsTechnique(Xml::Element* element, Camera* camera, const String& address);
    void parseCameraParameters(Xml::Element* element, Camera* camera, const String& address);
    void parseCameraExtra(Xml::Element* element, Camera* camera);

    // Animations.
    void parseLibraryAnimations(Xml::Element* element);
    void parseAnimation(Xml::Element* element);
    void parseAnimationSampler(Xml::Element* element);
    void parseSamplerInput(Xml::Element* element, AnimationSampler* sampler);
    void parseChannel(Xml::Element* element);

    // Building.
    void buildAnimations();
    void buildLinearController(String id, AnimationSampler* sampler);
    SceneGraph::Controller* buildController(Attribute* attribute, Transformation* transformation);
    SceneGraph::Controller* addController(String id, SceneGraph::Controller* controller);
    void buildGeometries();
    void buildMaterials();
    SceneGraph::Material* buildMaterial(Effect* effect);
    void buildNode(Node* node, SceneGraph::Node* parent, Utils::Scene* scene);
    SceneGraph::Node* buildTransformation(Transformation* transformation);
    SceneGraph::DrawGeometryNode* buildDrawGeometry(Resource<Geometry, ResourceTypeGeometry> geometry);
    SceneGraph::CameraNode* buildCamera(Camera* camera);
    SceneGraph::LightNode* buildLight(Light* light);
    [[noreturn]] void buildSkeleton(Skin* skin);
    String texturePath(Sampler2D* sampler);

    Document document;
    Utils::Scene* scene;
    ResourceProxy* proxy;
    Array<String> messages;
    // Indexed: every record's address is looked up by its value while the scene is built.
    IndexedMap<String, Attribute*> attributes;
    IndexedMap<String, Transformation*> transformations;
    // The controllers the samplers built, by sampler id; the scene holds their references.
    IndexedMap<String, SceneGraph::Controller*> samplerControllers;
    // How many node elements enclose the one being read.
    int nodeDepth;
};

} // namespace COLLADA
} // namespace Loaders
} // namespace Utils
} // namespace Korvan
