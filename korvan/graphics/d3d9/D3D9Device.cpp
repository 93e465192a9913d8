// The Direct3D 9 device: creation, start state, clears, presenting, caches of state objects, binding, the
// deferred application of states and the draws.
#include "korvan/graphics/d3d9/D3D9Device.h"

#include "compat/win32/windows.h"
#include "korvan/core/Exception.h"
#include "korvan/graphics/d3d9/D3D9Conversions.h"
#include "korvan/graphics/d3d9/D3D9IndexBuffer.h"
#include "korvan/graphics/d3d9/D3D9InputLayout.h"
#include "korvan/graphics/d3d9/D3D9Program.h"
#include "korvan/graphics/d3d9/D3D9SemanticMap.h"
#include "korvan/graphics/d3d9/D3D9Shader.h"
#include "korvan/graphics/d3d9/D3D9Surface.h"
#include "korvan/graphics/d3d9/D3D9Texture2D.h"
#include "korvan/graphics/d3d9/D3D9Texture3D.h"
#include "korvan/graphics/d3d9/D3D9TextureCube.h"
#include "korvan/graphics/d3d9/D3D9VertexBuffer.h"
#include "korvan/platform/Window.h"
#include "korvan/platform/WindowProc.h"

#include <cstring>

namespace Korvan
{
namespace Graphics
{

using namespace D3D9Conversions;

namespace
{
// The SDK version the device is made with.
const UINT kSdkVersion = 31;

// The one Direct3D object of the program, made by the first device creation and kept for the run.
IDirect3D9* direct3dObject = nullptr;

// One row of the primitive table: the Direct3D type and the two numbers with which PrimitiveCount
// turns a vertex count into a primitive count, as (count - subtracted) / perPrimitive. A line
// strip of 6 vertices gives (6 - 1) / 1 = 5 lines, a line list of 6 gives (6 - 0) / 2 = 3.
struct PrimitiveRow
{
    D3DPRIMITIVETYPE type;
    int perPrimitive;
    int subtracted;
};

// Indexed by PrimitiveType.
const PrimitiveRow kPrimitives[] = {{D3DPT_POINTLIST, 1, 0},
                                    {D3DPT_LINELIST, 2, 0},
                                    {D3DPT_LINESTRIP, 1, 1},
                                    {D3DPT_TRIANGLELIST, 3, 0},
                                    {D3DPT_TRIANGLESTRIP, 1, 2}};

// SetDefaults copies these names in this order into the default semantic map; its loop runs to 16,
// so the length here and there must agree.
const char* const kDefaultSemanticNames[16] = {
    "K_POSITION",  "K_BLENDWEIGHTS", "K_BLENDINDICES", "K_COLOR",     "K_NORMAL",    "K_TANGENT",
    "K_BINORMAL",  "K_INSTANCE",     "K_TEXCOORD0",    "K_TEXCOORD1", "K_TEXCOORD2", "K_TEXCOORD3",
    "K_TEXCOORD4", "K_TEXCOORD5",    "K_TEXCOORD6",    "K_TEXCOORD7"};

// A colour channel from 0 to 1 as a byte, truncated toward zero and clamped (NaN gives 0).
DWORD ChannelByte(float value)
{
    // A value of 0.5 scales to 127.5 and ends as 127.
    const float scaled = value * 255.0f;
    // The negated test also catches NaN, for which the comparison is false; a plain test for
    // values at or below 0 would let it through to the cast.
    if (!(scaled > 0.0f))
        return 0;
    // Values of 1 and above, infinity included, stop here, because casting a float too large for a
    // DWORD is undefined behaviour.
    if (scaled >= 255.0f)
        return 255;
    return static_cast<DWORD>(scaled);
}

// Looks a descriptor up in a cache, making and adding the state object on a miss; the caller gets one
// reference of its own.
template <typename Descriptor, typename State>
State* Cached(Map<Descriptor, State*>& cache, const Descriptor& descriptor)
{
    State* state = nullptr;
    if (!cache.TryGetValue(descriptor, state))
    {
        state = new State(descriptor); // refusals pass out before anything is cached
        cache.Add(descriptor, state);
    }
    // The reference from creation stays with the cache until ReleaseCache; the one added here is
    // the caller's to release. Equal descriptors give the same object, which is why ApplyStates
    // can compare states by pointer.
    state->AddRef();
    return state;
}

// Gives back the cache's own reference to each state object. An object that a caller still holds a
// reference to lives on after this.
template <typename Descriptor, typename State> void ReleaseCache(Map<Descriptor, State*>& cache)
{
    Managed<Iterator<Pair<Descriptor, State*>>> it = cache.GetIterator();
    while (it->MoveNext())
        it->GetCurrent().value->Release();
    // The pointers left in the map may be dangling after the releases, so it is emptied at once; a
    // second call then finds nothing to release.
    cache.Clear();
}
} // namespace

// Creates the Direct3D object on first use and returns the same one afterwards. When creation
// fails the pointer stays null, so the next call tries again, and the device constructor turns the
// null into an exception.
IDirect3D9* D3D9Device::GetDirect3D()
{
    if (!direct3dObject)
        direct3dObject = Direct3DCreate9(kSdkVersion);
    return direct3dObject;
}

// Splits the flag bits into the three switches of the constructor. A device that cannot be set up
// comes out as the constructor's exception, not as a null result.
Device* D3D9Device::Create(Window* window, DepthStencilFormat depthStencilFormat, int multisamples, int flags)
{
    return new D3D9Device(GetDirect3D(), window, depthStencilFormat, multisamples,
                          (flags & GraphicsFlagFullscreen) != 0, (flags & GraphicsFlagVSync) != 0,
                          (flags & GraphicsFlagPerfHUD) != 0);
}

D3DFORMAT D3D9Device::ToD3DFormat(PixelFormat format)
{
    // The qualification is needed: inside the class the bare name finds this method, which would
    // call itself without end.
    return D3D9Conversions::ToD3DFormat(format);
}

// The constructor calls this before it creates the Direct3D device, so a refusal leaves no device
// to release.
D3DFORMAT D3D9Device::ToD3DDepthStencilFormat(DepthStencilFormat format)
{
    switch (format)
    {
    case DepthStencilFormatD16:
        return D3DFMT_D16;
    case DepthStencilFormatD24S8:
        return D3DFMT_D24S8;
    case DepthStencilFormatD32F:
        return D3DFMT_D32F_LOCKABLE;
    case DepthStencilFormatUnsupported:
        throw Exception("Depth stencil format not supported by the device", ErrorUnsupported);
    default:
        throw Exception("Invalid depth stencil format", ErrorEnumeration);
    }
}

// Chooses the text for a failed CreateDevice. A success code that came without a device falls to
// the default text as well.
const char* D3D9Device::DeviceCreationMessage(HRESULT result)
{
    switch (result)
    {
    case D3DERR_NOTAVAILABLE:
        return "'Not available error' during device init";
    case D3DERR_OUTOFVIDEOMEMORY:
        return "Out of video memory during init";
    case D3DERR_DEVICELOST:
        return "Device lost during init";
    case D3DERR_INVALIDCALL:
        return "Unsupported device parameters";
    default:
        return "Unknown error during device init";
    }
}

// Brings the device up in a fixed order: present parameters, choice of adapter, CreateDevice,
// default states, default surfaces and last an open scene. C++ does not run the destructor of an
// object whose constructor throws, so the two failure paths from CreateDevice on call ReleaseAll
// themselves.
D3D9Device::D3D9Device(IDirect3D9* direct3d, Window* window, DepthStencilFormat depthStencilFormat,
                       int multisamples, bool fullscreen, bool vsync, bool perfHud)
    : listenerCount(0), device(nullptr), windowHandle(nullptr), renderTargetCount(0),
      depthStencilTarget(nullptr), semanticMap(nullptr), defaultSemanticMap(nullptr), appliedBlend(nullptr),
      currentBlend(nullptr), appliedDepthStencil(nullptr), currentDepthStencil(nullptr),
      appliedRasterizer(nullptr), currentRasterizer(nullptr), appliedInputLayout(nullptr),
      currentInputLayout(nullptr), appliedProgram(nullptr), currentProgram(nullptr),
      primitiveType(PrimitiveTypeTriangles), d3dPrimitiveType(D3DPT_TRIANGLELIST), verticesPerPrimitive(3),
      verticesSubtracted(0), indexBuffer(nullptr), defaultDepthStencil(nullptr), defaultBackBuffer(nullptr),
      backBufferWrapper(nullptr)
{
    // The arrays have no entry in the initialiser list, and GetVertexBuffer and GetRenderTarget
    // return slots that may not have been set yet, so they start as null.
    for (DrawCallListener*& l : listeners)
        l = nullptr;
    for (Surface*& t : renderTargets)
        t = nullptr;
    for (VertexBuffer*& b : vertexBuffers)
        b = nullptr;
    viewport = Math::Rect(0, 0, 0, 0);
    scissorRect = Math::Rect(0, 0, 0, 0);
    // Without a Direct3D runtime there is nothing to make the device with.
    if (!direct3d)
        throw Exception("Direct3D 9 not available during init", ErrorDeviceCreation);

    windowHandle = window->GetHandle();
    RECT outer = {0, 0, 0, 0};
    GetWindowRect(windowHandle, &outer);

    // In windowed mode the back-buffer width and height keep this zero, and Direct3D then takes
    // the size of the window's client area.
    std::memset(&presentParameters, 0, sizeof(presentParameters));
    if (fullscreen)
    {
        presentParameters.BackBufferWidth = static_cast<UINT>(outer.right - outer.left);
        presentParameters.BackBufferHeight = static_cast<UINT>(outer.bottom - outer.top);
        presentParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        presentParameters.Windowed = FALSE;
    }
    else
    {
        presentParameters.SwapEffect = D3DSWAPEFFECT_FLIP;
        presentParameters.Windowed = TRUE;
    }
    presentParameters.hDeviceWindow = windowHandle;
    presentParameters.FullScreen_RefreshRateInHz = 0;
    D3DDISPLAYMODE mode = {};
    direct3d->GetAdapterDisplayMode(0, &mode);
    // The back buffer takes over the format of the current display mode.
    presentParameters.BackBufferFormat = mode.Format;
    presentParameters.BackBufferCount = 1;
    presentParameters.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(multisamples);
    presentParameters.MultiSampleQuality = 0;
    // Direct3D creates the depth-stencil surface along with the device; GetDepthStencilSurface
    // below fetches it as the default one.
    presentParameters.EnableAutoDepthStencil = TRUE;
    presentParameters.AutoDepthStencilFormat = ToD3DDepthStencilFormat(depthStencilFormat);
    presentParameters.Flags = 0;
    // The default interval waits for the vertical retrace; the immediate one presents without
    // waiting.
    presentParameters.PresentationInterval =
        vsync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;

    UINT adapter = 0;
    D3DDEVTYPE type = D3DDEVTYPE_HAL;
    // Searches the adapters for one with PerfHUD in its description and takes the first match,
    // with the reference device type that this tool expects. With no match the choice stays
    // adapter 0 and the hardware type.
    if (perfHud)
    {
        const UINT count = direct3d->GetAdapterCount();
        for (UINT i = 0; i < count; ++i)
        {
            D3DADAPTER_IDENTIFIER9 identifier = {};
            // The description is searched only after a successful query, and the structure is
            // zeroed for each adapter, so no text from an earlier one can match.
            if (SUCCEEDED(direct3d->GetAdapterIdentifier(i, 0, &identifier)) &&
                std::strstr(identifier.Description, "PerfHUD"))
            {
                adapter = i;
                type = D3DDEVTYPE_REF;
                break;
            }
        }
    }

    const HRESULT created = direct3d->CreateDevice(
        adapter, type, windowHandle, D3DCREATE_HARDWARE_VERTEXPROCESSING, &presentParameters, &device);
    // Every failure ends the construction: the device must not go on without a Direct3D device.
    if (FAILED(created) || !device)
    {
        // ReleaseAll releases a device that is not null, so whatever a failed call left in the
        // pointer is dropped first.
        device = nullptr;
        ReleaseAll();
        throw Exception(DeviceCreationMessage(created), ErrorDeviceCreation);
    }

    // SetDefaults may throw after some caches are filled. The handler gives back what exists so
    // far and passes the same exception on.
    try
    {
        SetDefaults();
        const Math::Rect whole(0, 0, window->GetWidth(), window->GetHeight());
        SetViewports(1, &whole);
        SetScissorRects(1, &whole);
        // Both calls hand out a reference, which the device keeps until ReleaseAll.
        // SetRenderTargets returns to these two surfaces when it gets no targets.
        if (FAILED(device->GetDepthStencilSurface(&defaultDepthStencil)) ||
            FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &defaultBackBuffer)))
            throw Exception("Unable to extract default surfaces", ErrorDefaultSurfaces);
        // The wrapper holds a reference of its own; the device keeps the one it was handed.
        defaultBackBuffer->AddRef();
        backBufferWrapper = new D3D9Surface(device, defaultBackBuffer, true);
    }
    catch (...)
    {
        ReleaseAll();
        throw;
    }
    // A scene stays open from here on, so draws need not begin one. Present closes and reopens it,
    // and the destructor ends the last one.
    device->BeginScene();
}

