// The recording Direct3D 9 device of the backend's tests and the resources it hands out.
#include "tests/korvan/graphics/d3d9/RecordingDevice.h"

#include <cstring>
#include <sstream>

namespace Testing
{

namespace
{
// Acts as a Direct3D 9 device that writes calls to a log as text and returns D3D_OK or, where a
// call supports it, the HRESULT a test stored in failures. Create calls hand out fake resources
// whose reference counts drive liveObjects, while their memory stays until the device is
// destroyed. Buffer and texture locks give out real memory, and float shader constants are copied
// into one map per shader stage. Bound state is not tracked, so getters do not report what was set
// earlier. Log arguments are widened to long long and joined with single spaces, giving UINT, enum
// and BOOL values one decimal form.
std::string Text(std::initializer_list<long long> values)
{
    std::ostringstream s;
    bool first = true;
    for (long long v : values)
    {
        s << (first ? "" : " ") << v;
        first = false;
    }
    return s.str();
}

// Reference counting shared by the fake objects; the device keeps them in its list and deletes the ones it
// still holds when it goes, so the tests see leaks in the count rather than in the sanitizer.
template <typename Base> struct Counted : Base, Owned
{
    // Not owned. The device outlives its objects, because its destructor is what deletes them.
    RecordingDevice* device;
    // The reference that a create call passes to its caller, as COM creation functions do; one
    // matching Release brings the count to zero.
    ULONG references = 1;
    Counted(RecordingDevice* device, std::string name) : device(device)
    {
        // The parameter hides the member of the same name, hence this->.
        this->name = std::move(name);
        ++device->liveObjects;
    }
    ULONG AddRef() override { return ++references; }
    // Reaching zero lowers liveObjects but does not delete the object. NameOf can therefore still
    // compare against it, and the device's destructor remains the one place that frees it.
    ULONG Release() override
    {
        ULONG left = --references;
        if (left == 0)
            --device->liveObjects;
        return left;
    }
};

// Remembers the size and format it was created with, for GetDesc; it has no pixel storage.
struct Surface : Counted<IDirect3DSurface9>
{
    UINT width, height;
    D3DFORMAT format;
    Surface(RecordingDevice* d, std::string n, UINT w, UINT h, D3DFORMAT f)
        : Counted(d, std::move(n)), width(w), height(h), format(f)
    {
    }
    // The comma expression stores the pointer and then yields D3D_OK; no reference is added here.
    HRESULT GetDevice(IDirect3DDevice9** out) override { return (*out = device), D3D_OK; }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override
    {
        // Zeroed first so that the fields not filled below, such as Usage and Pool, have a
        // definite value.
        std::memset(desc, 0, sizeof(*desc));
        desc->Width = width;
        desc->Height = height;
        desc->Format = format;
        return D3D_OK;
    }
    // Surfaces cannot be locked; pixel access goes through LockRect of the 2D and cube textures.
    HRESULT LockRect(D3DLOCKED_RECT*, const RECT*, DWORD) override { return D3DERR_INVALIDCALL; }
    HRESULT UnlockRect() override { return D3D_OK; }
};

// Common part of vertex and index buffers. The base depends on the template parameter, so
// inherited members have to be reached through this->.
template <typename Base> struct Buffer : Counted<Base>
{
    // Starts zero-filled at the created size and keeps its contents between locks, so data written
    // earlier can be read through a later Lock.
    std::vector<unsigned char> bytes;
    Buffer(RecordingDevice* d, std::string n, UINT size) : Counted<Base>(d, std::move(n)), bytes(size) {}
    HRESULT GetDevice(IDirect3DDevice9** out) override { return (*out = this->device), D3D_OK; }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    // The pointer leads straight into bytes. The range is not checked against the buffer size, so
    // offset plus size must stay within it; size and flags are merely logged.
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override
    {
        this->device->Log(this->name + " Lock " + Text({offset, size, flags}));
        // The failure key includes the object name, for example "vb Lock". The attempt is already
        // logged, and on failure the data pointer is left untouched.
        HRESULT hr = this->device->Result(this->name + " Lock");
        if (FAILED(hr))
            return hr;
        *data = bytes.data() + offset;
        return D3D_OK;
    }
    HRESULT Unlock() override
    {
        this->device->Log(this->name + " Unlock");
        return D3D_OK;
    }
};

struct VertexBuffer : Buffer<IDirect3DVertexBuffer9>
{
    using Buffer::Buffer;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC*) override { return D3D_OK; }
};

struct IndexBuffer : Buffer<IDirect3DIndexBuffer9>
{
    using Buffer::Buffer;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC*) override { return D3D_OK; }
};

