// An axis-aligned box of a minimum and a maximum corner.
#pragma once

#include "korvan2utils/shapes/Shape.h"

namespace Korvan
{
namespace Utils
{
namespace Shapes
{

class BoxAligned : public Shape
{
public:
    BoxAligned(Math::Vector3t<float> min, Math::Vector3t<float> max) : min(min), max(max) {}
    BoxAligned(const BoxAligned& other) = default;

    void Draw(GeoStream* stream) override;
    Shape* Clone() override { return new BoxAligned(*this); }
    int GetShapeType() override { return ShapeBoxAligned; }
    // The box stays axis-aligned and contains the moved box.
    void Transform(Math::Matrix4 matrix) override;
    Math::Vector3t<float> GetCenter() override { return (min + max) * 0.5f; }

    // Corner i takes max on x, y, z where bits 0, 1, 2 of i are set.
    Math::Vector3t<float> GetCorner(int i) const
    {
        return Math::Vector3t<float>(i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z);
    }

    Math::Vector3t<float> min;
    Math::Vector3t<float> max;
};

} // namespace Shapes
} // namespace Utils
} // namespace Korvan
