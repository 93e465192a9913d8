// 4 x 4 float matrix: products, builders, inverse and text form.
#include "korvan/math/Matrix4.h"

#include "korvan/math/MatrixElements.h"

#include <cmath>

namespace Korvan
{
namespace Math
{

// Wraps sixteen column-major floats in value-style operators, with the element loops left to
// MatrixElements. The static builders start from the identity this constructor sets and overwrite
// the elements they need, apart from the perspective builder, which clears it first. The in-place
// transforms multiply the current matrix by a builder's result on the right, so a projection call
// comes before the view call, and model transforms come last. Invert works on copies and assigns
// at the end, while Transpose swaps within the elements.
Matrix4::Matrix4()
{
    SetIdentity();
}

// Parse strips brackets and spaces and checks the count before it writes an element, so a
// constructed matrix has all sixteen filled.
Matrix4::Matrix4(const String& text)
{
    MatrixElements::Parse<4>(text, elements, "Invalid Matrix4 String");
}

void Matrix4::SetIdentity()
{
    MatrixElements::SetIdentity<4>(elements);
}

Matrix4 Matrix4::CreateIdentity()
{
    return Matrix4();
}

Matrix4 Matrix4::operator+(const Matrix4& other) const
{
    Matrix4 result;
    MatrixElements::Combine<4>(elements, other.elements, result.elements,
                               [](float a, float b) { return a + b; });
    return result;
}

Matrix4 Matrix4::operator-(const Matrix4& other) const
{
    Matrix4 result;
    MatrixElements::Combine<4>(elements, other.elements, result.elements,
                               [](float a, float b) { return a - b; });
    return result;
}

// Adds the value to all sixteen elements, the bottom row included; this is not a translation.
Matrix4 Matrix4::operator+(float value) const
{
    Matrix4 result;
    MatrixElements::Apply<4>(elements, value, result.elements, [](float a, float b) { return a + b; });
    return result;
}

Matrix4 Matrix4::operator-(float value) const
{
    Matrix4 result;
    MatrixElements::Apply<4>(elements, value, result.elements, [](float a, float b) { return a - b; });
    return result;
}

// Scales the bottom row too, so dividing a transformed vector by its fourth component cancels the
// factor.
Matrix4 Matrix4::operator*(float value) const
{
    Matrix4 result;
    MatrixElements::Apply<4>(elements, value, result.elements, [](float a, float b) { return a * b; });
    return result;
}

Matrix4 Matrix4::operator*(const Matrix4& other) const
{
    // Multiply reads its inputs while it writes, so the product needs storage apart from both
    // operands.
    Matrix4 result;
    MatrixElements::Multiply<4>(elements, other.elements, result.elements);
    return result;
}

Matrix4 Matrix4::operator*=(const Matrix4& other)
{
    // The product is formed in a temporary, so other may be this matrix.
    *this = *this * other;
    return *this;
}

void Matrix4::Transpose()
{
    MatrixElements::Transpose<4>(elements);
}

// Elements 3, 7, 11 and 15 are never read. For a perspective matrix, use the Vector4t overload
// with w = 1 and divide by the resulting w.
Vector3t<float> Matrix4::Transform(const Vector3t<float>& point) const
{
    return Vector3t<float>(
        elements[0] * point.x + elements[4] * point.y + elements[8] * point.z + elements[12],
        elements[1] * point.x + elements[5] * point.y + elements[9] * point.z + elements[13],
        elements[2] * point.x + elements[6] * point.y + elements[10] * point.z + elements[14]);
}

// With w = 0 the translation column drops out, which suits directions; with w = 1 the vector is a
// point.
Vector4t<float> Matrix4::Transform(const Vector4t<float>& v) const
{
    float r[4];
    for (int row = 0; row < 4; ++row)
        r[row] = elements[row] * v.x + elements[4 + row] * v.y + elements[8 + row] * v.z +
                 elements[12 + row] * v.w;
    return Vector4t<float>(r[0], r[1], r[2], r[3]);
}

Matrix4 Matrix4::CreateTranslation(float x, float y, float z)
{
    Matrix4 m;
    m.elements[12] = x;
    m.elements[13] = y;
    m.elements[14] = z;
    return m;
}

Matrix4 Matrix4::CreateRotation(float angle, float x, float y, float z)
{
    Matrix3 r = Matrix3::CreateRotation(angle, x, y, z);
    Matrix4 m;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            m.elements[column * 4 + row] = r[column * 3 + row];
    return m;
}

Matrix4 Matrix4::CreateScale(float x, float y, float z)
{
    Matrix4 m;
    m.elements[0] = x;
    m.elements[5] = y;
    m.elements[10] = z;
    return m;
}

Matrix4 Matrix4::CreateLookAt(const Vector3t<float>& eye, const Vector3t<float>& centre,
                              const Vector3t<float>& up)
{
    // The eye and centre must differ, and up must not be parallel to the line between them;
    // otherwise a zero vector is normalised and NaNs fill the matrix.
    Vector3t<float> f = (centre - eye).GetNormalized();
    Vector3t<float> s = f.Cross(up);
    Vector3t<float> u = s.Cross(f);
    u.Normalize();
    // The cross product of f and up is shorter than one unless they are perpendicular unit
    // vectors, so s needs scaling as well as u.
    s.Normalize();

    Matrix4 m;
    // The axes go into the rows, so the product takes dot products with them: the inverse of the
    // camera's rotation.
    m.elements[0] = s.x;
    m.elements[4] = s.y;
    m.elements[8] = s.z;
    m.elements[1] = u.x;
    m.elements[5] = u.y;
    m.elements[9] = u.z;
    m.elements[2] = -f.x;
    m.elements[6] = -f.y;
    m.elements[10] = -f.z;
    // Multiplying on the right moves the eye to the origin before the rotation. With the eye at
    // (0, 0, 5) looking at the origin, the origin lands at (0, 0, -5).
    m.Translate(-eye.x, -eye.y, -eye.z);
    return m;
}

Matrix4 Matrix4::CreateLookAt(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ,
                              float upX, float upY, float upZ)
{
    return CreateLookAt(Vector3t<float>(eyeX, eyeY, eyeZ), Vector3t<float>(centreX, centreY, centreZ),
                        Vector3t<float>(upX, upY, upZ));
}

Matrix4 Matrix4::CreatePerspective(int convention, float fieldOfView, float aspect, float zNear, float zFar)
{
    // The field of view is the full vertical angle in degrees; 90 gives a y scale of 1.
    float half = fieldOfView / 2.0f / 180.0f * 3.141592f;
    float y = convention == 0 ? 1.0f / std::tan(half) : std::cos(half) / std::sin(half);
    float x = y / aspect;

    Matrix4 m;
    // The identity's element 15 must go, or the resulting w would be 1 - z instead of -z.
    for (int i = 0; i < 16; ++i)
        m.elements[i] = 0.0f;
    m.elements[0] = x;
    m.elements[5] = y;
    m.elements[11] = -1.0f;
    if (convention == 0)
    {
        // With planes 1 and 3 both terms are -1.5: z = -1 gives depth 0, and z = -3 gives 3, which
        // divided by w = 3 is 1.
        m.elements[10] = zFar / (zNear - zFar);
        m.elements[14] = zNear * zFar / (zNear - zFar);
    }
    else
    {
        // With planes 1 and 3 the terms are -2 and -3, so z = -1 gives -1 and z = -3 gives 3 / 3 =
        // 1.
        m.elements[10] = -(zFar + zNear) / (zFar - zNear);
        m.elements[14] = -2.0f * zNear * zFar / (zFar - zNear);
    }
    return m;
}

Matrix4 Matrix4::CreateOrthographic(int convention, float left, float right, float bottom, float top,
                                    float zNear, float zFar)
{
    // The box's centre moves to the origin and its near and far planes onto the convention's depth range.
    Matrix4 m;
    m.elements[0] = 2.0f / (right - left);
    m.elements[5] = 2.0f / (top - bottom);
    // For left 0 and right 800 the offset is -1, so x = 0 maps to -1 and x = 800 to 1.
    m.elements[12] = -(right + left) / (right - left);
    m.elements[13] = -(top + bottom) / (top - bottom);
    if (convention == 0)
    {
        m.elements[10] = -1.0f / (zFar - zNear);
        m.elements[14] = zNear / (zNear - zFar);
    }
    else
    {
        m.elements[10] = -2.0f / (zFar - zNear);
        m.elements[14] = -(zFar + zNear) / (zFar - zNear);
    }
    return m;
}

void Matrix4::Translate(float x, float y, float z)
{
    *this = *this * CreateTranslation(x, y, z);
}

void Matrix4::Rotate(float angle, float x, float y, float z)
{
    *this = *this * CreateRotation(angle, x, y, z);
}

void Matrix4::Scale(float x, float y, float z)
{
    *this = *this * CreateScale(x, y, z);
}

void Matrix4::LookAt(const Vector3t<float>& eye, const Vector3t<float>& centre, const Vector3t<float>& up)
{
    *this = *this * CreateLookAt(eye, centre, up);
}

void Matrix4::LookAt(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ,
                     float upX, float upY, float upZ)
{
    *this = *this * CreateLookAt(eyeX, eyeY, eyeZ, centreX, centreY, centreZ, upX, upY, upZ);
}

void Matrix4::Perspective(int convention, float fieldOfView, float aspect, float zNear, float zFar)
{
    *this = *this * CreatePerspective(convention, fieldOfView, aspect, zNear, zFar);
}

void Matrix4::Orthographic(int convention, float left, float right, float bottom, float top, float zNear,
                           float zFar)
{
    *this = *this * CreateOrthographic(convention, left, right, bottom, top, zNear, zFar);
}

bool Matrix4::Invert()
{
    // Gauss-Jordan elimination that treats each column as a line: eliminating on the transpose leaves the
    // transpose of the inverse in the same storage, which read column-major is the inverse itself.
    float a[16];
    // Starts as the identity and receives the same line operations as a, so it holds the inverse
    // once a is reduced to the identity.
    Matrix4 inverse;
    float* b = inverse.elements;
    for (int i = 0; i < 16; ++i)
        a[i] = elements[i];

    for (int r = 0; r < 4; ++r)
    {
        // Only an exact zero pivot triggers a swap or counts as singular. The search looks at
        // later lines because the earlier ones already hold their own pivots.
        if (a[5 * r] == 0.0f)
        {
            int s = r + 1;
            while (s < 4 && a[4 * s + r] == 0.0f)
                ++s;
            if (s == 4)
                return false;
            for (int k = 0; k < 4; ++k)
            {
                float t = a[4 * r + k];
                a[4 * r + k] = a[4 * s + k];
                a[4 * s + k] = t;
                t = b[4 * r + k];
                b[4 * r + k] = b[4 * s + k];
                b[4 * s + k] = t;
            }
        }

        // Taken before the loop, which overwrites the pivot itself with 1.
        float p = 1.0f / a[5 * r];
        for (int k = 0; k < 4; ++k)
        {
            a[4 * r + k] *= p;
            b[4 * r + k] *= p;
        }

        for (int s = 0; s < 4; ++s)
        {
            if (s == r)
                continue;
            // Saved first, since the loop clears this element when k reaches r.
            float g = a[4 * s + r];
            for (int k = 0; k < 4; ++k)
            {
                a[4 * s + k] -= g * a[4 * r + k];
                b[4 * s + k] -= g * b[4 * r + k];
            }
        }
    }

    *this = inverse;
    return true;
}

// Drops the translation and the bottom row, keeping any scale.
Matrix3 Matrix4::GetMatrix3() const
{
    Matrix3 m;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            m[column * 3 + row] = elements[column * 4 + row];
    return m;
}

String Matrix4::ToString() const
{
    return MatrixElements::ToString<4>(elements);
}

} // namespace Math
} // namespace Korvan