// Size of one dimension at a mip level, halved per level and clamped to 1: a size of 5 gives 5, 2,
// 1 and then 1 again where the shift yields 0. The level must be below 32, the bit width of UINT.
UINT LevelSize(UINT size, UINT level)
{
    UINT s = size >> level;
    return s ? s : 1;
}

// Bytes of one locked row of a level (blocks for the compressed formats).
int RowBytes(D3DFORMAT format, UINT width)
{
    switch (format)
    {
    // DXT1 stores a 4x4 block in 8 bytes, and a partial block counts as a whole one: width 5 gives
    // (5 + 3) / 4 = 2 blocks, or 16 bytes.
    case D3DFMT_DXT1:
        return static_cast<int>((width + 3) / 4 * 8);
    // These blocks take 16 bytes, so width 5 gives 32.
    case D3DFMT_DXT3:
    case D3DFMT_DXT5:
        return static_cast<int>((width + 3) / 4 * 16);
    case D3DFMT_L8:
        return static_cast<int>(width);
    case D3DFMT_R16F:
        return static_cast<int>(width * 2);
    case D3DFMT_A16B16G16R16F:
        return static_cast<int>(width * 8);
    case D3DFMT_A32B32G32R32F:
        return static_cast<int>(width * 16);
    // Formats not listed are counted as four bytes per pixel, which fits A8R8G8B8. A format of
    // another size needs its own case, or the pitch comes out wrong.
    default:
        return static_cast<int>(width * 4);
    }
}

// Must agree with RowBytes on which formats are block-compressed, since LockLevel multiplies the
// two. For those, height 6 gives (6 + 3) / 4 = 2 rows of blocks.
int Rows(D3DFORMAT format, UINT height)
{
    if (format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5)
        return static_cast<int>((height + 3) / 4);
    return static_cast<int>(height);
}

// Shared by 2D and cube textures. The memory is filed in the device under key, which is the level
// or "face level", so a test can read it after the unlock. The key lacks the texture name, so
// locking the same level of another texture replaces the earlier contents.
HRESULT LockLevel(RecordingDevice* device, const std::string& name, const std::string& key, D3DFORMAT format,
                  UINT width, UINT height, D3DLOCKED_RECT* out)
{
    device->Log(name + " LockRect " + key);
    // Looked up without the key, so an injected failure hits whichever level or face of that
    // texture is locked.
    HRESULT hr = device->Result(name + " LockRect");
    if (FAILED(hr))
        return hr;
    LockedMemory& memory = device->locked[key];
    // Padding makes the pitch differ from the row size, which exposes callers that copy rows
    // without honoring it. Four A8R8G8B8 pixels with a padding of 4 give a pitch of 20.
    memory.pitch = RowBytes(format, width) + device->pitchPadding;
    // Filled with a marker so that the test sees which bytes were written.
    memory.bytes.assign(static_cast<size_t>(memory.pitch) * Rows(format, height), 0xEE);
    out->Pitch = memory.pitch;
    // Points into the vector, so it holds until the same key is locked again and the vector is
    // refilled.
    out->pBits = memory.bytes.data();
    return D3D_OK;
}

