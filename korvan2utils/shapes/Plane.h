// A plane of a unit normal and a distance: it holds the points x with dot(normal, x) = distance, and in
// front of it lie those with dot(normal, x) > distance.
#pragma once

#include "korvan2utils/shapes/Shape.h"

namespace Korvan
{
namespace Utils
{
namespace Shapes
{

class BoxAligned;
class Point;
class Sphere;

class Plane : public Shape
{
public:
    // The plane z = 0 facing +z.
    Plane() : normal(0, 0, 1), distance(0) {}
    Plane(Math::Vector3t<float> normal, float distance) : normal(normal), distance(distance) {}
    // Counter-clockwise points look at the front. Collinear points are not checked.
    Plane(const Math::Vector3t<float>& p0, const Math::Vector3t<float>& p1, const Math::Vector3t<float>& p2);
    Plane(const Plane& other) = default;
    Plane& operator=(const Plane& other) = default;

    // Throws "Plane::Draw() not implemented".
    void Draw(GeoStream* stream) override;
    Shape* Clone() override { return new Plane(*this); }
    int GetShapeType() override { return ShapePlane; }
    // Normals move with the inverse transpose, so the plane still holds the moved points under any scale.
    void Transform(Math::Matrix4 matrix) override;
    // Throws "Plane::GetCenter() not implemented".
    Math::Vector3t<float> GetCenter() override;

    bool IsInFront(const Math::Vector3t<float>& point) const { return distance < Dot(normal, point); }
    bool IsBehind(const Math::Vector3t<float>& point) const { return Dot(normal, point) < distance; }
    float GetSignedDistance(const Math::Vector3t<float>& point) const
    {
        return (Dot(normal, point) - distance) / normal.GetLength();
    }
    bool IsInFront(const Point* point) const;
    bool IsBehind(const Point* point) const;
    float GetSignedDistance(const Point* point) const;
    bool IsSphereInFront(const Sphere* sphere) const;
    bool IsSphereBehind(const Sphere* sphere) const;
    bool IsBoxInFront(const BoxAligned* box) const;
    bool IsBoxBehind(const BoxAligned* box) const;

    Math::Vector3t<float> normal;
    float distance;
};

} // namespace Shapes
} // namespace Utils
} // namespace Korvan
