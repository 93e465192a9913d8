// The Zeb reader: magic, attributes one vertex buffer each, the index list and the sub-meshes. Every size
// read from the file is checked against the bytes the stream still holds before anything is allocated,
// and indices and sub-meshes must stay inside the buffers they address, since the device trusts them.
#include "korvan2utils/importers/Zeb.h"

#include "korvan/core/Array.h"
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/importers/StreamReaders.h"
#include "korvan2utils/loaders/CompareBytes.h"

#include <climits>
#include <vector>

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

namespace
{

struct SemanticName
{
    const char* name;
    Graphics::Semantic semantic;
};

// "TEXTANGENT" and "TEXBINORMAL" name texture-coordinate slots 4 and 5, unlike their "K_" forms.
const SemanticName SemanticNames[] = {
    {"POSITION", Graphics::SemanticPosition},
    {"NORMAL", Graphics::SemanticNormal},
    {"COLOR", Graphics::SemanticColor},
    {"TEXCOORD", Graphics::SemanticTexcoord0},
    {"TEXCOORD0", Graphics::SemanticTexcoord0},
    {"TEXCOORD1", Graphics::SemanticTexcoord1},
    {"TEXCOORD2", Graphics::SemanticTexcoord2},
    {"TEXCOORD3", Graphics::SemanticTexcoord3},
    {"TEXCOORD4", Graphics::SemanticTexcoord4},
    {"TEXCOORD5", Graphics::SemanticTexcoord5},
    {"TEXCOORD6", Graphics::SemanticTexcoord6},
    {"TEXCOORD7", Graphics::SemanticTexcoord7},
    {"TEXTANGENT", Graphics::SemanticTexcoord4},
    {"TEXBINORMAL", Graphics::SemanticTexcoord5},
    {"K_POSITION", Graphics::SemanticPosition},
    {"K_BLENDWEIGHTS", Graphics::SemanticBlendWeights},
    {"K_BLENDINDICES", Graphics::SemanticBlendIndices},
    {"K_COLOR", Graphics::SemanticColor},
    {"K_NORMAL", Graphics::SemanticNormal},
    {"K_TANGENT", Graphics::SemanticTangent},
    {"K_BINORMAL", Graphics::SemanticBinormal},
    {"K_INSTANCE", Graphics::SemanticInstance},
    {"K_TEXCOORD", Graphics::SemanticTexcoord0},
    {"K_TEXCOORD0", Graphics::SemanticTexcoord0},
    {"K_TEXCOORD1", Graphics::SemanticTexcoord1},
    {"K_TEXCOORD2", Graphics::SemanticTexcoord2},
    {"K_TEXCOORD3", Graphics::SemanticTexcoord3},
    {"K_TEXCOORD4", Graphics::SemanticTexcoord4},
    {"K_TEXCOORD5", Graphics::SemanticTexcoord5},
    {"K_TEXCOORD6", Graphics::SemanticTexcoord6},
    {"K_TEXCOORD7", Graphics::SemanticTexcoord7},
    {"K_TEXTANGENT", Graphics::SemanticTangent},
    {"K_TEXBINORMAL", Graphics::SemanticBinormal},
};

struct TypeName
{
    const char* name;
    int size;
    Graphics::DataType type;
};

const TypeName DataTypeNames[] = {
    {"float", 4, Graphics::DataTypeFloat32}, {"short", 2, Graphics::DataTypeInt16},
    {"int16", 2, Graphics::DataTypeInt16},   {"byte", 1, Graphics::DataTypeInt8},
    {"int8", 1, Graphics::DataTypeInt8},
};

struct IndexTypeName
{
    const char* name;
    int size;
};

const IndexTypeName IndexTypeNames[] = {{"int", 4}, {"int32", 4}, {"short", 2}, {"int16", 2}};

const char* const Magics[] = {"ZEB100", "ZEB101", "ZEB102", "ZEB200"};
const int MagicVersions[] = {100, 101, 200, 200};

// Leaves the stream where the geometry began and throws the message.
[[noreturn]] void Refuse(IO::Stream* stream, int start, const String& message)
{
    if (stream->CanSeek())
        stream->Seek(IO::SeekOriginBegin, start);
    throw Exception(message);
}

Graphics::PrimitiveType ResolvePrimitive(const String& name)
{
    if (name == "lines")
        return Graphics::PrimitiveTypeLines;
    if (name == "triangles")
        return Graphics::PrimitiveTypeTriangles;
    throw Exception(String("Unsupported Primitive Type: ") + name);
}

// Step 1: the magic, as a version (100, 101 or 200); an unknown one puts the stream back and throws.
int ReadVersion(IO::Stream* stream, int start)
{
    char magic[6];
    int got = 0;
    while (got < 6)
    {
        int read = stream->Read(magic + got, 1, 6 - got);
        if (read <= 0)
            break;
        got += read;
    }
    int version = 0;
    for (int i = 0; got == 6 && i < 4 && version == 0; i++)
        if (CompareBytes(magic, Magics[i], 6))
            version = MagicVersions[i];
    if (version == 0)
        Refuse(stream, start, "Unsupported Format");
    return version;
}

// A count read from the file: a negative one is refused as a length past the stream would be.
int32_t ReadCount(IO::Stream* stream)
{
    const int32_t count = ReadInt32(stream);
    if (count < 0)
        CheckRemaining(stream, -1);
    return count;
}

// Step 3: attribute i, its element appended to the layout's and its values uploaded into a vertex buffer of
// its own, with its scale and bias, on the geometry.
void ReadAttribute(IO::Stream* stream, int start, int version, int i, Geometry* geometry,
                   Graphics::Device* device, std::vector<Graphics::InputElementDescriptor>& elements)
{
    String semanticName = ReadString(stream);
    String typeName("float");
    bool normalized = false;
    float scale = 1.0f, bias = 0.0f;
    if (version > 100)
    {
        typeName = ReadString(stream);
        String remap = ReadString(stream);
        if (remap == "normalize")
            normalized = true;
        else if (remap == "scale_and_bias")
        {
            scale = ReadFloat(stream);
            bias = ReadFloat(stream);
        }
        else if (remap != "none")
            Refuse(stream, start, String("Unsupported Remap Type: ") + remap);
    }
    const int32_t components = ReadInt32(stream);

    const TypeName* dataType = nullptr;
    for (const TypeName& t : DataTypeNames)
        if (typeName == t.name)
            dataType = &t;
    if (!dataType)
        Refuse(stream, start, String("Unsupported Data Type: ") + typeName);

    const SemanticName* semantic = nullptr;
    for (const SemanticName& s : SemanticNames)
        if (semanticName == s.name)
            semantic = &s;
    if (!semantic)
        throw Exception("ZEBLoader: unsupported semantic enum");

    // Each factor is checked before it is multiplied: the stride must fit an int, and the count (not
    // negative, checked when read) times that stride then fits 64 bits. A size beyond the int range, or
    // beyond the stream, is refused before the buffer exists.
    if (components < 0 || components > INT_MAX / dataType->size)
        CheckRemaining(stream, -1);
    const int stride = components * dataType->size;
    const int64_t bytes = (int64_t)geometry->GetVertexCount() * stride;
    CheckRemaining(stream, bytes);
    elements.push_back(
        Graphics::InputElementDescriptor(semantic->semantic, i, components, 0, dataType->type, normalized));

    Array<unsigned char> data;
    data.SetCount((int)bytes);
    ReadExactly(stream, data.GetData(), (int)bytes);
    Managed<Graphics::VertexBuffer> buffer(
        device->CreateVertexBuffer(Graphics::BufferModeStatic, (int)bytes, stride));
    if (bytes > 0)
        buffer->SetData(data.GetData(), 0, (int)bytes);
    geometry->AddScale(scale);
    geometry->AddBias(bias);
    geometry->AddVertexBuffer(buffer.Get());
}

// Step 6: the index count and the indices of the named type, each below the vertex count, uploaded into the
// geometry's index buffer.
void ReadIndices(IO::Stream* stream, int start, const String& indexTypeName, Geometry* geometry,
                 Graphics::Device* device)
{
    const int32_t indexCount = ReadInt32(stream);
    geometry->SetIndexCount(indexCount);
    int indexSize = 0;
    for (const IndexTypeName& t : IndexTypeNames)
        if (indexTypeName == t.name)
            indexSize = t.size;
    if (indexSize == 0)
        Refuse(stream, start, String("Unsupported Index Type: ") + indexTypeName);

    const int64_t indexBytes = (int64_t)indexCount * indexSize;
    CheckRemaining(stream, indexBytes);
    Array<unsigned char> indices;
    indices.SetCount((int)indexBytes);
    ReadExactly(stream, indices.GetData(), (int)indexBytes);
    const uint32_t vertexCount = (uint32_t)geometry->GetVertexCount();
    const unsigned char* p = indices.GetData();
    for (int i = 0; i < indexCount; i++, p += indexSize)
    {
        uint32_t index = indexSize == 2 ? (uint32_t)(p[0] | (p[1] << 8))
                                        : (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) |
                                              ((uint32_t)p[3] << 24);
        if (index >= vertexCount)
            throw Exception("ZEBLoader: index out of range");
    }
    Managed<Graphics::IndexBuffer> indexBuffer(
        device->CreateIndexBuffer(Graphics::BufferModeStatic, (int)indexBytes, indexSize));
    if (indexBytes > 0)
        indexBuffer->SetData(indices.GetData(), 0, (int)indexBytes);
    geometry->SetIndexBuffer(indexBuffer.Get());
}

// Step 7 of version 200: the sub-mesh records, each inside the index list and the vertices.
void ReadSubMeshes(IO::Stream* stream, Geometry* geometry)
{
    const int vertexCount = geometry->GetVertexCount();
    const int indexCount = geometry->GetIndexCount();
    const uint32_t subMeshCount = stream->ReadUInt32();
    for (uint32_t s = 0; s < subMeshCount; s++)
    {
        Graphics::PrimitiveType primitive = ResolvePrimitive(stream->ReadString());
        const int32_t firstIndex = ReadInt32(stream);
        const int32_t endVertex = ReadInt32(stream);
        const int32_t count = ReadInt32(stream);
        const int32_t firstVertex = ReadInt32(stream);
        if (firstIndex < 0 || count < 0 || (int64_t)firstIndex + count > indexCount || firstVertex < 0 ||
            firstVertex > endVertex || endVertex > vertexCount)
            throw Exception("ZEBLoader: sub-mesh out of range");
        geometry->AddSubMesh(firstIndex, count, firstVertex, endVertex, primitive);
    }
}

} // namespace

