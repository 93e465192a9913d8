// A Direct3D vertex declaration: its elements and, for each, the GL vertex format. An element declared as
// TEXCOORDn feeds the shader input of that semantic (attribute location n).
#pragma once

#include "compat/d3d9/Conversions.h"
#include "compat/d3d9/Resource9.h"

#include <vector>

namespace compat
{
class VertexDeclaration9 : public Resource9<IDirect3DVertexDeclaration9>
{
public:
    struct Attribute
    {
        UINT stream;
        UINT offset;
        GLuint location;
        VertexFormat format;
    };

    // Null with result set for an element GL cannot express.
    static VertexDeclaration9* Create(Device9* device, const D3DVERTEXELEMENT9* elements, HRESULT& result);

    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;

    const std::vector<Attribute>& Attributes() const { return attributes; }

private:
    explicit VertexDeclaration9(Device9* device) : Resource9(device) {}

    std::vector<D3DVERTEXELEMENT9> elements; // with the closing element
    std::vector<Attribute> attributes;
};
} // namespace compat
