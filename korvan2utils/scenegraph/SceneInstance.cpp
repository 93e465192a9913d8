// Scenes instanced in other scenes.
#include "korvan2utils/scenegraph/SceneInstance.h"

#include "korvan2utils/scenegraph/Scene.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

SceneInstance::SceneInstance(Resource<Scene, ResourceTypeScene> scene) : scene(scene) {}

SceneInstance::~SceneInstance() {}

void SceneInstance::Traverse(State* state)
{
    scene.Get()->Traverse(state);
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
