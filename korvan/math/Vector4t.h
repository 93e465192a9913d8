// Four-component vector: colours, shader parameters and texture rectangles; of unsigned char an RGBA colour.
#pragma once

namespace Korvan
{
namespace Math
{

template <typename T> class Vector4t
{
public:
    // For an RGBA colour: x red, y green, z blue, w alpha, in that byte order.
    T x;
    T y;
    T z;
    T w;

    // Leaves the components uninitialised; value-initialisation (Vector4t<T>()) gives zeros.
    Vector4t() = default;
    Vector4t(T x, T y, T z, T w) : x(x), y(y), z(z), w(w) {}
    Vector4t(const Vector4t& other) = default;

    // Assignment and the in-place operators return a copy of the new value.
    Vector4t operator=(const Vector4t& other)
    {
        x = other.x;
        y = other.y;
        z = other.z;
        w = other.w;
        return *this;
    }

    bool operator==(const Vector4t& other) const
    {
        return x == other.x && y == other.y && z == other.z && w == other.w;
    }

    // Component-wise product.
    Vector4t operator*=(const Vector4t& other)
    {
        x *= other.x;
        y *= other.y;
        z *= other.z;
        w *= other.w;
        return *this;
    }
};

extern template class Vector4t<float>;
extern template class Vector4t<short>;
extern template class Vector4t<unsigned char>;

} // namespace Math
} // namespace Korvan
