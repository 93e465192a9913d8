// The Direct3D 9 device: creation, resources, the setters that record state and the draws that apply it
// through the state manager.
#include "compat/d3d9/Device9.h"

#include "compat/d3d9/Conversions.h"
#include "compat/d3d9/CubeTexture9.h"
#include "compat/d3d9/Direct3D9.h"
#include "compat/d3d9/FormatTable.h"
#include "compat/d3d9/IndexBuffer9.h"
#include "compat/d3d9/Shader9.h"
#include "compat/d3d9/Surface9.h"
#include "compat/d3d9/Texture9.h"
#include "compat/d3d9/VertexBuffer9.h"
#include "compat/d3d9/VertexDeclaration9.h"
#include "compat/d3d9/VolumeTexture9.h"
#include "compat/win32/TestClock.h"
#include "compat/win32/WindowObject.h"

#include <SDL.h>

#include <cstring>
#include <string>

namespace compat
{
// These four functions need the full definition of Device9, so code that only forward-declares the
// class can use them to reach the device.
IDirect3DDevice9* DeviceInterface(Device9* device)
{
    return device;
}
void DeviceAddRef(Device9* device)
{
    device->AddRef();
}
void DeviceRelease(Device9* device)
{
    device->Release();
}
void DeviceForget(Device9* device, const void* object)
{
    device->Forget(object);
}

namespace
{
DWORD FloatBits(float f)
{
    // Render states are DWORDs, and float states travel as their bits: 1.0f becomes 0x3F800000.
    // Copying the bytes avoids reading a float through a pointer to another type.
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}

// From two samples up, the enumeration's value is the count itself, so 4 gives 4. Both none (0)
// and non-maskable (1) give 0, a surface without multisampling.
UINT SampleCount(D3DMULTISAMPLE_TYPE type)
{
    return type >= D3DMULTISAMPLE_2_SAMPLES ? type : 0;
}

// A getter's hand-out of a bound object, with the reference Direct3D adds.
template <class Object, class Interface> HRESULT HandOutBound(Object* bound, Interface** out)
{
    // An empty binding is a success that hands out null, unlike GetRenderTarget and
    // GetDepthStencilSurface, which return D3DERR_NOTFOUND.
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = bound;
    if (bound)
        bound->AddRef();
    return D3D_OK;
}

// Whether an object handed to a setter was made by another device. Direct3D refuses such objects; kept,
// one would stay bound here after it went, as only its own device hears of its destruction.
template <class Interface> bool MadeElsewhere(Interface* object, IDirect3DDevice9* device)
{
    // Null is nobody's object, so the setters can still use it to unbind.
    if (!object)
        return false;
    IDirect3DDevice9* owner = nullptr;
    if (FAILED(object->GetDevice(&owner)) || !owner)
        return true;
    // GetDevice added a reference, which is given back at once; after that the pointer is only
    // compared, not followed.
    owner->Release();
    return owner != device;
}

bool InRegisters(UINT start, UINT count, UINT size)
{
    // Subtracting avoids the overflow that start + count could have: start 1 with count 0xFFFFFFFF
    // would sum to 0 and pass. With size 16 and start 14, a count of 2 passes and 3 does not.
    return start <= size && count <= size - start;
}

// Copies whole registers of four floats, 16 bytes each, after the range check. The generation
// rises with every accepted write, even of equal values, so a reader that remembers the last
// number can tell that the file was written since.
HRESULT WriteConstants(float (*file)[4], UINT size, UINT start, const float* data, UINT count,
                       unsigned long long& generation)
{
    if (!data || !InRegisters(start, count, size))
        return D3DERR_INVALIDCALL;
    std::memcpy(file[start], data, count * 4 * sizeof(float));
    ++generation;
    return D3D_OK;
}

HRESULT ReadConstants(const float (*file)[4], UINT size, UINT start, float* data, UINT count)
{
    if (!data || !InRegisters(start, count, size))
        return D3DERR_INVALIDCALL;
    std::memcpy(data, file[start], count * 4 * sizeof(float));
    return D3D_OK;
}

// The compiler keeps integer and boolean constants in float registers, so the 16 integer and 16 boolean
// registers have no reader; their setters accept what Direct3D accepts.
HRESULT CheckUnreadRegisters(const void* data, UINT start, UINT count)
{
    // A range must lie within the 16 registers: start 12 with count 4 is accepted, with count 5
    // refused. The values are not kept.
    return data && InRegisters(start, count, 16) ? D3D_OK : D3DERR_INVALIDCALL;
}
} // namespace

// Fills in the defaults, checks the request, makes a GL 3.3 core context on the window, then
// builds the swap chain, the optional depth buffer and the initial state. On failure it returns
// null, with the reason in result.
Device9* Device9::Create(Direct3D9* direct3d, HWND handle, SDL_Window* window,
                         const D3DPRESENT_PARAMETERS& requested, HRESULT& result)
{
    // The defaults go into a copy, while the caller's values stay in requested for the fullscreen
    // check below.
    D3DPRESENT_PARAMETERS p = requested;
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    // A size of 0 means the window's size, and at least 1, so the back buffer is never made empty.
    if (p.BackBufferWidth == 0)
        p.BackBufferWidth = static_cast<UINT>(windowWidth > 0 ? windowWidth : 1);
    if (p.BackBufferHeight == 0)
        p.BackBufferHeight = static_cast<UINT>(windowHeight > 0 ? windowHeight : 1);
    if (p.BackBufferFormat == D3DFMT_UNKNOWN)
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
    if (p.BackBufferCount == 0)
        p.BackBufferCount = 1;
    const FormatInfo* colour = direct3d->Format(p.BackBufferFormat);
    const FormatInfo* depth = p.EnableAutoDepthStencil ? direct3d->Format(p.AutoDepthStencilFormat) : nullptr;
    const UINT samples = SampleCount(p.MultiSampleType);
    // Set before the checks, so that each early return below them already carries this error. The
    // context and success paths overwrite it.
    result = D3DERR_INVALIDCALL;
    // The depth format must allow the same sample count as the colour format, because both are
    // bound together. Fullscreen needs an explicit size, which is why this tests the request and
    // not the copy with its defaults filled in.
    if (!colour || !colour->renderTarget || (p.EnableAutoDepthStencil && (!depth || !depth->depth)) ||
        samples > direct3d->MaxSamples(colour) || (depth && samples > direct3d->MaxSamples(depth)) ||
        p.BackBufferCount > 3 ||
        (!p.Windowed && (requested.BackBufferWidth == 0 || requested.BackBufferHeight == 0)))
        return nullptr;

    // SDL reads these attributes when it creates a context, so they must be set before that call.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
    {
        result = D3DERR_NOTAVAILABLE;
        return nullptr;
    }
    SDL_GL_MakeCurrent(window, context);
    if (!p.Windowed)
    {
        SDL_SetWindowSize(window, static_cast<int>(p.BackBufferWidth), static_cast<int>(p.BackBufferHeight));
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
    }
    // Every interval other than immediate waits for one refresh.
    SDL_GL_SetSwapInterval(p.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);

    Device9* device = new Device9();
    // The destructor uses the Direct3D object, the handle, the window and the context, so all are
    // set before the first step that can fail. The reference taken here is the one it releases.
    device->direct3d = direct3d;
    direct3d->AddRef();
    device->handle = handle;
    device->window = window;
    device->context = context;
    device->parameters = p;
    device->manager.Create();
    HRESULT made = device->swapChain.Create(device, p.BackBufferWidth, p.BackBufferHeight, colour, samples);
    if (SUCCEEDED(made) && depth)
        device->autoDepthStencil =
            Surface9::CreateRenderbuffer(device, device, p.BackBufferWidth, p.BackBufferHeight, depth,
                                         samples, D3DUSAGE_DEPTHSTENCIL, made);
    // Release ends the half-built device through the destructor, which deletes the context and
    // returns the reference on the Direct3D object.
    if (FAILED(made))
    {
        device->Release();
        result = made;
        return nullptr;
    }
    // Comes after the swap chain and the depth buffer: it binds the back buffer, takes its size
    // for the viewport and turns depth testing on only if the automatic depth buffer exists.
    device->ResetStates();
    // A close request destroys the window while the device lives on: its context stays current.
    WatchWindowGoing(handle, device, [device] { device->WindowGoing(); });
    result = D3D_OK;
    return device;
}

Device9::~Device9()
{
    // The window callback holds a plain pointer to this device, so it is removed before anything
    // is torn down.
    ForgetWindowGoing(handle, this);
    // The surfaces and the state manager delete GL objects, which needs this device's context to
    // be current.
    MakeCurrent();
    swapChain.Destroy();
    if (autoDepthStencil)
        autoDepthStencil->Destroy();
    manager.Destroy();
    SDL_GL_MakeCurrent(Drawable(), nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    if (standIn)
        SDL_DestroyWindow(standIn);
    // Comes last, after every step that might still need the Direct3D object.
    direct3d->Release();
}

ULONG Device9::Release()
{
    // The count is kept in a local variable because the member is gone once the object is deleted.
    ULONG left = --references;
    if (left == 0)
        delete this;
    return left;
}

void Device9::MakeCurrent()
{
    // Destroying the device window makes the context not current, so the check below also catches that.
    if (SDL_GL_GetCurrentContext() != context)
        SDL_GL_MakeCurrent(Drawable(), static_cast<SDL_GLContext>(context));
}

// Runs when the device window is about to go, and moves the context to the window that Drawable
// gives. If another context is current it does nothing; MakeCurrent switches at the device's next
// GL call.
void Device9::WindowGoing()
{
    // The objects' own calls (locks, releases) assume the context that was current.
    if (SDL_GL_GetCurrentContext() == context)
        SDL_GL_MakeCurrent(Drawable(), static_cast<SDL_GLContext>(context));
}

SDL_Window* Device9::Drawable()
{
    // SDL frees a destroyed window: once the handle no longer leads to it, the pointer must not be used.
    if (!standIn && SdlWindowOf(handle) != window)
    {
        // A context needs a window to be current on, so a hidden one of one pixel takes over. It
        // replaces the device window for good: once it exists, the handle is no longer looked up,
        // and Present stops showing frames.
        standIn = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        window = standIn;
    }
    return window;
}

// Sets Direct3D's defaults for the states listed and marks them for the next draw. States not
// listed keep the value they had, and so do texture bindings, streams and shaders.
void Device9::ResetStates()
{
    DWORD* rs = state.renderStates;
    // Depth testing starts on only when the device made its own depth buffer.
    rs[D3DRS_ZENABLE] = autoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_DITHERENABLE] = FALSE;
    rs[D3DRS_ALPHABLENDENABLE] = FALSE;
    rs[D3DRS_STENCILENABLE] = FALSE;
    rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILREF] = 0;
    rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
    rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    // A float state, so it is stored as bits. The two depth biases below are floats too, but the
    // bits of 0.0f are plain 0.
    rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    // One bit each for red, green, blue and alpha.
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_SCISSORTESTENABLE] = FALSE;
    rs[D3DRS_SLOPESCALEDEPTHBIAS] = 0;
    rs[D3DRS_DEPTHBIAS] = 0;
    rs[D3DRS_SEPARATEALPHABLENDENABLE] = FALSE;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
    for (bool& d : state.renderStateDirty)
        d = true;
    state.renderStatesDirty = true;
    for (DWORD* ss : state.samplerStates)
    {
        ss[D3DSAMP_ADDRESSU] = ss[D3DSAMP_ADDRESSV] = ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_BORDERCOLOR] = 0;
        ss[D3DSAMP_MAGFILTER] = ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        ss[D3DSAMP_MIPMAPLODBIAS] = 0;
        ss[D3DSAMP_MAXMIPLEVEL] = 0;
        ss[D3DSAMP_MAXANISOTROPY] = 1;
    }
    // One bit for each unit: with 4 units, 1 shifted by 4 less 1 is 15, the low four bits. The
    // unit count must stay below 32 for the shift to be defined.
    state.samplersDirty = (1u << kSamplerUnits) - 1;
    state.renderTargets[0] = swapChain.BackBuffer();
    state.depthStencil = autoDepthStencil;
    state.targetsDirty = true;
    SetFullViewport(swapChain.BackBuffer());
}

