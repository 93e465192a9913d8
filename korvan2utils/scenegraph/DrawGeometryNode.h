// A node that hands its geometry to the current effect to be drawn.
#pragma once

#include "korvan2utils/render/Geometry.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/scenegraph/Node.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class DrawGeometryNode : public Node
{
public:
    explicit DrawGeometryNode(Resource<Geometry, ResourceTypeGeometry> geometry);
    virtual ~DrawGeometryNode();

    // Draws the geometry directly, when the handle holds one.
    virtual void Draw();
    int GetTypeId() override { return 0x30001; }
    void Traverse(State* state) override;

private:
    Resource<Geometry, ResourceTypeGeometry> geometry;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
