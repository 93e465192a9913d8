// Fixtures of the scene-file tests: geometries written with the authoring writer, read back on the CPU
// device.
#pragma once

#include "CpuDevice.h"
#include "tests/korvan2utils/resources/ResourceTestSupport.h"
#include "tools/authoring/WynWriter.h"
#include "tools/authoring/ZebWriter.h"

#include <string>
#include <vector>

namespace KorvanTest
{

// A triangle pair of four vertices: float positions, two sub-meshes (a triangle, then a line).
inline Authoring::ZebGeometry Quad(const std::string& magic = "ZEB200")
{
    Authoring::ZebGeometry g;
    g.magic = magic;
    g.vertexCount = 4;
    Authoring::ZebAttribute position;
    position.semantic = "POSITION";
    position.components = 3;
    position.data = Authoring::FloatData({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    g.attributes.push_back(position);
    g.indices = {0, 1, 2, 0, 2, 3};
    g.subMeshes = {Authoring::ZebSubMesh{"triangles", 0, 4, 6, 0}};
    return g;
}

inline std::string BufferBytes(const Korvan::Graphics::Buffer* buffer)
{
    auto* b = const_cast<Korvan::Graphics::Buffer*>(buffer);
    const unsigned char* p =
        static_cast<const unsigned char*>(b->Lock(Korvan::Graphics::LockModeRead, 0, b->GetSize()));
    std::string bytes(reinterpret_cast<const char*>(p), static_cast<size_t>(b->GetSize()));
    b->Unlock();
    return bytes;
}

} // namespace KorvanTest
