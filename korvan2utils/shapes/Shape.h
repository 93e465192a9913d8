// Bounding volumes: moved by a matrix, reporting their kind and centre, cloned, drawn for debugging and
// tested against each other through the program-wide table of intersectors.
#pragma once

#include "korvan/core/Object.h"
#include "korvan/core/String.h"
#include "korvan/math/Matrix4.h"
#include "korvan/math/Vector3t.h"

namespace Korvan
{
namespace Utils
{

class GeoStream;

namespace Shapes
{

enum ShapeType : int
{
    ShapePoint = 0,
    ShapeLine = 1,
    ShapePlane = 2,
    ShapeTriangle = 3,
    ShapeSphere = 4,
    ShapeBoxAligned = 5,
    ShapeChamferCylinder = 6,
    ShapeFrustum = 7
};

inline float Dot(const Math::Vector3t<float>& a, const Math::Vector3t<float>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

class Shape : public Object
{
public:
    Shape() {}
    // A copy is a new object with a reference count of its own.
    Shape(const Shape&) : Object() {}
    Shape& operator=(const Shape&) { return *this; }
    virtual ~Shape() {}

    // Opens a primitive on the stream, emits the shape and closes it with drawing.
    virtual void Draw(GeoStream* stream) = 0;
    // The caller owns the copy.
    virtual Shape* Clone() = 0;
    virtual int GetShapeType() = 0;
    virtual void Transform(Math::Matrix4 matrix) = 0;
    virtual Math::Vector3t<float> GetCenter() = 0;

    // Looks the pair of kinds up in the program-wide table; a pair without a test throws.
    bool Intersects(Shape* other);
    String GetTypeName();
    // "Unknown shape" for a value outside the kinds.
    static String GetTypeName(int kind);
};

} // namespace Shapes
} // namespace Utils
} // namespace Korvan