// The scene is ended while the Direct3D device still exists; ReleaseAll then gives up the
// references.
D3D9Device::~D3D9Device()
{
    if (device)
        device->EndScene();
    ReleaseAll();
}

// Gives up every reference the device owns, with the Direct3D device itself last so that it
// outlives the objects made from it. Each pointer is tested before its release and nulled after
// it, so this also works on a device whose construction stopped halfway. Vertex buffers, the index
// buffer and render targets were stored without a reference and are therefore not released here.
void D3D9Device::ReleaseAll()
{
    // The cast gives the argument a pointer type; a bare nullptr has a type of its own, from which
    // the template parameter could not be deduced.
    Hold(appliedProgram, static_cast<Program*>(nullptr));
    Hold(appliedInputLayout, static_cast<InputLayout*>(nullptr));
    if (backBufferWrapper)
        backBufferWrapper->Release();
    backBufferWrapper = nullptr;
    if (defaultBackBuffer)
        defaultBackBuffer->Release();
    defaultBackBuffer = nullptr;
    if (defaultDepthStencil)
        defaultDepthStencil->Release();
    defaultDepthStencil = nullptr;
    if (defaultSemanticMap)
        defaultSemanticMap->Release();
    defaultSemanticMap = nullptr;
    ReleaseCache(samplerStates);
    ReleaseCache(blendStates);
    ReleaseCache(depthStencilStates);
    ReleaseCache(rasterizerStates);
    if (device)
        device->Release();
    device = nullptr;
}

