// The Direct3D 9 device: creation on the application's window, the per-descriptor caches of state objects,
// binding with deferred application of states at the next draw, the draws, the listeners and presenting with
// the window message pump.
#pragma once

#include "compat/d3d9/d3d9.h"
#include "korvan/core/Map.h"
#include "korvan/graphics/DeviceImpl.h"
#include "korvan/graphics/d3d9/D3D9BlendState.h"
#include "korvan/graphics/d3d9/D3D9DepthStencilState.h"
#include "korvan/graphics/d3d9/D3D9RasterizerState.h"
#include "korvan/graphics/d3d9/D3D9SamplerState.h"

namespace Korvan
{
namespace Graphics
{

class D3D9Surface;

class D3D9Device : public DeviceImpl
{
public:
    static const int MaxListeners = 16;
    static const int MaxVertexBuffers = 16;
    static const int MaxRenderTargets = 16;

    // Makes the program-wide Direct3D object on first use, then the device with the three flags of
    // GraphicsFlags; the caller owns the creation reference.
    static Device* Create(Window* window, DepthStencilFormat depthStencilFormat, int multisamples, int flags);
    // The program-wide Direct3D object that devices are made with, made on first use (null when Direct3D 9
    // cannot be started), for asking what the adapter makes before a device exists; not the caller's.
    static IDirect3D9* GetDirect3D();

    // Creates the Direct3D device on the window and sets the start state; throws with code 6 when Direct3D
    // refuses the device and code 1 when its default surfaces cannot be had.
    D3D9Device(IDirect3D9* direct3d, Window* window, DepthStencilFormat depthStencilFormat, int multisamples,
               bool fullscreen, bool vsync, bool perfHud);
    virtual ~D3D9Device();

    virtual void Clear(int flags, float red, float green, float blue, float alpha, float depth, int stencil);
    virtual void Flush() {}
    virtual bool Present();
    virtual bool SupportsShaderLanguage(ShaderLanguage language) { return language == ShaderLanguageHLSL; }
    virtual int GetScreenSpaceConvention() { return 0; }
    virtual int GetClipSpaceConvention() { return 0; }
    virtual int GetMaxVertexBuffers() { return MaxVertexBuffers; }
    virtual Surface* GetBackBuffer();

    virtual VertexBuffer* CreateVertexBuffer(BufferMode mode, int size, int stride);
    virtual IndexBuffer* CreateIndexBuffer(BufferMode mode, int size, int indexSize);
    virtual Surface* CreateSurface(int width, int height, PixelFormat format, int multisamples);
    virtual Texture2D* CreateTexture2D(int width, int height, PixelFormat format, bool renderable);
    virtual Texture3D* CreateTexture3D(int width, int height, int depth, PixelFormat format, bool renderable);
    virtual TextureCube* CreateTextureCube(int edge, PixelFormat format, bool renderable);
    virtual Shader* CreateShader(ShaderType type, int reserved1, const char* entry, int reserved2,
                                 const char* source);
    virtual Program* CreateProgram(Shader* vertex, Shader* pixel, Shader* geometry);
    virtual Program* CreateProgram(Shader* first, Shader* second);
    virtual BlendState* CreateBlendState(const BlendStateDescriptor& descriptor);
    virtual DepthStencilState* CreateDepthStencilState(const DepthStencilStateDescriptor& descriptor);
    virtual RasterizerState* CreateRasterizerState(const RasterizerStateDescriptor& descriptor);
    virtual InputLayout* CreateInputLayout(const InputElementDescriptor* elements, int count);
    virtual SemanticMap* CreateSemanticMap(const String* names);
    virtual SamplerState* CreateSamplerState(const SamplerStateDescriptor& descriptor);

    virtual void SetViewports(int count, const Math::Rect* rectangles);
    virtual void SetScissorRects(int count, const Math::Rect* rectangles);
    virtual void SetBlendState(BlendState* state) { currentBlend = state; }
    virtual void SetDepthStencilState(DepthStencilState* state) { currentDepthStencil = state; }
    virtual void SetRasterizerState(RasterizerState* state) { currentRasterizer = state; }
    virtual void SetInputLayout(InputLayout* layout) { currentInputLayout = layout; }
    virtual void SetSemanticMap(SemanticMap* map) { semanticMap = map; }
    virtual void SetVertexBuffer(int slot, VertexBuffer* buffer);
    virtual void SetIndexBuffer(IndexBuffer* buffer);
    virtual void SetPrimitiveType(PrimitiveType type);
    virtual void SetProgram(Program* program);
    virtual void SetRenderTargets(int count, Surface** targets, Surface* depthStencil);

