// A line through two points; the intersection tests treat it as the infinite line, not the segment.
#pragma once

#include "korvan2utils/shapes/Shape.h"

namespace Korvan
{
namespace Utils
{
namespace Shapes
{

class Line : public Shape
{
public:
    Line(Math::Vector3t<float> start, Math::Vector3t<float> end) : start(start), end(end) {}
    Line(const Line& other) = default;

    // Throws "Line::Draw() not implemented".
    void Draw(GeoStream* stream) override;
    Shape* Clone() override { return new Line(*this); }
    int GetShapeType() override { return ShapeLine; }
    void Transform(Math::Matrix4 matrix) override
    {
        start = matrix.Transform(start);
        end = matrix.Transform(end);
    }
    Math::Vector3t<float> GetCenter() override { return (start + end) * 0.5f; }

    Math::Vector3t<float> start;
    Math::Vector3t<float> end;
};

} // namespace Shapes
} // namespace Utils
} // namespace Korvan