Object* Zeb::Load(ResourceType type, String descriptor, ResourceProxy* proxy)
{
    if (type != ResourceTypeGeometry)
        return nullptr;
    Resource<IO::Stream, ResourceTypeInputStream> input(proxy, descriptor);
    // The proxy hands out its cached stream where the last reader left it: a geometry file starts at 0.
    if (input.Get()->CanSeek())
        input.Get()->Seek(IO::SeekOriginBegin, 0);
    return LoadGeometry(input, proxy->GetGraphicsDevice());
}

void Zeb::GetSupportedTypes(Array<ResourceType>* types)
{
    types->Add(ResourceTypeGeometry);
}

String Zeb::GetName()
{
    return "Korvan Geometry (Zeb) Loader";
}

Geometry* Zeb::LoadGeometry(Resource<IO::Stream, ResourceTypeInputStream> input, Graphics::Device* device)
{
    IO::Stream* stream = input.Get();
    const int start = stream->GetPosition();
    const int version = ReadVersion(stream, start);

    Managed<Geometry> geometry(new Geometry(device));
    const int32_t vertexCount = ReadCount(stream);
    geometry->SetVertexCount(vertexCount);
    const int32_t attributeCount = ReadCount(stream);
    if (attributeCount > Geometry::MaxElements)
        throw Exception("ZEBLoader: too many attributes");

    std::vector<Graphics::InputElementDescriptor> elements;
    for (int i = 0; i < attributeCount; i++)
        ReadAttribute(stream, start, version, i, geometry.Get(), device, elements);
    Managed<Graphics::InputLayout> layout(device->CreateInputLayout(elements.data(), (int)elements.size()));
    geometry->SetInputLayout(layout.Get());

    String primitiveName;
    if (version < 200)
        primitiveName = stream->ReadString();
    String indexTypeName("int32");
    if (version > 100)
        indexTypeName = stream->ReadString();
    ReadIndices(stream, start, indexTypeName, geometry.Get(), device);

    if (version < 200)
        geometry->AddSubMesh(0, geometry->GetIndexCount(), 0, vertexCount, ResolvePrimitive(primitiveName));
    else
        ReadSubMeshes(stream, geometry.Get());

    Geometry* result = geometry.Get();
    result->AddRef();
    return result;
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