// Level sizes are computed from the top size on demand; no pixels are kept in the object itself.
struct Texture : Counted<IDirect3DTexture9>
{
    UINT width, height;
    D3DFORMAT format;
    Texture(RecordingDevice* d, std::string n, UINT w, UINT h, D3DFORMAT f)
        : Counted(d, std::move(n)), width(w), height(h), format(f)
    {
    }
    HRESULT GetDevice(IDirect3DDevice9** out) override { return (*out = device), D3D_OK; }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    // Fixed at 1 whatever level count was requested. Locks and surface requests do not check the
    // level against it.
    DWORD GetLevelCount() override { return 1; }
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE) override { return D3D_OK; }
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return D3DTEXF_LINEAR; }
    void GenerateMipSubLevels() override { device->Log(name + " GenerateMipSubLevels"); }
    HRESULT GetLevelDesc(UINT, D3DSURFACE_DESC*) override { return D3D_OK; }
    // A new surface is made per call, with its own reference that the caller must release; until
    // then it counts in liveObjects. Its name, such as "texture.level1", tells it apart in later
    // log lines.
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** out) override
    {
        device->Log(name + " GetSurfaceLevel " + std::to_string(level));
        HRESULT hr = device->Result(name + " GetSurfaceLevel");
        if (FAILED(hr))
            return hr;
        *out = device->Keep(new Surface(device, name + ".level" + std::to_string(level),
                                        LevelSize(width, level), LevelSize(height, level), format));
        return D3D_OK;
    }
    // The rectangle and flags are ignored and not logged: the whole level is handed out.
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT*, DWORD) override
    {
        return LockLevel(device, name, std::to_string(level), format, LevelSize(width, level),
                         LevelSize(height, level), locked);
    }
    HRESULT UnlockRect(UINT level) override
    {
        device->Log(name + " UnlockRect " + std::to_string(level));
        return D3D_OK;
    }
};

// Cube counterpart of Texture: one edge length serves as width and height, and faces are selected
// by number.
struct CubeTexture : Counted<IDirect3DCubeTexture9>
{
    UINT edge;
    D3DFORMAT format;
    CubeTexture(RecordingDevice* d, std::string n, UINT e, D3DFORMAT f)
        : Counted(d, std::move(n)), edge(e), format(f)
    {
    }
    HRESULT GetDevice(IDirect3DDevice9** out) override { return (*out = device), D3D_OK; }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    DWORD GetLevelCount() override { return 1; }
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE) override { return D3D_OK; }
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return D3DTEXF_LINEAR; }
    void GenerateMipSubLevels() override { device->Log(name + " GenerateMipSubLevels"); }
    HRESULT GetLevelDesc(UINT, D3DSURFACE_DESC*) override { return D3D_OK; }
    // The surface is named after the face alone, as in "cube.face2"; the level appears in this
    // call's own log line and determines the surface size.
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** out) override
    {
        device->Log(name + " GetCubeMapSurface " + Text({face, level}));
        HRESULT hr = device->Result(name + " GetCubeMapSurface");
        if (FAILED(hr))
            return hr;
        *out = device->Keep(new Surface(device, name + ".face" + std::to_string(face), LevelSize(edge, level),
                                        LevelSize(edge, level), format));
        return D3D_OK;
    }
    // Face 2 at level 1 is filed under the key "2 1", so the faces of a level do not overwrite one
    // another.
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT*, DWORD) override
    {
        return LockLevel(device, name, Text({face, level}), format, LevelSize(edge, level),
                         LevelSize(edge, level), locked);
    }
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override
    {
        device->Log(name + " UnlockRect " + Text({face, level}));
        return D3D_OK;
    }
};

