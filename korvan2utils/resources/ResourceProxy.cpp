// The resource proxy: cache lookups, loads through the registered services, anonymous assets, reload,
// collection and the text dump of the cache.
#include "korvan2utils/resources/ResourceProxy.h"

#include "korvan/core/Exception.h"

#include <cinttypes>
#include <cstdio>

namespace Korvan
{
namespace Utils
{

// Answers requests for an asset from the cache, or runs the loader services for its type and
// records what they return. Get looks up the full descriptor, while Load splits off the parameter
// block, stacks the parameters and tries the services in turn. Each cache record owns one
// reference and a caller of Get receives another; Collect compares those counts to find assets
// held by nobody else. A service has to be registered before the first load that needs it.
ResourceProxy* ResourceProxy::global = nullptr;

namespace
{

struct TypeName
{
    ResourceType type;
    const char* name;
};

// Feeds the names Dump prints; a type left out here can still be loaded and merely shows up as
// question marks.
const TypeName typeNameTable[] = {
    {ResourceTypeUnknown, "Unknown"},         {ResourceTypeString, "String"},
    {ResourceTypeInputStream, "InputStream"}, {ResourceTypeOutputStream, "OutputStream"},
    {ResourceTypeBuffer, "Buffer"},           {ResourceTypeFileSystem, "FileSystem"},
    {ResourceTypeBitmap2D, "Bitmap2D"},       {ResourceTypeTexture, "Texture"},
    {ResourceTypeTexture2D, "Texture2D"},     {ResourceTypeTexture3D, "Texture3D"},
    {ResourceTypeTextureCube, "TextureCube"}, {ResourceTypeVertexShader, "VertexShader"},
    {ResourceTypePixelShader, "PixelShader"}, {ResourceTypeGeometryShader, "GeometryShader"},
    {ResourceTypeProgram, "Program"},         {ResourceTypeGeometry, "Geometry"},
    {ResourceTypeFontFace, "FontFace"},       {ResourceTypeRichText, "RichText"},
    {ResourceTypeAudioClip, "AudioClip"},     {ResourceTypeSoundBuffer, "SoundBuffer"},
    {ResourceTypeAudioStream, "AudioStream"}, {ResourceTypeXmlDocument, "XmlDocument"},
    {ResourceTypeXmlElement, "XmlElement"},   {ResourceTypeScene, "Scene"},
    {ResourceTypeSceneNode, "SceneNode"},     {ResourceTypeSceneController, "SceneController"},
    {ResourceTypeGUIWidget, "GUIWidget"},     {ResourceTypeCustom, "Custom"},
};

// Pops what one load pushed, whichever way the load ends.
class ParameterScope
{
public:
    explicit ParameterScope(Stack<String>& stack) : stack(stack) {}
    ~ParameterScope()
    {
        // Nested loads share the stack, so only this load's own pushes are undone: with two outer
        // parameters below and one pushed here, a single pop leaves the outer two in place.
        while (pushed > 0)
        {
            stack.Pop();
            --pushed;
        }
    }
    void Push(const String& parameter)
    {
        stack.Push(parameter);
        // Counted after the push, so a push that throws is not popped later.
        ++pushed;
    }

private:
    Stack<String>& stack;
    int pushed = 0;
};

} // namespace

ResourceProxy::ResourceProxy()
{
    for (const TypeName& entry : typeNameTable)
        typeNames[entry.type] = String(entry.name);
    // The first proxy built while none is global takes the role; a later one has to call
    // SetGlobal. The pointer holds no reference.
    if (!global)
        global = this;
}

ResourceProxy::~ResourceProxy()
{
    // Cleared before anything is released, so destructors run from here on get an exception from
    // GetGlobal instead of a proxy half torn down.
    if (global == this)
        global = nullptr;
    for (int i = 0; i < cache.GetCount(); ++i)
    {
        // Assets go first, while the devices, file system and services are still held. The slot is
        // emptied before the release so that it does not point at a destroyed object.
        Object* object = cache[i].object;
        cache[i].object = nullptr;
        if (object)
            object->Release();
    }
    cache.Clear();
    graphicsDevice.Set(nullptr, nullptr);
    soundDevice.Set(nullptr, nullptr);
    fileSystem = nullptr;
    skin.Set(nullptr, nullptr);
    studioRoot.Set(nullptr, nullptr);

    // The proxy took one reference per registered type; give them back with the per-type lists.
    Array<Array<Service*>*> lists;
    {
        // The iterator ends with this block, before the map it walks is cleared.
        Managed<Iterator<Pair<ResourceType, Array<Service*>*>>> it = services.GetIterator();
        while (it->MoveNext())
            lists.Add(it->GetCurrent().value);
    }
    services.Clear();
    for (int i = 0; i < lists.GetCount(); ++i)
    {
        Array<Service*>* list = lists[i];
        for (int j = 0; j < list->GetCount(); ++j)
            (*list)[j]->Release();
        delete list;
    }
}

ResourceProxy* ResourceProxy::GetGlobal()
{
    if (!global)
        throw Exception("No global ResourceProxy set");
    return global;
}

void ResourceProxy::SetGlobal()
{
    global = this;
}

void ResourceProxy::SetFileSystem(IO::FileSystem* fileSystem)
{
    if (fileSystem == this->fileSystem.Get())
        return;
    if (fileSystem)
        fileSystem->AddRef();
    this->fileSystem = fileSystem;
}

Graphics::Device* ResourceProxy::GetGraphicsDevice()
{
    if (!graphicsDevice.Get())
        throw Exception("ResoruceProxy: No GraphicsDevice set");
    // Handed out without an added reference, as in the other getters here: a caller that keeps the
    // pointer beyond the proxy's own hold must add one.
    return graphicsDevice.Get();
}

Sound::Device* ResourceProxy::GetSoundDevice()
{
    if (!soundDevice.Get())
        throw Exception("ResoruceProxy: No SoundDevice set");
    return soundDevice.Get();
}

IO::FileSystem* ResourceProxy::GetFileSystem()
{
    if (!fileSystem.IsValid())
        throw Exception("ResoruceProxy: No FileSystem set");
    return fileSystem.Get();
}

GUI::Skin* ResourceProxy::GetSkin()
{
    if (!skin.Get())
        throw Exception("ResoruceProxy: No GUI::Skin set");
    return skin.Get();
}

Studio::Root* ResourceProxy::GetStudioRoot()
{
    if (!studioRoot.Get())
        throw Exception("ResourceProxy: No Studio::Root set");
    return studioRoot.Get();
}

void ResourceProxy::AddService(Service* service)
{
    Array<ResourceType> types;
    service->GetSupportedTypes(&types);
    for (int i = 0; i < types.GetCount(); ++i)
    {
        Array<Service*>* list = nullptr;
        if (!services.TryGetValue(types[i], list))
        {
            list = new Array<Service*>();
            services.Add(types[i], list);
        }
        list->Add(service);
        // One reference per list entry: a service supporting three types is held three times, and
        // the destructor releases it three times.
        service->AddRef();
    }
}

void ResourceProxy::ParseDescriptor(const String& descriptor, String& body, Array<String>& parameters)
{
    int length = descriptor.GetLength();
    int open = -1;
    // For "a.png{x; y}" the length is 11 and the brace is found at 5, so the body is the first 5
    // characters and the block the 4 from index 6, "x; y", giving "x" and "y".
    if (length >= 2 && descriptor.GetChar(length - 1) == '}')
    {
        for (int i = length - 2; i >= 0; --i)
        {
            // Searching backwards makes the last '{' open the block: "a{b{c}" has the body "a{b"
            // and the parameter "c".
            if (descriptor.GetChar(i) == '{')
            {
                open = i;
                break;
            }
        }
    }
    if (open < 0)
    {
        body = descriptor;
        return;
    }
    body = descriptor.SubString(0, open);
    Array<String> pieces;
    descriptor.SubString(open + 1, length - open - 2).Split(';', pieces);
    for (int i = 0; i < pieces.GetCount(); ++i)
    {
        String piece = pieces[i].Trim();
        if (piece.GetLength() > 0)
            parameters.Add(piece);
    }
}

Object* ResourceProxy::Get(ResourceType type, String descriptor)
{
    for (int i = 0; i < cache.GetCount(); ++i)
    {
        AssetRecord& record = cache[i];
        // The parameter block is part of the key, so "a.png{x}" and "a.png{y}" are cached apart.
        // Records that Reload has invalidated are passed over.
        if (record.valid && record.type == type && record.descriptor == descriptor)
        {
            record.object->AddRef();
            return record.object;
        }
    }
    // A service may call Get for other assets and grow the cache meanwhile, so the record is built
    // and added only afterwards. A load that throws leaves no record.
    Object* object = Load(type, descriptor);
    AssetRecord record;
    record.object = object;
    record.descriptor = descriptor;
    record.type = type;
    record.valid = true;
    cache.Add(record);
    // The creation reference now belongs to the record; this one is the caller's.
    object->AddRef();
    return object;
}

// Called directly, this neither reads nor fills the cache, and the creation reference it returns
// is the caller's.
Object* ResourceProxy::Load(ResourceType type, String descriptor)
{
    Array<Service*>* list = nullptr;
    if (!services.TryGetValue(type, list))
        throw Exception("No service could load the given type");

    String error = String("Descriptor '") + descriptor + String("' could not be converted to an object: \n");
    String body;
    Array<String> blockParameters;
    ParseDescriptor(descriptor, body, blockParameters);

    ParameterScope scope(parameters);
    for (int i = 0; i < blockParameters.GetCount(); ++i)
        scope.Push(blockParameters[i]);

    // Services registered while a load runs join the list; walk the ones present now, newest first.
    for (int i = list->GetCount() - 1; i >= 0; --i)
    {
        Service* service = (*list)[i];
        String message;
        try
        {
            // The service gets the body without the block and reads the parameters from the stack.
            // The first object returned ends the search and drops the messages gathered so far.
            Object* object = service->Load(type, body, this);
            if (object)
                return object;
            // A null result counts as a failure like a thrown Exception, and the next service is
            // tried. Anything else thrown ends the load at once, with the parameters still popped.
            message = String("Service behaved incorrectly");
        }
        catch (Exception& e)
        {
            message = e.GetMessage();
        }
        error += service->GetName() + String(": ") + message + String("\n");
    }
    throw Exception(error);
}

String ResourceProxy::AddAnonymous(ResourceType type, Object* object)
{
    if (!object)
        throw Exception("ResourceProxy::AddAnonymous: no object given");
    // A counter rather than the clock: two registrations in one millisecond must get different names.
    char digits[32];
    // The first name is "1". A 64-bit count has at most 20 digits, so it fits the array.
    std::snprintf(digits, sizeof digits, "%" PRIu64, ++anonymousCount);
    String descriptor(digits);
    AssetRecord record;
    record.object = object;
    record.descriptor = descriptor;
    record.type = type;
    record.valid = true;
    cache.Add(record);
    // This reference is the record's; the caller keeps its own. Once no one else holds the object,
    // the next Collect drops it.
    object->AddRef();
    return descriptor;
}

Object* ResourceProxy::Reload(Object* old, ResourceType type, String descriptor)
{
    // Takes over the caller's reference to `old`, even when the load below throws.
    if (old)
        old->Release();
    for (int i = 0; i < cache.GetCount(); ++i)
    {
        // Marked rather than removed, because the record still owns a reference that Collect gives
        // back later. With no valid match left, Get has to load again.
        if (cache[i].type == type && cache[i].descriptor == descriptor)
            cache[i].valid = false;
    }
    return Get(type, descriptor);
}

void ResourceProxy::Collect()
{
    // Releasing one asset can drop the last outside reference to another already visited, so
    // passes repeat until one removes nothing.
    bool removed = true;
    while (removed)
    {
        removed = false;
        for (int i = cache.GetCount() - 1; i >= 0; --i)
        {
            Object* object = cache[i].object;
            // One object may stand in several records, each owning a reference. Found in two
            // records with a count of 2, it is held by the cache alone and goes; with a count of 3
            // it stays.
            int held = 0;
            for (int j = 0; j < cache.GetCount(); ++j)
            {
                if (cache[j].object == object)
                    ++held;
            }
            int references = object->GetReferenceCount();
            if (references < held)
                throw Exception("ResourceProxy is messed up. Somebody doesn't keep track of their object "
                                "reference counts properly");
            if (references > held)
                continue;

            // Take the records out first: releasing may run destructors that use the proxy.
            int below = 0;
            for (int j = 0; j < cache.GetCount();)
            {
                // After a removal j stays put, so the record that moved into its place is checked
                // too.
                if (cache[j].object == object)
                {
                    cache[j].object = nullptr;
                    cache.RemoveAt(j);
                }
                else
                {
                    if (j < i)
                        ++below;
                    ++j;
                }
            }
            for (int k = 0; k < held; ++k)
                object->Release();
            removed = true;
            // Continue with the record that preceded the visited one.
            i = below;
        }
    }
}

String ResourceProxy::Dump()
{
    String text("Index\tRefCount\tType\tDescriptor\n");
    for (int i = 0; i < cache.GetCount(); ++i)
    {
        const AssetRecord& record = cache[i];
        String name;
        if (!typeNames.TryGetValue(record.type, name))
            name = String("???????");
        // The count includes the cache's own reference: an asset with one record and one handle
        // shows 2. Invalidated records are listed as well.
        text += String(i) + String("\t") + String(record.object->GetReferenceCount()) + String("\t") + name +
                String("\t") + record.descriptor + String("\n");
    }
    return text;
}

} // namespace Utils
} // namespace Korvan
