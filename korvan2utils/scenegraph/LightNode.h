// A node that hands its light to the current effect.
#pragma once

#include "korvan/core/Managed.h"
#include "korvan2utils/scenegraph/Light.h"
#include "korvan2utils/scenegraph/Node.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class LightNode : public Node
{
public:
    // Takes a reference of its own on the light.
    explicit LightNode(Light* light);
    virtual ~LightNode();

    Light* GetLight() const { return light.Get(); }
    int GetTypeId() override { return 0x30003; }
    void Traverse(State* state) override;

private:
    Managed<Light> light;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
