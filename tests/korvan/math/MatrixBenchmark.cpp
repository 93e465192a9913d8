// Cost of the matrix product and inverse, the two operations the render state runs per draw.
#include "korvan/math/Matrix3.h"
#include "korvan/math/Matrix4.h"

#include <benchmark/benchmark.h>

using namespace Korvan::Math;

namespace
{

// Translation, a turn about a slanted axis and uneven scale leave no zero in the upper three rows,
// so the products and inverses run on a general transform.
Matrix4 SomeTransform()
{
    Matrix4 m = Matrix4::CreateTranslation(3, -2, 7);
    m.Rotate(33, 1, 2, 3);
    m.Scale(1.5f, 2, 0.5f);
    return m;
}

void BM_Matrix4Product(benchmark::State& state)
{
    Matrix4 a = SomeTransform();
    Matrix4 b = Matrix4::CreatePerspective(0, 60, 1.5f, 1, 100);
    for (auto _ : state)
    {
        // Marking the operands makes the compiler assume they may have changed, so the product
        // cannot be moved out of the loop; marking the result keeps it from being dropped.
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        Matrix4 c = a * b;
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_Matrix4Product);

void BM_Matrix3Product(benchmark::State& state)
{
    Matrix3 a = SomeTransform().GetMatrix3();
    Matrix3 b = Matrix3::CreateRotation(-20, 0, 1, 0);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        Matrix3 c = a * b;
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_Matrix3Product);

void BM_Matrix4Invert(benchmark::State& state)
{
    const Matrix4 source = SomeTransform();
    for (auto _ : state)
    {
        // Invert overwrites its matrix, so each pass starts from a fresh copy, and the copy is
        // part of the time.
        Matrix4 m = source;
        benchmark::DoNotOptimize(m);
        bool regular = m.Invert();
        benchmark::DoNotOptimize(regular);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_Matrix4Invert);

// Element 0 is zero, so the first pivot needs the line swap.
void BM_Matrix4InvertWithSwap(benchmark::State& state)
{
    Matrix4 source = Matrix4::CreateTranslation(1, 2, 3);
    // Exchanges the x and y axes; the determinant is -1, so the matrix stays regular.
    source[0] = 0;
    source[1] = 1;
    source[4] = 1;
    source[5] = 0;
    for (auto _ : state)
    {
        Matrix4 m = source;
        benchmark::DoNotOptimize(m);
        bool regular = m.Invert();
        benchmark::DoNotOptimize(regular);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_Matrix4InvertWithSwap);

} // namespace