// Replaces the object in a slot that owns one reference; null just empties it. The new object
// gains its reference before the old one loses its own: if both are the same object and this is
// its last reference, the opposite order would destroy it before it is stored again.
template <typename T> void D3D9Device::Hold(T*& slot, T* object)
{
    if (object)
        object->AddRef();
    if (slot)
        slot->Release();
    slot = object;
}

// Binds a complete set of states, so that a first draw works without any set by the caller:
// blending off, depth test on with less, and back faces culled. The state objects come from the
// same caches that callers use, so a caller who asks for an equal descriptor gets the same object.
void D3D9Device::SetDefaults()
{
    BlendStateDescriptor blend;
    blend.enabled = false;
    // D3D9BlendState does not convert the operands while blending is off, but the descriptor is
    // also the key of the cache, so they get definite values.
    blend.srcOperand = BlendOperandSrcAlpha;
    blend.dstOperand = BlendOperandOneMinusSrcAlpha;
    blend.srcAlphaOperand = BlendOperandSrcAlpha;
    blend.dstAlphaOperand = BlendOperandOneMinusSrcAlpha;
    blend.writeRed = blend.writeGreen = blend.writeBlue = blend.writeAlpha = true;
    BlendState* blendState = CreateBlendState(blend);
    SetBlendState(blendState);
    blendState->Release(); // the cache keeps it for the device's life

    DepthStencilStateDescriptor depth;
    depth.depthTest = true;
    depth.depthFunction = CompareFunctionLess;
    depth.depthWrite = true;
    depth.stencilEnabled = false;
    depth.stencilFunction = CompareFunctionAlways;
    depth.stencilReference = 0;
    depth.stencilReadMask = 0xFFFFFFFFu;
    depth.stencilWriteMask = 0xFFFFFFFFu;
    depth.stencilFailOperation = depth.stencilDepthFailOperation = depth.stencilPassOperation =
        StencilOperationKeep;
    DepthStencilState* depthState = CreateDepthStencilState(depth);
    SetDepthStencilState(depthState);
    depthState->Release();

    RasterizerStateDescriptor rasterizer;
    rasterizer.pointSize = 1.0f;
    rasterizer.secondSize = 1.0f;
    rasterizer.frontFaceCounterClockwise = 1;
    rasterizer.cullFace = CullFaceBack;
    rasterizer.scissorTest = false;
    RasterizerState* rasterizerState = CreateRasterizerState(rasterizer);
    SetRasterizerState(rasterizerState);
    rasterizerState->Release();

    String names[16];
    for (int i = 0; i < 16; ++i)
        names[i] = kDefaultSemanticNames[i];
    // No cache keeps this map, so its reference from creation is not released here as for the
    // states above; ReleaseAll does that.
    defaultSemanticMap = CreateSemanticMap(names);
    SetSemanticMap(defaultSemanticMap);

    SetPrimitiveType(PrimitiveTypeTriangles);
}

