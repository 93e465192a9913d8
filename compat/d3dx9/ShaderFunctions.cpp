// The D3DX shader functions: compiling HLSL, reading the constant table of compiled code, and the profiles
// of a device.
#include "compat/d3dx9/ConstantTable.h"
#include "compat/d3dx9/HlslCompiler.h"
#include "compat/d3dx9/ResultBuffer.h"

#include <cstring>
#include <string>

namespace
{
// Turns D3DX calls into compiler requests and wraps the results as reference-counted objects.
// D3DXCompileShader picks the stage from the profile name, runs HlslCompiler, then serializes the
// code into a buffer and builds a constant table from the same code. D3DXGetShaderConstantTable
// starts from such serialized words instead and parses them back. The profile functions choose a
// name that the compile function accepts.
void SetError(LPD3DXBUFFER* errors, const std::string& text)
{
    // The extra byte carries the terminating zero, so callers can print the buffer as a C string.
    // An empty log gives null, not an empty buffer.
    if (errors)
        *errors = text.empty() ? nullptr : new compat::ResultBuffer(text.c_str(), text.size() + 1);
}
} // namespace

HRESULT D3DXCompileShader(LPCSTR source, UINT sourceLength, const D3DXMACRO* defines, LPD3DXINCLUDE include,
                          LPCSTR functionName, LPCSTR profile, DWORD flags, LPD3DXBUFFER* shader,
                          LPD3DXBUFFER* errorMessages, LPD3DXCONSTANTTABLE* constantTable)
{
    // The outputs are cleared before any check, so an early return leaves no stale pointers
    // behind.
    if (shader)
        *shader = nullptr;
    if (errorMessages)
        *errorMessages = nullptr;
    if (constantTable)
        *constantTable = nullptr;
    if (!source || !functionName || !profile)
        return D3DERR_INVALIDCALL;

    compat::HlslCompiler::Request request;
    std::string p = profile;
    // Only the stage is taken from the profile: vs_2_0 and vs_3_0 make the same request.
    if (p == "vs_2_0" || p == "vs_2_a" || p == "vs_3_0")
        request.stage = compat::ShaderCode::Vertex;
    else if (p == "ps_2_0" || p == "ps_2_a" || p == "ps_2_b" || p == "ps_3_0")
        request.stage = compat::ShaderCode::Pixel;
    else
    {
        SetError(errorMessages, "error X3501: invalid or unsupported profile '" + p + "'\n");
        return E_FAIL;
    }
    // A length of zero means that the source is zero-terminated.
    request.source.assign(source, sourceLength ? sourceLength : std::strlen(source));
    for (const D3DXMACRO* m = defines; m && m->Name; ++m)
        request.macros.emplace_back(m->Name, m->Definition ? m->Definition : "");
    request.include = include;
    request.entry = functionName;
    request.rowMajor = (flags & D3DXSHADER_PACKMATRIX_ROWMAJOR) != 0;

    compat::ShaderCode code;
    std::string log;
    bool compiled = compat::HlslCompiler::Compile(request, code, log);
    // Set before the result is tested, because a successful compile can leave warnings in the log.
    SetError(errorMessages, log);
    if (!compiled)
        return E_FAIL;
    std::vector<DWORD> words = code.Serialize();
    if (shader)
        *shader = new compat::ResultBuffer(words.data(), words.size() * sizeof(DWORD));
    if (constantTable)
        *constantTable = new compat::ConstantTable(code);
    return D3D_OK;
}

HRESULT D3DXGetShaderConstantTable(const DWORD* function, LPD3DXCONSTANTTABLE* constantTable)
{
    if (!constantTable)
        return D3DERR_INVALIDCALL;
    *constantTable = nullptr;
    compat::ShaderCode code;
    // No length is passed along with the words, so Parse has only their content to go by.
    if (!compat::ShaderCode::Parse(function, code))
        return D3DERR_INVALIDCALL;
    *constantTable = new compat::ConstantTable(code);
    return D3D_OK;
}

LPCSTR D3DXGetVertexShaderProfile(LPDIRECT3DDEVICE9 device)
{
    D3DCAPS9 caps;
    if (!device || FAILED(device->GetDeviceCaps(&caps)))
        return nullptr;
    return D3DSHADER_VERSION_MAJOR(caps.VertexShaderVersion) >= 3 ? "vs_3_0" : "vs_2_0";
}

LPCSTR D3DXGetPixelShaderProfile(LPDIRECT3DDEVICE9 device)
{
    D3DCAPS9 caps;
    if (!device || FAILED(device->GetDeviceCaps(&caps)))
        return nullptr;
    return D3DSHADER_VERSION_MAJOR(caps.PixelShaderVersion) >= 3 ? "ps_3_0" : "ps_2_0";
}