    virtual int GetViewports(int capacity, Math::Rect* out);
    virtual int GetScissorRects(int capacity, Math::Rect* out);
    virtual BlendState* GetBlendState() { return currentBlend; }
    virtual DepthStencilState* GetDepthStencilState() { return currentDepthStencil; }
    virtual RasterizerState* GetRasterizerState() { return currentRasterizer; }
    virtual InputLayout* GetInputLayout() { return currentInputLayout; }
    virtual SemanticMap* GetSemanticMap() { return semanticMap; }
    virtual VertexBuffer* GetVertexBuffer(int slot);
    virtual IndexBuffer* GetIndexBuffer() { return indexBuffer; }
    virtual PrimitiveType GetPrimitiveType() { return primitiveType; }
    virtual Program* GetProgram() { return currentProgram; }
    virtual Surface* GetRenderTarget(int index);
    virtual int GetRenderTargetCount() { return renderTargetCount; }
    virtual Surface* GetDepthStencilTarget() { return depthStencilTarget; }

    virtual void Draw(int start, int count);
    virtual void DrawIndexed(int startIndex, int indexCount, int minVertex, int endVertex);
    virtual int AddDrawCallListener(DrawCallListener* listener);
    virtual void RemoveDrawCallListener(DrawCallListener* listener);

    IDirect3DDevice9* GetD3DDevice() const { return device; }
    const D3DPRESENT_PARAMETERS& GetPresentParameters() const { return presentParameters; }

    // The Direct3D format of a pixel format (code 4 for a value outside the enumeration).
    static D3DFORMAT ToD3DFormat(PixelFormat format);
    // The automatic depth-stencil format of the present parameters.
    static D3DFORMAT ToD3DDepthStencilFormat(DepthStencilFormat format);
    // The message of a refused device creation ("Unknown error during device init" for an unlisted one).
    static const char* DeviceCreationMessage(HRESULT result);

private:
    void SetDefaults();
    // Calls the listeners and applies the pending states; throws without a program.
    void PrepareDraw();
    void ApplyStates();
    // Direct3D resets its viewport and scissor rectangle to the whole of a new render target 0; the
    // stored rectangles follow, so that GetViewports describes the target drawn into.
    void StoreWholeTarget(IDirect3DSurface9* target);
    int PrimitiveCount(int count) const;
    // Gives back everything the constructor made, for the destructor and a failing constructor.
    void ReleaseAll();
    // Moves the device's reference in the slot to the object (either may be null).
    template <typename T> static void Hold(T*& slot, T* object);

    DrawCallListener* listeners[MaxListeners];
    int listenerCount;

    Map<SamplerStateDescriptor, D3D9SamplerState*> samplerStates;
    Map<BlendStateDescriptor, D3D9BlendState*> blendStates;
    Map<DepthStencilStateDescriptor, D3D9DepthStencilState*> depthStencilStates;
    Map<RasterizerStateDescriptor, D3D9RasterizerState*> rasterizerStates;

    IDirect3DDevice9* device;
    HWND windowHandle;
    D3DPRESENT_PARAMETERS presentParameters;

    Math::Rect viewport;
    Math::Rect scissorRect;

    Surface* renderTargets[MaxRenderTargets];
    int renderTargetCount;
    Surface* depthStencilTarget;

    SemanticMap* semanticMap;
    // The default map made at start-up; the device holds its creation reference.
    SemanticMap* defaultSemanticMap;

    BlendState* appliedBlend;
    BlendState* currentBlend;
    DepthStencilState* appliedDepthStencil;
    DepthStencilState* currentDepthStencil;
    RasterizerState* appliedRasterizer;
    RasterizerState* currentRasterizer;
    // The applied input layout and program carry a reference of the device's own, so that neither can go
    // (and another be made at its address, passing for the applied one) while Direct3D still uses it.
    InputLayout* appliedInputLayout;
    InputLayout* currentInputLayout;
    Program* appliedProgram;
    Program* currentProgram;

    PrimitiveType primitiveType;
    D3DPRIMITIVETYPE d3dPrimitiveType;
    int verticesPerPrimitive;
    int verticesSubtracted;

    VertexBuffer* vertexBuffers[MaxVertexBuffers];
    IndexBuffer* indexBuffer;

    IDirect3DSurface9* defaultDepthStencil;
    IDirect3DSurface9* defaultBackBuffer;
    D3D9Surface* backBufferWrapper;
};

} // namespace Graphics
} // namespace Korvan
