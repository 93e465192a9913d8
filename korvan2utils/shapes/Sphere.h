// A sphere of a centre and a radius.
#pragma once

#include "korvan2utils/shapes/Shape.h"

namespace Korvan
{
namespace Utils
{
namespace Shapes
{

class Sphere : public Shape
{
public:
    // Leaves both fields for the caller to set.
    Sphere() : center(0, 0, 0), radius(0) {}
    Sphere(Math::Vector3t<float> center, float radius) : center(center), radius(radius) {}
    Sphere(const Sphere& other) = default;

    void Draw(GeoStream* stream) override;
    Shape* Clone() override { return new Sphere(*this); }
    int GetShapeType() override { return ShapeSphere; }
    // The radius grows by the largest length the matrix gives a unit axis.
    void Transform(Math::Matrix4 matrix) override;
    Math::Vector3t<float> GetCenter() override { return center; }

    Math::Vector3t<float> center;
    float radius;
};

} // namespace Shapes
} // namespace Utils
} // namespace Korvan
