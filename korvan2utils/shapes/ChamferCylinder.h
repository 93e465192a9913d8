// The volume within a radius of the infinite line through two axis points.
#pragma once

#include "korvan2utils/shapes/Shape.h"

namespace Korvan
{
namespace Utils
{
namespace Shapes
{

class ChamferCylinder : public Shape
{
public:
    ChamferCylinder(Math::Vector3t<float> a, Math::Vector3t<float> b, float radius)
        : a(a), b(b), radius(radius)
    {
    }
    ChamferCylinder(const ChamferCylinder& other) = default;

    // Throws "ChamferCylinder::Draw() not implemented".
    void Draw(GeoStream* stream) override;
    Shape* Clone() override { return new ChamferCylinder(*this); }
    int GetShapeType() override { return ShapeChamferCylinder; }
    // The axis points move as points; the radius stays.
    void Transform(Math::Matrix4 matrix) override
    {
        a = matrix.Transform(a);
        b = matrix.Transform(b);
    }
    Math::Vector3t<float> GetCenter() override { return (a + b) * 0.5f; }

    // The distance of the point from the line, less the radius: negative inside.
    float GetDistance(const Math::Vector3t<float>& point) const
    {
        Math::Vector3t<float> axis = b - a;
        return axis.Cross(a - point).GetLength() / axis.GetLength() - radius;
    }

    Math::Vector3t<float> a;
    Math::Vector3t<float> b;
    float radius;
};

} // namespace Shapes
} // namespace Utils
} // namespace Korvan
