// Run-time compilation of HLSL shader stages for the Direct3D 9 backend.
#include "korvan/graphics/d3d9/D3D9Shader.h"

#include "korvan/core/Exception.h"
#include "korvan/graphics/d3d9/D3D9Conversions.h"
#include "korvan/graphics/d3d9/D3D9SemanticMap.h"

#include <cstring>

namespace Korvan
{
namespace Graphics
{

using namespace D3D9Conversions;

namespace
{
// Turns HLSL text into a device shader and its constant table, all within the constructor. The
// semantic map's names become macros for the registers in this table, which is indexed by semantic
// number. The compiled code then feeds both the device shader and the constant table, and its
// buffer is released. An object holds a vertex or a pixel shader, not both, and the destructor
// releases what was made.
const char* const semanticRegisters[D3D9SemanticMap::NameCount] = {
    "TEXCOORD0",  "TEXCOORD1",  "TEXCOORD2",  "TEXCOORD3", "TEXCOORD4",  "TEXCOORD5",
    "TEXCOORD6",  "TEXCOORD7",  "TEXCOORD8",  "TEXCOORD9", "TEXCOORD10", "TEXCOORD11",
    "TEXCOORD12", "TEXCOORD13", "TEXCOORD14", "TEXCOORD15"};

void ReleaseBuffer(ID3DXBuffer* buffer)
{
    // Either buffer can be null after a compilation: the messages when there are none, the code
    // when it failed.
    if (buffer)
        buffer->Release();
}
} // namespace

D3D9Shader::D3D9Shader(IDirect3DDevice9* device, ShaderType type, const char* entry, const char* source,
                       SemanticMap* semantics)
    : vertexShader(nullptr), pixelShader(nullptr), constantTable(nullptr)
{
    const char* profile = nullptr;
    switch (type)
    {
    case ShaderTypePixel:
        profile = D3DXGetPixelShaderProfile(device);
        break;
    case ShaderTypeVertex:
        profile = D3DXGetVertexShaderProfile(device);
        break;
    case ShaderTypeGeometry:
        throw Exception("Geometry shaders are not supported by this device", ErrorUnsupported);
    default:
        throw Exception("Invalid shader type", ErrorEnumeration);
    }

    // Vertex inputs are declared with the semantic map's names; each stands for the texture coordinate
    // that input layouts give the semantic.
    D3DXMACRO macros[D3D9SemanticMap::NameCount + 1];
    // Counted apart from i because unnamed semantics are skipped and the list must have no gaps.
    // With only names 0 and 3 set, macros[0] stands for TEXCOORD0, macros[1] for TEXCOORD3, and
    // the end mark goes into macros[2].
    int macroCount = 0;
    const D3D9SemanticMap* map = static_cast<const D3D9SemanticMap*>(semantics);
    for (int i = 0; map && i < D3D9SemanticMap::NameCount; ++i)
        if (map->GetName(i).GetLength() > 0)
        {
            macros[macroCount].Name = map->GetName(i).GetCString();
            macros[macroCount].Definition = semanticRegisters[i];
            ++macroCount;
        }
    // D3DX reads macros up to a null name. The array has one entry more than there are semantics,
    // so the mark fits even when all 16 are named.
    macros[macroCount].Name = nullptr;
    macros[macroCount].Definition = nullptr;

    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT result =
        D3DXCompileShader(source, static_cast<UINT>(std::strlen(source)), macros, nullptr, entry, profile,
                          D3DXSHADER_PACKMATRIX_ROWMAJOR, &code, &errors, nullptr);
    String text;
    if (errors && errors->GetBufferPointer())
        text = String(static_cast<const char*>(errors->GetBufferPointer()));
    ReleaseBuffer(errors);
    // Warnings alone are dropped; a failure is reported even when its text does not say "error", so that
    // no shader is made from missing code.
    if (std::strstr(text.GetCString(), "error") || FAILED(result) || !code)
    {
        // Code may exist even here, when the text merely contains "error". The destructor does not
        // run for a constructor that throws, so the buffer has to be released first.
        ReleaseBuffer(code);
        if (text.GetLength() == 0)
            text = "Shader compilation failed without a message";
        throw Exception(text, ErrorCompile);
    }

    // Points into the code buffer, which therefore must stay alive until the shader and the
    // constant table have been made.
    const DWORD* function = static_cast<const DWORD*>(code->GetBufferPointer());
    // The switch above let only pixel and vertex types through, so the other branch means vertex.
    if (type == ShaderTypePixel)
        device->CreatePixelShader(function, &pixelShader);
    else
        device->CreateVertexShader(function, &vertexShader);
    D3DXGetShaderConstantTable(function, &constantTable);
    code->Release();
}

D3D9Shader::~D3D9Shader()
{
    if (vertexShader)
        vertexShader->Release();
    if (pixelShader)
        pixelShader->Release();
    if (constantTable)
        constantTable->Release();
}

} // namespace Graphics
} // namespace Korvan