// Takes no size or format, because the creation log line already holds them and no contents can be
// locked.
struct VolumeTexture : Counted<IDirect3DVolumeTexture9>
{
    using Counted::Counted;
    HRESULT GetDevice(IDirect3DDevice9** out) override { return (*out = device), D3D_OK; }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VOLUMETEXTURE; }
    DWORD GetLevelCount() override { return 1; }
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE) override { return D3D_OK; }
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return D3DTEXF_LINEAR; }
    void GenerateMipSubLevels() override { device->Log(name + " GenerateMipSubLevels"); }
    HRESULT GetLevelDesc(UINT, D3DVOLUME_DESC*) override { return D3D_OK; }
    // Refused without a log entry, unlike the locks of the other textures.
    HRESULT LockBox(UINT, D3DLOCKED_BOX*, const D3DBOX*, DWORD) override { return D3DERR_INVALIDCALL; }
    HRESULT UnlockBox(UINT) override { return D3D_OK; }
};

struct Declaration : Counted<IDirect3DVertexDeclaration9>
{
    // Includes the closing end marker, so five vertex elements are stored as six entries.
    std::vector<D3DVERTEXELEMENT9> elements;
    using Counted::Counted;
    HRESULT GetDevice(IDirect3DDevice9** out) override { return (*out = device), D3D_OK; }
    // Works in two steps: called with a null array it reports the count, end marker included, and
    // a second call fills an array that must have room for that many.
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count) override
    {
        *count = static_cast<UINT>(elements.size());
        if (out)
            std::memcpy(out, elements.data(), elements.size() * sizeof(D3DVERTEXELEMENT9));
        return D3D_OK;
    }
};

// Serves both shader stages; the bytecode is not kept.
template <typename Base> struct ShaderObject : Counted<Base>
{
    using Counted<Base>::Counted;
    HRESULT GetDevice(IDirect3DDevice9** out) override { return (*out = this->device), D3D_OK; }
};

} // namespace

// The device itself holds the first reference to both surfaces, so liveObjects starts at 2. A test
// that has released everything it obtained sees that number again.
RecordingDevice::RecordingDevice()
{
    defaultBackBuffer = Keep(new Surface(this, "backbuffer", 640, 480, D3DFMT_A8R8G8B8));
    defaultDepthStencil = Keep(new Surface(this, "depthbuffer", 640, 480, D3DFMT_D24S8));
}

// Objects are deleted regardless of their reference counts, so whatever still holds a resource
// must be destroyed before the device.
RecordingDevice::~RecordingDevice()
{
    for (Owned* object : made)
        delete object;
}

// Returns the matching log lines in call order. The prefix is plain text: "SetVertexShader" also
// finds "SetVertexShaderConstantF 0 4", and a trailing space narrows it to the exact call.
std::vector<std::string> RecordingDevice::Calls(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.compare(0, prefix.size(), prefix) == 0)
            out.push_back(c);
    return out;
}

// Uses find, so a lookup adds no entry to the map. An injected failure is not used up; it applies
// until the test changes the map.
HRESULT RecordingDevice::Result(const std::string& name) const
{
    auto it = failures.find(name);
    return it == failures.end() ? D3D_OK : it->second;
}

std::string RecordingDevice::NameOf(const void* object) const
{
    if (!object)
        return "null";
    // Compares self instead of the Owned pointer: Owned is the second base of the fakes, so its
    // address differs from that of the interface the caller holds.
    for (const Owned* o : made)
        if (o->self == object)
            return o->name;
    // Marks a non-null pointer that did not come from this device. Names are not unique, since two
    // textures both log as "texture".
    return "?";
}

HRESULT RecordingDevice::GetDirect3D(IDirect3D9** direct3d)
{
    *direct3d = nullptr;
    return D3DERR_INVALIDCALL;
}

// Reports shader model 3.0 for both stages and zero for the other capabilities.
HRESULT RecordingDevice::GetDeviceCaps(D3DCAPS9* caps)
{
    std::memset(caps, 0, sizeof(*caps));
    caps->VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps->PixelShaderVersion = D3DPS_VERSION(3, 0);
    return D3D_OK;
}