void Device9::SetFullViewport(const Surface9* target)
{
    // Covers the whole target with the full depth range from 0 to 1. One flag serves both the
    // viewport and the scissor rectangle.
    state.viewport = {0, 0, target->Width(), target->Height(), 0.0f, 1.0f};
    state.scissor = {0, 0, static_cast<LONG>(target->Width()), static_cast<LONG>(target->Height())};
    state.viewportDirty = true;
}

// Removes a dying object from every binding. The setters store plain pointers and take no
// reference, so without this a later draw or getter would use freed memory. Each new kind of
// binding needs its own check here.
void Device9::Forget(const void* object)
{
    // The loop has no early exit, since one texture may be bound to several units. Objects are
    // matched by address, so the pointer passed in must equal the one the state holds.
    for (UINT unit = 0; unit < kSamplerUnits; ++unit)
        if (state.textures[unit] == object)
        {
            state.textures[unit] = nullptr;
            state.texturesDirty |= 1u << unit;
        }
    for (UINT i = 0; i < kMaxRenderTargets; ++i)
        if (state.renderTargets[i] == object)
        {
            // A destroyed target 0 leaves the back buffer bound, as target 0 can never be empty.
            state.renderTargets[i] = i == 0 ? swapChain.BackBuffer() : nullptr;
            state.targetsDirty = true;
        }
    if (state.depthStencil == object)
    {
        state.depthStencil = nullptr;
        state.targetsDirty = true;
    }
    // A buffer may feed several streams. Only the pointer is cleared; the stream's offset and
    // stride stay.
    for (DeviceState::Stream& s : state.streams)
        if (s.buffer == object)
        {
            s.buffer = nullptr;
            state.inputDirty = true;
        }
    if (state.indices == object)
        state.indices = nullptr, state.inputDirty = true;
    if (state.declaration == object)
        state.declaration = nullptr, state.inputDirty = true;
    // Shaders have no dirty flag, neither here nor in their setters; the state manager is told
    // through ForgetShader below.
    if (state.vertexShader == object)
        state.vertexShader = nullptr;
    if (state.pixelShader == object)
        state.pixelShader = nullptr;
    manager.ForgetSurface(object);
    manager.ForgetShader(object);
}

