// An array of vertex elements and the Direct3D 9 vertex declaration made from it. Every element is declared
// as a texture coordinate whose usage index is its semantic; shaders receive it through the semantic's macro.
#pragma once

#include "compat/d3d9/d3d9.h"
#include "korvan/graphics/InputLayout.h"

namespace Korvan
{
namespace Graphics
{

class D3D9InputLayout : public InputLayout
{
public:
    static const int MaxElements = 16;

    // Refuses element types Direct3D 9 has no declaration type for, and more than 16 elements.
    D3D9InputLayout(IDirect3DDevice9* device, const InputElementDescriptor* elements, int count);
    virtual ~D3D9InputLayout();

    virtual int GetElements(int capacity, InputElementDescriptor* out);

    void Apply(IDirect3DDevice9* device);

    static D3DDECLTYPE ToD3DDeclType(DataType type, int componentCount, bool normalized);
    // The n + 1 records of the declaration of n elements, the closing one last.
    static void BuildDeclaration(const InputElementDescriptor* elements, int count, D3DVERTEXELEMENT9* out);

private:
    IDirect3DVertexDeclaration9* declaration;
    // The device the declaration was made on, kept with it; applying takes the device to apply on.
    [[maybe_unused]] IDirect3DDevice9* device;
    // Raw storage: the descriptor type has no default constructor.
    alignas(InputElementDescriptor) unsigned char elements[MaxElements * sizeof(InputElementDescriptor)];
    int count;
};

} // namespace Graphics
} // namespace Korvan