HRESULT RecordingDevice::BeginScene()
{
    Log("BeginScene");
    return D3D_OK;
}

HRESULT RecordingDevice::EndScene()
{
    Log("EndScene");
    return D3D_OK;
}

HRESULT RecordingDevice::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow,
                                 const void* dirty)
{
    // A plain "Present" means that all four arguments were null; otherwise the text says so
    // without listing them.
    Log(std::string("Present") + (sourceRect || destRect || destWindow || dirty ? " with arguments" : ""));
    return D3D_OK;
}

HRESULT RecordingDevice::Clear(DWORD count, const void* rects, DWORD flags, D3DCOLOR color, float z,
                               DWORD stencil)
{
    std::ostringstream s;
    // The color is written in hex so that its channels can be read, and the stream goes back to
    // decimal for the stencil value. Clearing just the target to opaque black logs "Clear 0 1
    // ff000000 1 0" for depth 1 and stencil 0.
    s << "Clear " << count << (rects ? " rects " : " ") << flags << " " << std::hex << color << std::dec
      << " " << z << " " << stencil;
    Log(s.str());
    return Result("Clear");
}

HRESULT RecordingDevice::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                       IDirect3DSurface9** out)
{
    Log("GetBackBuffer " + Text({swapChain, index, type}));
    HRESULT hr = Result("GetBackBuffer");
    if (FAILED(hr))
        return hr;
    // The caller releases what it gets, so it needs a reference of its own; without this its
    // Release would drop the device's and lower liveObjects.
    defaultBackBuffer->AddRef();
    *out = defaultBackBuffer;
    return D3D_OK;
}

// Multisampling, quality and lockability appear in the log but not in the surface made.
HRESULT RecordingDevice::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                            D3DMULTISAMPLE_TYPE samples, DWORD quality, BOOL lockable,
                                            IDirect3DSurface9** out, HANDLE*)
{
    Log("CreateRenderTarget " + Text({width, height, format, samples, quality, lockable}));
    HRESULT hr = Result("CreateRenderTarget");
    // On failure nothing is created and out keeps its old value.
    if (FAILED(hr))
        return hr;
    *out = Keep(new Surface(this, "target", width, height, format));
    return D3D_OK;
}

HRESULT RecordingDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                   D3DMULTISAMPLE_TYPE samples, DWORD quality, BOOL discard,
                                                   IDirect3DSurface9** out, HANDLE*)
{
    Log("CreateDepthStencilSurface " + Text({width, height, format, samples, quality, discard}));
    HRESULT hr = Result("CreateDepthStencilSurface");
    if (FAILED(hr))
        return hr;
    *out = Keep(new Surface(this, "depth", width, height, format));
    return D3D_OK;
}

// Binding takes no reference, so liveObjects reflects the references callers hold. A null surface
// is logged as "null", and failures is not consulted.
HRESULT RecordingDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    Log("SetRenderTarget " + std::to_string(index) + " " + NameOf(surface));
    return D3D_OK;
}

// Reports that no target is bound, even after SetRenderTarget.
HRESULT RecordingDevice::GetRenderTarget(DWORD, IDirect3DSurface9** surface)
{
    *surface = nullptr;
    return D3DERR_NOTFOUND;
}

HRESULT RecordingDevice::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    Log("SetDepthStencilSurface " + NameOf(surface));
    // An injected failure applies to binding a surface; unbinding with null still succeeds, so
    // cleanup can be tested after a failed bind.
    return surface ? Result("SetDepthStencilSurface") : D3D_OK;
}

// Returns the default surface even if another was bound, with a reference added for the caller as
// in GetBackBuffer.
HRESULT RecordingDevice::GetDepthStencilSurface(IDirect3DSurface9** out)
{
    Log("GetDepthStencilSurface");
    HRESULT hr = Result("GetDepthStencilSurface");
    if (FAILED(hr))
        return hr;
    defaultDepthStencil->AddRef();
    *out = defaultDepthStencil;
    return D3D_OK;
}