HRESULT Device9::GetDirect3D(IDirect3D9** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    // The caller owns this reference and must release it.
    direct3d->AddRef();
    *out = direct3d;
    return D3D_OK;
}

HRESULT Device9::GetDeviceCaps(D3DCAPS9* caps)
{
    if (!caps)
        return D3DERR_INVALIDCALL;
    direct3d->FillCaps(*caps);
    return D3D_OK;
}

HRESULT Device9::BeginScene()
{
    // The flag only makes BeginScene and EndScene alternate; the draw methods do not test it.
    if (inScene)
        return D3DERR_INVALIDCALL;
    inScene = true;
    return D3D_OK;
}

HRESULT Device9::EndScene()
{
    if (!inScene)
        return D3DERR_INVALIDCALL;
    inScene = false;
    // Hands the scene's commands to the driver without waiting for them to finish.
    glFlush();
    return D3D_OK;
}

// The rectangles, the other window and the dirty region are ignored: the swap chain presents to
// the device's own window.
HRESULT Device9::Present(const RECT*, const RECT*, HWND, const void*)
{
    MakeCurrent();
    if (!standIn) // else the window is gone: nothing to show the frame in
        swapChain.Present(window, blitter);
    // Advances once per call, even when the window is gone and nothing was shown.
    compat::AdvanceTestClock();
    return D3D_OK;
}

