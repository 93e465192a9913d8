// 3 x 3 float matrix, column-major, for column vectors: rotations, scales and the shaders' normal matrix.
#pragma once

#include "korvan/core/String.h"
#include "korvan/math/Vector3t.h"

namespace Korvan
{
namespace Math
{

class Matrix3
{
public:
    // The identity.
    Matrix3();
    Matrix3(const Matrix3& other) = default;
    Matrix3& operator=(const Matrix3& other) = default;

    // Reads the text form of ToString back; throws "Invalid Matrix3 String" unless it holds nine numbers.
    explicit Matrix3(const String& text);

    void SetIdentity();
    static Matrix3 CreateIdentity();

    // Element i is row i % 3 of column i / 3; the index is not tested.
    float& operator[](int index) { return elements[index]; }
    const float& operator[](int index) const { return elements[index]; }

    // The nine floats in storage order.
    float* GetData() { return elements; }
    const float* GetData() const { return elements; }

    Matrix3 operator+(const Matrix3& other) const;
    Matrix3 operator-(const Matrix3& other) const;
    Matrix3 operator+(float value) const;
    Matrix3 operator*(float value) const;

    // this x other: other's transform applies first.
    Matrix3 operator*(const Matrix3& other) const;
    // this = this x other; returns a copy of the new value.
    Matrix3 operator*=(const Matrix3& other);

    void Transpose();

    Vector3t<float> Transform(const Vector3t<float>& v) const;

    // Angle in degrees, right-handed about the axis; an axis not of unit length is normalised first.
    static Matrix3 CreateRotation(float angle, float x, float y, float z);
    static Matrix3 CreateScale(float x, float y, float z);

    // this = this x the matrix of the matching builder.
    void Rotate(float angle, float x, float y, float z);
    void Scale(float x, float y, float z);

    // "(" then the nine elements in storage order with six decimals, joined by ", ", then ")".
    String ToString() const;

private:
    float elements[9];
};

} // namespace Math
} // namespace Korvan
