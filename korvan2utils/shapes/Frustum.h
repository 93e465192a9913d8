// A convex volume of six planes: a point is inside when it is in front of none of them.
#pragma once

#include "korvan2utils/shapes/Plane.h"

namespace Korvan
{
namespace Utils
{
namespace Shapes
{

class Frustum : public Shape
{
public:
    Frustum() {}
    explicit Frustum(const Plane* six);
    Frustum(const Frustum& other) = default;

    // Throw "Frustum::Draw() not implemented" and "Frustum::GetCenter() not implemented".
    void Draw(GeoStream* stream) override;
    Shape* Clone() override { return new Frustum(*this); }
    int GetShapeType() override { return ShapeFrustum; }
    void Transform(Math::Matrix4 matrix) override;
    Math::Vector3t<float> GetCenter() override;

    Plane planes[6];
};

} // namespace Shapes
} // namespace Utils
} // namespace Korvan