HRESULT Device9::Clear(DWORD count, const void* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    MakeCurrent();
    // The rectangles arrive as an untyped pointer; D3DRECT and RECT are both four LONGs in the
    // order left, top, right, bottom, so the cast reads either.
    return blitter.Clear(count, static_cast<const RECT*>(rects), flags, color, z, stencil);
}

HRESULT Device9::GetBackBuffer(UINT chain, UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface)
{
    // There is one swap chain and one back buffer surface, so every index below the requested
    // count hands out the same surface.
    if (!surface || chain != 0 || index >= parameters.BackBufferCount)
        return D3DERR_INVALIDCALL;
    swapChain.BackBuffer()->AddRef();
    *surface = swapChain.BackBuffer();
    return D3D_OK;
}

HRESULT Device9::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples,
                                    DWORD, BOOL, IDirect3DSurface9** surface, HANDLE*)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    const FormatInfo* info = direct3d->Format(format);
    // The sample type is compared as a count with what the format allows. Zero sizes and formats
    // that cannot be rendered to are refused before GL is touched.
    if (!info || !info->renderTarget || width == 0 || height == 0 ||
        SampleCount(samples) > direct3d->MaxSamples(info))
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    HRESULT result;
    *surface = Surface9::CreateRenderbuffer(this, nullptr, width, height, info, SampleCount(samples),
                                            D3DUSAGE_RENDERTARGET, result);
    return result;
}

HRESULT Device9::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                           D3DMULTISAMPLE_TYPE samples, DWORD, BOOL,
                                           IDirect3DSurface9** surface, HANDLE*)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    const FormatInfo* info = direct3d->Format(format);
    // Like CreateRenderTarget, but the format must hold depth instead of being renderable as
    // colour.
    if (!info || !info->depth || width == 0 || height == 0 ||
        SampleCount(samples) > direct3d->MaxSamples(info))
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    HRESULT result;
    *surface = Surface9::CreateRenderbuffer(this, nullptr, width, height, info, SampleCount(samples),
                                            D3DUSAGE_DEPTHSTENCIL, result);
    return result;
}

HRESULT Device9::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    Surface9* s = static_cast<Surface9*>(surface);
    // The owner is checked before Usage is read, because the cast to Surface9 holds only for this
    // device's own surfaces. Target 0 cannot be null, while null empties the other slots.
    if (index >= kMaxRenderTargets || (index == 0 && !s) || MadeElsewhere(surface, this) ||
        (s && !(s->Usage() & D3DUSAGE_RENDERTARGET)))
        return D3DERR_INVALIDCALL;
    state.renderTargets[index] = s;
    state.targetsDirty = true;
    // A new target 0 resets the viewport and the scissor rectangle to its whole size.
    if (index == 0)
        SetFullViewport(s);
    return D3D_OK;
}