void D3D9Device::Clear(int flags, float red, float green, float blue, float alpha, float depth, int stencil)
{
    DWORD d3dFlags = 0;
    if (flags & ClearFlagColor)
        d3dFlags |= D3DCLEAR_TARGET;
    if (flags & ClearFlagDepth)
        d3dFlags |= D3DCLEAR_ZBUFFER;
    if (flags & ClearFlagStencil)
        d3dFlags |= D3DCLEAR_STENCIL;
    // Direct3D wants alpha in the top byte, then red, green and blue: alpha 1, red 1, green 0.5
    // and blue 0 give 0xFFFF7F00.
    const D3DCOLOR colour =
        (ChannelByte(alpha) << 24) | (ChannelByte(red) << 16) | (ChannelByte(green) << 8) | ChannelByte(blue);
    // Zero rectangles with a null array clear the whole viewport, not just a part of it.
    if (FAILED(device->Clear(0, nullptr, d3dFlags, colour, depth, static_cast<DWORD>(stencil))))
        throw Exception("Clear operation failed", ErrorPlatform);
}

// Shows the finished frame and then empties the window message queue, so a loop that calls this
// once per frame also keeps its window responsive. A false result tells the loop to end: either a
// quit message arrived or this device's window was closed.
bool D3D9Device::Present()
{
    // Direct3D expects presenting to happen outside a scene, so the open one is closed around the
    // call and a new one begun for the next frame.
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    device->BeginScene();

    MSG message;
    // The null handle takes messages for all windows of this thread and also those without a
    // window, such as WM_QUIT; a filter on one window would miss that.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
        if (message.message == WM_QUIT)
            return false;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // The handle is compared so that the closing of another window does not end the loop of this
    // device.
    if (ClosedWindow && ClosedWindow == windowHandle)
    {
        // Resetting the variable reports a closing once and keeps it from being seen again by a
        // later call.
        ClosedWindow = nullptr;
        return false;
    }
    return true;
}

