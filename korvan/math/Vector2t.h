// Two-component vector: sizes, positions and texture-coordinate steps.
#pragma once

namespace Korvan
{
namespace Math
{

template <typename T> class Vector2t
{
public:
    T x;
    T y;

    // Leaves the components uninitialised; value-initialisation (Vector2t<T>()) gives zeros.
    Vector2t() = default;
    Vector2t(T x, T y) : x(x), y(y) {}
    Vector2t(const Vector2t& other) = default;

    // Assignment and the in-place operators return a copy of the new value.
    Vector2t operator=(const Vector2t& other)
    {
        x = other.x;
        y = other.y;
        return *this;
    }

    bool operator==(const Vector2t& other) const { return x == other.x && y == other.y; }
    bool operator!=(const Vector2t& other) const { return x != other.x || y != other.y; }

    Vector2t operator+(const Vector2t& other) const { return Vector2t(x + other.x, y + other.y); }
    Vector2t operator-(const Vector2t& other) const { return Vector2t(x - other.x, y - other.y); }
    Vector2t operator*(T scalar) const { return Vector2t(x * scalar, y * scalar); }

    Vector2t operator+=(const Vector2t& other)
    {
        x += other.x;
        y += other.y;
        return *this;
    }

    Vector2t operator-=(const Vector2t& other)
    {
        x -= other.x;
        y -= other.y;
        return *this;
    }
};

extern template class Vector2t<int>;
extern template class Vector2t<float>;
extern template class Vector2t<short>;

} // namespace Math
} // namespace Korvan
