// The constants of one compiled shader by name, index and array element, with setters that write them
// into the device's constant registers of the shader's stage.
#pragma once

#include "compat/d3d9/ShaderCode.h"
#include "compat/d3dx9/d3dx9.h"

#include <vector>

namespace compat
{
class ConstantTable : public ID3DXConstantTable
{
public:
    explicit ConstantTable(const ShaderCode& code);

    ULONG AddRef() override { return ++references; }
    ULONG Release() override;
    LPVOID GetBufferPointer() override { return words.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(words.size() * sizeof(DWORD)); }

    HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* desc) override;
    HRESULT GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* desc, UINT* count) override;
    UINT GetSamplerIndex(D3DXHANDLE constant) override;
    D3DXHANDLE GetConstant(D3DXHANDLE parent, UINT index) override;
    D3DXHANDLE GetConstantByName(D3DXHANDLE parent, LPCSTR name) override;
    D3DXHANDLE GetConstantElement(D3DXHANDLE constant, UINT index) override;
    HRESULT SetDefaults(LPDIRECT3DDEVICE9 device) override;
    HRESULT SetValue(LPDIRECT3DDEVICE9 device, D3DXHANDLE constant, LPCVOID data, UINT bytes) override;
    HRESULT SetBool(LPDIRECT3DDEVICE9 device, D3DXHANDLE constant, BOOL value) override;
    HRESULT SetBoolArray(LPDIRECT3DDEVICE9 device, D3DXHANDLE constant, const BOOL* values,
                         UINT count) override;
    HRESULT SetInt(LPDIRECT3DDEVICE9 device, D3DXHANDLE constant, INT value) override;
    HRESULT SetIntArray(LPDIRECT3DDEVICE9 device, D3DXHANDLE constant, const INT* values,
                        UINT count) override;
    HRESULT SetFloat(LPDIRECT3DDEVICE9 device, D3DXHANDLE constant, FLOAT value) override;
    HRESULT SetFloatArray(LPDIRECT3DDEVICE9 device, D3DXHANDLE constant, const FLOAT* values,
                          UINT count) override;

private:
    struct Entry
    {
        const ShaderConstant* constant;
        int element; // -1 for the whole constant
        UINT firstChild;
        std::vector<UINT> members; // the entries of a structure's members
    };

    const Entry* Find(D3DXHANDLE handle) const;
    // The constants that hold the registers of an entry: itself, or the members of a structure (nested
    // ones flattened), in declaration order.
    std::vector<const ShaderConstant*> Leaves(const Entry& entry) const;
    UINT Bytes(const Entry& entry) const;
    // Writes count scalars, converted to float, into consecutive registers of the constant (spread over
    // the members of a structure).
    template <typename T>
    HRESULT Write(LPDIRECT3DDEVICE9 device, D3DXHANDLE handle, const T* values, UINT count);
    template <typename T>
    HRESULT WriteRegisters(LPDIRECT3DDEVICE9 device, const ShaderConstant& c, int element, const T* values,
                           UINT count);

    ShaderCode code;
    std::vector<DWORD> words;
    std::vector<Entry> entries; // the constants first, then the elements of each array
    std::vector<UINT> topLevel; // the entries of the globals, as the table lists them
    ULONG references = 1;
};
} // namespace compat