HRESULT Device9::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    if (!surface || index >= kMaxRenderTargets)
        return D3DERR_INVALIDCALL;
    *surface = state.renderTargets[index];
    // An empty slot still writes null to the caller before the error is returned.
    if (!*surface)
        return D3DERR_NOTFOUND;
    (*surface)->AddRef();
    return D3D_OK;
}

HRESULT Device9::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    Surface9* s = static_cast<Surface9*>(surface);
    // Null is accepted and leaves the device without depth and stencil; Clear then refuses those
    // flags.
    if (MadeElsewhere(surface, this) || (s && !s->Format()->depth))
        return D3DERR_INVALIDCALL;
    state.depthStencil = s;
    state.targetsDirty = true;
    return D3D_OK;
}

HRESULT Device9::GetDepthStencilSurface(IDirect3DSurface9** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = state.depthStencil;
    if (!*surface)
        return D3DERR_NOTFOUND;
    (*surface)->AddRef();
    return D3D_OK;
}

HRESULT Device9::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                             const RECT* destRect, D3DTEXTUREFILTERTYPE filter)
{
    MakeCurrent();
    return blitter.StretchRect(static_cast<Surface9*>(source), sourceRect, static_cast<Surface9*>(dest),
                               destRect, filter);
}

HRESULT Device9::SetViewport(const D3DVIEWPORT9* viewport)
{
    // Only an empty viewport is refused; its position is not compared with the target's size.
    if (!viewport || viewport->Width == 0 || viewport->Height == 0)
        return D3DERR_INVALIDCALL;
    state.viewport = *viewport;
    state.viewportDirty = true;
    return D3D_OK;
}

HRESULT Device9::GetViewport(D3DVIEWPORT9* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = state.viewport;
    return D3D_OK;
}

HRESULT Device9::SetScissorRect(const RECT* rect)
{
    // An empty rectangle is accepted and only an inverted one refused. Setting it marks the
    // viewport flag, which the two share.
    if (!rect || rect->right < rect->left || rect->bottom < rect->top)
        return D3DERR_INVALIDCALL;
    state.scissor = *rect;
    state.viewportDirty = true;
    return D3D_OK;
}

HRESULT Device9::GetScissorRect(RECT* rect)
{
    if (!rect)
        return D3DERR_INVALIDCALL;
    *rect = state.scissor;
    return D3D_OK;
}

HRESULT Device9::SetRenderState(D3DRENDERSTATETYPE which, DWORD value)
{
    // The cast turns negative values into large ones, so this one test keeps the array index in
    // range.
    if (static_cast<UINT>(which) >= D3D_RENDERSTATE_COUNT)
        return D3DERR_INVALIDCALL;
    // Setting a state to the value it already has costs the next draw nothing.
    if (state.renderStates[which] != value)
    {
        state.renderStates[which] = value;
        manager.Invalidate(which);
    }
    return D3D_OK;
}

HRESULT Device9::GetRenderState(D3DRENDERSTATETYPE which, DWORD* value)
{
    if (!value || static_cast<UINT>(which) >= D3D_RENDERSTATE_COUNT)
        return D3DERR_INVALIDCALL;
    *value = state.renderStates[which];
    return D3D_OK;
}

HRESULT Device9::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    // Sampler numbers are mapped to the device's own units, and a negative unit means there is
    // none for that number. The sign must be tested before the unit is used as an index or a
    // shift.
    int unit = SamplerUnit(sampler);
    if (unit < 0 || static_cast<UINT>(type) >= D3D_SAMPLERSTATE_COUNT)
        return D3DERR_INVALIDCALL;
    if (state.samplerStates[unit][type] != value)
    {
        state.samplerStates[unit][type] = value;
        state.samplersDirty |= 1u << unit;
    }
    return D3D_OK;
}

HRESULT Device9::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    int unit = SamplerUnit(sampler);
    if (!value || unit < 0 || static_cast<UINT>(type) >= D3D_SAMPLERSTATE_COUNT)
        return D3DERR_INVALIDCALL;
    *value = state.samplerStates[unit][type];
    return D3D_OK;
}

HRESULT Device9::SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture)
{
    int unit = SamplerUnit(sampler);
    if (unit < 0 || MadeElsewhere(texture, this))
        return D3DERR_INVALIDCALL;
    if (state.textures[unit] != texture)
    {
        // The texture is stored without a reference; Forget clears the unit when the texture is
        // destroyed.
        state.textures[unit] = texture;
        state.texturesDirty |= 1u << unit;
    }
    return D3D_OK;
}

HRESULT Device9::GetTexture(DWORD sampler, IDirect3DBaseTexture9** texture)
{
    int unit = SamplerUnit(sampler);
    if (unit < 0)
        return D3DERR_INVALIDCALL;
    return HandOutBound(state.textures[unit], texture);
}

