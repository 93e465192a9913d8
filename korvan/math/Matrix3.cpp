// 3 x 3 float matrix.
#include "korvan/math/Matrix3.h"

#include "korvan/math/MatrixElements.h"

#include <cmath>

namespace Korvan
{
namespace Math
{

Matrix3::Matrix3()
{
    SetIdentity();
}

// The parser fills all nine elements itself, so this constructor does not start from the identity
// as the default one does.
Matrix3::Matrix3(const String& text)
{
    MatrixElements::Parse<3>(text, elements, "Invalid Matrix3 String");
}

void Matrix3::SetIdentity()
{
    MatrixElements::SetIdentity<3>(elements);
}

Matrix3 Matrix3::CreateIdentity()
{
    return Matrix3();
}

Matrix3 Matrix3::operator+(const Matrix3& other) const
{
    Matrix3 result;
    MatrixElements::Combine<3>(elements, other.elements, result.elements,
                               [](float a, float b) { return a + b; });
    return result;
}

Matrix3 Matrix3::operator-(const Matrix3& other) const
{
    Matrix3 result;
    MatrixElements::Combine<3>(elements, other.elements, result.elements,
                               [](float a, float b) { return a - b; });
    return result;
}

Matrix3 Matrix3::operator+(float value) const
{
    Matrix3 result;
    MatrixElements::Apply<3>(elements, value, result.elements, [](float a, float b) { return a + b; });
    return result;
}

Matrix3 Matrix3::operator*(float value) const
{
    Matrix3 result;
    MatrixElements::Apply<3>(elements, value, result.elements, [](float a, float b) { return a * b; });
    return result;
}

Matrix3 Matrix3::operator*(const Matrix3& other) const
{
    Matrix3 result;
    MatrixElements::Multiply<3>(elements, other.elements, result.elements);
    return result;
}

Matrix3 Matrix3::operator*=(const Matrix3& other)
{
    // The product is formed in a temporary, so other may be this matrix.
    *this = *this * other;
    return *this;
}

// Works in place. For a pure rotation the result is also the inverse.
void Matrix3::Transpose()
{
    MatrixElements::Transpose<3>(elements);
}

// Sums the three columns weighted by v.x, v.y and v.z. With v = (1, 0, 0) the result is simply
// elements 0 to 2, the first column.
Vector3t<float> Matrix3::Transform(const Vector3t<float>& v) const
{
    return Vector3t<float>(elements[0] * v.x + elements[3] * v.y + elements[6] * v.z,
                           elements[1] * v.x + elements[4] * v.y + elements[7] * v.z,
                           elements[2] * v.x + elements[5] * v.y + elements[8] * v.z);
}

Matrix3 Matrix3::CreateRotation(float angle, float x, float y, float z)
{
    // The squared length is enough to tell a unit axis, which spares the square root. The
    // tolerance is below the float step just above 1, so even slight rounding there leads to
    // normalising. The axis must not have zero length, because r divides by it.
    float q = x * x + y * y + z * z;
    if (std::fabs(q - 1.0f) > 1e-7f)
    {
        float r = 1.0f / std::sqrt(q);
        x *= r;
        y *= r;
        z *= r;
    }
    // This value of pi, not the float nearest to it: rotations have always been built with it.
    float radians = angle / 180.0f * 3.141592f;
    float c = std::cos(radians);
    float s = std::sin(radians);
    float t = 1.0f - c;

    // Axis-angle formula, written column by column. For 90 degrees about z, c is about 0 while s
    // and t are about 1, so element 1 becomes 1 and element 3 becomes -1: the x axis turns onto y.
    Matrix3 m;
    m.elements[0] = c + x * x * t;
    m.elements[1] = x * y * t + z * s;
    m.elements[2] = x * z * t - y * s;
    m.elements[3] = x * y * t - z * s;
    m.elements[4] = c + y * y * t;
    m.elements[5] = y * z * t + x * s;
    m.elements[6] = x * z * t + y * s;
    m.elements[7] = y * z * t - x * s;
    m.elements[8] = c + z * z * t;
    return m;
}

Matrix3 Matrix3::CreateScale(float x, float y, float z)
{
    // Starting from the identity leaves the six elements off the diagonal at zero.
    Matrix3 m;
    m.elements[0] = x;
    m.elements[4] = y;
    m.elements[8] = z;
    return m;
}

void Matrix3::Rotate(float angle, float x, float y, float z)
{
    *this = *this * CreateRotation(angle, x, y, z);
}

// The factor goes on the right, so it acts on a vector before whatever the matrix already held:
// Rotate followed by Scale scales first, then rotates.
void Matrix3::Scale(float x, float y, float z)
{
    *this = *this * CreateScale(x, y, z);
}

String Matrix3::ToString() const
{
    return MatrixElements::ToString<3>(elements);
}

} // namespace Math
} // namespace Korvan
