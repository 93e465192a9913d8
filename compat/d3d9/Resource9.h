// The reference counting shared by the device's objects: each holds a reference to its device, and tells
// the device when it goes so that nothing stays bound to a destroyed object.
#pragma once

#include "compat/d3d9/d3d9.h"

namespace compat
{
class Device9;

IDirect3DDevice9* DeviceInterface(Device9* device);
void DeviceAddRef(Device9* device);
void DeviceRelease(Device9* device);
void DeviceForget(Device9* device, const void* object);

template <class Interface> class Resource9 : public Interface
{
public:
    explicit Resource9(Device9* device) : device(device) { DeviceAddRef(device); }

    ULONG AddRef() override { return ++references; }
    ULONG Release() override
    {
        ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT GetDevice(IDirect3DDevice9** out) override
    {
        if (!out)
            return D3DERR_INVALIDCALL;
        *out = DeviceInterface(device);
        DeviceAddRef(device);
        return D3D_OK;
    }
    Device9* Owner() const { return device; }

protected:
    ~Resource9() override
    {
        DeviceForget(device, this);
        DeviceRelease(device);
    }

    Device9* device;
    ULONG references = 1;
};
} // namespace compat
