// A node that applies a material to its subtree.
#pragma once

#include "korvan/core/Managed.h"
#include "korvan2utils/scenegraph/Material.h"
#include "korvan2utils/scenegraph/Node.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class ApplyMaterialNode : public Node
{
public:
    // Takes a reference of its own on a material that is not null.
    explicit ApplyMaterialNode(Material* material);
    virtual ~ApplyMaterialNode();

    Material* GetMaterial() const { return material.Get(); }
    int GetTypeId() override { return 0x61000; }
    // Throws "Managed nullpointer access attempt" without a material.
    void Traverse(State* state) override;

private:
    Managed<Material> material;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
