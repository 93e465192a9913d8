// A linked vertex and pixel shader with the table of their named parameters. A parameter sets one constant on
// every stage that declares it (pixel stage first) through the stages' constant tables, and binds textures
// to the samplers its constant names.
#pragma once

#include "compat/d3d9/d3d9.h"
#include "compat/d3dx9/d3dx9.h"
#include "korvan/core/Map.h"
#include "korvan/core/String.h"
#include "korvan/graphics/Program.h"
#include "korvan/graphics/d3d9/D3D9SamplerState.h"
#include "korvan/graphics/d3d9/D3D9Shader.h"

namespace Korvan
{
namespace Graphics
{

class D3D9Program : public Program
{
public:
    class D3D9Parameter : public Parameter
    {
    public:
        // The most matrices one setter call takes.
        static const int MaxMatrices = 256;

        D3D9Parameter(D3D9Program* program, const String& name, D3DXHANDLE vertexHandle,
                      D3DXHANDLE pixelHandle);
        virtual ~D3D9Parameter() {}

        virtual String GetName() { return name; }
        virtual ParameterType GetType();
        virtual int GetElementCount();
        virtual bool IsValid() { return vertexHandle != nullptr || pixelHandle != nullptr; }

        virtual void SetTextureArray(int count, Texture** textures, SamplerState** states);
        virtual void SetTextureArray(int count, Texture** textures);
        virtual void SetTexture(Texture* texture, SamplerState* state);
        virtual void SetTexture(Texture* texture);

        virtual void SetFloatArray(int count, const float* values);
        virtual void SetFloat2Array(int count, const Math::Vector2t<float>* values);
        virtual void SetFloat3Array(int count, const Math::Vector3t<float>* values);
        virtual void SetFloat4Array(int count, const Math::Vector4t<float>* values);
        virtual void SetIntArray(int count, const int* values);
        virtual void SetInt2Array(int count, const Math::Vector2t<int>* values);
        virtual void SetInt3Array(int count, const Math::Vector3t<int>* values);
        virtual void SetInt4Array(int count, const Math::Vector4t<int>* values);
        virtual void SetBoolArray(int count, const int* values);
        virtual void SetBool2Array(int count, const Math::Vector2t<int>* values);
        virtual void SetBool3Array(int count, const Math::Vector3t<int>* values);
        virtual void SetBool4Array(int count, const Math::Vector4t<int>* values);
        virtual void SetMatrix2Array(int count, const float* matrices);
        virtual void SetMatrix3Array(int count, const Math::Matrix3* matrices);
        virtual void SetMatrix4Array(int count, const Math::Matrix4* matrices);

        D3DXHANDLE GetVertexHandle() const { return vertexHandle; }
        D3DXHANDLE GetPixelHandle() const { return pixelHandle; }

        // The engine type of a constant's description (code 0 for what the engine has no type for).
        static ParameterType ToParameterType(const D3DXCONSTANT_DESC& desc);
        // The nine sampler states of a sampler, from a state object or the default sampling.
        static void ApplySamplerState(IDirect3DDevice9* device, DWORD sampler, const D3D9SamplerState* state);
        static void ResetSamplerState(IDirect3DDevice9* device, DWORD sampler);

    private:
        void SetFloats(const float* values, int count);
        void SetInts(const int* values, int count);
        // Transposes count matrices of size x size floats into the scratch array and sets them.
        void SetMatrices(const float* matrices, int count, int size, int stride);
        void BindTexture(bool vertexStage, D3DXHANDLE handle, Texture* texture, SamplerState* state);

        D3DXHANDLE vertexHandle;
        D3DXHANDLE pixelHandle;
        D3D9Program* program;
        String name;
    };

    // Takes one vertex and one pixel shader in either order and a reference to each; pre-creates a parameter
    // for every constant of both stages.
    D3D9Program(IDirect3DDevice9* device, Shader* a, Shader* b);
    virtual ~D3D9Program();

    virtual int GetParameterCount() { return parameters.GetCount(); }
    virtual Parameter* GetParameter(String name);
    // The parameter named by the decimal text of the index.
    virtual Parameter* GetParameter(int index);

    // Binds both shaders on the program's device.
    void Apply();

    D3D9Shader* GetVertexShader() const { return vertexShader; }
    D3D9Shader* GetPixelShader() const { return pixelShader; }
    IDirect3DDevice9* GetDevice() const { return device; }

private:
    void AddConstantsOf(D3D9Shader* shader);

    D3D9Shader* vertexShader;
    D3D9Shader* pixelShader;
    IDirect3DDevice9* device;
    Map<String, D3D9Parameter*> parameters;
};

} // namespace Graphics
} // namespace Korvan
