// The constant table of a compiled shader.
#include "compat/d3dx9/ConstantTable.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace compat
{
// Lets callers look up a compiled shader's constants and write them to the device's float
// registers. The constructor lays out entries with one per constant, in the same order as
// code.constants, followed by one per array element. A handle is the address of an entry, so
// entries must not grow or move once handles are out. Each setter resolves its handle with Find
// and ends in WriteRegisters, which packs the values and picks the vertex or pixel call by the
// shader's stage. Structures hold no values themselves; their members are constants of their own.
ConstantTable::ConstantTable(const ShaderCode& code) : code(code), words(code.Serialize())
{
    // Taken through the member, not the parameter, because the entries keep pointers into this
    // vector.
    const std::vector<ShaderConstant>& constants = this->code.constants;
    entries.reserve(constants.size() * 2);
    for (const ShaderConstant& c : constants)
        entries.push_back({&c, -1, 0, {}});
    for (size_t i = 0; i < constants.size(); ++i)
    {
        // With one plain constant and then an array of 3, the array is entry 1 and its elements
        // are entries 2 to 4, so its firstChild is 2.
        entries[i].firstChild = static_cast<UINT>(entries.size());
        if (constants[i].elements > 1)
            for (uint32_t e = 0; e < constants[i].elements; ++e)
                entries.push_back({&constants[i], static_cast<int>(e), 0, {}});
        // A member is named after its structure, which comes before it.
        const std::string& name = constants[i].name;
        // The last dot is used so that nesting works: "a.b.c" belongs to "a.b", not to "a".
        const size_t dot = name.rfind('.');
        if (dot == std::string::npos)
            topLevel.push_back(static_cast<UINT>(i));
        else
            for (size_t p = i; p-- > 0;)
                if (constants[p].name.size() == dot && name.compare(0, dot, constants[p].name) == 0)
                {
                    entries[p].members.push_back(static_cast<UINT>(i));
                    break;
                }
    }
}

// Flattens a structure, nested ones included, into its value-holding members in declaration order;
// any other constant is its own single leaf.
std::vector<const ShaderConstant*> ConstantTable::Leaves(const Entry& entry) const
{
    if (entry.constant->parameterClass != D3DXPC_STRUCT)
        return {entry.constant};
    std::vector<const ShaderConstant*> out;
    for (UINT m : entry.members)
    {
        std::vector<const ShaderConstant*> inner = Leaves(entries[m]);
        out.insert(out.end(), inner.begin(), inner.end());
    }
    return out;
}

UINT ConstantTable::Bytes(const Entry& entry) const
{
    const ShaderConstant& c = *entry.constant;
    // An element's entry points to the whole array's constant, so it has to count as 1 here. For
    // an array of three 4x4 matrices, the array takes 192 bytes and one element 64.
    const UINT elements = entry.element >= 0 ? 1 : c.elements;
    if (c.registerSet == D3DXRS_SAMPLER)
        return 4 * elements;
    if (c.parameterClass != D3DXPC_STRUCT)
        return 4 * c.rows * c.columns * elements;
    UINT bytes = 0;
    for (UINT m : entry.members)
        bytes += Bytes(entries[m]);
    return bytes;
}

ULONG ConstantTable::Release()
{
    // The count is kept in a local because the object may be gone by the return.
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
    // An address inside entries cannot be a caller's string, so this test tells the two kinds of
    // handle apart.
    if (handle >= first && handle < last)
    {
        size_t at = static_cast<size_t>(handle - first);
        // An address that is not the start of an entry is refused rather than rounded.
        return at % sizeof(Entry) == 0 ? &entries[at / sizeof(Entry)] : nullptr;
    }
    // Index i fits both lists because the constructor adds the constants first. Array elements
    // have no name of their own and are not found this way.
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
    // Members are left out, which matches the range GetConstant accepts with a null parent.
    desc->Constants = static_cast<UINT>(topLevel.size());
    return D3D_OK;
}

HRESULT ConstantTable::GetConstantDesc(D3DXHANDLE handle, D3DXCONSTANT_DESC* desc, UINT* count)
{
    const Entry* entry = Find(handle);
    if (!entry)
        return D3DERR_INVALIDCALL;
    // A count of 0 asks how many descriptions there are, and desc is not touched. A handle has
    // exactly one.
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
    // An array of 3 in 12 registers has 4 per element; if it starts at register 10, element 2
    // starts at 18. The inner test avoids a division by zero.
    const UINT perElement = c.registerCount / (c.elements ? c.elements : 1);
    // A structure's member is described by its own name.
    desc->Name = c.name.c_str() + (c.name.rfind('.') == std::string::npos ? 0 : c.name.rfind('.') + 1);
    desc->RegisterSet = static_cast<D3DXREGISTER_SET>(c.registerSet);
    desc->RegisterIndex = c.registerIndex + (element ? perElement * entry->element : 0);
    desc->RegisterCount = element ? perElement : c.registerCount;
    desc->Class = static_cast<D3DXPARAMETER_CLASS>(c.parameterClass);
    desc->Type = static_cast<D3DXPARAMETER_TYPE>(c.parameterType);
    desc->Rows = c.rows;
    desc->Columns = c.columns;
    desc->Elements = element ? 1 : c.elements;
    desc->StructMembers = static_cast<UINT>(entry->members.size());
    desc->Bytes = Bytes(*entry);
    // Points into the table's own data, so it is valid only as long as the table. Element 2 of a
    // 4x4 array starts 32 values in.
    desc->DefaultValue = nullptr;
    if (!c.defaultValue.empty())
        desc->DefaultValue = c.defaultValue.data() + (element ? c.rows * c.columns * entry->element : 0);
    return D3D_OK;
}

UINT ConstantTable::GetSamplerIndex(D3DXHANDLE handle)
{
    const Entry* entry = Find(handle);
    // Register 0 is a valid answer, so failure is reported as the largest UINT instead.
    if (!entry || entry->constant->registerSet != D3DXRS_SAMPLER)
        return static_cast<UINT>(-1);
    return entry->constant->registerIndex + (entry->element >= 0 ? entry->element : 0);
}

D3DXHANDLE ConstantTable::GetConstant(D3DXHANDLE parent, UINT index)
{
    // An index past the end gives null, so a caller can count up until it gets null.
    if (!parent)
        return index < topLevel.size() ? reinterpret_cast<D3DXHANDLE>(&entries[topLevel[index]]) : nullptr;
    const Entry* entry = Find(parent);
    if (entry && entry->constant->parameterClass == D3DXPC_STRUCT && entry->element < 0)
        return index < entry->members.size() ? reinterpret_cast<D3DXHANDLE>(&entries[entry->members[index]])
                                             : nullptr;
    // The elements of an array serve as its children.
    return GetConstantElement(parent, index);
}

D3DXHANDLE ConstantTable::GetConstantByName(D3DXHANDLE parent, LPCSTR name)
{
    if (!name)
        return nullptr;
    std::string wanted = name;
    if (parent)
    {
        // A member of a structure, by its own name.
        const Entry* entry = Find(parent);
        if (!entry || entry->constant->parameterClass != D3DXPC_STRUCT)
            return nullptr;
        // Constants are stored under full names: asking "light" for "color" searches for
        // "light.color".
        wanted = entry->constant->name + "." + wanted;
    }
    // Members are also found by their full name, "structure.member".
    for (size_t i = 0; i < code.constants.size(); ++i)
        if (code.constants[i].name == wanted)
            return reinterpret_cast<D3DXHANDLE>(&entries[i]);
    return nullptr;
}

D3DXHANDLE ConstantTable::GetConstantElement(D3DXHANDLE handle, UINT index)
{
    const Entry* entry = Find(handle);
    // An element has no elements of its own.
    if (!entry || entry->element >= 0 || index >= entry->constant->elements)
        return nullptr;
    // The constructor makes no element entries for a single value, so index 0 returns the constant
    // itself.
    if (entry->constant->elements == 1)
        return reinterpret_cast<D3DXHANDLE>(entry);
    return reinterpret_cast<D3DXHANDLE>(&entries[entry->firstChild + index]);
}

HRESULT ConstantTable::SetDefaults(LPDIRECT3DDEVICE9 device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    for (const ShaderConstant& c : code.constants)
    {
        // Structures are skipped because their members come up in this loop as constants of their
        // own.
        if (c.defaultValue.empty() || c.parameterClass == D3DXPC_STRUCT || c.registerSet == D3DXRS_SAMPLER)
            continue;
        // The default holds the values row by row; a column-packed matrix keeps a column per register.
        std::vector<float> registers(c.registerCount * 4, 0.0f);
        const uint32_t perElement = c.rows * c.columns;
        for (uint32_t e = 0; e < c.elements; ++e)
            for (uint32_t row = 0; row < c.rows; ++row)
                for (uint32_t column = 0; column < c.columns; ++column)
                {
                    const uint32_t word = c.defaultValue[e * perElement + row * c.columns + column];
                    float value;
                    // Float defaults are stored as bit patterns and copied as such; other types
                    // are converted, so 0xFFFFFFFF becomes -1.0.
                    if (c.scalar == ShaderConstant::Float)
                        std::memcpy(&value, &word, 4);
                    else
                        value = static_cast<float>(static_cast<int32_t>(word));
                    const bool columns = c.parameterClass == D3DXPC_MATRIX_COLUMNS;
                    // For a column-packed 4x4 matrix, row 2, column 3 of element 1 goes to vector
                    // 1 * 4 + 3 = 7, component 2, which is registers[30].
                    const uint32_t vector = e * c.vectorsPerElement + (columns ? column : row);
                    registers[vector * 4 + (columns ? row : column)] = value;
                }
        HRESULT hr =
            code.stage == ShaderCode::Vertex
                ? device->SetVertexShaderConstantF(c.registerIndex, registers.data(), c.registerCount)
                : device->SetPixelShaderConstantF(c.registerIndex, registers.data(), c.registerCount);
        // Stops at the first failure; constants sent before it stay set.
        if (FAILED(hr))
            return hr;
    }
    return D3D_OK;
}

// The shared path of the typed setters. A bad device or handle fails even for a sampler, while
// having no values counts as success and leaves the registers alone.
template <typename T>
HRESULT ConstantTable::Write(LPDIRECT3DDEVICE9 device, D3DXHANDLE handle, const T* values, UINT count)
{
    const Entry* entry = Find(handle);
    if (!device || !entry)
        return D3DERR_INVALIDCALL;
    if (entry->constant->registerSet == D3DXRS_SAMPLER)
        return D3D_OK; // a sampler's register is fixed by the compiler
    if (!values || count == 0)
        return D3D_OK;
    if (entry->constant->parameterClass != D3DXPC_STRUCT)
        return WriteRegisters(device, *entry->constant, entry->element, values, count);
    // A structure's values fill its members one after the other.
    UINT used = 0;
    for (const ShaderConstant* leaf : Leaves(*entry))
    {
        // A member takes no more than its registers hold: 5 values for a three-component member
        // and then a four-component one split into 3 and 2.
        const UINT n = std::min(count - used, leaf->registerCount * leaf->componentsPerVector);
        if (n == 0)
            break;
        HRESULT hr = WriteRegisters(device, *leaf, -1, values + used, n);
        if (FAILED(hr))
            return hr;
        used += n;
    }
    return D3D_OK;
}

// Spreads tightly packed values over registers of four floats and sends them in one call. Integers
// are converted to floats on the way.
template <typename T>
HRESULT ConstantTable::WriteRegisters(LPDIRECT3DDEVICE9 device, const ShaderConstant& c, int element,
                                      const T* values, UINT count)
{
    const UINT perElement = c.vectorsPerElement;
    const UINT first = c.registerIndex + (element >= 0 ? perElement * element : 0);
    // Writing one element must not run over into the next.
    const UINT available = element >= 0 ? perElement : c.registerCount;
    const UINT width = c.componentsPerVector;
    // Rounds up to whole registers: 7 values at 3 per register need 3. Values beyond the available
    // registers are dropped.
    UINT registers = (count + width - 1) / width;
    if (registers > available)
        registers = available;
    // Has room for 256 registers, so a constant must not span more.
    float scratch[256 * 4];
    // Components that get no value are sent as 0, including the rest of a partly filled last
    // register.
    std::memset(scratch, 0, registers * 4 * sizeof(float));
    // At 3 per register, value 4 lands in register 1, component 1, which is scratch[5].
    for (UINT i = 0; i < registers * width && i < count; ++i)
        scratch[(i / width) * 4 + i % width] = static_cast<float>(values[i]);
    return code.stage == ShaderCode::Vertex ? device->SetVertexShaderConstantF(first, scratch, registers)
                                            : device->SetPixelShaderConstantF(first, scratch, registers);
}

// Takes raw bytes and reads them by the constant's own type. Only whole 4-byte values count, so 10
// bytes give 2.
HRESULT ConstantTable::SetValue(LPDIRECT3DDEVICE9 device, D3DXHANDLE handle, LPCVOID data, UINT bytes)
{
    const Entry* entry = Find(handle);
    if (!entry || !data)
        return D3DERR_INVALIDCALL;
    if (!device)
        return D3DERR_INVALIDCALL;
    if (entry->constant->registerSet == D3DXRS_SAMPLER)
        return D3D_OK;
    if (entry->constant->parameterClass != D3DXPC_STRUCT)
    {
        if (entry->constant->scalar == ShaderConstant::Float)
            return Write(device, handle, static_cast<const float*>(data), bytes / 4);
        return Write(device, handle, static_cast<const INT*>(data), bytes / 4);
    }
    // The bytes of a structure are its members' values one after the other, each of its own type.
    const char* at = static_cast<const char*>(data);
    // Counts values, not bytes, whereas the pointer beside it advances 4 bytes per value.
    UINT left = bytes / 4;
    for (const ShaderConstant* leaf : Leaves(*entry))
    {
        const UINT n = std::min(left, leaf->registerCount * leaf->componentsPerVector);
        if (n == 0)
            break;
        HRESULT hr = leaf->scalar == ShaderConstant::Float
                         ? WriteRegisters(device, *leaf, -1, reinterpret_cast<const float*>(at), n)
                         : WriteRegisters(device, *leaf, -1, reinterpret_cast<const INT*>(at), n);
        if (FAILED(hr))
            return hr;
        at += 4 * n;
        left -= n;
    }
    return D3D_OK;
}

HRESULT ConstantTable::SetBool(LPDIRECT3DDEVICE9 device, D3DXHANDLE handle, BOOL value)
{
    return SetBoolArray(device, handle, &value, 1);
}

// Any nonzero BOOL becomes 1, so the shader sees 1.0 or 0.0. Null values give an empty list, which
// Write accepts without changing anything.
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

// The count is in floats, not registers: an array of two four-component vectors takes 8.
HRESULT ConstantTable::SetFloatArray(LPDIRECT3DDEVICE9 device, D3DXHANDLE handle, const FLOAT* values,
                                     UINT count)
{
    return Write(device, handle, values, count);
}
} // namespace compat
