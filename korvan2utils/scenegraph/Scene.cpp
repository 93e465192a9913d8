// Scenes and their libraries.
#include "korvan2utils/scenegraph/Scene.h"

#include "korvan/core/Exception.h"
#include "korvan2utils/scenegraph/Hold.h"

namespace Korvan
{
namespace Utils
{

// Owns the root and the libraries that map ids to geometries, controllers and materials.
// Controllers and materials are stored as raw pointers, so the Add methods take a reference by
// hand and the destructor gives it back.
Scene::Scene() {}

Scene::~Scene()
{
    for (int i = 0; i < controllers.GetCount(); i++)
    {
        // Entries can be null: added as such, or created by GetController for an absent id.
        if (controllers.GetValueAt(i))
            controllers.GetValueAt(i)->Release();
    }
    for (int i = 0; i < materials.GetCount(); i++)
    {
        if (materials.GetValueAt(i))
            materials.GetValueAt(i)->Release();
    }
}

void Scene::SetRoot(SceneGraph::Node* root)
{
    SceneGraph::Hold(this->root, root);
}

void Scene::Traverse(State* state)
{
    root->Traverse(state);
}

void Scene::AddGeometry(String id, Resource<Geometry, ResourceTypeGeometry> geometry)
{
    geometries.Add(id, geometry);
}

Resource<Geometry, ResourceTypeGeometry> Scene::GetGeometry(String id)
{
    return geometries[id];
}

Resource<Geometry, ResourceTypeGeometry> Scene::GetGeometry(int index)
{
    // With three geometries, 0 to 2 pass, while -1 and 3 throw.
    if (index < 0 || index >= geometries.GetCount())
        throw Exception("Scene::GetGeometry(): index out of range");
    return geometries.GetValueAt(index);
}

void Scene::AddController(String id, SceneGraph::Controller* controller)
{
    // Add comes first: if it throws for a duplicate id, no reference has been taken that nobody
    // would release.
    controllers.Add(id, controller);
    if (controller)
        controller->AddRef();
}

SceneGraph::Controller* Scene::GetController(String id)
{
    return controllers[id];
}

SceneGraph::Controller* Scene::FindController(String id) const
{
    SceneGraph::Controller* controller = nullptr;
    // Unlike the lookup in GetController, this leaves the map unchanged, which lets the method be
    // const.
    controllers.TryGetValue(id, controller);
    return controller;
}

void Scene::AddMaterial(String id, SceneGraph::Material* material)
{
    // Same order as in AddController, for the same reason.
    materials.Add(id, material);
    if (material)
        material->AddRef();
}

SceneGraph::Material* Scene::GetMaterial(String id)
{
    return materials[id];
}

} // namespace Utils
} // namespace Korvan
