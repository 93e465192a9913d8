// The fuzz targets' check of a geometry's ranges: a sub-mesh whose indices run past the index count is
// caught, also when its first index and its count add up beyond the largest int.
#include "tests/fuzz/GeometryCheck.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

using Korvan::Utils::Geometry;

TEST(GeometryCheck, ASubMeshPastTheIndicesStopsTheRun)
{
    const struct
    {
        int firstIndex, indexCount;
    } cases[] = {{0, 1}, {INT_MAX, 1}, {1, INT_MAX}};
    for (const auto& c : cases)
    {
        // No buffers: the check reads no index of a geometry that counts none.
        Geometry geometry(nullptr);
        geometry.AddSubMesh(c.firstIndex, c.indexCount, 0, 0, Korvan::Graphics::PrimitiveTypeTriangles);
        EXPECT_DEATH(CheckGeometryRanges(&geometry), "") << c.firstIndex << " + " << c.indexCount;
    }
}

} // namespace
