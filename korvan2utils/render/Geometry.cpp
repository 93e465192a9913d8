// Drawing a GPU mesh and reading its vertices and indices back through mappings kept until the next draw.
#include "korvan2utils/render/Geometry.h"

#include "korvan/core/Exception.h"
#include "korvan2utils/render/Mesh.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace Korvan
{
namespace Utils
{

// Binds buffers and index ranges for drawing, and reads vertices and indices back on the CPU. For
// a read, the semantic finds a layout element, its slot picks the vertex buffer, and the first
// access locks that buffer and keeps the pointer; indices work the same way with one mapping. Draw
// and the destructor drop these mappings through Unmap before the buffers are used or released.
// CreateMesh copies the whole geometry through the same two readers.
Geometry::Geometry(Graphics::Device* device)
    : device(device), indexMapping(nullptr), vertexCount(0), indexCount(0)
{
    // Null means "not locked"; both GetVertexAttribute and Unmap decide by it.
    for (int i = 0; i < MaxElements; i++)
        readMappings[i] = nullptr;
}

Geometry::~Geometry()
{
    // Unlocking needs live buffers, so it comes before the references are released.
    Unmap();
    for (int i = 0; i < vertexBuffers.GetCount(); i++)
        vertexBuffers[i]->Release();
}

void Geometry::AddVertexBuffer(Graphics::VertexBuffer* buffer)
{
    // Unlike the two setters below, this needs a non-null buffer. Its position in the array
    // becomes its slot number.
    buffer->AddRef();
    vertexBuffers.Add(buffer);
}

void Geometry::SetInputLayout(Graphics::InputLayout* layout)
{
    if (layout == inputLayout.Get())
        return;
    // This reference is the one the Managed member then holds.
    if (layout)
        layout->AddRef();
    inputLayout = layout;
    elements.clear();
    if (!layout)
        return;
    Graphics::InputElementDescriptor blank(Graphics::SemanticPosition, 0, 0, 0, Graphics::DataTypeFloat32,
                                           false);
    // The vector is sized to the maximum first so that GetElements has room to write, then cut to
    // the reported count. The count is clamped to 0..16: -1 gives 0 elements and 20 gives 16.
    elements.assign(MaxElements, blank);
    int count = layout->GetElements(MaxElements, elements.data());
    elements.resize(count < 0 ? 0 : (count > MaxElements ? MaxElements : count), blank);
}

void Geometry::SetIndexBuffer(Graphics::IndexBuffer* buffer)
{
    if (buffer == indexBuffer.Get())
        return;
    // The old buffer is unlocked while it is still held. GetIndex only tests the pointer for null,
    // so a mapping left here would be read as if it belonged to the new buffer.
    if (indexMapping)
    {
        indexBuffer->Unlock();
        indexMapping = nullptr;
    }
    if (buffer)
        buffer->AddRef();
    indexBuffer = buffer;
}

void Geometry::AddSubMesh(int firstIndex, int indexCount, int firstVertex, int endVertex,
                          Graphics::PrimitiveType type)
{
    subMeshes.Add(SubMesh{firstIndex, indexCount, firstVertex, endVertex, type});
}

void Geometry::GetVertexAttribute(int vertex, int semantic, float* out)
{
    // The first element with the semantic wins. The caller's array must have room for that
    // element's component count.
    int position = -1;
    for (int i = 0; i < static_cast<int>(elements.size()); i++)
    {
        if (elements[i].semantic == semantic)
        {
            position = i;
            break;
        }
    }
    if (position == -1)
        throw Exception(
            "Geometry::GetVertexAttribute(): the requested attribute does not exist in the geometry.");
    const Graphics::InputElementDescriptor& element = elements[position];
    // Every geometry reads element i from buffer i; the slot names that buffer.
    const int slot = element.slot;
    // The third test matters on its own: AddVertexBuffer sets no limit, but readMappings has only
    // MaxElements entries.
    if (slot < 0 || slot >= vertexBuffers.GetCount() || slot >= MaxElements)
        throw Exception(
            "Geometry::GetVertexAttribute(): the requested attribute does not exist in the geometry.");
    Graphics::VertexBuffer* buffer = vertexBuffers[slot];

    int size;
    switch (element.componentType)
    {
    case Graphics::DataTypeFloat32:
        size = 4;
        break;
    // Integer components read as unsigned plain numbers.
    case Graphics::DataTypeInt16:
        size = 2;
        break;
    case Graphics::DataTypeInt8:
        size = 1;
        break;
    default:
        throw Exception("Geometry::GetVertexAttribute(): Unknown component type");
    }

    // Only what lies inside the buffer is read.
    const long long start =
        static_cast<long long>(vertex) * buffer->GetStride() + static_cast<long long>(element.offset);
    // With stride 12, offset 0 and three floats, vertex 2 covers bytes 24 to 36 and fits a 36-byte
    // buffer, while vertex 3 would end at 48 and throws. The sums are 64-bit so that a large
    // vertex number cannot wrap.
    const long long end = start + static_cast<long long>(element.componentCount) * size;
    if (vertex < 0 || start < 0 || end > buffer->GetSize())
        throw Exception("Geometry::GetVertexAttribute(): vertex out of range");

    // The whole buffer is locked, not just this vertex, so that the mapping serves later calls for
    // other vertices too.
    if (!readMappings[slot])
        readMappings[slot] =
            static_cast<const unsigned char*>(buffer->Lock(Graphics::LockModeRead, 0, buffer->GetSize()));
    const unsigned char* bytes = readMappings[slot] + start;

    // The values are copied with memcpy because an offset or stride need not suit the alignment of
    // the type. Integers are not scaled: a byte of 255 becomes 255.0, not 1.0.
    for (int i = 0; i < element.componentCount; i++)
    {
        if (size == 4)
            std::memcpy(out + i, bytes + 4 * i, 4);
        else if (size == 2)
        {
            std::uint16_t v;
            std::memcpy(&v, bytes + 2 * i, 2);
            out[i] = static_cast<float>(v);
        }
        else
            out[i] = static_cast<float>(bytes[i]);
    }
}

int Geometry::GetIndex(int i)
{
    Graphics::IndexBuffer* buffer = indexBuffer.Get();
    if (!buffer)
        throw Exception("Managed nullpointer access attempt");
    // Any stride other than 2 is read as 4 bytes per index. In a 24-byte buffer of 4-byte indices,
    // i = 5 needs exactly 24 bytes and passes; i = 6 needs 28 and throws.
    const int indexSize = buffer->GetStride() == 2 ? 2 : 4;
    // Widened before the sum: INT_MAX must not wrap into range.
    if (i < 0 || (static_cast<long long>(i) + 1) * indexSize > buffer->GetSize())
        throw Exception("Geometry::GetIndex(): index out of range");
    if (!indexMapping)
        indexMapping =
            static_cast<const unsigned char*>(buffer->Lock(Graphics::LockModeRead, 0, buffer->GetSize()));
    if (indexSize == 2)
    {
        std::uint16_t v;
        std::memcpy(&v, indexMapping + 2 * static_cast<size_t>(i), 2);
        // Widened from unsigned, so 65535 stays positive.
        return v;
    }
    std::int32_t v;
    std::memcpy(&v, indexMapping + 4 * static_cast<size_t>(i), 4);
    return v;
}

Mesh* Geometry::CreateMesh()
{
    Mesh* mesh = new Mesh;
    // Both readers throw on bad ranges; the catch below then gives up the half-built mesh.
    try
    {
        for (int e = 0; e < static_cast<int>(elements.size()); e++)
        {
            const Graphics::InputElementDescriptor& element = elements[e];
            Mesh::Attribute* attribute = new Mesh::Attribute;
            attribute->semantic = element.semantic;
            attribute->offset = 0;
            attribute->components = element.componentCount;
            mesh->AddAttribute(attribute);
            // The mesh holds its own reference, so the pointer stays usable below after this one
            // is given back.
            attribute->Release();
            // Values are packed without gaps: with 3 components, vertex v starts at float 3 * v.
            attribute->values.SetCount(vertexCount * element.componentCount);
            for (int v = 0; v < vertexCount; v++)
                GetVertexAttribute(v, element.semantic,
                                   attribute->values.GetData() + v * element.componentCount);
        }
        // The arrays already have this size, so the call records the count and leaves the values
        // as read.
        mesh->SetVertexCount(vertexCount);
        mesh->SetIndexCount(indexCount);
        for (int i = 0; i < indexCount; i++)
            mesh->SetIndex(i, GetIndex(i));
        for (int s = 0; s < subMeshes.GetCount(); s++)
        {
            const SubMesh& sub = subMeshes[s];
            mesh->AddSubMesh(sub.firstIndex, sub.indexCount, sub.firstVertex, sub.endVertex,
                             sub.primitiveType);
        }
    }
    catch (...)
    {
        mesh->Release();
        throw;
    }
    return mesh;
}

void Geometry::Unmap()
{
    if (indexMapping)
    {
        indexBuffer->Unlock();
        indexMapping = nullptr;
    }
    for (int i = 0; i < MaxElements; i++)
    {
        if (readMappings[i])
        {
            // A mapping exists only for a slot that GetVertexAttribute checked against the buffer
            // count, and buffers are never removed, so index i is valid here.
            vertexBuffers[i]->Unlock();
            readMappings[i] = nullptr;
        }
    }
}

// Whether every sub-mesh draws indices and vertices that its buffers hold: the device trusts the ranges.
bool Geometry::SubMeshesInsideBuffers() const
{
    // Nothing would be drawn, so a geometry without sub-meshes may lack an index buffer.
    if (subMeshes.GetCount() == 0)
        return true;
    if (!indexBuffer.IsValid())
        return false;
    const long long indices = indexBuffer->GetSize() / (indexBuffer->GetStride() == 2 ? 2 : 4);
    // The buffer with the fewest vertices sets the limit: 1200 bytes at stride 12 hold 100 and 400
    // bytes at stride 8 hold 50, so endVertex, which is exclusive, may be at most 50.
    long long vertices = LLONG_MAX;
    for (int i = 0; i < vertexBuffers.GetCount(); i++)
    {
        const int stride = vertexBuffers[i]->GetStride();
        if (stride > 0 && vertexBuffers[i]->GetSize() / stride < vertices)
            vertices = vertexBuffers[i]->GetSize() / stride;
    }
    for (int s = 0; s < subMeshes.GetCount(); s++)
    {
        const SubMesh& sub = subMeshes[s];
        if (sub.firstIndex < 0 || sub.indexCount < 0 ||
            static_cast<long long>(sub.firstIndex) + sub.indexCount > indices || sub.firstVertex < 0 ||
            sub.firstVertex > sub.endVertex || sub.endVertex > vertices)
            return false;
    }
    return true;
}

void Geometry::Draw()
{
    // Checked first, so a throw leaves the mappings and the device state as they were.
    if (!SubMeshesInsideBuffers())
        throw Exception("Geometry::Draw(): sub-mesh outside the buffers");
    // The buffers must be unlocked before the device draws from them.
    Unmap();
    device->SetIndexBuffer(indexBuffer.Get());
    device->SetInputLayout(inputLayout.Get());
    // Buffer i goes to slot i, the same pairing that the read-back uses.
    for (int i = 0; i < vertexBuffers.GetCount(); i++)
        device->SetVertexBuffer(i, vertexBuffers[i]);
    for (int s = 0; s < subMeshes.GetCount(); s++)
    {
        const SubMesh& sub = subMeshes[s];
        device->SetPrimitiveType(sub.primitiveType);
        device->DrawIndexed(sub.firstIndex, sub.indexCount, sub.firstVertex, sub.endVertex);
    }
}

} // namespace Utils
} // namespace Korvan
