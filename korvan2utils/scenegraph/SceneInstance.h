// A node that traverses another scene in place.
#pragma once

#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/scenegraph/Node.h"

namespace Korvan
{
namespace Utils
{

class Scene;

namespace SceneGraph
{

class SceneInstance : public Node
{
public:
    explicit SceneInstance(Resource<Scene, ResourceTypeScene> scene);
    virtual ~SceneInstance();

    int GetTypeId() override { return 0x30006; }
    // The children are not traversed.
    void Traverse(State* state) override;

private:
    Resource<Scene, ResourceTypeScene> scene;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
