// Vertex declarations.
#include "compat/d3d9/VertexDeclaration9.h"

namespace compat
{
// Checks a caller's element list and splits it in two: elements keeps the full list for
// GetDeclaration, while attributes keeps only what feeds shader inputs. The object is made after
// every check has passed, so a refused list leaves nothing to free.
VertexDeclaration9* VertexDeclaration9::Create(Device9* device, const D3DVERTEXELEMENT9* elements,
                                               HRESULT& result)
{
    result = D3DERR_INVALIDCALL;
    if (!elements)
        return nullptr;
    std::vector<D3DVERTEXELEMENT9> copy;
    std::vector<Attribute> attributes;
    bool used[16] = {};
    for (const D3DVERTEXELEMENT9* e = elements; e->Stream != 0xFF; ++e)
    {
        // The length limit also ends the walk over a list without a closing element.
        if (copy.size() >= MAXD3DDECLLENGTH || e->Stream >= 16)
            return nullptr;
        Attribute a{e->Stream, e->Offset, 0, {}};
        if (!ConvertDeclType(e->Type, a.format) || e->Method != D3DDECLMETHOD_DEFAULT)
            return nullptr;
        copy.push_back(*e);
        // Only texture coordinates reach shaders, whose inputs are all TEXCOORDn; other usages are kept in
        // the declaration but feed nothing.
        if (e->Usage != D3DDECLUSAGE_TEXCOORD)
            continue;
        // Two elements with one index would compete for the same attribute location.
        if (e->UsageIndex >= 16 || used[e->UsageIndex])
            return nullptr;
        used[e->UsageIndex] = true;
        a.location = e->UsageIndex;
        attributes.push_back(a);
    }
    D3DVERTEXELEMENT9 end = D3DDECL_END();
    copy.push_back(end);
    VertexDeclaration9* d = new VertexDeclaration9(device);
    d->elements = std::move(copy);
    d->attributes = std::move(attributes);
    result = D3D_OK;
    return d;
}

HRESULT VertexDeclaration9::GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count)
{
    if (!count)
        return D3DERR_INVALIDCALL;
    // A null out asks only for the count, which includes the closing element: two elements give 3.
    if (out)
        for (size_t i = 0; i < elements.size(); ++i)
            out[i] = elements[i];
    *count = static_cast<UINT>(elements.size());
    return D3D_OK;
}
} // namespace compat