// Both rectangles are read without a null check, so callers have to pass explicit ones. The filter
// follows the destination rectangle as the last number.
HRESULT RecordingDevice::StretchRect(IDirect3DSurface9* source, const RECT* s, IDirect3DSurface9* dest,
                                     const RECT* d, D3DTEXTUREFILTERTYPE filter)
{
    Log("StretchRect " + NameOf(source) + " " + Text({s->left, s->top, s->right, s->bottom}) + " " +
        NameOf(dest) + " " + Text({d->left, d->top, d->right, d->bottom, filter}));
    return Result("StretchRect");
}

HRESULT RecordingDevice::SetViewport(const D3DVIEWPORT9* v)
{
    std::ostringstream s;
    // Built with a stream rather than Text because the depth range is floating point and would not
    // fit a list of integers. A full viewport reads "SetViewport 0 0 640 480 0 1".
    s << "SetViewport " << v->X << " " << v->Y << " " << v->Width << " " << v->Height << " " << v->MinZ << " "
      << v->MaxZ;
    Log(s.str());
    return D3D_OK;
}

HRESULT RecordingDevice::GetViewport(D3DVIEWPORT9*)
{
    return D3D_OK;
}

HRESULT RecordingDevice::SetScissorRect(const RECT* r)
{
    Log("SetScissorRect " + Text({r->left, r->top, r->right, r->bottom}));
    return D3D_OK;
}

HRESULT RecordingDevice::GetScissorRect(RECT*)
{
    return D3D_OK;
}

HRESULT RecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // State and value are logged as numbers, so turning culling off reads "SetRenderState 22 1".
    // Float states show their bit pattern: 1.0 appears as 1065353216.
    Log("SetRenderState " + Text({state, value}));
    return D3D_OK;
}

HRESULT RecordingDevice::GetRenderState(D3DRENDERSTATETYPE, DWORD* value)
{
    *value = 0;
    return D3D_OK;
}

HRESULT RecordingDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    Log("SetSamplerState " + Text({sampler, type, value}));
    return D3D_OK;
}

HRESULT RecordingDevice::GetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD* value)
{
    *value = 0;
    return D3D_OK;
}

HRESULT RecordingDevice::SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture)
{
    Log("SetTexture " + std::to_string(sampler) + " " + NameOf(texture));
    return D3D_OK;
}

HRESULT RecordingDevice::GetTexture(DWORD, IDirect3DBaseTexture9** texture)
{
    *texture = nullptr;
    return D3D_OK;
}

HRESULT RecordingDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                       D3DPOOL pool, IDirect3DTexture9** out, HANDLE*)
{
    // The format is logged by its numeric value: 21 for A8R8G8B8, and the four-character code
    // 827611204 for DXT1.
    Log("CreateTexture " + Text({width, height, levels, usage, format, pool}));
    HRESULT hr = Result("CreateTexture");
    if (FAILED(hr))
        return hr;
    *out = Keep(new Texture(this, "texture", width, height, format));
    return D3D_OK;
}

HRESULT RecordingDevice::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                             D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** out,
                                             HANDLE*)
{
    Log("CreateVolumeTexture " + Text({width, height, depth, levels, usage, format, pool}));
    HRESULT hr = Result("CreateVolumeTexture");
    if (FAILED(hr))
        return hr;
    *out = Keep(new VolumeTexture(this, "volume"));
    return D3D_OK;
}

HRESULT RecordingDevice::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format,
                                           D3DPOOL pool, IDirect3DCubeTexture9** out, HANDLE*)
{
    Log("CreateCubeTexture " + Text({edge, levels, usage, format, pool}));
    HRESULT hr = Result("CreateCubeTexture");
    if (FAILED(hr))
        return hr;
    *out = Keep(new CubeTexture(this, "cube", edge, format));
    return D3D_OK;
}

