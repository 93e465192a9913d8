// 4 x 4 float matrix, column-major, for column vectors: world, view and projection transforms.
#pragma once

#include "korvan/core/String.h"
#include "korvan/math/Matrix3.h"
#include "korvan/math/Vector3t.h"
#include "korvan/math/Vector4t.h"

namespace Korvan
{
namespace Math
{

class Matrix4
{
public:
    // The identity.
    Matrix4();
    Matrix4(const Matrix4& other) = default;
    Matrix4& operator=(const Matrix4& other) = default;

    // Reads the text form of ToString back; throws "Invalid Matrix4 String" unless it holds sixteen numbers.
    explicit Matrix4(const String& text);

    void SetIdentity();
    static Matrix4 CreateIdentity();

    // Element i is row i % 4 of column i / 4; elements 12 to 14 hold the translation. The index is not
    // tested.
    float& operator[](int index) { return elements[index]; }
    const float& operator[](int index) const { return elements[index]; }

    // The sixteen floats in storage order, as shader parameters take them.
    float* GetData() { return elements; }
    const float* GetData() const { return elements; }

    Matrix4 operator+(const Matrix4& other) const;
    Matrix4 operator-(const Matrix4& other) const;
    Matrix4 operator+(float value) const;
    Matrix4 operator-(float value) const;
    Matrix4 operator*(float value) const;

    // this x other: other's transform applies first.
    Matrix4 operator*(const Matrix4& other) const;
    // this = this x other; returns a copy of the new value.
    Matrix4 operator*=(const Matrix4& other);

    void Transpose();

    // The point (x, y, z, 1) transformed; the first three components, not divided by the fourth.
    Vector3t<float> Transform(const Vector3t<float>& point) const;
    Vector4t<float> Transform(const Vector4t<float>& v) const;

    static Matrix4 CreateTranslation(float x, float y, float z);
    // Angle in degrees, right-handed about the axis; an axis not of unit length is normalised first.
    static Matrix4 CreateRotation(float angle, float x, float y, float z);
    static Matrix4 CreateScale(float x, float y, float z);
    // Right-handed view: the camera looks down its negative z axis with y up.
    static Matrix4 CreateLookAt(const Vector3t<float>& eye, const Vector3t<float>& centre,
                                const Vector3t<float>& up);
    static Matrix4 CreateLookAt(float eyeX, float eyeY, float eyeZ, float centreX, float centreY,
                                float centreZ, float upX, float upY, float upZ);
    // The convention is the device's clip-space convention: 0 for depth 0 to 1, 1 for depth -1 to 1.
    static Matrix4 CreatePerspective(int convention, float fieldOfView, float aspect, float zNear,
                                     float zFar);
    static Matrix4 CreateOrthographic(int convention, float left, float right, float bottom, float top,
                                      float zNear, float zFar);

    // this = this x the matrix of the matching builder, so later calls apply to points first.
    void Translate(float x, float y, float z);
    void Rotate(float angle, float x, float y, float z);
    void Scale(float x, float y, float z);
    void LookAt(const Vector3t<float>& eye, const Vector3t<float>& centre, const Vector3t<float>& up);
    void LookAt(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ, float upX,
                float upY, float upZ);
    void Perspective(int convention, float fieldOfView, float aspect, float zNear, float zFar);
    void Orthographic(int convention, float left, float right, float bottom, float top, float zNear,
                      float zFar);

    // Replaces the matrix by its inverse; a singular matrix is left unchanged and gives false.
    bool Invert();

    // The upper-left 3 x 3 part.
    Matrix3 GetMatrix3() const;

    // "(" then the sixteen elements in storage order with six decimals, joined by ", ", then ")".
    String ToString() const;

private:
    float elements[16];
};

} // namespace Math
} // namespace Korvan