// No reference is added: the wrapper stays the device's own, and SetRenderTargets recognises it by
// its pointer.
Surface* D3D9Device::GetBackBuffer()
{
    return backBufferWrapper;
}

VertexBuffer* D3D9Device::CreateVertexBuffer(BufferMode mode, int size, int stride)
{
    return new D3D9VertexBuffer(device, mode, size, stride);
}

IndexBuffer* D3D9Device::CreateIndexBuffer(BufferMode mode, int size, int indexSize)
{
    return new D3D9IndexBuffer(device, mode, size, indexSize);
}

Surface* D3D9Device::CreateSurface(int width, int height, PixelFormat format, int multisamples)
{
    // The conversion comes first, so a format outside the table throws before anything is created.
    const D3DFORMAT d3dFormat = ToD3DFormat(format);
    const D3DMULTISAMPLE_TYPE samples = static_cast<D3DMULTISAMPLE_TYPE>(multisamples);
    IDirect3DSurface9* surface = nullptr;
    HRESULT result;
    // Direct3D creates depth-stencil surfaces and colour targets through different calls, so the
    // converted format decides which one is used.
    if (d3dFormat == D3DFMT_D24S8 || d3dFormat == D3DFMT_D16)
        result = device->CreateDepthStencilSurface(static_cast<UINT>(width), static_cast<UINT>(height),
                                                   d3dFormat, samples, 0, FALSE, &surface, nullptr);
    else
        result = device->CreateRenderTarget(static_cast<UINT>(width), static_cast<UINT>(height), d3dFormat,
                                            samples, 0, FALSE, &surface, nullptr);
    if (FAILED(result) || !surface)
        throw Exception("Unable to create surface", ErrorUnsupported);
    // There is no AddRef as for the back buffer: this method keeps no pointer, so the single
    // reference from creation goes to the wrapper.
    return new D3D9Surface(device, surface, true);
}

Texture2D* D3D9Device::CreateTexture2D(int width, int height, PixelFormat format, bool renderable)
{
    return new D3D9Texture2D(device, width, height, format, renderable);
}

Texture3D* D3D9Device::CreateTexture3D(int width, int height, int depth, PixelFormat format, bool renderable)
{
    return new D3D9Texture3D(device, width, height, depth, format, renderable);
}

TextureCube* D3D9Device::CreateTextureCube(int edge, PixelFormat format, bool renderable)
{
    return new D3D9TextureCube(device, edge, format, renderable);
}

// The two unnamed numbers are ignored. The shader gets the semantic map bound at this moment, so a
// different map has to be set before the shader is created.
Shader* D3D9Device::CreateShader(ShaderType type, int, const char* entry, int, const char* source)
{
    return new D3D9Shader(device, type, entry, source, semanticMap);
}

// Direct3D 9 has no geometry shader stage, so the form with three shaders throws for any
// arguments.
Program* D3D9Device::CreateProgram(Shader*, Shader*, Shader*)
{
    throw Exception("D3D9 does not support geometry shaders.", ErrorPlatform);
}

Program* D3D9Device::CreateProgram(Shader* first, Shader* second)
{
    return new D3D9Program(device, first, second);
}

