// The Direct3D object. Creating it makes a hidden window with a GL context once, to learn what the GL
// implementation offers.
#include "compat/d3d9/Direct3D9.h"

#include "compat/d3d9/Device9.h"
#include "compat/win32/WindowObject.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace compat
{
// Answers an application's questions about the adapter and creates devices, using limits read from
// GL once. Create starts SDL video, makes a throwaway context, copies what it learns into the new
// object and destroys the context again, so later queries about formats, sample counts and caps
// need no current context. Format is the gate for format checks, and MaxSamples looks up the table
// LearnSampleCounts filled. Display modes are instead asked of SDL at each call. The object holds
// one reference on SDL's video subsystem, taken in Create and given back in the destructor.
Direct3D9* Direct3D9::Create()
{
    // The software rasteriser gathers each frame's triangles in blocks of memory it frees when the frame is
    // drawn: tens of megabytes for a wall of small cubes. Left to itself, the C library hands the top of the
    // heap back to the system at every such free and has it faulted in again, page by page, in the next
    // frame (a third of the drawing thread's time for that wall). Freed memory stays with the process.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nullptr;
    // Making the probe context current replaces whatever the calling thread had, so the old pair
    // is kept and restored below.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both. They also stay set for GL windows and contexts made later.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = probe ? SDL_GL_CreateContext(probe) : nullptr;
    Direct3D9* d3d = nullptr;
    if (context)
    {
        SDL_GL_MakeCurrent(probe, context);
        // Without S3TC only the compressed formats are missing; the device works without them.
        if (epoxy_gl_version() >= 33 &&
            (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control")))
        {
            // Everything from here to the renderer name queries GL and needs the probe context
            // current. If the version test failed, d3d stays null and Create returns null after
            // the same clean-up.
            d3d = new Direct3D9();
            d3d->s3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
            d3d->LearnSampleCounts();
            GLint value = 0;
            glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
            d3d->maxTextureSize = static_cast<UINT>(value);
            glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &value);
            d3d->max3DTextureSize = static_cast<UINT>(value);
            if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
            {
                // Stays 1, meaning no anisotropic filtering, if the query writes nothing.
                GLfloat a = 1;
                glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &a);
                d3d->maxAnisotropy = static_cast<UINT>(a);
            }
            const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            std::snprintf(d3d->renderer, sizeof(d3d->renderer), "OpenGL %s", name ? name : "");
        }
        // The previous context comes back before the probe's is deleted, so the thread is not left
        // without one. With no previous context both values are null, which just releases the
        // probe.
        SDL_GL_MakeCurrent(previousWindow, previousContext);
        SDL_GL_DeleteContext(context);
    }
    if (probe)
        SDL_DestroyWindow(probe);
    // On failure no object exists whose destructor would give back the SDL_InitSubSystem
    // reference, so it is dropped here.
    if (!d3d)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return d3d;
}

// Fills maxSamples with the largest sample count of each format that can be a render target or
// depth buffer. Other formats get no entry, which MaxSamples reports as 0. Must run with a GL
// context current.
void Direct3D9::LearnSampleCounts()
{
    GLint limit = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &limit);
    const bool query = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_internalformat_query");
    UINT count = 0;
    const FormatInfo* formats = AllFormats(count);
    for (UINT i = 0; i < count; ++i)
    {
        const FormatInfo& f = formats[i];
        if (!f.renderTarget && !f.depth)
            continue;
        // Without the per-format query, the general GL_MAX_SAMPLES limit stands for every format.
        GLint most = limit;
        if (query)
        {
            // GL lists the sample counts it makes renderbuffers of the format with, the largest first.
            GLint n = 0;
            glGetInternalformativ(GL_RENDERBUFFER, f.internalFormat, GL_NUM_SAMPLE_COUNTS, 1, &n);
            // With the query, a format that lists no counts ends at 0 and not at the general
            // limit. A list of 8, 4, 2 gives 8.
            most = 0;
            if (n > 0)
            {
                std::vector<GLint> counts(static_cast<size_t>(n));
                glGetInternalformativ(GL_RENDERBUFFER, f.internalFormat, GL_SAMPLES, n, counts.data());
                most = *std::max_element(counts.begin(), counts.end());
            }
        }
        maxSamples[f.format] = static_cast<UINT>(most > 0 ? most : 0);
    }
}

const FormatInfo* Direct3D9::Format(D3DFORMAT format) const
{
    const FormatInfo* info = FindFormat(format);
    // A compressed format without S3TC gives null just like an unknown one, so callers need only
    // one test.
    return info && (!info->compressed || s3tc) ? info : nullptr;
}

UINT Direct3D9::MaxSamples(const FormatInfo* format) const
{
    auto it = format ? maxSamples.find(format->format) : maxSamples.end();
    return it == maxSamples.end() ? 0 : it->second;
}

Direct3D9::~Direct3D9()
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

ULONG Direct3D9::Release()
{
    // The count is copied first because members may not be read after delete this.
    ULONG left = --references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT Direct3D9::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier)
{
    if (adapter != 0 || !identifier)
        return D3DERR_INVALIDCALL;
    std::memset(identifier, 0, sizeof(*identifier));
    std::snprintf(identifier->Driver, sizeof(identifier->Driver), "korvan-gl");
    std::snprintf(identifier->Description, sizeof(identifier->Description), "%s", renderer);
    std::snprintf(identifier->DeviceName, sizeof(identifier->DeviceName), "\\\\.\\DISPLAY1");
    return D3D_OK;
}