namespace
{
// The checks every texture kind makes; null with the result when the request cannot be met.
const FormatInfo* CheckTexture(const FormatInfo* info, DWORD usage, D3DPOOL pool, UINT width, UINT height,
                               UINT depth, UINT limit, HRESULT& result)
{
    // The error is set first for all the early returns and replaced by success only at the end.
    // The limit applies to each dimension; 2D and cube textures pass a depth of 1.
    result = D3DERR_INVALIDCALL;
    if (!info || width == 0 || height == 0 || depth == 0 || width > limit || height > limit || depth > limit)
        return nullptr;
    // Textures that are drawn to must be in the default pool, and their format must support that
    // use.
    if ((usage & D3DUSAGE_RENDERTARGET) && (!info->renderTarget || pool != D3DPOOL_DEFAULT))
        return nullptr;
    if ((usage & D3DUSAGE_DEPTHSTENCIL) && (!info->depth || pool != D3DPOOL_DEFAULT))
        return nullptr;
    result = D3D_OK;
    return info;
}

HRESULT AllocationResult(GLenum error)
{
    // Running out of memory has its own result, so that a caller can tell it from a bad request;
    // any other GL error counts as an invalid call.
    return error == GL_NO_ERROR        ? D3D_OK
           : error == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY
                                       : D3DERR_INVALIDCALL;
}
} // namespace

HRESULT Device9::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                               D3DPOOL pool, IDirect3DTexture9** texture, HANDLE*)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // The texture creators share these steps: check the request against the caps, make the context
    // current, construct the object, then allocate its storage. The level count is not checked
    // here but passed to the storage.
    HRESULT result;
    D3DCAPS9 caps;
    direct3d->FillCaps(caps);
    const FormatInfo* info =
        CheckTexture(direct3d->Format(format), usage, pool, width, height, 1, caps.MaxTextureWidth, result);
    if (!info)
        return result;
    MakeCurrent();
    Texture9* t = new Texture9(this, width, height, levels, usage, info, pool);
    // Allocation is separate from construction because a constructor cannot return a result. On
    // failure the release drops the new object, and the caller's pointer stays null.
    result = AllocationResult(t->storage.Allocate());
    if (FAILED(result))
        t->Release();
    else
        *texture = t;
    return result;
}

HRESULT Device9::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                     D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** texture,
                                     HANDLE*)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    HRESULT result;
    D3DCAPS9 caps;
    direct3d->FillCaps(caps);
    // A volume has its own, usually smaller, limit, which applies to the depth as well.
    const FormatInfo* info = CheckTexture(direct3d->Format(format), usage, pool, width, height, depth,
                                          caps.MaxVolumeExtent, result);
    if (!info)
        return result;
    if (info->compressed || info->depth || (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)))
        return D3DERR_INVALIDCALL; // volumes are neither compressed nor rendered to here, as in Direct3D 9
    MakeCurrent();
    VolumeTexture9* t = new VolumeTexture9(this, width, height, depth, levels, usage, info, pool);
    result = AllocationResult(t->storage.Allocate());
    if (FAILED(result))
        t->Release();
    else
        *texture = t;
    return result;
}

HRESULT Device9::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                   IDirect3DCubeTexture9** texture, HANDLE*)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    HRESULT result;
    D3DCAPS9 caps;
    direct3d->FillCaps(caps);
    // The edge serves as both width and height, so the faces are square.
    const FormatInfo* info =
        CheckTexture(direct3d->Format(format), usage, pool, edge, edge, 1, caps.MaxTextureWidth, result);
    if (!info)
        return result;
    MakeCurrent();
    CubeTexture9* t = new CubeTexture9(this, edge, levels, usage, info, pool);
    result = AllocationResult(t->storage.Allocate());
    if (FAILED(result))
        t->Release();
    else
        *texture = t;
    return result;
}

HRESULT Device9::CreateVertexBuffer(UINT length, DWORD usage, DWORD, D3DPOOL pool,
                                    IDirect3DVertexBuffer9** buffer, HANDLE*)
{
    if (!buffer || length == 0)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    VertexBuffer9* b = new VertexBuffer9(this, length, usage, pool);
    // The storage is invalid when GL had no memory for the buffer. A refused argument leaves the
    // caller's pointer as it was, but this failure sets it to null.
    if (!b->storage.Valid())
    {
        b->Release();
        *buffer = nullptr;
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *buffer = b;
    return D3D_OK;
}

HRESULT Device9::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                   IDirect3DIndexBuffer9** buffer, HANDLE*)
{
    // The length is in bytes, not indices. The format must be one of the two index formats, as it
    // decides the index size that the draw's range check uses.
    if (!buffer || length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    IndexBuffer9* b = new IndexBuffer9(this, length, usage, format, pool);
    if (!b->storage.Valid())
    {
        b->Release();
        *buffer = nullptr;
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *buffer = b;
    return D3D_OK;
}

HRESULT Device9::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                         IDirect3DVertexDeclaration9** declaration)
{
    if (!declaration)
        return D3DERR_INVALIDCALL;
    HRESULT result;
    *declaration = VertexDeclaration9::Create(this, elements, result);
    return result;
}

HRESULT Device9::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    if (MadeElsewhere(declaration, this))
        return D3DERR_INVALIDCALL;
    state.declaration = static_cast<VertexDeclaration9*>(declaration);
    // Marked even when the same declaration is set again, unlike textures and render states.
    state.inputDirty = true;
    return D3D_OK;
}

