// The Zeb writer: fields in file order, version by version.
#include "tools/authoring/ZebWriter.h"

#include "tools/authoring/Bytes.h"

namespace Authoring
{

// Turns a geometry description into the bytes of a Zeb file. WriteZeb asks ZebVersion which layout
// to use, then appends header, attributes, indices and sub-meshes in that order; the data helpers
// pack numbers into the byte strings that attributes carry. A magic other than the first two,
// ZEB102 included, gets the 200 layout, while the magic itself is written as given.
int ZebVersion(const std::string& magic)
{
    if (magic == "ZEB100")
        return 100;
    if (magic == "ZEB101")
        return 101;
    return 200;
}

std::string FloatData(const std::vector<float>& values)
{
    Bytes out;
    for (float v : values)
        out.Float(v);
    return out.data;
}

std::string Int16Data(const std::vector<int16_t>& values)
{
    Bytes out;
    // The cast keeps the two's complement bits: -2 becomes the bytes FE FF.
    for (int16_t v : values)
        out.UInt16(static_cast<uint16_t>(v));
    return out.data;
}

std::string Int8Data(const std::vector<int8_t>& values)
{
    return std::string(values.begin(), values.end());
}

std::string WriteZeb(const ZebGeometry& geometry)
{
    const int version = ZebVersion(geometry.magic);
    Bytes out;
    out.Text(geometry.magic);
    out.Int32(geometry.vertexCount);
    out.Int32(static_cast<int32_t>(geometry.attributes.size()));
    for (const ZebAttribute& a : geometry.attributes)
    {
        out.String(a.semantic);
        if (version > 100)
        {
            out.String(a.dataType);
            out.String(a.remap);
            if (a.remap == "scale_and_bias")
            {
                out.Float(a.scale);
                out.Float(a.bias);
            }
        }
        out.Int32(a.components);
        // No length goes before the data: 4 vertices of 3 floats are simply 48 bytes.
        out.Text(a.data);
    }
    if (version < 200)
        out.String(geometry.primitive);
    if (version > 100)
        out.String(geometry.indexType);
    out.Int32(static_cast<int32_t>(geometry.indices.size()));
    // Version 100 writes no index type, so its indices stay 32-bit whatever indexType says. A
    // short index keeps its low 16 bits: 65537 is written as 1.
    const bool shortIndices =
        version > 100 && (geometry.indexType == "short" || geometry.indexType == "int16");
    for (uint32_t index : geometry.indices)
    {
        if (shortIndices)
            out.UInt16(static_cast<uint16_t>(index));
        else
            out.UInt32(index);
    }
    if (version == 200)
    {
        out.UInt32(static_cast<uint32_t>(geometry.subMeshes.size()));
        for (const ZebSubMesh& s : geometry.subMeshes)
        {
            out.String(s.primitive);
            out.Int32(s.firstIndex);
            out.Int32(s.endVertex);
            out.Int32(s.indexCount);
            out.Int32(s.firstVertex);
        }
    }
    return out.data;
}

} // namespace Authoring