// The length is in bytes and becomes the size of the memory that Lock hands out.
HRESULT RecordingDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                            IDirect3DVertexBuffer9** out, HANDLE*)
{
    Log("CreateVertexBuffer " + Text({length, usage, fvf, pool}));
    HRESULT hr = Result("CreateVertexBuffer");
    if (FAILED(hr))
        return hr;
    *out = Keep(new VertexBuffer(this, "vb", length));
    return D3D_OK;
}

// The index format is merely logged, so the stored bytes carry no element size.
HRESULT RecordingDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                           IDirect3DIndexBuffer9** out, HANDLE*)
{
    Log("CreateIndexBuffer " + Text({length, usage, format, pool}));
    HRESULT hr = Result("CreateIndexBuffer");
    if (FAILED(hr))
        return hr;
    *out = Keep(new IndexBuffer(this, "ib", length));
    return D3D_OK;
}

HRESULT RecordingDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                 IDirect3DVertexDeclaration9** out)
{
    std::string text = "CreateVertexDeclaration";
    size_t n = 0;
    // The array has no count; it must end with an entry whose stream is 0xFF, or the loop reads
    // past it.
    while (elements[n].Stream != 0xFF)
    {
        const D3DVERTEXELEMENT9& e = elements[n];
        // Going through Text turns the BYTE fields into numbers; streamed directly they would be
        // printed as characters.
        text += " {" + Text({e.Stream, e.Offset, e.Type, e.Method, e.Usage, e.UsageIndex}) + "}";
        ++n;
    }
    // The end marker is logged too, so a test can check its remaining fields and not just the
    // stream number that stops the loop.
    const D3DVERTEXELEMENT9& end = elements[n];
    text += " end{" + Text({end.Stream, end.Offset, end.Type, end.Method, end.Usage, end.UsageIndex}) + "}";
    Log(text);
    HRESULT hr = Result("CreateVertexDeclaration");
    if (FAILED(hr))
        return hr;
    Declaration* d = Keep(new Declaration(this, "declaration"));
    // Copies n + 1 entries to take the end marker along; the caller's array need not outlive the
    // call.
    d->elements.assign(elements, elements + n + 1);
    *out = d;
    return D3D_OK;
}

HRESULT RecordingDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    Log("SetVertexDeclaration " + NameOf(declaration));
    return Result("SetVertexDeclaration");
}

HRESULT RecordingDevice::GetVertexDeclaration(IDirect3DVertexDeclaration9** out)
{
    *out = nullptr;
    return D3D_OK;
}

HRESULT RecordingDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                         UINT stride)
{
    // Offset and stride are in bytes, as in "SetStreamSource 0 vb 0 20".
    Log("SetStreamSource " + std::to_string(stream) + " " + NameOf(buffer) + " " + Text({offset, stride}));
    return Result("SetStreamSource");
}

HRESULT RecordingDevice::GetStreamSource(UINT, IDirect3DVertexBuffer9** buffer, UINT*, UINT*)
{
    *buffer = nullptr;
    return D3D_OK;
}

HRESULT RecordingDevice::SetIndices(IDirect3DIndexBuffer9* indices)
{
    Log("SetIndices " + NameOf(indices));
    return Result("SetIndices");
}

HRESULT RecordingDevice::GetIndices(IDirect3DIndexBuffer9** out)
{
    *out = nullptr;
    return D3D_OK;
}

// The code is tested for null and otherwise ignored. Creation does not consult failures, whereas
// SetVertexShader does.
HRESULT RecordingDevice::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** out)
{
    Log(std::string("CreateVertexShader") + (function ? "" : " without code"));
    *out = Keep(new ShaderObject<IDirect3DVertexShader9>(this, "vs"));
    return D3D_OK;
}

HRESULT RecordingDevice::SetVertexShader(IDirect3DVertexShader9* shader)
{
    Log("SetVertexShader " + NameOf(shader));
    // Unlike SetDepthStencilSurface, an injected failure here also applies when null is passed to
    // unbind.
    return Result("SetVertexShader");
}

