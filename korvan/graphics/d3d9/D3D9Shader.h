// One shader stage compiled from HLSL source with the D3DX compiler at the device's best profile, with the
// constant table of its code.
#pragma once

#include "compat/d3d9/d3d9.h"
#include "compat/d3dx9/d3dx9.h"
#include "korvan/graphics/Enumerations.h"
#include "korvan/graphics/SemanticMap.h"
#include "korvan/graphics/Shader.h"

namespace Korvan
{
namespace Graphics
{

class D3D9Shader : public Shader
{
public:
    // Compiles source at entry for a pixel or vertex stage, with one macro per named semantic of semantics
    // (null: none) standing for TEXCOORD and the semantic's number. A geometry stage throws code 2, any
    // other type code 4, a failed compilation code 5 with the compiler's text.
    D3D9Shader(IDirect3DDevice9* device, ShaderType type, const char* entry, const char* source,
               SemanticMap* semantics);
    virtual ~D3D9Shader();

    IDirect3DVertexShader9* GetVertexShader() const { return vertexShader; }
    IDirect3DPixelShader9* GetPixelShader() const { return pixelShader; }
    ID3DXConstantTable* GetConstantTable() const { return constantTable; }

private:
    IDirect3DVertexShader9* vertexShader;
    IDirect3DPixelShader9* pixelShader;
    ID3DXConstantTable* constantTable;
};

} // namespace Graphics
} // namespace Korvan
