// The base of every backend device: the operations of Device, all abstract, and nothing more.
#pragma once

#include "korvan/graphics/Device.h"

namespace Korvan
{
namespace Graphics
{

// Redeclares the operations of Device with identical signatures, so each declaration overrides its
// counterpart and keeps it pure; a concrete backend has to implement them all before it can be
// instantiated. A call through a Device pointer therefore lands directly in the backend, with no
// shared step in between. The match rests on the signatures alone, because nothing is marked
// override: a parameter type changed here but not in Device would declare a second, unrelated
// function and leave the old one still to be implemented.
class DeviceImpl : public Device
{
public:
    DeviceImpl() {}
    // Runs after the backend's own destructor, when its overrides are already gone, so cleanup
    // that needs a device operation belongs in the backend.
    virtual ~DeviceImpl() {}

    virtual void Clear(int flags, float red, float green, float blue, float alpha, float depth,
                       int stencil) = 0;
    virtual void Flush() = 0;
    virtual bool Present() = 0;
    virtual bool SupportsShaderLanguage(ShaderLanguage language) = 0;
    virtual int GetScreenSpaceConvention() = 0;
    virtual int GetClipSpaceConvention() = 0;
    virtual int GetMaxVertexBuffers() = 0;
    virtual Surface* GetBackBuffer() = 0;

    virtual VertexBuffer* CreateVertexBuffer(BufferMode mode, int size, int stride) = 0;
    virtual IndexBuffer* CreateIndexBuffer(BufferMode mode, int size, int indexSize) = 0;
    virtual Surface* CreateSurface(int width, int height, PixelFormat format, int multisamples) = 0;
    virtual Texture2D* CreateTexture2D(int width, int height, PixelFormat format, bool renderable) = 0;
    virtual Texture3D* CreateTexture3D(int width, int height, int depth, PixelFormat format,
                                       bool renderable) = 0;
    virtual TextureCube* CreateTextureCube(int edge, PixelFormat format, bool renderable) = 0;
    virtual Shader* CreateShader(ShaderType type, int reserved1, const char* entry, int reserved2,
                                 const char* source) = 0;
    virtual Program* CreateProgram(Shader* vertex, Shader* pixel, Shader* geometry) = 0;
    // The argument count picks the overload: two shaders come here, while a third argument, even
    // nullptr, selects the form above. A backend that declares just one of them hides the other
    // from calls made through its own type.
    virtual Program* CreateProgram(Shader* first, Shader* second) = 0;
    virtual BlendState* CreateBlendState(const BlendStateDescriptor& descriptor) = 0;
    virtual DepthStencilState* CreateDepthStencilState(const DepthStencilStateDescriptor& descriptor) = 0;
    virtual RasterizerState* CreateRasterizerState(const RasterizerStateDescriptor& descriptor) = 0;
    virtual InputLayout* CreateInputLayout(const InputElementDescriptor* elements, int count) = 0;
    // No length is passed, so the array must hold all 16 entries; names[8], for example, belongs
    // to SemanticTexcoord0.
    virtual SemanticMap* CreateSemanticMap(const String* names) = 0;
    virtual SamplerState* CreateSamplerState(const SamplerStateDescriptor& descriptor) = 0;

    virtual void SetViewports(int count, const Math::Rect* rectangles) = 0;
    virtual void SetScissorRects(int count, const Math::Rect* rectangles) = 0;
    virtual void SetBlendState(BlendState* state) = 0;
    virtual void SetDepthStencilState(DepthStencilState* state) = 0;
    virtual void SetRasterizerState(RasterizerState* state) = 0;
    virtual void SetInputLayout(InputLayout* layout) = 0;
    virtual void SetSemanticMap(SemanticMap* map) = 0;
    virtual void SetVertexBuffer(int slot, VertexBuffer* buffer) = 0;
    virtual void SetIndexBuffer(IndexBuffer* buffer) = 0;
    virtual void SetPrimitiveType(PrimitiveType type) = 0;
    virtual void SetProgram(Program* program) = 0;
    virtual void SetRenderTargets(int count, Surface** targets, Surface* depthStencil) = 0;

    virtual int GetViewports(int capacity, Math::Rect* out) = 0;
    virtual int GetScissorRects(int capacity, Math::Rect* out) = 0;
    virtual BlendState* GetBlendState() = 0;
    virtual DepthStencilState* GetDepthStencilState() = 0;
    virtual RasterizerState* GetRasterizerState() = 0;
    virtual InputLayout* GetInputLayout() = 0;
    virtual SemanticMap* GetSemanticMap() = 0;
    virtual VertexBuffer* GetVertexBuffer(int slot) = 0;
    virtual IndexBuffer* GetIndexBuffer() = 0;
    virtual PrimitiveType GetPrimitiveType() = 0;
    virtual Program* GetProgram() = 0;
    virtual Surface* GetRenderTarget(int index) = 0;
    virtual int GetRenderTargetCount() = 0;
    virtual Surface* GetDepthStencilTarget() = 0;

    virtual void Draw(int start, int count) = 0;
    // With minVertex 4 and endVertex 8 the indices refer to vertices 4 to 7, a range of 8 - 4 = 4
    // vertices.
    virtual void DrawIndexed(int startIndex, int indexCount, int minVertex, int endVertex) = 0;
    virtual int AddDrawCallListener(DrawCallListener* listener) = 0;
    // A listener is not a reference-counted Object, so it has to be removed before it is
    // destroyed.
    virtual void RemoveDrawCallListener(DrawCallListener* listener) = 0;
};

} // namespace Graphics
} // namespace Korvan
