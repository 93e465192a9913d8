// D3DX 9 shader services of the graphics stand-in: the HLSL compiler, its profiles, result buffers and
// constant tables (built on glslang and SPIRV-Cross).
#pragma once

#include "compat/d3d9/d3d9.h"

// Declares how HLSL text becomes shader code and how that code's constants are found and set.
// D3DXCompileShader takes source, macros and an optional include handler, and hands out code,
// messages and a constant table through pointers. D3DXGetShaderConstantTable gets a table from the
// code words alone, so a caller may keep just those. Handles have the same type as constant names,
// const char*. Buffers and tables are reference-counted through IUnknown, and the caller releases
// what it receives.
typedef const char* D3DXHANDLE;
typedef D3DXHANDLE* LPD3DXHANDLE;

// Passed as an array without a count: an entry with a null Name ends it, and a null array means no
// macros.
typedef struct _D3DXMACRO
{
    LPCSTR Name;
    // Null counts as an empty definition.
    LPCSTR Definition;
} D3DXMACRO, *LPD3DXMACRO;

// Shader compile flags.
#define D3DXSHADER_DEBUG (1 << 0)
#define D3DXSHADER_SKIPVALIDATION (1 << 1)
#define D3DXSHADER_SKIPOPTIMIZATION (1 << 2)
// Decides the matrix layout alone: with the column-major flag (16) this bit (8) is clear, so the
// layout is column-major, and if both are set row-major wins.
#define D3DXSHADER_PACKMATRIX_ROWMAJOR (1 << 3)
#define D3DXSHADER_PACKMATRIX_COLUMNMAJOR (1 << 4)

typedef enum _D3DXINCLUDE_TYPE
{
    D3DXINC_LOCAL = 0,
    D3DXINC_SYSTEM = 1
} D3DXINCLUDE_TYPE;

// Opens the files named by #include directives for the compiler.
struct ID3DXInclude
{
    // The handler supplies the memory and its size in bytes, and gets the same pointer back in
    // Close when the compiler is done with it.
    virtual HRESULT Open(D3DXINCLUDE_TYPE type, LPCSTR fileName, LPCVOID parentData, LPCVOID* data,
                         UINT* bytes) = 0;
    virtual HRESULT Close(LPCVOID data) = 0;

protected:
    // Protected, so nobody can delete a handler through this interface: it is not
    // reference-counted and stays the application's.
    virtual ~ID3DXInclude() = default;
};
typedef ID3DXInclude* LPD3DXINCLUDE;

