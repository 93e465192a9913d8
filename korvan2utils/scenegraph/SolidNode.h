// A node that presents its solid to the effect in passes of solids.
#pragma once

#include "korvan/core/Managed.h"
#include "korvan2utils/render/Solid.h"
#include "korvan2utils/scenegraph/Node.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class SolidNode : public Node
{
public:
    SolidNode();
    virtual ~SolidNode();

    Solid* GetSolid() const { return solid.Get(); }
    int GetTypeId() override { return 0x30002; }
    // The children traverse in every pass.
    void Traverse(State* state) override;

private:
    Managed<Solid> solid;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
