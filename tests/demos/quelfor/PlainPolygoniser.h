// A plain polygoniser of a metaball field, written step by step from the field's description and kept
// deliberately naive: gradients of every point first, then every cell with its eight corners read afresh.
// The field's tests compare its vertices with these, and its benchmark measures the field against it.
#pragma once

#include "demos/quelfor/MarchingCubesTables.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace DemoTest
{

// A position and a normal with four components each, in the int16 form that the corner arithmetic
// below is narrowed to at the end.
struct PlainVertex
{
    // One grid step is 400 units. An int16 holds coordinates up to point 81 (32400), while point
    // 82 would already need 32800.
    int16_t position[4];
    int16_t normal[4];
};

// Polygonises values of sizeX x sizeY x sizeZ points (x fastest) into at most maxVertices vertices.
inline std::vector<PlainVertex> PlainPolygonise(const int* values, int sizeX, int sizeY, int sizeZ,
                                                int maxVertices)
{
    // A corner counts as below the level only when its value is less than 1000; exactly 1000 is on
    // the other side.
    const int level = 1000;
    const size_t points = static_cast<size_t>(sizeX) * sizeY * sizeZ;
    auto at = [&](int x, int y, int z) { return (static_cast<size_t>(z) * sizeY + y) * sizeX + x; };
    // Points on the outer faces of the grid keep a zero gradient, since they lack a neighbour on
    // one side.
    std::vector<int> gradients(points * 3, 0);
    for (int z = 1; z <= sizeZ - 2; ++z)
        for (int y = 1; y <= sizeY - 2; ++y)
            for (int x = 1; x <= sizeX - 2; ++x)
            {
                int* g = &gradients[at(x, y, z) * 3];
                // The difference across two steps is not halved: neighbours of 1200 and 900 give
                // 300. The vector points towards larger values.
                g[0] = values[at(x + 1, y, z)] - values[at(x - 1, y, z)];
                g[1] = values[at(x, y + 1, z)] - values[at(x, y - 1, z)];
                g[2] = values[at(x, y, z + 1)] - values[at(x, y, z - 1)];
            }

    // Corners 0 to 3 go round the cell's face at y, 4 to 7 round the one at y + 1. The order must
    // agree with the bits and corner numbers of the tables.
    const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                              {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
    std::vector<PlainVertex> out;
    for (int z = 0; z <= sizeZ - 2; ++z)
        for (int y = 0; y <= sizeY - 2; ++y)
            for (int x = 0; x <= sizeX - 2; ++x)
            {
                // Each corner below the level sets its bit, so corners 0 and 1 alone give index 3.
                int index = 0;
                for (int c = 0; c < 8; ++c)
                    if (values[at(x + corner[c][0], y + corner[c][1], z + corner[c][2])] < level)
                        index |= 1 << c;
                // Edges without a crossing stay zero, so the triangle table may name only edges
                // that the edge table flags for the same index.
                PlainVertex edge[12] = {};
                for (int e = 0; e < 12; ++e)
                {
                    // The shift binds tighter than the mask, so this tests bit e.
                    if (!(MarchingCubesEdgeTable[index] & 1 << e))
                        continue;
                    const int* c1 = corner[MarchingCubesEdgeCorners[e][0]];
                    const int* c2 = corner[MarchingCubesEdgeCorners[e][1]];
                    const size_t i1 = at(x + c1[0], y + c1[1], z + c1[2]);
                    const size_t i2 = at(x + c2[0], y + c2[1], z + c2[2]);
                    const int a = values[i1], b = values[i2];
                    const int p1[3] = {400 * (x + c1[0]), 400 * (y + c1[1]), 400 * (z + c1[2])};
                    const int p2[3] = {400 * (x + c2[0]), 400 * (y + c2[1]), 400 * (z + c2[2])};
                    int p[3], n[3];
                    for (int k = 0; k < 3; ++k)
                    {
                        const int g1 = gradients[i1 * 3 + k], g2 = gradients[i2 * 3 + k];
                        // Equal values would make the division below divide by zero; the first
                        // corner is taken instead.
                        if (a == b)
                        {
                            p[k] = p1[k];
                            n[k] = g1;
                        }
                        else
                        {
                            // With a = 800 and b = 1200, t is 0.5, so an edge from 800 to 1200
                            // along x is cut at 1000. The results are truncated toward zero.
                            const float t = (level - a) / static_cast<float>(b - a);
                            p[k] = static_cast<int>(static_cast<float>(p1[k]) +
                                                    t * static_cast<float>(p2[k] - p1[k]));
                            n[k] = static_cast<int>(static_cast<float>(g1) + t * static_cast<float>(g2 - g1));
                        }
                    }
                    // A normal too long for int16 is shortened, its direction kept.
                    const int largest = std::max(std::abs(n[0]), std::max(std::abs(n[1]), std::abs(n[2])));
                    // The largest component becomes 32767 and the others shrink with it: (65534,
                    // 0, -32767) turns into (32767, 0, -16383). The product needs 64 bits.
                    if (largest > 32767)
                        for (int& c : n)
                            c = static_cast<int>(static_cast<int64_t>(c) * 32767 / largest);
                    edge[e] = {{static_cast<int16_t>(p[0]), static_cast<int16_t>(p[1]),
                                static_cast<int16_t>(p[2]), 1},
                               {static_cast<int16_t>(n[0]), static_cast<int16_t>(n[1]),
                                static_cast<int16_t>(n[2]), 0}};
                }
                for (int i = 0; MarchingCubesTriangleTable[index][i] != -1; i += 3)
                {
                    // Only whole triangles are written, so a limit of 10 gives at most 9 vertices.
                    // Reaching it ends the whole run, and cells later in the x, y, z order add
                    // nothing.
                    if (static_cast<int>(out.size()) + 3 > maxVertices)
                        return out;
                    // Vertices are copied for each triangle, so neighbouring triangles repeat them
                    // and no index list is needed.
                    for (int v = 0; v < 3; ++v)
                        out.push_back(edge[MarchingCubesTriangleTable[index][i + v]]);
                }
            }
    return out;
}

} // namespace DemoTest
