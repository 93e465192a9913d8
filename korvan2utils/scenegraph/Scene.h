// A loaded scene: the root of its node tree and its libraries of geometries, controllers and materials by
// the ids the source gave them. Rendering it is one traversal of the root with the render state.
#pragma once

#include "korvan/core/LinearMap.h"
#include "korvan/core/Managed.h"
#include "korvan/core/String.h"
#include "korvan2utils/render/Geometry.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/scenegraph/Controller.h"
#include "korvan2utils/scenegraph/Material.h"
#include "korvan2utils/scenegraph/Node.h"

namespace Korvan
{
namespace Utils
{

class State;

class Scene : public Object
{
public:
    Scene();
    virtual ~Scene();

    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Takes a reference of its own and releases the previous root; the caller keeps its reference.
    void SetRoot(SceneGraph::Node* root);
    SceneGraph::Node* GetRoot() const { return root.Get(); }
    // Throws "Managed nullpointer access attempt" without a root.
    void Traverse(State* state);

    // The Add operations throw the map's message for an id already present.
    void AddGeometry(String id, Resource<Geometry, ResourceTypeGeometry> geometry);
    // An absent id is added with an empty handle, which is returned.
    Resource<Geometry, ResourceTypeGeometry> GetGeometry(String id);
    // By position in insertion order; a position outside the library throws.
    Resource<Geometry, ResourceTypeGeometry> GetGeometry(int index);
    int GetGeometryCount() const { return geometries.GetCount(); }

    // Adds a reference of its own.
    void AddController(String id, SceneGraph::Controller* controller);
    // Null for an absent id, which is then added with a null entry.
    SceneGraph::Controller* GetController(String id);
    // Null for an absent id, which is left absent.
    SceneGraph::Controller* FindController(String id) const;
    int GetControllerCount() const { return controllers.GetCount(); }

    void AddMaterial(String id, SceneGraph::Material* material);
    SceneGraph::Material* GetMaterial(String id);
    int GetMaterialCount() const { return materials.GetCount(); }

private:
    Managed<SceneGraph::Node> root;
    LinearMap<String, Resource<Geometry, ResourceTypeGeometry>> geometries;
    LinearMap<String, SceneGraph::Controller*> controllers;
    LinearMap<String, SceneGraph::Material*> materials;
};

} // namespace Utils
} // namespace Korvan
