// 3 x 3 float matrix.
#include "korvan/math/Matrix3.h"

#include "korvan/core/Array.h"
#include "korvan/core/Exception.h"

#include <cmath>

namespace Korvan
{
namespace Math
{

Matrix3::Matrix3()
{
    SetIdentity();
}

Matrix3::Matrix3(const String& text)
{
    Array<String> pieces;
    text.Remove('(').Remove(')').Remove(' ').Split(',', pieces);
    if (pieces.GetCount() != 9)
        throw Exception(String("Invalid Matrix3 String"));
    for (int i = 0; i < 9; ++i)
        elements[i] = pieces[i].Remove(' ').ToFloat();
}

void Matrix3::SetIdentity()
{
    for (int i = 0; i < 9; ++i)
        elements[i] = (i % 4 == 0) ? 1.0f : 0.0f;
}

Matrix3 Matrix3::CreateIdentity()
{
    return Matrix3();
}

Matrix3 Matrix3::operator+(const Matrix3& other) const
{
    Matrix3 result;
    for (int i = 0; i < 9; ++i)
        result.elements[i] = elements[i] + other.elements[i];
    return result;
}

Matrix3 Matrix3::operator-(const Matrix3& other) const
{
    Matrix3 result;
    for (int i = 0; i < 9; ++i)
        result.elements[i] = elements[i] - other.elements[i];
    return result;
}

Matrix3 Matrix3::operator+(float value) const
{
    Matrix3 result;
    for (int i = 0; i < 9; ++i)
        result.elements[i] = elements[i] + value;
    return result;
}

Matrix3 Matrix3::operator*(float value) const
{
    Matrix3 result;
    for (int i = 0; i < 9; ++i)
        result.elements[i] = elements[i] * value;
    return result;
}

Matrix3 Matrix3::operator*(const Matrix3& other) const
{
    Matrix3 result;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
        {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += elements[k * 3 + row] * other.elements[column * 3 + k];
            result.elements[column * 3 + row] = sum;
        }
    return result;
}

Matrix3 Matrix3::operator*=(const Matrix3& other)
{
    // The product is formed in a temporary, so other may be this matrix.
    *this = *this * other;
    return *this;
}

void Matrix3::Transpose()
{
    for (int column = 0; column < 3; ++column)
        for (int row = column + 1; row < 3; ++row)
        {
            float t = elements[column * 3 + row];
            elements[column * 3 + row] = elements[row * 3 + column];
            elements[row * 3 + column] = t;
        }
}

Vector3t<float> Matrix3::Transform(const Vector3t<float>& v) const
{
    return Vector3t<float>(elements[0] * v.x + elements[3] * v.y + elements[6] * v.z,
                           elements[1] * v.x + elements[4] * v.y + elements[7] * v.z,
                           elements[2] * v.x + elements[5] * v.y + elements[8] * v.z);
}

Matrix3 Matrix3::CreateRotation(float angle, float x, float y, float z)
{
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

void Matrix3::Scale(float x, float y, float z)
{
    *this = *this * CreateScale(x, y, z);
}

String Matrix3::ToString() const
{
    String text("(");
    for (int i = 0; i < 9; ++i)
    {
        if (i > 0)
            text += String(", ");
        text += String(elements[i]);
    }
    text += String(")");
    return text;
}

} // namespace Math
} // namespace Korvan