UINT Direct3D9::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
    // Both 32-bit formats get the same count, since SDL's list is not filtered by format. Other
    // formats have no modes, and an SDL error (a negative count) also becomes 0.
    if (adapter != 0 || (format != D3DFMT_X8R8G8B8 && format != D3DFMT_A8R8G8B8))
        return 0;
    int n = SDL_GetNumDisplayModes(0);
    return n > 0 ? static_cast<UINT>(n) : 0;
}

HRESULT Direct3D9::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out)
{
    // The count is 0 for a wrong adapter or format, so this one comparison rejects those as well
    // as a mode past the end.
    if (!out || mode >= GetAdapterModeCount(adapter, format))
        return D3DERR_INVALIDCALL;
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, static_cast<int>(mode), &m) != 0)
        return D3DERR_INVALIDCALL;
    *out = {static_cast<UINT>(m.w), static_cast<UINT>(m.h), static_cast<UINT>(m.refresh_rate), format};
    return D3D_OK;
}

HRESULT Direct3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    if (adapter != 0 || !mode)
        return D3DERR_INVALIDCALL;
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) != 0)
        return D3DERR_NOTAVAILABLE;
    *mode = {static_cast<UINT>(m.w), static_cast<UINT>(m.h), static_cast<UINT>(m.refresh_rate),
             D3DFMT_X8R8G8B8};
    return D3D_OK;
}

HRESULT Direct3D9::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage,
                                     D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
{
    if (adapter != 0)
        return D3DERR_INVALIDCALL;
    const FormatInfo* info = Format(checkFormat);
    if (type != D3DDEVTYPE_HAL || !info)
        return D3DERR_NOTAVAILABLE;
    // Each usage bit is checked only if the caller set it, so a plain texture query passes for any
    // format that Format accepts.
    if (((usage & D3DUSAGE_RENDERTARGET) && !info->renderTarget) ||
        ((usage & D3DUSAGE_DEPTHSTENCIL) && !info->depth))
        return D3DERR_NOTAVAILABLE;
    // Volumes are neither compressed nor depth here, as in Direct3D 9.
    if (resourceType == D3DRTYPE_VOLUMETEXTURE && (info->compressed || info->depth))
        return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

HRESULT Direct3D9::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT format, BOOL,
                                              D3DMULTISAMPLE_TYPE samples, DWORD* qualityLevels)
{
    if (adapter != 0 || type != D3DDEVTYPE_HAL)
        return D3DERR_INVALIDCALL;
    const FormatInfo* info = Format(format);
    if (!info)
        return D3DERR_NOTAVAILABLE;
    // D3DMULTISAMPLE_NONE and D3DMULTISAMPLE_NONMASKABLE both count as 0 samples and pass for
    // every known format. From 2 up the enum value is the sample count: with a maximum of 8, a
    // request for 4 passes and one for 16 fails.
    const UINT count = samples >= D3DMULTISAMPLE_2_SAMPLES ? samples : 0;
    if (count > MaxSamples(info))
        return D3DERR_NOTAVAILABLE;
    // One level means that 0 is the only valid quality. The output is left untouched when the
    // check fails.
    if (qualityLevels)
        *qualityLevels = 1;
    return D3D_OK;
}

void Direct3D9::FillCaps(D3DCAPS9& caps) const
{
    // Whatever is not set below stays zero, which tells the application that the capability is
    // absent.
    std::memset(&caps, 0, sizeof(caps));
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps.MaxTextureWidth = caps.MaxTextureHeight = maxTextureSize;
    caps.MaxVolumeExtent = max3DTextureSize;
    caps.MaxAnisotropy = maxAnisotropy;
    caps.MaxPrimitiveCount = 0xFFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    // Streams, vertex constants and render targets repeat kMaxStreams, kVertexConstants and
    // kMaxRenderTargets, which size the arrays in DeviceState. Reporting more than those would
    // invite indices past their ends, so change them together.
    caps.MaxStreams = 16;
    caps.MaxStreamStride = 255;
    caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps.MaxVertexShaderConst = 256;
    caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps.NumSimultaneousRTs = 4;
    caps.MaxSimultaneousTextures = 8;
    caps.MaxPointSize = 64.0f;
    caps.MaxVertexShader30InstructionSlots = 32768;
    caps.MaxPixelShader30InstructionSlots = 32768;
}

HRESULT Direct3D9::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps)
{
    if (adapter != 0 || !caps)
        return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE;
    FillCaps(*caps);
    return D3D_OK;
}

HRESULT Direct3D9::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD,
                                D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (adapter != 0 || !parameters)
        return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE; // only the GL implementation exists
    // The device window wins over the focus window, which serves only when the parameters name
    // none.
    HWND handle = parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow;
    SDL_Window* window = SdlWindowOf(handle);
    // SDL can make a GL context only on a window created with SDL_WINDOW_OPENGL, so other windows
    // are refused before a device is attempted.
    if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL))
        return D3DERR_INVALIDCALL;
    HRESULT result;
    Device9* made = Device9::Create(this, handle, window, *parameters, result);
    if (made)
    {
        *device = made;
        *parameters = made->PresentParameters(); // with the sizes and formats taken from the window
    }
    return result;
}
} // namespace compat

// The SDK version argument is ignored. Returns null if SDL video cannot start or GL lacks 3.3 core
// or clip control; otherwise the caller ends the object's life through Release.
IDirect3D9* Direct3DCreate9(UINT)
{
    return compat::Direct3D9::Create();
}
