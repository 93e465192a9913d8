// The Direct3D object: one adapter (the GL implementation), its display mode, capabilities and
// multisampling limits per format, and device creation on an SDL window with an OpenGL 3.3 core context.
#pragma once

#include "compat/d3d9/FormatTable.h"
#include "compat/d3d9/d3d9.h"

#include <map>

namespace compat
{
class Direct3D9 : public IDirect3D9
{
public:
    // Null when no OpenGL 3.3 core context with Direct3D's clip control can be made.
    static Direct3D9* Create();

    ULONG AddRef() override { return ++references; }
    ULONG Release() override;
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT format, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE samples, DWORD* qualityLevels) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;

    // The format when this GL implementation offers it, else null (the compressed formats need S3TC).
    const FormatInfo* Format(D3DFORMAT format) const;
    // The most samples GL makes a multisampled renderbuffer of the format with; 0 when none.
    UINT MaxSamples(const FormatInfo* format) const;
    void FillCaps(D3DCAPS9& caps) const;

private:
    Direct3D9() = default;
    ~Direct3D9() override;
    void LearnSampleCounts();

    ULONG references = 1;
    bool s3tc = false;
    std::map<D3DFORMAT, UINT> maxSamples; // per renderable format
    UINT maxTextureSize = 2048;
    UINT max3DTextureSize = 256;
    UINT maxAnisotropy = 1;
    char renderer[256] = {};
};
} // namespace compat
