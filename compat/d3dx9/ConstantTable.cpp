// The constant table of a compiled shader.
#include "compat/d3dx9/ConstantTable.h"

#include <cstring>

namespace compat
{
ConstantTable::ConstantTable(const ShaderCode& code) : code(code), words(code.Serialize())
{
    const std::vector<ShaderConstant>& constants = this->code.constants;
    entries.reserve(constants.size() * 2);
    for (const ShaderConstant& c : constants)
        entries.push_back({&c, -1, 0});
    for (size_t i = 0; i < constants.size(); ++i)
    {
        entries[i].firstChild = static_cast<UINT>(entries.size());
        if (constants[i].elements > 1)
            for (uint32_t e = 0; e < constants[i].elements; ++e)
                entries.push_back({&constants[i], static_cast<int>(e), 0});
    }
}

ULONG ConstantTable::Release()
{
    ULONG left = --references;
    if (left == 0)
        delete this;
    return left;
}

// A handle is either one of ours or the name of a constant, as Direct3D's handles are.
const ConstantTable::Entry* ConstantTable::Find(D3DXHANDLE handle) const
{
    if (!handle)
        return nullptr;
    const char* first = reinterpret_cast<const char*>(entries.data());
    const char* last = reinterpret_cast<const char*>(entries.data() + entries.size());
    if (handle >= first && handle < last)
    {
        size_t at = static_cast<size_t>(handle - first);
        return at % sizeof(Entry) == 0 ? &entries[at / sizeof(Entry)] : nullptr;
    }
    for (size_t i = 0; i < code.constants.size(); ++i)
        if (code.constants[i].name == handle)
            return &entries[i];
    return nullptr;
}

HRESULT ConstantTable::GetDesc(D3DXCONSTANTTABLE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Creator = "Korvan HLSL compiler (glslang, SPIRV-Cross)";
    desc->Version = code.stage == ShaderCode::Vertex ? D3DVS_VERSION(3, 0) : D3DPS_VERSION(3, 0);
    desc->Constants = static_cast<UINT>(code.constants.size());
    return D3D_OK;
}

HRESULT ConstantTable::GetConstantDesc(D3DXHANDLE handle, D3DXCONSTANT_DESC* desc, UINT* count)
{
    const Entry* entry = Find(handle);
    if (!entry)
        return D3DERR_INVALIDCALL;
    if (count && *count == 0)
    {
        *count = 1;
        return D3D_OK;
    }
    if (count)
        *count = 1;
    if (!desc)
        return D3D_OK;
    const ShaderConstant& c = *entry->constant;
    const bool element = entry->element >= 0;
    const UINT perElement = c.registerCount / (c.elements ? c.elements : 1);
    desc->Name = c.name.c_str();
    desc->RegisterSet = static_cast<D3DXREGISTER_SET>(c.registerSet);
    desc->RegisterIndex = c.registerIndex + (element ? perElement * entry->element : 0);
    desc->RegisterCount = element ? perElement : c.registerCount;
    desc->Class = static_cast<D3DXPARAMETER_CLASS>(c.parameterClass);
    desc->Type = static_cast<D3DXPARAMETER_TYPE>(c.parameterType);
    desc->Rows = c.rows;
    desc->Columns = c.columns;
    desc->Elements = element ? 1 : c.elements;
    desc->StructMembers = 0;
    desc->Bytes = (c.registerSet == D3DXRS_SAMPLER ? 4 : 4 * c.rows * c.columns) * desc->Elements;
    desc->DefaultValue = nullptr;
    return D3D_OK;
}

UINT ConstantTable::GetSamplerIndex(D3DXHANDLE handle)
{
    const Entry* entry = Find(handle);
    if (!entry || entry->constant->registerSet != D3DXRS_SAMPLER)
        return static_cast<UINT>(-1);
    return entry->constant->registerIndex + (entry->element >= 0 ? entry->element : 0);
}

D3DXHANDLE ConstantTable::GetConstant(D3DXHANDLE parent, UINT index)
{
    if (!parent)
        return index < code.constants.size() ? reinterpret_cast<D3DXHANDLE>(&entries[index]) : nullptr;
    // Constants have no structure members; the elements of an array serve instead.
    return GetConstantElement(parent, index);
}

D3DXHANDLE ConstantTable::GetConstantByName(D3DXHANDLE parent, LPCSTR name)
{
    if (parent || !name)
        return nullptr;
    for (size_t i = 0; i < code.constants.size(); ++i)
        if (code.constants[i].name == name)
            return reinterpret_cast<D3DXHANDLE>(&entries[i]);
    return nullptr;
}

D3DXHANDLE ConstantTable::GetConstantElement(D3DXHANDLE handle, UINT index)
{
    const Entry* entry = Find(handle);
    if (!entry || entry->element >= 0 || index >= entry->constant->elements)
        return nullptr;
    if (entry->constant->elements == 1)
        return reinterpret_cast<D3DXHANDLE>(entry);
    return reinterpret_cast<D3DXHANDLE>(&entries[entry->firstChild + index]);
}

HRESULT ConstantTable::SetDefaults(LPDIRECT3DDEVICE9)
{
    // Initialisers of globals are not kept by the compiler, so there are no defaults to set.
    return D3D_OK;
}

template <typename T>
HRESULT ConstantTable::Write(LPDIRECT3DDEVICE9 device, D3DXHANDLE handle, const T* values, UINT count)
{
    const Entry* entry = Find(handle);
    if (!device || !entry)
        return D3DERR_INVALIDCALL;
    const ShaderConstant& c = *entry->constant;
    if (c.registerSet == D3DXRS_SAMPLER)
        return D3D_OK; // a sampler's register is fixed by the compiler
    if (!values || count == 0)
        return D3D_OK;
    const UINT perElement = c.vectorsPerElement;
    const UINT first = c.registerIndex + (entry->element >= 0 ? perElement * entry->element : 0);
    const UINT available = entry->element >= 0 ? perElement : c.registerCount;
    const UINT width = c.componentsPerVector;
    UINT registers = (count + width - 1) / width;
    if (registers > available)
        registers = available;
    float scratch[256 * 4];
    std::memset(scratch, 0, registers * 4 * sizeof(float));
    for (UINT i = 0; i < registers * width && i < count; ++i)
        scratch[(i / width) * 4 + i % width] = static_cast<float>(values[i]);
    return code.stage == ShaderCode::Vertex ? device->SetVertexShaderConstantF(first, scratch, registers)
                                            : device->SetPixelShaderConstantF(first, scratch, registers);
}

HRESULT ConstantTable::SetValue(LPDIRECT3DDEVICE9 device, D3DXHANDLE handle, LPCVOID data, UINT bytes)
{
    const Entry* entry = Find(handle);
    if (!entry || !data)
        return D3DERR_INVALIDCALL;
    if (entry->constant->scalar == ShaderConstant::Float)
        return Write(device, handle, static_cast<const float*>(data), bytes / 4);
    return Write(device, handle, static_cast<const INT*>(data), bytes / 4);
}

HRESULT ConstantTable::SetBool(LPDIRECT3DDEVICE9 device, D3DXHANDLE handle, BOOL value)
{
    return SetBoolArray(device, handle, &value, 1);
}

HRESULT ConstantTable::SetBoolArray(LPDIRECT3DDEVICE9 device, D3DXHANDLE handle, const BOOL* values,
                                    UINT count)
{
    std::vector<INT> bits(values ? count : 0);
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = values[i] ? 1 : 0;
    return Write(device, handle, bits.data(), static_cast<UINT>(bits.size()));
}

HRESULT ConstantTable::SetInt(LPDIRECT3DDEVICE9 device, D3DXHANDLE handle, INT value)
{
    return Write(device, handle, &value, 1);
}

HRESULT ConstantTable::SetIntArray(LPDIRECT3DDEVICE9 device, D3DXHANDLE handle, const INT* values, UINT count)
{
    return Write(device, handle, values, count);
}

HRESULT ConstantTable::SetFloat(LPDIRECT3DDEVICE9 device, D3DXHANDLE handle, FLOAT value)
{
    return Write(device, handle, &value, 1);
}

HRESULT ConstantTable::SetFloatArray(LPDIRECT3DDEVICE9 device, D3DXHANDLE handle, const FLOAT* values,
                                     UINT count)
{
    return Write(device, handle, values, count);
}
} // namespace compat
