// What every geometry a fuzz target builds must hold to: its indices name its vertices and its sub-meshes
// lie inside its buffers, since the device trusts both. A geometry that breaks this stops the run.
#pragma once

#include "korvan2utils/render/Geometry.h"

#include <cstdlib>

inline void CheckGeometryRanges(Korvan::Utils::Geometry* geometry)
{
    const int vertices = geometry->GetVertexCount();
    for (int i = 0; i < geometry->GetIndexCount(); i++)
        if (geometry->GetIndex(i) < 0 || geometry->GetIndex(i) >= vertices)
            std::abort();
    for (int s = 0; s < geometry->GetSubMeshCount(); s++)
    {
        Korvan::Utils::SubMesh m = geometry->GetSubMesh(s);
        // Summed as the geometry sums them: two ints may add up beyond the largest int.
        if (m.firstIndex < 0 || m.indexCount < 0 ||
            static_cast<long long>(m.firstIndex) + m.indexCount > geometry->GetIndexCount() ||
            m.firstVertex < 0 || m.firstVertex > m.endVertex || m.endVertex > vertices)
            std::abort();
    }
}
