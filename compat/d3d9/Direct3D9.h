// The Direct3D object: one adapter (the GL implementation), its display mode, capabilities and
// multisampling limit, and device creation on an SDL window with an OpenGL 3.3 core context.
#pragma once

#include "compat/d3d9/d3d9.h"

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
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT format, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE samples, DWORD* qualityLevels) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;

    UINT MaxSamples() const { return maxSamples; }
    void FillCaps(D3DCAPS9& caps) const;

private:
    Direct3D9() = default;
    ~Direct3D9() override;

    ULONG references = 1;
    UINT maxSamples = 0;
    UINT maxTextureSize = 2048;
    UINT max3DTextureSize = 256;
    UINT maxAnisotropy = 1;
    char renderer[256] = {};
};
} // namespace compat
