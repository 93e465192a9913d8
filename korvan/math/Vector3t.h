// Three-component vector: positions, directions, normals and colours.
#pragma once

#include <cmath>

namespace Korvan
{
namespace Math
{

template <typename T> class Vector3t
{
public:
    T x;
    T y;
    T z;

    // Leaves the components uninitialised; value-initialisation (Vector3t<T>()) gives zeros.
    Vector3t() = default;
    Vector3t(T x, T y, T z) : x(x), y(y), z(z) {}
    Vector3t(const Vector3t& other) = default;

    // Assignment and the in-place operators return a copy of the new value.
    Vector3t operator=(const Vector3t& other)
    {
        x = other.x;
        y = other.y;
        z = other.z;
        return *this;
    }

    Vector3t operator+(const Vector3t& other) const
    {
        return Vector3t(x + other.x, y + other.y, z + other.z);
    }
    Vector3t operator-(const Vector3t& other) const
    {
        return Vector3t(x - other.x, y - other.y, z - other.z);
    }
    Vector3t operator*(T scalar) const { return Vector3t(x * scalar, y * scalar, z * scalar); }

    Vector3t operator+=(const Vector3t& other)
    {
        x += other.x;
        y += other.y;
        z += other.z;
        return *this;
    }

    float GetLength() const { return std::sqrt(static_cast<float>(x * x + y * y + z * z)); }

    // A zero vector turns into NaNs: the reciprocal of its length is infinite.
    void Normalize()
    {
        float r = 1.0f / GetLength();
        x *= r;
        y *= r;
        z *= r;
    }

    Vector3t GetNormalized() const
    {
        Vector3t result(*this);
        result.Normalize();
        return result;
    }

    Vector3t Cross(const Vector3t& o) const
    {
        return Vector3t(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }

    // Turns the vector about an axis through the origin by an angle in radians. The rows are the transpose of
    // the matrices' rotation, so this turns the way Matrix3::CreateRotation turns by minus the angle. The
    // result is renormalised to the old length so that repeated camera turns do not drift.
    void Rotate(float angle, const Vector3t& axis)
    {
        Vector3t a = axis.GetNormalized();
        float c = std::cos(angle);
        float s = std::sin(angle);
        float t = 1.0f - c;
        float length = GetLength();
        Vector3t r((t * a.x * a.x + c) * x + (t * a.x * a.y + s * a.z) * y + (t * a.x * a.z - s * a.y) * z,
                   (t * a.x * a.y - s * a.z) * x + (t * a.y * a.y + c) * y + (t * a.y * a.z + s * a.x) * z,
                   (t * a.x * a.z + s * a.y) * x + (t * a.y * a.z - s * a.x) * y + (t * a.z * a.z + c) * z);
        r.Normalize();
        *this = r * length;
    }
};

extern template class Vector3t<float>;

} // namespace Math
} // namespace Korvan