BlendState* D3D9Device::CreateBlendState(const BlendStateDescriptor& descriptor)
{
    return Cached(blendStates, descriptor);
}

DepthStencilState* D3D9Device::CreateDepthStencilState(const DepthStencilStateDescriptor& descriptor)
{
    return Cached(depthStencilStates, descriptor);
}

RasterizerState* D3D9Device::CreateRasterizerState(const RasterizerStateDescriptor& descriptor)
{
    return Cached(rasterizerStates, descriptor);
}

SamplerState* D3D9Device::CreateSamplerState(const SamplerStateDescriptor& descriptor)
{
    return Cached(samplerStates, descriptor);
}

InputLayout* D3D9Device::CreateInputLayout(const InputElementDescriptor* elements, int count)
{
    return new D3D9InputLayout(device, elements, count);
}

SemanticMap* D3D9Device::CreateSemanticMap(const String* names)
{
    return new D3D9SemanticMap(names);
}

void D3D9Device::SetViewports(int count, const Math::Rect* rectangles)
{
    // Only the first rectangle is used; with none there is nothing to set.
    if (count < 1 || !rectangles)
        return;
    const Math::Rect& r = rectangles[0];
    D3DVIEWPORT9 v = {};
    v.X = static_cast<DWORD>(r.left);
    v.Y = static_cast<DWORD>(r.top);
    // The rectangle holds edges while Direct3D wants a size: left 10 and right 110 give a width of
    // 100.
    v.Width = static_cast<DWORD>(r.right - r.left);
    v.Height = static_cast<DWORD>(r.bottom - r.top);
    v.MinZ = 0.0f;
    v.MaxZ = 1.0f;
    device->SetViewport(&v);
    // GetViewports answers from this copy and does not ask Direct3D.
    viewport = r;
}

void D3D9Device::SetScissorRects(int count, const Math::Rect* rectangles)
{
    // Several rectangles are refused here before anything changes, whereas SetViewports silently
    // uses the first.
    if (count > 1)
        throw Exception("This backend does not support multiple scissor rectangles", ErrorNotAllowed);
    if (count < 1 || !rectangles)
        return;
    const Math::Rect& r = rectangles[0];
    const RECT rect = {r.left, r.top, r.right, r.bottom};
    device->SetScissorRect(&rect);
    scissorRect = r;
}

// Returns how many rectangles were written, which is at most one. With a capacity of 0 or less the
// output pointer is not touched.
int D3D9Device::GetViewports(int capacity, Math::Rect* out)
{
    if (capacity <= 0)
        return 0;
    out[0] = viewport;
    return 1;
}

int D3D9Device::GetScissorRects(int capacity, Math::Rect* out)
{
    if (capacity <= 0)
        return 0;
    out[0] = scissorRect;
    return 1;
}

// Binds a buffer to a stream at offset 0, with the stride that the buffer itself reports. The slot
// takes no reference, so the caller must keep the buffer alive while it is bound.
void D3D9Device::SetVertexBuffer(int slot, VertexBuffer* buffer)
{
    if (slot < 0 || slot >= MaxVertexBuffers)
        throw Exception("Device::SetVertexBuffer(): Invalid vertex buffer slot", ErrorUnsupported);
    vertexBuffers[slot] = buffer;
    // A null buffer empties the slot.
    D3D9VertexBuffer* d3dBuffer = static_cast<D3D9VertexBuffer*>(buffer);
    if (FAILED(device->SetStreamSource(static_cast<UINT>(slot),
                                       d3dBuffer ? d3dBuffer->GetD3DBuffer() : nullptr, 0,
                                       d3dBuffer ? static_cast<UINT>(d3dBuffer->GetStride()) : 0)))
        throw Exception("Error setting vertex buffer", ErrorPlatform);
}

// An invalid slot gives null here, the same answer as an empty one, where the setter throws.
VertexBuffer* D3D9Device::GetVertexBuffer(int slot)
{
    if (slot < 0 || slot >= MaxVertexBuffers)
        return nullptr;
    return vertexBuffers[slot];
}

// Null unbinds the index buffer. As with vertex buffers no reference is taken, so a bound buffer
// must be kept alive by its owner.
void D3D9Device::SetIndexBuffer(IndexBuffer* buffer)
{
    indexBuffer = buffer;
    D3D9IndexBuffer* d3dBuffer = static_cast<D3D9IndexBuffer*>(buffer);
    if (FAILED(device->SetIndices(d3dBuffer ? d3dBuffer->GetD3DBuffer() : nullptr)))
        throw Exception("Error setting index buffer", ErrorPlatform);
}

