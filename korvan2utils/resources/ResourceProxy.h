// The resource proxy: asset cache keyed by type and descriptor, the registry of loader services that fill
// it, the devices and file system those services use, and the parameter stack of the loads in progress.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/Managed.h"
#include "korvan/core/Map.h"
#include "korvan/core/Object.h"
#include "korvan/core/Stack.h"
#include "korvan/core/String.h"
#include "korvan/io/FileSystem.h"
#include "korvan2utils/resources/ResourceType.h"

#include <cstddef>
#include <cstdint>

namespace Korvan
{
namespace Graphics
{
class Device;
}
namespace Sound
{
class Device;
}
namespace Utils
{
namespace GUI
{
class Skin;
}
namespace Studio
{
class Root;
}

class ResourceProxy : public Object
{
public:
    // One cache entry; the record owns one reference to its object.
    struct AssetRecord
    {
        Object* object = nullptr;
        String descriptor;
        ResourceType type = ResourceTypeUnknown;
        bool valid = false;
    };

    // A producer of assets. Load returns the asset with its creation reference, or throws why it could not.
    class Service : public Object
    {
    public:
        virtual ~Service() {}
        virtual Object* Load(ResourceType type, String descriptor, ResourceProxy* proxy) = 0;
        virtual void GetSupportedTypes(Array<ResourceType>* types) = 0;
        virtual String GetName() = 0;
    };

    ResourceProxy();
    ~ResourceProxy() override;

    static ResourceProxy* GetGlobal();
    void SetGlobal();

    // The devices, skin and studio root belong to layers that may not be complete where this header is
    // read, so their setters are templates: the reference counting happens through Object, converted at
    // the caller, which has the whole type.
    template <class D> void SetGraphicsDevice(D* device) { Hold(graphicsDevice, device); }
    template <class D> void SetSoundDevice(D* device) { Hold(soundDevice, device); }
    template <class S> void SetSkin(S* skin) { Hold(this->skin, skin); }
    template <class R> void SetStudioRoot(R* root) { Hold(studioRoot, root); }
    void SetGraphicsDevice(std::nullptr_t) { graphicsDevice.Set(nullptr, nullptr); }
    void SetSoundDevice(std::nullptr_t) { soundDevice.Set(nullptr, nullptr); }
    void SetSkin(std::nullptr_t) { skin.Set(nullptr, nullptr); }
    void SetStudioRoot(std::nullptr_t) { studioRoot.Set(nullptr, nullptr); }
    void SetFileSystem(IO::FileSystem* fileSystem);

    Graphics::Device* GetGraphicsDevice();
    Sound::Device* GetSoundDevice();
    IO::FileSystem* GetFileSystem();
    GUI::Skin* GetSkin();
    Studio::Root* GetStudioRoot();

    void AddService(Service* service);

    Object* Get(ResourceType type, String descriptor);
    Object* Load(ResourceType type, String descriptor);
    String AddAnonymous(ResourceType type, Object* object);
    Object* Reload(Object* old, ResourceType type, String descriptor);
    void Collect();
    String Dump();

    // The parameters of every load in progress, oldest at index 0; services read them during Load.
    Stack<String>& GetParameters() { return parameters; }

    // Splits a descriptor into its body and the parameters of a trailing "{a;b}" block (trimmed, empty
    // pieces dropped). Without a block the whole descriptor is the body.
    static void ParseDescriptor(const String& descriptor, String& body, Array<String>& parameters);

private:
    // A held reference on an object whose class may be incomplete here.
    template <class T> class Slot
    {
    public:
        ~Slot() { Set(nullptr, nullptr); }
        void Set(T* typed, Object* object)
        {
            if (object)
                object->AddRef();
            Object* old = this->object;
            this->typed = typed;
            this->object = object;
            if (old)
                old->Release();
        }
        T* Get() const { return typed; }

    private:
        T* typed = nullptr;
        Object* object = nullptr;
    };

    template <class T, class D> static void Hold(Slot<T>& slot, D* value)
    {
        T* typed = value;
        Object* object = value;
        slot.Set(typed, object);
    }

    ResourceProxy(const ResourceProxy&) = delete;
    ResourceProxy& operator=(const ResourceProxy&) = delete;

    Map<ResourceType, Array<Service*>*> services;
    Map<ResourceType, String> typeNames;
    Array<AssetRecord> cache;
    Slot<Graphics::Device> graphicsDevice;
    Slot<Sound::Device> soundDevice;
    Managed<IO::FileSystem> fileSystem;
    Slot<GUI::Skin> skin;
    Slot<Studio::Root> studioRoot;
    Stack<String> parameters;
    uint64_t anonymousCount = 0;

    static ResourceProxy* global;
};

} // namespace Utils
} // namespace Korvan