HRESULT RecordingDevice::GetVertexShader(IDirect3DVertexShader9** out)
{
    *out = nullptr;
    return D3D_OK;
}

HRESULT RecordingDevice::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** out)
{
    Log(std::string("CreatePixelShader") + (function ? "" : " without code"));
    *out = Keep(new ShaderObject<IDirect3DPixelShader9>(this, "ps"));
    return D3D_OK;
}

HRESULT RecordingDevice::SetPixelShader(IDirect3DPixelShader9* shader)
{
    Log("SetPixelShader " + NameOf(shader));
    return Result("SetPixelShader");
}

HRESULT RecordingDevice::GetPixelShader(IDirect3DPixelShader9** out)
{
    *out = nullptr;
    return D3D_OK;
}

namespace
{
// A register holds four floats, so data must supply 4 * count values. With start 10 and count 2,
// register 10 receives data[0] to data[3] and register 11 data[4] to data[7]. Registers outside
// the range keep their values, and a count of 0 changes nothing.
void Store(std::map<UINT, std::vector<float>>& registers, UINT start, const float* data, UINT count)
{
    for (UINT r = 0; r < count; ++r)
        registers[start + r].assign(data + 4 * r, data + 4 * r + 4);
}
} // namespace

HRESULT RecordingDevice::SetVertexShaderConstantF(UINT start, const float* data, UINT count)
{
    // The log shows the register range; the values themselves are found in vertexConstants.
    Log("SetVertexShaderConstantF " + Text({start, count}));
    Store(vertexConstants, start, data, count);
    return D3D_OK;
}

HRESULT RecordingDevice::GetVertexShaderConstantF(UINT, float*, UINT)
{
    return D3D_OK;
}

// Integer and boolean constants are logged by range and their values are dropped; just the float
// registers are stored.
HRESULT RecordingDevice::SetVertexShaderConstantI(UINT start, const int*, UINT count)
{
    Log("SetVertexShaderConstantI " + Text({start, count}));
    return D3D_OK;
}

HRESULT RecordingDevice::SetVertexShaderConstantB(UINT start, const BOOL*, UINT count)
{
    Log("SetVertexShaderConstantB " + Text({start, count}));
    return D3D_OK;
}

HRESULT RecordingDevice::SetPixelShaderConstantF(UINT start, const float* data, UINT count)
{
    Log("SetPixelShaderConstantF " + Text({start, count}));
    // Kept apart from the vertex constants because the two stages have separate registers: c0 of
    // one is not c0 of the other.
    Store(pixelConstants, start, data, count);
    return D3D_OK;
}

HRESULT RecordingDevice::GetPixelShaderConstantF(UINT, float*, UINT)
{
    return D3D_OK;
}

HRESULT RecordingDevice::SetPixelShaderConstantI(UINT start, const int*, UINT count)
{
    Log("SetPixelShaderConstantI " + Text({start, count}));
    return D3D_OK;
}

HRESULT RecordingDevice::SetPixelShaderConstantB(UINT start, const BOOL*, UINT count)
{
    Log("SetPixelShaderConstantB " + Text({start, count}));
    return D3D_OK;
}

HRESULT RecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    Log("DrawPrimitive " + Text({type, startVertex, primitiveCount}));
    // The draw is logged before the failure lookup, so a failed draw shows up in the calls as
    // well.
    return Result("DrawPrimitive");
}

HRESULT RecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                              UINT numVertices, UINT startIndex, UINT primitiveCount)
{
    // The base vertex index is signed, and widening to long long keeps it readable: -4 is logged
    // as -4.
    Log("DrawIndexedPrimitive " +
        Text({type, baseVertexIndex, minVertexIndex, numVertices, startIndex, primitiveCount}));
    return Result("DrawIndexedPrimitive");
}

} // namespace Testing