void D3D9Device::SetPrimitiveType(PrimitiveType type)
{
    // The type is used as an index into kPrimitives below, so the range has to be checked first.
    if (type < PrimitiveTypePoints || type > PrimitiveTypeTriangleStrip)
        throw Exception("Unsupported primitive type", ErrorEnumeration);
    primitiveType = type;
    d3dPrimitiveType = kPrimitives[type].type;
    verticesPerPrimitive = kPrimitives[type].perPrimitive;
    verticesSubtracted = kPrimitives[type].subtracted;
}

// Only records the program; ApplyStates makes it active at the next draw and takes the reference
// then. Until that draw the caller has to keep the program alive.
void D3D9Device::SetProgram(Program* program)
{
    currentProgram = program;
    // Choosing the program that is already applied must leave its textures bound, so the unbinding
    // below is skipped.
    if (program == appliedProgram)
        return;
    // No texture of the previous program stays bound: every pixel sampler and the vertex samplers.
    for (DWORD stage = 0; stage < 16; ++stage)
        device->SetTexture(stage, nullptr);
    // The vertex samplers have numbers of their own that do not follow on from 15, hence the
    // second loop.
    for (DWORD stage = D3DVERTEXTEXTURESAMPLER0; stage <= D3DVERTEXTEXTURESAMPLER3; ++stage)
        device->SetTexture(stage, nullptr);
}

// Binds the given colour targets and depth surface, or the default pair when there are neither. A
// new target 0 makes Direct3D reset its viewport and scissor rectangle, so callers who want others
// must set them after this call. The targets are stored without a reference and must stay alive
// while bound.
void D3D9Device::SetRenderTargets(int count, Surface** targets, Surface* depthStencil)
{
    if (count > MaxRenderTargets)
        throw Exception("Device::SetRenderTargets(): Too many render targets", ErrorUnsupported);
    if (count < 0)
        count = 0;
    // The back buffer as the single target counts as the default binding: the depth surface passed
    // with it is dropped in favour of the default one.
    if (count == 1 && targets[0] == backBufferWrapper)
    {
        count = 0;
        depthStencil = nullptr;
    }
    // Going from three targets to one would otherwise leave the old surfaces bound at 1 and 2.
    // Slot 0 is left out because Direct3D 9 does not let it be empty.
    for (int i = 1; i < renderTargetCount; ++i)
    {
        device->SetRenderTarget(static_cast<DWORD>(i), nullptr);
        renderTargets[i] = nullptr;
    }
    if (count == 0 && !depthStencil)
    {
        renderTargetCount = 0;
        renderTargets[0] = nullptr;
        depthStencilTarget = nullptr;
        device->SetDepthStencilSurface(defaultDepthStencil);
        device->SetRenderTarget(0, defaultBackBuffer);
        StoreWholeTarget(defaultBackBuffer);
        return;
    }
    renderTargetCount = count;
    depthStencilTarget = depthStencil;
    for (int j = 0; j < count; ++j)
    {
        renderTargets[j] = targets[j];
        D3D9Surface* surface = static_cast<D3D9Surface*>(targets[j]);
        device->SetRenderTarget(static_cast<DWORD>(j), surface ? surface->GetD3DSurface() : nullptr);
    }
    if (count > 0 && targets[0])
        StoreWholeTarget(static_cast<D3D9Surface*>(targets[0])->GetD3DSurface());
    // The old depth surface is unbound first, so without a new one the draws run with no depth
    // buffer.
    device->SetDepthStencilSurface(nullptr);
    if (depthStencil &&
        FAILED(device->SetDepthStencilSurface(static_cast<D3D9Surface*>(depthStencil)->GetD3DSurface())))
        throw Exception("Failed to set depth/stencil target", ErrorUnsupported);
}

// Brings the stored rectangles in line with what Direct3D sets itself when target 0 changes: a
// target of 256 by 128 gives (0, 0, 256, 128) for both. Without a target, or when its description
// cannot be read, the old values stay.
void D3D9Device::StoreWholeTarget(IDirect3DSurface9* target)
{
    D3DSURFACE_DESC desc = {};
    if (!target || FAILED(target->GetDesc(&desc)))
        return;
    viewport = Math::Rect(0, 0, static_cast<int>(desc.Width), static_cast<int>(desc.Height));
    scissorRect = viewport;
}

Surface* D3D9Device::GetRenderTarget(int index)
{
    if (index < 0 || index >= MaxRenderTargets)
        return nullptr;
    return renderTargets[index];
}

int D3D9Device::PrimitiveCount(int count) const
{
    // A triangle list of 7 vertices gives 7 / 3 = 2 and its last vertex is ignored. An empty
    // triangle strip gives (0 - 2) / 1 = -2, which as an unsigned count would be huge.
    const int primitives = (count - verticesSubtracted) / verticesPerPrimitive;
    // Too few vertices for one primitive draw nothing.
    return primitives < 0 ? 0 : primitives;
}

