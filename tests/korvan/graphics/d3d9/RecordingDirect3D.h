// A Direct3D object for tests whose one device is the recording device: it records what the device was
// asked for, and answers which multisampling its adapter makes from a table, whatever the GL driver offers.
#pragma once

#include "compat/d3d9/d3d9.h"
#include "tests/korvan/graphics/d3d9/RecordingDevice.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Testing
{

class RecordingDirect3D : public IDirect3D9
{
public:
    RecordingDevice* device = new RecordingDevice();
    HRESULT createResult = D3D_OK;
    std::vector<std::string> adapters = {"Primary"};
    D3DFORMAT displayFormat = D3DFMT_X8R8G8B8;
    D3DPRESENT_PARAMETERS parameters = {};
    UINT adapter = 99;
    D3DDEVTYPE type = D3DDEVTYPE_NULLREF;
    HWND focus = nullptr;
    DWORD behaviour = 0;

    // The sample counts (2 to 16) the adapter makes surfaces of each format with; a format that is not
    // listed is made single-sampled only.
    std::map<D3DFORMAT, std::set<int>> sampleCounts;
    // Every multisampling question, in order.
    struct MultiSampleQuestion
    {
        UINT adapter;
        D3DDEVTYPE type;
        D3DFORMAT format;
        BOOL windowed;
        D3DMULTISAMPLE_TYPE samples;
    };
    std::vector<MultiSampleQuestion> multiSampleQuestions;

    ~RecordingDirect3D() { delete device; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    UINT GetAdapterCount() override { return static_cast<UINT>(adapters.size()); }
    HRESULT GetAdapterIdentifier(UINT index, DWORD, D3DADAPTER_IDENTIFIER9* identifier) override
    {
        if (index >= adapters.size())
            return D3DERR_INVALIDCALL;
        std::memset(identifier, 0, sizeof(*identifier));
        std::strncpy(identifier->Description, adapters[index].c_str(), sizeof(identifier->Description) - 1);
        return D3D_OK;
    }
    UINT GetAdapterModeCount(UINT, D3DFORMAT) override { return 0; }
    HRESULT EnumAdapterModes(UINT, D3DFORMAT, UINT, D3DDISPLAYMODE*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE* mode) override
    {
        *mode = {1024, 768, 60, displayFormat};
        return D3D_OK;
    }
    HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT) override
    {
        return D3D_OK;
    }
    HRESULT CheckDeviceMultiSampleType(UINT index, D3DDEVTYPE deviceType, D3DFORMAT format, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE samples, DWORD* qualityLevels) override
    {
        multiSampleQuestions.push_back({index, deviceType, format, windowed, samples});
        if (index >= adapters.size())
            return D3DERR_INVALIDCALL;
        if (samples != D3DMULTISAMPLE_NONE)
        {
            auto made = sampleCounts.find(format);
            if (made == sampleCounts.end() || made->second.count(static_cast<int>(samples)) == 0)
                return D3DERR_NOTAVAILABLE;
        }
        if (qualityLevels)
            *qualityLevels = 1;
        return D3D_OK;
    }
    HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS9*) override { return D3D_OK; }
    HRESULT CreateDevice(UINT a, D3DDEVTYPE t, HWND f, DWORD b, D3DPRESENT_PARAMETERS* p,
                         IDirect3DDevice9** out) override
    {
        adapter = a;
        type = t;
        focus = f;
        behaviour = b;
        parameters = *p;
        *out = SUCCEEDED(createResult) ? device : nullptr;
        return createResult;
    }
};

} // namespace Testing
