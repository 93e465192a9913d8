// A point, for intersection tests.
#pragma once

#include "korvan2utils/shapes/Shape.h"

namespace Korvan
{
namespace Utils
{
namespace Shapes
{

class Point : public Shape
{
public:
    explicit Point(Math::Vector3t<float> position) : position(position) {}
    Point(const Point& other) = default;

    // Throws "Point::Draw() not implemented".
    void Draw(GeoStream* stream) override;
    Shape* Clone() override { return new Point(*this); }
    int GetShapeType() override { return ShapePoint; }
    void Transform(Math::Matrix4 matrix) override { position = matrix.Transform(position); }
    Math::Vector3t<float> GetCenter() override { return position; }

    Math::Vector3t<float> position;
};

} // namespace Shapes
} // namespace Utils
} // namespace Korvan
