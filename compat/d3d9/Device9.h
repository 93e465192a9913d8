// The Direct3D 9 device on one GL context. Every render target is a framebuffer object, the back buffer
// too (it belongs to the swap chain); clears and blits are the blitter's; state goes to GL through the
// state manager.
#pragma once

#include "compat/d3d9/Blitter.h"
#include "compat/d3d9/DeviceState.h"
#include "compat/d3d9/StateManager.h"
#include "compat/d3d9/SwapChain9.h"
#include "compat/d3d9/d3d9.h"

struct SDL_Window;

namespace compat
{
class Direct3D9;

class Device9 : public IDirect3DDevice9
{
public:
    // Makes the context and the default surfaces; null with the Direct3D result on failure.
    static Device9* Create(Direct3D9* direct3d, HWND handle, SDL_Window* window,
                           const D3DPRESENT_PARAMETERS& parameters, HRESULT& result);

    ULONG AddRef() override { return ++references; }
    ULONG Release() override;

    HRESULT GetDirect3D(IDirect3D9** direct3d) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT TestCooperativeLevel() override { return D3D_OK; }

    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow,
                    const void* dirtyRegion) override;
    HRESULT Clear(DWORD count, const void* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;

    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface) override;
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples,
                               DWORD quality, BOOL lockable, IDirect3DSurface9** surface,
                               HANDLE* shared) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples,
                                      DWORD quality, BOOL discard, IDirect3DSurface9** surface,
                                      HANDLE* shared) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override;

    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT GetScissorRect(RECT* rect) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(DWORD sampler, IDirect3DBaseTexture9** texture) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* shared) override;
    HRESULT CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** texture,
                                HANDLE* shared) override;
    HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture, HANDLE* shared) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, HANDLE* shared) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, HANDLE* shared) override;

    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                            UINT* stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* indices) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** indices) override;

    HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override;
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT GetPixelShader(IDirect3DPixelShader9** shader) override;
    HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) override;
    HRESULT GetVertexShaderConstantF(UINT start, float* data, UINT count) override;
    HRESULT SetVertexShaderConstantI(UINT start, const int* data, UINT count) override;
    HRESULT SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) override;
    HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override;
    HRESULT GetPixelShaderConstantF(UINT start, float* data, UINT count) override;
    HRESULT SetPixelShaderConstantI(UINT start, const int* data, UINT count) override;
    HRESULT SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) override;

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                 UINT numVertices, UINT startIndex, UINT primitiveCount) override;

    const D3DPRESENT_PARAMETERS& PresentParameters() const { return parameters; }
    // Unbinds an object that is being destroyed.
    void Forget(const void* object);
    // Makes this device's context current (for objects destroyed while another context is current).
    void MakeCurrent();

private:
    Device9() : manager(state), blitter(this, state, manager) {}
    ~Device9() override;
    void ResetStates();
    void SetFullViewport(const Surface9* target);
    // The window to make the context current on: the device window while it lives; once it has been
    // destroyed (by a close request, say), a hidden window of the device's own, so that the device and its
    // resources go on working and can be released.
    SDL_Window* Drawable();
    // Called as the device window goes (its handle no longer leads to it): a context current on it stays
    // current, on the hidden window.
    void WindowGoing();

    // Draws a list's primitives in parts, handing the rasteriser what it has been given (glFlush) each
    // time kPrimitivesPerFlush primitives have been drawn since the last time: a software rasteriser sets
    // up and sorts a draw's primitives on the calling thread and starts its threads on them only when they
    // are flushed, so a big draw in one piece leaves them idle until its end. In parts, the threads fill
    // the pixels of one part while the next is set up. draw(first, count) draws count vertices (or
    // indices) from the first of the part.
    template <class Draw> void DrawInParts(D3DPRIMITIVETYPE type, UINT primitives, Draw draw);
    static constexpr unsigned long long kPrimitivesPerFlush = 8192;

    ULONG references = 1;
    unsigned long long unflushedPrimitives = 0;
    Direct3D9* direct3d = nullptr;
    HWND handle = nullptr;
    SDL_Window* window = nullptr;
    SDL_Window* standIn = nullptr; // made when the device window is gone
    void* context = nullptr;
    D3DPRESENT_PARAMETERS parameters = {};
    Surface9* autoDepthStencil = nullptr;
    bool inScene = false;
    DeviceState state;
    StateManager manager;
    Blitter blitter;
    SwapChain9 swapChain;
};
} // namespace compat