HRESULT Device9::GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration)
{
    return HandOutBound(state.declaration, declaration);
}

HRESULT Device9::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    if (stream >= kMaxStreams || MadeElsewhere(buffer, this))
        return D3DERR_INVALIDCALL;
    // Replaces buffer, offset and stride together. A null buffer empties the stream, and no
    // reference is taken.
    state.streams[stream] = {static_cast<VertexBuffer9*>(buffer), offset, stride};
    state.inputDirty = true;
    return D3D_OK;
}

HRESULT Device9::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride)
{
    if (stream >= kMaxStreams || !buffer || !offset || !stride)
        return D3DERR_INVALIDCALL;
    // An empty stream returns null together with the offset and stride last set.
    const DeviceState::Stream& s = state.streams[stream];
    *buffer = s.buffer;
    if (*buffer)
        (*buffer)->AddRef();
    *offset = s.offset;
    *stride = s.stride;
    return D3D_OK;
}

HRESULT Device9::SetIndices(IDirect3DIndexBuffer9* indices)
{
    if (MadeElsewhere(indices, this))
        return D3DERR_INVALIDCALL;
    state.indices = static_cast<IndexBuffer9*>(indices);
    state.inputDirty = true;
    return D3D_OK;
}

HRESULT Device9::GetIndices(IDirect3DIndexBuffer9** indices)
{
    return HandOutBound(state.indices, indices);
}

namespace
{
// Compiles a new shader object's code and hands the object out only when the code was accepted.
template <class Shader, class Interface>
HRESULT HandOutShader(Shader* created, const DWORD* function, ShaderCode::Stage stage, Interface** shader)
{
    std::string log;
    // Compiling needs the context, so both callers make it current first. When the code is
    // refused, the release drops the new object and the caller's pointer stays null.
    if (!created->object.Create(function, stage, log))
    {
        created->Release();
        return D3DERR_INVALIDCALL;
    }
    *shader = created;
    return D3D_OK;
}
} // namespace

HRESULT Device9::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader)
{
    if (!shader)
        return D3DERR_INVALIDCALL;
    *shader = nullptr;
    MakeCurrent();
    return HandOutShader(new VertexShader9(this), function, ShaderCode::Vertex, shader);
}

HRESULT Device9::SetVertexShader(IDirect3DVertexShader9* shader)
{
    if (MadeElsewhere(shader, this))
        return D3DERR_INVALIDCALL;
    // Only the pointer is recorded; a draw picks it up through the state manager.
    state.vertexShader = static_cast<VertexShader9*>(shader);
    return D3D_OK;
}

HRESULT Device9::GetVertexShader(IDirect3DVertexShader9** shader)
{
    return HandOutBound(state.vertexShader, shader);
}

HRESULT Device9::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader)
{
    if (!shader)
        return D3DERR_INVALIDCALL;
    *shader = nullptr;
    MakeCurrent();
    return HandOutShader(new PixelShader9(this), function, ShaderCode::Pixel, shader);
}

HRESULT Device9::SetPixelShader(IDirect3DPixelShader9* shader)
{
    if (MadeElsewhere(shader, this))
        return D3DERR_INVALIDCALL;
    state.pixelShader = static_cast<PixelShader9*>(shader);
    return D3D_OK;
}

HRESULT Device9::GetPixelShader(IDirect3DPixelShader9** shader)
{
    return HandOutBound(state.pixelShader, shader);
}

HRESULT Device9::SetVertexShaderConstantF(UINT start, const float* data, UINT count)
{
    // The two stages have separate register files, sizes and generations, so writing vertex
    // constants does not mark the pixel constants as changed.
    return WriteConstants(state.vertexConstants, kVertexConstants, start, data, count,
                          state.vertexGeneration);
}

HRESULT Device9::GetVertexShaderConstantF(UINT start, float* data, UINT count)
{
    return ReadConstants(state.vertexConstants, kVertexConstants, start, data, count);
}

HRESULT Device9::SetVertexShaderConstantI(UINT start, const int* data, UINT count)
{
    return CheckUnreadRegisters(data, start, count);
}

