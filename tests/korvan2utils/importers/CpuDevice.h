// A graphics device on the CPU for the importer tests: vertex and index buffers keep their bytes and input
// layouts their elements, so that a built geometry can be read back; everything else does nothing.
#pragma once

#include "korvan/graphics/Device.h"

#include <cstring>
#include <vector>

namespace ImporterTesting
{

using namespace Korvan;

template <class Base> class CpuBuffer : public Base
{
public:
    CpuBuffer(int size, int stride) : bytes(static_cast<size_t>(size > 0 ? size : 0)), stride(stride) {}

    void SetData(const void* data, int start, int count) override
    {
        if (start >= 0 && count > 0 && start + count <= static_cast<int>(bytes.size()))
            std::memcpy(bytes.data() + start, data, static_cast<size_t>(count));
    }
    void* Lock(Graphics::LockMode, int start, int) override { return bytes.data() + start; }
    void Unlock() override {}
    int GetSize() override { return static_cast<int>(bytes.size()); }
    int GetStride() override { return stride; }

    std::vector<unsigned char> bytes;
    int stride;
};

class CpuInputLayout : public Graphics::InputLayout
{
public:
    CpuInputLayout(const Graphics::InputElementDescriptor* e, int count) : elements(e, e + count) {}
    int GetElements(int capacity, Graphics::InputElementDescriptor* out) override
    {
        int n = 0;
        for (; n < capacity && n < static_cast<int>(elements.size()); n++)
            out[n] = elements[static_cast<size_t>(n)];
        return n;
    }
    std::vector<Graphics::InputElementDescriptor> elements;
};

class CpuDevice : public Graphics::Device
{
public:
    void Clear(int, float, float, float, float, float, int) override {}
    void Flush() override {}
    bool Present() override { return true; }
    bool SupportsShaderLanguage(Graphics::ShaderLanguage) override { return false; }
    int GetScreenSpaceConvention() override { return 0; }
    int GetClipSpaceConvention() override { return 0; }
    int GetMaxVertexBuffers() override { return 16; }
    Graphics::Surface* GetBackBuffer() override { return nullptr; }

    Graphics::VertexBuffer* CreateVertexBuffer(Graphics::BufferMode, int size, int stride) override
    {
        return new CpuBuffer<Graphics::VertexBuffer>(size, stride);
    }
    Graphics::IndexBuffer* CreateIndexBuffer(Graphics::BufferMode, int size, int indexSize) override
    {
        return new CpuBuffer<Graphics::IndexBuffer>(size, indexSize);
    }
    Graphics::Surface* CreateSurface(int, int, Graphics::PixelFormat, int) override { return nullptr; }
    Graphics::Texture2D* CreateTexture2D(int, int, Graphics::PixelFormat, bool) override { return nullptr; }
    Graphics::Texture3D* CreateTexture3D(int, int, int, Graphics::PixelFormat, bool) override
    {
        return nullptr;
    }
    Graphics::TextureCube* CreateTextureCube(int, Graphics::PixelFormat, bool) override { return nullptr; }
    Graphics::Shader* CreateShader(Graphics::ShaderType, int, const char*, int, const char*) override
    {
        return nullptr;
    }
    Graphics::Program* CreateProgram(Graphics::Shader*, Graphics::Shader*, Graphics::Shader*) override
    {
        return nullptr;
    }
    Graphics::Program* CreateProgram(Graphics::Shader*, Graphics::Shader*) override { return nullptr; }
    Graphics::BlendState* CreateBlendState(const Graphics::BlendStateDescriptor&) override { return nullptr; }
    Graphics::DepthStencilState*
    CreateDepthStencilState(const Graphics::DepthStencilStateDescriptor&) override
    {
        return nullptr;
    }
    Graphics::RasterizerState* CreateRasterizerState(const Graphics::RasterizerStateDescriptor&) override
    {
        return nullptr;
    }
    Graphics::InputLayout* CreateInputLayout(const Graphics::InputElementDescriptor* elements,
                                             int count) override
    {
        return new CpuInputLayout(elements, count);
    }
    Graphics::SemanticMap* CreateSemanticMap(const String*) override { return nullptr; }
    Graphics::SamplerState* CreateSamplerState(const Graphics::SamplerStateDescriptor&) override
    {
        return nullptr;
    }

    void SetViewports(int, const Math::Rect*) override {}
    void SetScissorRects(int, const Math::Rect*) override {}
    void SetBlendState(Graphics::BlendState*) override {}
    void SetDepthStencilState(Graphics::DepthStencilState*) override {}
    void SetRasterizerState(Graphics::RasterizerState*) override {}
    void SetInputLayout(Graphics::InputLayout*) override {}
    void SetSemanticMap(Graphics::SemanticMap*) override {}
    void SetVertexBuffer(int, Graphics::VertexBuffer*) override {}
    void SetIndexBuffer(Graphics::IndexBuffer*) override {}
    void SetPrimitiveType(Graphics::PrimitiveType) override {}
    void SetProgram(Graphics::Program*) override {}
    void SetRenderTargets(int, Graphics::Surface**, Graphics::Surface*) override {}

    int GetViewports(int, Math::Rect*) override { return 0; }
    int GetScissorRects(int, Math::Rect*) override { return 0; }
    Graphics::BlendState* GetBlendState() override { return nullptr; }
    Graphics::DepthStencilState* GetDepthStencilState() override { return nullptr; }
    Graphics::RasterizerState* GetRasterizerState() override { return nullptr; }
    Graphics::InputLayout* GetInputLayout() override { return nullptr; }
    Graphics::SemanticMap* GetSemanticMap() override { return nullptr; }
    Graphics::VertexBuffer* GetVertexBuffer(int) override { return nullptr; }
    Graphics::IndexBuffer* GetIndexBuffer() override { return nullptr; }
    Graphics::PrimitiveType GetPrimitiveType() override { return Graphics::PrimitiveTypeTriangles; }
    Graphics::Program* GetProgram() override { return nullptr; }
    Graphics::Surface* GetRenderTarget(int) override { return nullptr; }
    int GetRenderTargetCount() override { return 0; }
    Graphics::Surface* GetDepthStencilTarget() override { return nullptr; }

    void Draw(int, int) override {}
    void DrawIndexed(int, int, int, int) override {}
    int AddDrawCallListener(Graphics::DrawCallListener*) override { return 0; }
    void RemoveDrawCallListener(Graphics::DrawCallListener*) override {}
};

} // namespace ImporterTesting
