// Test doubles for the resource tests: an in-memory file system that records what is opened, a service
// whose behaviour each test scripts, and a small counted object.
#pragma once

#include "korvan/core/Buffer.h"
#include "korvan/core/Exception.h"
#include "korvan/core/String.h"
#include "korvan/io/BufferStream.h"
#include "korvan/io/FileSystem.h"
#include "korvan2utils/resources/ResourceProxy.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace KorvanTest
{

using namespace Korvan;
using namespace Korvan::Utils;

inline Buffer* MakeBuffer(const std::string& bytes)
{
    Buffer* buffer = new Buffer(static_cast<int>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(buffer->GetData(), bytes.data(), bytes.size());
    return buffer;
}

// A stream over a copy of the bytes.
inline IO::Stream* MakeStream(const std::string& bytes)
{
    Buffer* buffer = MakeBuffer(bytes);
    IO::Stream* stream = new BufferStream(buffer);
    buffer->Release();
    return stream;
}

inline std::string ReadAll(IO::Stream* stream)
{
    std::string bytes;
    char block[4096];
    int got;
    while ((got = stream->Read(block, 1, sizeof block)) > 0)
        bytes.append(block, got);
    return bytes;
}

// Files by path; every OpenFile is recorded, and a missing file fails as a native one would.
class MemoryFileSystem : public IO::FileSystem
{
public:
    std::map<std::string, std::string> files;
    std::vector<std::string> opened;
    std::vector<std::string> written;

    IO::Stream* OpenFile(String path, IO::FileMode mode) override
    {
        std::string key = path.GetCString();
        opened.push_back(key);
        if (mode != IO::FileModeRead)
        {
            written.push_back(key);
            return MakeStream("");
        }
        auto it = files.find(key);
        if (it == files.end())
            throw Exception(String("File not found: ") + path);
        return MakeStream(it->second);
    }

    void GetFiles(String directory, Array<IO::FileInfo*>*) override
    {
        listed.push_back(directory.GetCString());
    }

    std::vector<std::string> listed;
};

// A service whose name, types and Load each test chooses; it records the descriptors and parameters it saw.
class ScriptedService : public ResourceProxy::Service
{
public:
    using LoadFunction = std::function<Object*(ResourceType, String, ResourceProxy*)>;

    ScriptedService(const char* name, std::vector<ResourceType> types, LoadFunction load)
        : name(name), types(std::move(types)), load(std::move(load))
    {
    }

    Object* Load(ResourceType type, String descriptor, ResourceProxy* proxy) override
    {
        bodies.push_back(descriptor.GetCString());
        std::vector<std::string> seen;
        Stack<String>& parameters = proxy->GetParameters();
        for (int i = 0; i < parameters.GetCount(); ++i)
            seen.push_back(parameters[i].GetCString());
        parameterSnapshots.push_back(seen);
        return load(type, descriptor, proxy);
    }

    void GetSupportedTypes(Array<ResourceType>* out) override
    {
        for (ResourceType type : types)
            out->Add(type);
    }

    String GetName() override { return name.c_str(); }

    std::string name;
    std::vector<ResourceType> types;
    LoadFunction load;
    std::vector<std::string> bodies;
    std::vector<std::vector<std::string>> parameterSnapshots;
};

// Counts the live instances, so tests see exactly when the cache lets an asset go.
class Counted : public Object
{
public:
    explicit Counted(std::string tag = "") : tag(std::move(tag)) { ++alive; }
    ~Counted() override { --alive; }
    std::string tag;
    static int alive;
};

inline int Counted::alive = 0;

inline ScriptedService::LoadFunction MakesCounted()
{
    return [](ResourceType, String descriptor, ResourceProxy*) -> Object*
    { return new Counted(descriptor.GetCString()); };
}

inline ScriptedService::LoadFunction Fails(const char* message)
{
    std::string text = message;
    return [text](ResourceType, String, ResourceProxy*) -> Object* { throw Exception(text.c_str()); };
}

inline ScriptedService::LoadFunction ReturnsNull()
{
    return [](ResourceType, String, ResourceProxy*) -> Object* { return nullptr; };
}

// Registers a new service and drops the creation reference (the proxy keeps its own).
inline ScriptedService* Register(ResourceProxy& proxy, const char* name, std::vector<ResourceType> types,
                                 ScriptedService::LoadFunction load)
{
    ScriptedService* service = new ScriptedService(name, std::move(types), std::move(load));
    proxy.AddService(service);
    service->Release();
    return service;
}

} // namespace KorvanTest
