// Vertex declarations of input layouts and the element-type table of Direct3D 9.
#include "korvan/graphics/d3d9/D3D9InputLayout.h"

#include "korvan/core/Exception.h"
#include "korvan/graphics/d3d9/D3D9Conversions.h"

#include <cstring>

namespace Korvan
{
namespace Graphics
{

using namespace D3D9Conversions;

// Turns the engine's element descriptors into a Direct3D 9 vertex declaration and keeps a copy of
// them for GetElements. The constructor checks the count, has BuildDeclaration translate each
// element, with ToD3DDeclType choosing the type or throwing, and only then creates the Direct3D
// object. Apply sets that declaration on a device. An element type without a match therefore fails
// when the layout is made, not at a draw.
D3DDECLTYPE D3D9InputLayout::ToD3DDeclType(DataType type, int componentCount, bool normalized)
{
    static const char* const int16Message =
        "Unsupported data type or component count in input layout. Only 2 "
        "or 4 component Int16 elements are supported by DX9.";
    switch (type)
    {
    case DataTypeUInt8:
        if (componentCount != 4)
            throw Exception("Unsupported data type or component count in input layout. Only 4-component Int8 "
                            "elements are supported by DX9.",
                            ErrorUnsupported);
        return normalized ? D3DDECLTYPE_UBYTE4N : D3DDECLTYPE_UBYTE4;
    case DataTypeInt16:
        if (componentCount == 2)
            return normalized ? D3DDECLTYPE_SHORT2N : D3DDECLTYPE_SHORT2;
        if (componentCount == 4)
            return normalized ? D3DDECLTYPE_SHORT4N : D3DDECLTYPE_SHORT4;
        throw Exception(int16Message, ErrorUnsupported);
    case DataTypeUInt16:
        // Direct3D 9 has 16-bit unsigned declaration types only in normalized form, so a plain
        // unsigned request fails before its component count is looked at.
        if (!normalized)
            throw Exception("Unsigned data types must be normalized in DX9", ErrorUnsupported);
        if (componentCount == 2)
            return D3DDECLTYPE_USHORT2N;
        if (componentCount == 4)
            return D3DDECLTYPE_USHORT4N;
        throw Exception(int16Message, ErrorUnsupported);
    case DataTypeFloat32:
    {
        static const D3DDECLTYPE floats[] = {D3DDECLTYPE_FLOAT1, D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3,
                                             D3DDECLTYPE_FLOAT4};
        if (componentCount < 1 || componentCount > 4)
            throw Exception("Unsupported data type or component count in input layout. Only 1-4 component "
                            "Float32 elements are supported by DX9.",
                            ErrorUnsupported);
        // The range test above keeps the index inside the table: 3 components give floats[2],
        // which is FLOAT3.
        return floats[componentCount - 1];
    }
    default:
        throw Exception("Unsupported data type enum by DX9", ErrorEnumeration);
    }
}

void D3D9InputLayout::BuildDeclaration(const InputElementDescriptor* elements, int count,
                                       D3DVERTEXELEMENT9* out)
{
    for (int i = 0; i < count; ++i)
    {
        const InputElementDescriptor& e = elements[i];
        out[i].Stream = static_cast<WORD>(e.slot);
        out[i].Offset = static_cast<WORD>(e.offset);
        out[i].Type = static_cast<BYTE>(ToD3DDeclType(e.componentType, e.componentCount, e.normalized));
        out[i].Method = D3DDECLMETHOD_DEFAULT;
        out[i].Usage = D3DDECLUSAGE_TEXCOORD;
        out[i].UsageIndex = static_cast<BYTE>(e.semantic);
    }
    // The closing record follows the last element, so out needs room for count + 1 records; with
    // no elements it is the only one.
    out[count] = D3DVERTEXELEMENT9 D3DDECL_END();
}

D3D9InputLayout::D3D9InputLayout(IDirect3DDevice9* device, const InputElementDescriptor* descriptors,
                                 int count)
    : declaration(nullptr), device(device), count(0)
{
    // The stored copies and the declaration hold 16 elements; a larger layout would overrun them.
    if (count < 0 || count > MaxElements)
        throw Exception("Too many elements in input layout, 16 is max", ErrorUnsupported);
    D3DVERTEXELEMENT9 records[MaxElements + 1];
    // An unsupported element throws here, while there is no Direct3D object yet that would need
    // releasing.
    BuildDeclaration(descriptors, count, records);
    if (count > 0)
        std::memcpy(elements, descriptors, sizeof(InputElementDescriptor) * count);
    // The parameter hides the member, which stays 0 until the copies are in place.
    this->count = count;
    if (FAILED(device->CreateVertexDeclaration(records, &declaration)) || !declaration)
    {
        declaration = nullptr;
        throw Exception("Error creating input layout", ErrorPlatform);
    }
}

D3D9InputLayout::~D3D9InputLayout()
{
    if (declaration)
        declaration->Release();
}

int D3D9InputLayout::GetElements(int capacity, InputElementDescriptor* out)
{
    // Copies no more than the caller has room for: a capacity of 2 on a layout of 5 elements
    // returns 2. A capacity of zero or less copies nothing.
    const int n = capacity < count ? capacity : count;
    if (n <= 0)
        return 0;
    std::memcpy(static_cast<void*>(out), elements, sizeof(InputElementDescriptor) * n);
    return n;
}

void D3D9InputLayout::Apply(IDirect3DDevice9* device)
{
    if (FAILED(device->SetVertexDeclaration(declaration)))
        throw Exception("Error setting vertex declaration", ErrorPlatform);
}

} // namespace Graphics
} // namespace Korvan
