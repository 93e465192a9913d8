// Programs of the Direct3D 9 backend, their parameter tables and the setters of one parameter.
#include "korvan/graphics/d3d9/D3D9Program.h"

#include "korvan/core/Exception.h"
#include "korvan/graphics/d3d9/D3D9Conversions.h"
#include "korvan/graphics/d3d9/D3D9Texture2D.h"
#include "korvan/graphics/d3d9/D3D9Texture3D.h"
#include "korvan/graphics/d3d9/D3D9TextureCube.h"

namespace Korvan
{
namespace Graphics
{

using namespace D3D9Conversions;

// The setters hand vectors and matrices on as runs of scalars.
static_assert(sizeof(Math::Vector2t<float>) == 2 * sizeof(float), "vectors are packed scalars");
static_assert(sizeof(Math::Vector3t<float>) == 3 * sizeof(float), "vectors are packed scalars");
static_assert(sizeof(Math::Vector4t<float>) == 4 * sizeof(float), "vectors are packed scalars");
// The integer vectors carry the boolean vectors too, so the SetBool setters rely on these three
// sizes as well.
static_assert(sizeof(Math::Vector2t<int>) == 2 * sizeof(int), "vectors are packed scalars");
static_assert(sizeof(Math::Vector3t<int>) == 3 * sizeof(int), "vectors are packed scalars");
static_assert(sizeof(Math::Vector4t<int>) == 4 * sizeof(int), "vectors are packed scalars");
// SetMatrix3Array steps 9 floats from one matrix to the next; padding in the type would shift
// every matrix after the first.
static_assert(sizeof(Math::Matrix3) == 9 * sizeof(float), "matrices are packed scalars");
static_assert(sizeof(Math::Matrix4) == 16 * sizeof(float), "matrices are packed scalars");

namespace
{
// Matrix arrays are transposed here, so that setting them allocates nothing (main thread only).
float matrixScratch[D3D9Program::D3D9Parameter::MaxMatrices * 16];

// The cast is unchecked, so the shader must come from this backend. Null stays null and is refused
// by the program's constructor.
D3D9Shader* StageOf(Shader* shader)
{
    return static_cast<D3D9Shader*>(shader);
}
} // namespace

// ---- program ----

D3D9Program::D3D9Program(IDirect3DDevice9* device, Shader* a, Shader* b)
    : vertexShader(nullptr), pixelShader(nullptr), device(device)
{
    D3D9Shader* first = StageOf(a);
    D3D9Shader* second = StageOf(b);
    // A pair of one stage would leave the other place empty (or take one shader twice).
    const bool firstIsPixel = first && first->GetPixelShader();
    const bool secondIsPixel = second && second->GetPixelShader();
    if (!first || !second || firstIsPixel == secondIsPixel)
        throw Exception("A program needs one vertex and one pixel shader", ErrorNotAllowed);
    // The two shaders may be passed in either order; each is stored by the stage it turned out to
    // have.
    vertexShader = firstIsPixel ? second : first;
    pixelShader = firstIsPixel ? first : second;
    // References are taken only after the pair has been accepted, so a refused pair leaves none to
    // give back.
    vertexShader->AddRef();
    pixelShader->AddRef();
    // Both shaders must be stored before the first of these calls, because GetParameter looks each
    // name up in both tables. A constant used by both stages thus becomes one parameter with two
    // handles, and the second call finds it already in the map.
    AddConstantsOf(vertexShader);
    AddConstantsOf(pixelShader);
}

D3D9Program::~D3D9Program()
{
    // The map holds plain pointers, so the creation reference of each parameter has to be given
    // back by hand before the entries are dropped.
    Managed<Iterator<Pair<String, D3D9Parameter*>>> it = parameters.GetIterator();
    while (it->MoveNext())
        it->GetCurrent().value->Release();
    parameters.Clear();
    vertexShader->Release();
    pixelShader->Release();
}

// Makes the parameters of one stage ahead of use by asking GetParameter for the name of each
// top-level constant in its table.
void D3D9Program::AddConstantsOf(D3D9Shader* shader)
{
    ID3DXConstantTable* table = shader->GetConstantTable();
    if (!table)
        return;
    D3DXCONSTANTTABLE_DESC tableDesc = {};
    table->GetDesc(&tableDesc);
    for (UINT i = 0; i < tableDesc.Constants; ++i)
    {
        D3DXCONSTANT_DESC desc = {};
        // The count is both input and output: it says how many descriptions fit in desc and is
        // overwritten by the call, so it starts at 1 again for each constant.
        UINT count = 1;
        if (FAILED(table->GetConstantDesc(table->GetConstant(nullptr, i), &desc, &count)) || !desc.Name)
            continue;
        GetParameter(String(desc.Name));
    }
}

// Finds the parameter in the map or makes it on first request, so that one name keeps giving the
// same object. A name found in neither table also gets an entry, with both handles null, and
// setting its value does nothing. The program keeps the creation reference; none is added for the
// caller.
Parameter* D3D9Program::GetParameter(String name)
{
    D3D9Parameter* parameter = nullptr;
    if (parameters.TryGetValue(name, parameter))
        return parameter;
    ID3DXConstantTable* vertexTable = vertexShader->GetConstantTable();
    ID3DXConstantTable* pixelTable = pixelShader->GetConstantTable();
    // A stage without a constant table, or without this name in it, leaves its handle null. The
    // setters later use a non-null handle as the sign that the stage has both the constant and a
    // table.
    D3DXHANDLE vertexHandle =
        vertexTable ? vertexTable->GetConstantByName(nullptr, name.GetCString()) : nullptr;
    D3DXHANDLE pixelHandle = pixelTable ? pixelTable->GetConstantByName(nullptr, name.GetCString()) : nullptr;
    parameter = new D3D9Parameter(this, name, vertexHandle, pixelHandle);
    parameters.Add(name, parameter);
    return parameter;
}

Parameter* D3D9Program::GetParameter(int index)
{
    // The number is converted to a String and looked up as a name; it is not a position in the
    // constant table.
    return GetParameter(String(index));
}

// Switches the two shaders only. Parameter values are not sent again here, because the setters
// write them to the device at once.
void D3D9Program::Apply()
{
    if (FAILED(device->SetVertexShader(vertexShader->GetVertexShader())))
        throw Exception("Error setting vertex shader", ErrorPlatform);
    if (FAILED(device->SetPixelShader(pixelShader->GetPixelShader())))
        throw Exception("Error setting pixel shader", ErrorPlatform);
}

// ---- parameter ----

D3D9Program::D3D9Parameter::D3D9Parameter(D3D9Program* program, const String& name, D3DXHANDLE vertexHandle,
                                          D3DXHANDLE pixelHandle)
    : vertexHandle(vertexHandle), pixelHandle(pixelHandle), program(program), name(name)
{
}

// Picks the engine's type from a table whose row is the base type and whose column is the shape.
// Samplers have no shape and return directly. A float3 is row 0, column 2; an int3x3 is row 1,
// column 5.
ParameterType D3D9Program::D3D9Parameter::ToParameterType(const D3DXCONSTANT_DESC& desc)
{
    // By type, then by class and size: scalar, vectors of 2 to 4, square matrices of 2 to 4.
    static const ParameterType numeric[3][7] = {
        {ParameterTypeFloat, ParameterTypeFloat2, ParameterTypeFloat3, ParameterTypeFloat4,
         ParameterTypeFloat2x2, ParameterTypeFloat3x3, ParameterTypeFloat4x4},
        {ParameterTypeInt, ParameterTypeInt2, ParameterTypeInt3, ParameterTypeInt4, ParameterTypeInt2x2,
         ParameterTypeInt3x3, ParameterTypeInt4x4},
        {ParameterTypeBool, ParameterTypeBool2, ParameterTypeBool3, ParameterTypeBool4, ParameterTypeBool2x2,
         ParameterTypeBool3x3, ParameterTypeBool4x4}};
    int row;
    switch (desc.Type)
    {
    case D3DXPT_VOID:
        return ParameterTypeUnknown;
    case D3DXPT_SAMPLER2D:
        return ParameterTypeTexture2D;
    case D3DXPT_SAMPLER3D:
        return ParameterTypeTexture3D;
    case D3DXPT_SAMPLERCUBE:
        return ParameterTypeTextureCube;
    case D3DXPT_FLOAT:
        row = 0;
        break;
    case D3DXPT_INT:
        row = 1;
        break;
    case D3DXPT_BOOL:
        row = 2;
        break;
    // Types without a case above, such as one-dimensional samplers, are refused. Past this switch,
    // row has therefore always been set.
    default:
        throw Exception("Parameter::GetType(): Unsupported parameter type", ErrorPlatform);
    }
    switch (desc.Class)
    {
    case D3DXPC_SCALAR:
        return numeric[row][0];
    case D3DXPC_VECTOR:
        if (desc.Columns < 2 || desc.Columns > 4)
            throw Exception("Parameter::GetType(): Unsupported parameter type (invalid vector size)",
                            ErrorPlatform);
        // Column 0 is the scalar, so vectors of 2 to 4 components take columns 1 to 3.
        return numeric[row][desc.Columns - 1];
    // Row or column packing makes no difference to the reported type.
    case D3DXPC_MATRIX_ROWS:
    case D3DXPC_MATRIX_COLUMNS:
        if (desc.Rows != desc.Columns || desc.Rows < 2 || desc.Rows > 4)
            throw Exception("Parameter::GetType(): Unsupported parameter type (invalid matrix size)",
                            ErrorPlatform);
        // Square matrices follow the vectors: 2, 3 and 4 rows give columns 4, 5 and 6.
        return numeric[row][desc.Rows + 2];
    default:
        throw Exception("Parameter::GetType(): Unsupported parameter type", ErrorPlatform);
    }
}

ParameterType D3D9Program::D3D9Parameter::GetType()
{
    if (!IsValid())
        throw Exception("Parameter::GetType(): Parameter is invalid", ErrorPlatform);
    D3DXCONSTANT_DESC desc = {};
    UINT count = 1;
    // When both stages have the constant, the pixel shader's description is the one reported. The
    // table needs no null test, since a non-null handle was obtained from it.
    if (pixelHandle)
        program->GetPixelShader()->GetConstantTable()->GetConstantDesc(pixelHandle, &desc, &count);
    else
        program->GetVertexShader()->GetConstantTable()->GetConstantDesc(vertexHandle, &desc, &count);
    return ToParameterType(desc);
}

int D3D9Program::D3D9Parameter::GetElementCount()
{
    if (!IsValid())
        throw Exception("Parameter::GetType(): Parameter is invalid", ErrorPlatform);
    D3DXCONSTANT_DESC desc = {};
    UINT count = 1;
    if (pixelHandle)
        program->GetPixelShader()->GetConstantTable()->GetConstantDesc(pixelHandle, &desc, &count);
    else
        program->GetVertexShader()->GetConstantTable()->GetConstantDesc(vertexHandle, &desc, &count);
    // This is the array length, not the number of scalars: a float4 array of 8 gives 8, and a
    // constant that is no array gives 1.
    return static_cast<int>(desc.Elements);
}

// Writes to each stage that has the constant, so one call keeps both copies equal. The count is in
// floats, not in vectors or matrices, and the callers multiply it up. With both handles null
// nothing is written.
void D3D9Program::D3D9Parameter::SetFloats(const float* values, int count)
{
    IDirect3DDevice9* device = program->GetDevice();
    if (pixelHandle)
        program->GetPixelShader()->GetConstantTable()->SetFloatArray(device, pixelHandle, values,
                                                                     static_cast<UINT>(count));
    if (vertexHandle)
        program->GetVertexShader()->GetConstantTable()->SetFloatArray(device, vertexHandle, values,
                                                                      static_cast<UINT>(count));
}

// The integer counterpart of SetFloats, with the count in ints; the boolean setters end here too.
void D3D9Program::D3D9Parameter::SetInts(const int* values, int count)
{
    IDirect3DDevice9* device = program->GetDevice();
    if (pixelHandle)
        program->GetPixelShader()->GetConstantTable()->SetIntArray(device, pixelHandle, values,
                                                                   static_cast<UINT>(count));
    if (vertexHandle)
        program->GetVertexShader()->GetConstantTable()->SetIntArray(device, vertexHandle, values,
                                                                    static_cast<UINT>(count));
}

void D3D9Program::D3D9Parameter::SetFloatArray(int count, const float* values)
{
    SetFloats(values, count);
}

void D3D9Program::D3D9Parameter::SetFloat2Array(int count, const Math::Vector2t<float>* values)
{
    // The caller's count is in vectors: 3 vectors of 2 components are handed on as 6 floats. The
    // other vector setters scale in the same way.
    SetFloats(reinterpret_cast<const float*>(values), 2 * count);
}

void D3D9Program::D3D9Parameter::SetFloat3Array(int count, const Math::Vector3t<float>* values)
{
    SetFloats(reinterpret_cast<const float*>(values), 3 * count);
}

void D3D9Program::D3D9Parameter::SetFloat4Array(int count, const Math::Vector4t<float>* values)
{
    SetFloats(reinterpret_cast<const float*>(values), 4 * count);
}

void D3D9Program::D3D9Parameter::SetIntArray(int count, const int* values)
{
    SetInts(values, count);
}

void D3D9Program::D3D9Parameter::SetInt2Array(int count, const Math::Vector2t<int>* values)
{
    SetInts(reinterpret_cast<const int*>(values), 2 * count);
}

void D3D9Program::D3D9Parameter::SetInt3Array(int count, const Math::Vector3t<int>* values)
{
    SetInts(reinterpret_cast<const int*>(values), 3 * count);
}

void D3D9Program::D3D9Parameter::SetInt4Array(int count, const Math::Vector4t<int>* values)
{
    SetInts(reinterpret_cast<const int*>(values), 4 * count);
}

// Booleans travel as 32-bit ints, as the int setters pass them.
void D3D9Program::D3D9Parameter::SetBoolArray(int count, const int* values)
{
    SetInts(values, count);
}

void D3D9Program::D3D9Parameter::SetBool2Array(int count, const Math::Vector2t<int>* values)
{
    SetInts(reinterpret_cast<const int*>(values), 2 * count);
}

void D3D9Program::D3D9Parameter::SetBool3Array(int count, const Math::Vector3t<int>* values)
{
    SetInts(reinterpret_cast<const int*>(values), 3 * count);
}

void D3D9Program::D3D9Parameter::SetBool4Array(int count, const Math::Vector4t<int>* values)
{
    SetInts(reinterpret_cast<const int*>(values), 4 * count);
}

// Transposes square matrices into the shared scratch array and sends them as one run of floats.
// The stride is the distance in floats between source matrices, while the results are packed
// without gaps. The caller's matrices stay unchanged.
void D3D9Program::D3D9Parameter::SetMatrices(const float* matrices, int count, int size, int stride)
{
    // The scratch array has 16 floats for each of MaxMatrices matrices, so this limit keeps the
    // largest size, 4 by 4, inside it. It is tested first and throws even for a parameter that no
    // shader has.
    if (count > MaxMatrices)
        throw Exception("Number of matrices too large, 256 is max", ErrorNotAllowed);
    if (!IsValid() || count <= 0)
        return;
    // The engine's matrices are column-major and the shaders pack matrices by rows: the transpose of the
    // stored elements is the matrix row by row.
    const int elements = size * size;
    for (int m = 0; m < count; ++m)
    {
        const float* from = matrices + m * stride;
        float* to = matrixScratch + m * elements;
        // Swaps row and column of each element: for size 2, the stored elements 0, 1, 2, 3 come
        // out in the order 0, 2, 1, 3.
        for (int r = 0; r < size; ++r)
            for (int c = 0; c < size; ++c)
                to[c * size + r] = from[r * size + c];
    }
    // Two 3 by 3 matrices are sent as 18 floats.
    SetFloats(matrixScratch, elements * count);
}

void D3D9Program::D3D9Parameter::SetMatrix2Array(int count, const float* matrices)
{
    // The 2 by 2 matrices arrive as bare floats, so they must follow each other without gaps, 4
    // floats apiece.
    SetMatrices(matrices, count, 2, 4);
}

void D3D9Program::D3D9Parameter::SetMatrix3Array(int count, const Math::Matrix3* matrices)
{
    SetMatrices(reinterpret_cast<const float*>(matrices), count, 3, 9);
}

void D3D9Program::D3D9Parameter::SetMatrix4Array(int count, const Math::Matrix4* matrices)
{
    SetMatrices(reinterpret_cast<const float*>(matrices), count, 4, 16);
}

void D3D9Program::D3D9Parameter::ApplySamplerState(IDirect3DDevice9* device, DWORD sampler,
                                                   const D3D9SamplerState* state)
{
    state->Apply(device, sampler);
}

// Direct3D keeps these states per sampler across texture changes. Without the reset, a texture set
// with no state would be sampled with whatever the last one left behind.
void D3D9Program::D3D9Parameter::ResetSamplerState(IDirect3DDevice9* device, DWORD sampler)
{
    // The default sampling of SamplerStateDescriptor.
    device->SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    device->SetSamplerState(sampler, D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP);
    device->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(sampler, D3DSAMP_MAXANISOTROPY, 1);
    // Direct3D reads this value as the bits of a float; zero bits are 0.0, meaning no bias.
    device->SetSamplerState(sampler, D3DSAMP_MIPMAPLODBIAS, 0);
    // Level 0 is the largest mip level, so no level is held back.
    device->SetSamplerState(sampler, D3DSAMP_MAXMIPLEVEL, 0);
}

// Binds a texture and its sampling for one stage. The handle must belong to that stage's table,
// which is asked for the sampler register that the texture and the states then go to.
void D3D9Program::D3D9Parameter::BindTexture(bool vertexStage, D3DXHANDLE handle, Texture* texture,
                                             SamplerState* state)
{
    D3D9Shader* shader = vertexStage ? program->GetVertexShader() : program->GetPixelShader();
    ID3DXConstantTable* table = shader->GetConstantTable();
    IDirect3DDevice9* device = program->GetDevice();
    const UINT index = table->GetSamplerIndex(handle);
    // Vertex shaders sample through Direct3D's vertex-texture samplers, not through the pixel samplers of
    // the same number.
    const DWORD sampler = vertexStage ? D3DVERTEXTEXTURESAMPLER0 + index : index;
    // Stays null when no texture is given, so that SetTexture below clears the sampler instead of
    // leaving the old texture bound.
    IDirect3DBaseTexture9* d3dTexture = nullptr;
    // The reported type decides the downcast, which is not checked further; the texture must be
    // one of this backend's.
    if (texture)
        switch (texture->GetType())
        {
        case TextureType2D:
            d3dTexture = static_cast<D3D9Texture2D*>(texture)->GetD3DTexture();
            break;
        case TextureType3D:
            d3dTexture = static_cast<D3D9Texture3D*>(texture)->GetD3DTexture();
            break;
        case TextureTypeCube:
            d3dTexture = static_cast<D3D9TextureCube*>(texture)->GetD3DTexture();
            break;
        }
    device->SetTexture(sampler, d3dTexture);
    if (state)
        ApplySamplerState(device, sampler, static_cast<const D3D9SamplerState*>(state));
    else
        ResetSamplerState(device, sampler);
    // The constant receives the index within its own stage, without the vertex-sampler offset:
    // index 2 in a vertex shader is written as 2 although the texture sits on
    // D3DVERTEXTEXTURESAMPLER0 + 2.
    table->SetInt(device, handle, static_cast<INT>(index));
}

// Each stage is bound on its own, since the same name may have different sampler registers in the
// two shaders.
void D3D9Program::D3D9Parameter::SetTexture(Texture* texture, SamplerState* state)
{
    if (pixelHandle)
        BindTexture(false, pixelHandle, texture, state);
    if (vertexHandle)
        BindTexture(true, vertexHandle, texture, state);
}

void D3D9Program::D3D9Parameter::SetTexture(Texture* texture)
{
    // A null state selects the default sampling rather than keeping the current one.
    SetTexture(texture, nullptr);
}

// Binds element i of a sampler array to textures[i], in each stage that has the array. Both arrays
// must hold count entries, but states may be null as a whole or have null entries, which give
// default sampling.
void D3D9Program::D3D9Parameter::SetTextureArray(int count, Texture** textures, SamplerState** states)
{
    // Pass 0 is the pixel stage and pass 1 the vertex stage, the same order as in SetTexture.
    for (int stage = 0; stage < 2; ++stage)
    {
        const bool vertexStage = stage == 1;
        const D3DXHANDLE handle = vertexStage ? vertexHandle : pixelHandle;
        if (!handle)
            continue;
        ID3DXConstantTable* table =
            (vertexStage ? program->GetVertexShader() : program->GetPixelShader())->GetConstantTable();
        // Each array element has a handle of its own, from which BindTexture gets that element's
        // register.
        for (int i = 0; i < count; ++i)
            BindTexture(vertexStage, table->GetConstant(handle, static_cast<UINT>(i)), textures[i],
                        states ? states[i] : nullptr);
    }
}

void D3D9Program::D3D9Parameter::SetTextureArray(int count, Texture** textures)
{
    SetTextureArray(count, textures, nullptr);
}

} // namespace Graphics
} // namespace Korvan