HRESULT Device9::SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count)
{
    return CheckUnreadRegisters(data, start, count);
}

HRESULT Device9::SetPixelShaderConstantF(UINT start, const float* data, UINT count)
{
    return WriteConstants(state.pixelConstants, kPixelConstants, start, data, count, state.pixelGeneration);
}

HRESULT Device9::GetPixelShaderConstantF(UINT start, float* data, UINT count)
{
    return ReadConstants(state.pixelConstants, kPixelConstants, start, data, count);
}

HRESULT Device9::SetPixelShaderConstantI(UINT start, const int* data, UINT count)
{
    return CheckUnreadRegisters(data, start, count);
}

HRESULT Device9::SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count)
{
    return CheckUnreadRegisters(data, start, count);
}

// Issues a draw in pieces and flushes after each kPrimitivesPerFlush primitives, counted across
// draws. The callback gets the first vertex or index, relative to the draw's start, and how many
// to use.
template <class Draw> void Device9::DrawInParts(D3DPRIMITIVETYPE type, UINT primitives, Draw draw)
{
    // Only lists can be cut anywhere between their primitives; a strip or fan goes as one part.
    const unsigned long long perPrimitive = VertexCount(type, 1);
    const bool list = type == D3DPT_POINTLIST || type == D3DPT_LINELIST || type == D3DPT_TRIANGLELIST;
    unsigned long long done = 0;
    while (done < primitives)
    {
        unsigned long long part = primitives - done;
        // With a limit of 1000 and 900 unflushed, a list of 250 triangles goes as 100 (first 0,
        // count 300), a flush, then 150 (first 300, count 450). The counter is below the limit
        // whenever this line runs, so each part holds at least one primitive and the loop ends.
        if (list && part > kPrimitivesPerFlush - unflushedPrimitives)
            part = kPrimitivesPerFlush - unflushedPrimitives;
        // A strip or fan is drawn in the first pass, so its start is 0 and its count covers all
        // its primitives. It may carry the counter past the limit, which the check below resets.
        draw(done * perPrimitive, list ? part * perPrimitive : VertexCount(type, primitives));
        done += part;
        unflushedPrimitives += part;
        if (unflushedPrimitives >= kPrimitivesPerFlush)
        {
            glFlush();
            unflushedPrimitives = 0;
        }
    }
}

HRESULT Device9::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    const GLenum mode = ConvertPrimitiveType(type);
    if (mode == GL_NONE)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    // State is applied before the count is looked at, so a draw of zero primitives still fails
    // when the state cannot be drawn with.
    if (!manager.ApplyForDraw())
        return D3DERR_INVALIDCALL;
    const unsigned long long count = VertexCount(type, primitiveCount);
    if (count == 0)
        return D3D_OK;
    // GL takes both as signed 32-bit numbers. A list of 0x30000000 triangles needs 0x90000000
    // vertices, which would turn negative, so it is refused.
    if (count > 0x7FFFFFFF || startVertex > 0x7FFFFFFF)
        return D3DERR_INVALIDCALL;
    DrawInParts(
        type, primitiveCount,
        [&](unsigned long long first, unsigned long long vertices)
        { glDrawArrays(mode, static_cast<GLint>(startVertex + first), static_cast<GLsizei>(vertices)); });
    // Done after the draw and only when something was drawn; refused and empty draws return
    // earlier.
    manager.MarkTargetsWritten();
    return D3D_OK;
}

// The lowest index and the vertex count, which Direct3D passes as hints, are not used.
HRESULT Device9::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT, UINT, UINT startIndex,
                                      UINT primitiveCount)
{
    const GLenum mode = ConvertPrimitiveType(type);
    if (mode == GL_NONE || !state.indices)
        return D3DERR_INVALIDCALL;
    const unsigned long long count = VertexCount(type, primitiveCount);
    const UINT size = state.indices->IndexSize();
    // In 64 bits, so that a huge first index or count cannot wrap past the end of the buffer.
    if ((startIndex + count) * size > state.indices->storage.Size())
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    if (!manager.ApplyForDraw())
        return D3DERR_INVALIDCALL;
    if (count == 0)
        return D3D_OK;
    const GLenum indexType = state.indices->IndexType();
    DrawInParts(type, primitiveCount,
                [&](unsigned long long first, unsigned long long indices)
                {
                    // GL reads the pointer argument as a byte offset into the bound index buffer,
                    // hence the multiplication by the index size. The base vertex is added to each
                    // index and may be negative.
                    glDrawElementsBaseVertex(
                        mode, static_cast<GLsizei>(indices), indexType,
                        reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex + first) * size),
                        baseVertexIndex);
                });
    manager.MarkTargetsWritten();
    return D3D_OK;
}
} // namespace compat