struct ID3DXBuffer : IUnknown
{
    virtual LPVOID GetBufferPointer() = 0;
    // In bytes. For compiler messages the terminating zero is included, so a text of 20 characters
    // reports 21.
    virtual DWORD GetBufferSize() = 0;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

// Registers are numbered separately in each set, so a sampler and a float4 constant can both have
// index 0.
typedef enum _D3DXREGISTER_SET
{
    D3DXRS_BOOL = 0,
    D3DXRS_INT4 = 1,
    D3DXRS_FLOAT4 = 2,
    D3DXRS_SAMPLER = 3
} D3DXREGISTER_SET;

// The two matrix classes tell what one register holds: a float4x3 takes four registers by rows but
// three by columns.
typedef enum _D3DXPARAMETER_CLASS
{
    D3DXPC_SCALAR = 0,
    D3DXPC_VECTOR = 1,
    D3DXPC_MATRIX_ROWS = 2,
    D3DXPC_MATRIX_COLUMNS = 3,
    D3DXPC_OBJECT = 4,
    D3DXPC_STRUCT = 5
} D3DXPARAMETER_CLASS;

typedef enum _D3DXPARAMETER_TYPE
{
    D3DXPT_VOID = 0,
    D3DXPT_BOOL = 1,
    D3DXPT_INT = 2,
    D3DXPT_FLOAT = 3,
    D3DXPT_STRING = 4,
    D3DXPT_TEXTURE = 5,
    D3DXPT_TEXTURE1D = 6,
    D3DXPT_TEXTURE2D = 7,
    D3DXPT_TEXTURE3D = 8,
    D3DXPT_TEXTURECUBE = 9,
    D3DXPT_SAMPLER = 10,
    D3DXPT_SAMPLER1D = 11,
    D3DXPT_SAMPLER2D = 12,
    D3DXPT_SAMPLER3D = 13,
    D3DXPT_SAMPLERCUBE = 14
} D3DXPARAMETER_TYPE;

typedef struct _D3DXCONSTANTTABLE_DESC
{
    LPCSTR Creator;
    DWORD Version;
    UINT Constants;
} D3DXCONSTANTTABLE_DESC;

typedef struct _D3DXCONSTANT_DESC
{
    LPCSTR Name;
    D3DXREGISTER_SET RegisterSet;
    UINT RegisterIndex;
    UINT RegisterCount;
    D3DXPARAMETER_CLASS Class;
    D3DXPARAMETER_TYPE Type;
    UINT Rows;
    UINT Columns;
    UINT Elements;
    UINT StructMembers;
    // Covers the whole constant with all its elements: ten float4x4 matrices make 640.
    UINT Bytes;
    LPCVOID DefaultValue;
} D3DXCONSTANT_DESC;

// The constants a compiled shader uses, by name or index, and setters that write them into the device's
// constant registers (which keep their values across shader changes, as Direct3D's do).
struct ID3DXConstantTable : ID3DXBuffer
{
    virtual HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* desc) = 0;
    virtual HRESULT GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* desc, UINT* count) = 0;
    virtual UINT GetSamplerIndex(D3DXHANDLE constant) = 0;
    virtual D3DXHANDLE GetConstant(D3DXHANDLE parent, UINT index) = 0;
    virtual D3DXHANDLE GetConstantByName(D3DXHANDLE parent, LPCSTR name) = 0;
    virtual D3DXHANDLE GetConstantElement(D3DXHANDLE constant, UINT index) = 0;
    virtual HRESULT SetDefaults(LPDIRECT3DDEVICE9 device) = 0;
    virtual HRESULT SetValue(LPDIRECT3DDEVICE9 device, D3DXHANDLE constant, LPCVOID data, UINT bytes) = 0;
    virtual HRESULT SetBool(LPDIRECT3DDEVICE9 device, D3DXHANDLE constant, BOOL value) = 0;
    virtual HRESULT SetBoolArray(LPDIRECT3DDEVICE9 device, D3DXHANDLE constant, const BOOL* values,
                                 UINT count) = 0;
    virtual HRESULT SetInt(LPDIRECT3DDEVICE9 device, D3DXHANDLE constant, INT value) = 0;
    virtual HRESULT SetIntArray(LPDIRECT3DDEVICE9 device, D3DXHANDLE constant, const INT* values,
                                UINT count) = 0;
    virtual HRESULT SetFloat(LPDIRECT3DDEVICE9 device, D3DXHANDLE constant, FLOAT value) = 0;
    // The count is of single floats, not registers: two float4 values are 8.
    virtual HRESULT SetFloatArray(LPDIRECT3DDEVICE9 device, D3DXHANDLE constant, const FLOAT* values,
                                  UINT count) = 0;
};
typedef ID3DXConstantTable* LPD3DXCONSTANTTABLE;

// Each of the last three pointers may be null if that result is not wanted. On failure the shader
// and table come back null, while the messages may be set.
HRESULT D3DXCompileShader(LPCSTR source, UINT sourceLength, const D3DXMACRO* defines, LPD3DXINCLUDE include,
                          LPCSTR functionName, LPCSTR profile, DWORD flags, LPD3DXBUFFER* shader,
                          LPD3DXBUFFER* errorMessages, LPD3DXCONSTANTTABLE* constantTable);
HRESULT D3DXGetShaderConstantTable(const DWORD* function, LPD3DXCONSTANTTABLE* constantTable);
HRESULT D3DXCreateBuffer(DWORD bytes, LPD3DXBUFFER* buffer);
// The result is a string literal, not to be freed, or null without a device or its capabilities.
LPCSTR D3DXGetVertexShaderProfile(LPDIRECT3DDEVICE9 device);
LPCSTR D3DXGetPixelShaderProfile(LPDIRECT3DDEVICE9 device);
