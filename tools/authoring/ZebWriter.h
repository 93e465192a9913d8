// Writes Zeb geometry files in all four versions. Every field is written as given, so a caller can also
// make files that a reader must refuse (counts that disagree with the data, unknown names).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Authoring
{

struct ZebAttribute
{
    std::string semantic = "POSITION";
    // "float", "short"/"int16" or "byte"/"int8"; not written in version 100.
    std::string dataType = "float";
    // "none", "normalize" or "scale_and_bias" (then scale and bias follow); not written in version 100.
    std::string remap = "none";
    float scale = 1.0f;
    float bias = 0.0f;
    int32_t components = 3;
    // The values' bytes, vertex after vertex.
    std::string data;
};

struct ZebSubMesh
{
    std::string primitive = "triangles";
    int32_t firstIndex = 0;
    int32_t endVertex = 0;
    int32_t indexCount = 0;
    int32_t firstVertex = 0;
};

struct ZebGeometry
{
    // "ZEB100", "ZEB101", "ZEB102" or "ZEB200".
    std::string magic = "ZEB200";
    int32_t vertexCount = 0;
    std::vector<ZebAttribute> attributes;
    // Versions 100 and 101: the primitive of the whole index list.
    std::string primitive = "triangles";
    // "int"/"int32" or "short"/"int16"; not written in version 100, which always has 32-bit indices.
    std::string indexType = "int32";
    std::vector<uint32_t> indices;
    // Version 200 (and 102).
    std::vector<ZebSubMesh> subMeshes;
};

// The version a magic stands for: 100, 101 or 200.
int ZebVersion(const std::string& magic);

std::string FloatData(const std::vector<float>& values);
std::string Int16Data(const std::vector<int16_t>& values);
std::string Int8Data(const std::vector<int8_t>& values);

std::string WriteZeb(const ZebGeometry& geometry);

} // namespace Authoring