// Both draw methods start here. The program is checked first because ApplyStates uses it without a
// test. Listeners are told before the states are applied, so a state that one of them binds still
// counts for this draw.
void D3D9Device::PrepareDraw()
{
    if (!currentProgram)
        throw Exception("Attempting to draw something with no program set", ErrorNotAllowed);
    for (int i = 0; i < listenerCount; ++i)
        listeners[i]->OnDrawCall();
    ApplyStates();
}

// Sends to Direct3D only what differs from the last draw, judged by comparing pointers. The
// applied layout and program are held by a reference because no cache keeps them: if one were
// freed, a new object could get the same address and pass for already applied. State objects from
// the caches live as long as the device and need no such hold.
void D3D9Device::ApplyStates()
{
    // A state bound in place of an applied one is applied once; null leaves Direct3D as it was.
    if (currentBlend != appliedBlend)
    {
        if (currentBlend)
            static_cast<D3D9BlendState*>(currentBlend)->Apply(device);
        // Null is recorded as well, so binding the earlier state again later counts as a change
        // and applies it once more.
        appliedBlend = currentBlend;
    }
    if (currentDepthStencil != appliedDepthStencil)
    {
        if (currentDepthStencil)
            static_cast<D3D9DepthStencilState*>(currentDepthStencil)->Apply(device);
        appliedDepthStencil = currentDepthStencil;
    }
    if (currentRasterizer != appliedRasterizer)
    {
        if (currentRasterizer)
            static_cast<D3D9RasterizerState*>(currentRasterizer)->Apply(device);
        appliedRasterizer = currentRasterizer;
    }
    if (currentInputLayout != appliedInputLayout)
    {
        if (currentInputLayout)
            static_cast<D3D9InputLayout*>(currentInputLayout)->Apply(device);
        Hold(appliedInputLayout, currentInputLayout);
    }
    if (currentProgram != appliedProgram)
    {
        // No null test is needed, since PrepareDraw has already refused a missing program.
        static_cast<D3D9Program*>(currentProgram)->Apply();
        // The program is recorded only after Apply has returned; if that throws, the next draw
        // tries again.
        Hold(appliedProgram, currentProgram);
    }
}

// Both numbers count vertices; PrimitiveCount turns the second into the primitives that Direct3D
// asks for.
void D3D9Device::Draw(int start, int count)
{
    PrepareDraw();
    if (FAILED(device->DrawPrimitive(d3dPrimitiveType, static_cast<UINT>(start),
                                     static_cast<UINT>(PrimitiveCount(count)))))
        throw Exception("Error drawing unindexed primitives", ErrorPlatform);
}

void D3D9Device::DrawIndexed(int startIndex, int indexCount, int minVertex, int endVertex)
{
    PrepareDraw();
    // The end of the vertex range is exclusive: minVertex 10 and endVertex 50 announce 40
    // vertices. The base vertex is 0, so the indices are used as they stand in the buffer.
    if (FAILED(device->DrawIndexedPrimitive(
            d3dPrimitiveType, 0, static_cast<UINT>(minVertex), static_cast<UINT>(endVertex - minVertex),
            static_cast<UINT>(startIndex), static_cast<UINT>(PrimitiveCount(indexCount)))))
        throw Exception("Error drawing indexed primitives ", ErrorPlatform);
}

// Returns the number of listeners after the addition. The pointer is kept without ownership, so a
// listener has to be removed before it is destroyed. One that is added twice is called twice per
// draw.
int D3D9Device::AddDrawCallListener(DrawCallListener* listener)
{
    if (listenerCount >= MaxListeners)
        throw Exception("Too many draw call listeners", ErrorUnsupported);
    listeners[listenerCount++] = listener;
    return listenerCount;
}

// Takes out the first matching entry and keeps the others in their order; an unknown listener is
// ignored. One that was added twice needs two removals.
void D3D9Device::RemoveDrawCallListener(DrawCallListener* listener)
{
    for (int i = 0; i < listenerCount; ++i)
    {
        if (listeners[i] != listener)
            continue;
        for (int j = i + 1; j < listenerCount; ++j)
            listeners[j - 1] = listeners[j];
        // After the shift the last slot repeats its neighbour: removing A from A, B, C leaves B,
        // C, C, and this makes it B, C, null with a count of 2.
        listeners[--listenerCount] = nullptr;
        return;
    }
}

} // namespace Graphics
} // namespace Korvan
