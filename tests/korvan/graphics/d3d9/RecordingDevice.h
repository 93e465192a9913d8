// A Direct3D 9 device for tests that records every call the backend makes, in order, as text, and hands out
// resources whose locks point into memory the test can read.
#pragma once

#include "compat/d3d9/d3d9.h"

#include <map>
#include <string>
#include <vector>

namespace Testing
{

// Memory behind a locked resource, with a row pitch wider than the rows so that copies must honour it.
// What the device keeps of every object it made: the name its calls are logged with.
struct Owned
{
    // The device keeps its objects as Owned pointers whatever their interface, so deleting one
    // through such a pointer needs a virtual destructor to reach the real type.
    virtual ~Owned() = default;
    std::string name;
    // The object's address as an IUnknown, filled in by Keep. An Owned pointer to the same object
    // can hold a different address, because Owned is a separate base class, so it must not be
    // compared with interface pointers in place of this one.
    const void* self = nullptr;
};

// Row r starts at r * pitch in bytes, not at r times the size of the texels in a row. With 16
// bytes of texels and 16 of padding, row 2 starts at byte 64.
struct LockedMemory
{
    std::vector<unsigned char> bytes;
    // Distance in bytes from the start of one row to the start of the next, padding included.
    int pitch = 0;
};

// Tests read and change the public fields directly: they fill failures before a call, clear calls
// before the step they want to look at, and compare the log or the stored constants afterwards.
// Derived classes can override single methods to stand for a weaker device.
class RecordingDevice : public IDirect3DDevice9
{
public:
    RecordingDevice();
    virtual ~RecordingDevice();

    // One entry per logged call: the method name, then its arguments separated by spaces, as in
    // "SetTexture 0 null". Tests compare the entries literally, so a change in the wording or
    // order of the arguments breaks them.
    std::vector<std::string> calls;
    // Results the next calls of these names return (absent: success).
    std::map<std::string, HRESULT> failures;
    // The memory of each texture level lock, by "level" or "face/level".
    std::map<std::string, LockedMemory> locked;
    // Extra bytes after every locked row.
    int pitchPadding = 16;
    // Objects handed out by the creation calls, released when the device goes.
    std::vector<Owned*> made;
    int liveObjects = 0;

    void Log(const std::string& call) { calls.push_back(call); }
    // The calls whose text starts with prefix.
    std::vector<std::string> Calls(const std::string& prefix) const;
    // The lookup is const and so does not use up the entry: a failure set for a name stays in the
    // map until the test removes it.
    HRESULT Result(const std::string& name) const;

    // Reference counts are not kept. The device lives as long as the test that declares it, so a
    // Release by the backend cannot destroy it while the test still needs the log.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    HRESULT GetDirect3D(IDirect3D9** direct3d) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    // The device never reports itself lost, whatever failures holds, and this query leaves no
    // entry in calls.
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
    // Logged with the sampler, the state type and the value as decimal numbers, so a float passed
    // as its bit pattern shows up as a large integer.
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    // Logged with the sampler number and the name of the texture, or "null" when a texture is
    // unbound.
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
    // Logged by its name alone, without arguments, which lets tests compare the list of creations
    // exactly.
    HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override;
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT GetPixelShader(IDirect3DPixelShader9** shader) override;
    // Logged with the first register and the number of registers, not the number of floats: one
    // float4x4 counts as 4. The values themselves are found in vertexConstants.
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

    // The float registers last written per stage, register by register (4 floats each).
    std::map<UINT, std::vector<float>> vertexConstants;
    // Keyed by register number. Indexing a register that was never written inserts an empty
    // vector, so a test has to be sure of the write before it reads a single component.
    std::map<UINT, std::vector<float>> pixelConstants;
    IDirect3DSurface9* defaultBackBuffer;
    IDirect3DSurface9* defaultDepthStencil;
    // The surface a name was given to, for readable logs.
    std::string NameOf(const void* object) const;

    // Takes over a newly created object: made holds it from here on, and the same pointer comes
    // back so that a creation call can pass it out directly. T has to derive from both Owned and
    // IUnknown, or the conversions do not compile.
    template <typename T> T* Keep(T* object)
    {
        // The step through IUnknown matters: going straight from T to void would give the address
        // of the whole object, which need not be the address of its interface part.
        object->self = static_cast<const void*>(static_cast<IUnknown*>(object));
        made.push_back(object);
        return object;
    }
};

} // namespace Testing
