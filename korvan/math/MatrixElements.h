// What the square matrices share, on their column-major elements: N x N floats, element i at row i % N of
// column i / N. Matrix3 and Matrix4 are thin types over these.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/Exception.h"
#include "korvan/core/String.h"

namespace Korvan
{
namespace Math
{
namespace MatrixElements
{
// Reads "(e0, e1, ...)" with exactly N x N numbers; throws message otherwise.
template <int N> void Parse(const String& text, float* elements, const char* message)
{
    Array<String> pieces;
    text.Remove('(').Remove(')').Remove(' ').Split(',', pieces);
    if (pieces.GetCount() != N * N)
        throw Exception(String(message));
    for (int i = 0; i < N * N; ++i)
        elements[i] = pieces[i].Remove(' ').ToFloat();
}

template <int N> void SetIdentity(float* elements)
{
    for (int i = 0; i < N * N; ++i)
        elements[i] = (i % (N + 1) == 0) ? 1.0f : 0.0f;
}

// out[i] = op(a[i], b[i]) for every element.
template <int N, class Op> void Combine(const float* a, const float* b, float* out, Op op)
{
    for (int i = 0; i < N * N; ++i)
        out[i] = op(a[i], b[i]);
}

// out[i] = op(a[i], value) for every element.
template <int N, class Op> void Apply(const float* a, float value, float* out, Op op)
{
    for (int i = 0; i < N * N; ++i)
        out[i] = op(a[i], value);
}

// out = a x b; out must be neither a nor b.
template <int N> void Multiply(const float* a, const float* b, float* out)
{
    for (int column = 0; column < N; ++column)
        for (int row = 0; row < N; ++row)
        {
            float sum = 0.0f;
            for (int k = 0; k < N; ++k)
                sum += a[k * N + row] * b[column * N + k];
            out[column * N + row] = sum;
        }
}

template <int N> void Transpose(float* elements)
{
    for (int column = 0; column < N; ++column)
        for (int row = column + 1; row < N; ++row)
        {
            float t = elements[column * N + row];
            elements[column * N + row] = elements[row * N + column];
            elements[row * N + column] = t;
        }
}

// "(" then the elements in storage order with six decimals, joined by ", ", then ")".
template <int N> String ToString(const float* elements)
{
    String text("(");
    for (int i = 0; i < N * N; ++i)
    {
        if (i > 0)
            text += String(", ");
        text += String(elements[i]);
    }
    text += String(")");
    return text;
}
} // namespace MatrixElements
} // namespace Math
} // namespace Korvan
