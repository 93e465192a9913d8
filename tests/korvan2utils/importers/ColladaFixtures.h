// Small COLLADA documents for the importer tests and the means to read them: straight through the parser,
// or through a resource proxy with a CPU device, in-memory files and textures that only keep their name.
#pragma once

#include "ColladaDocuments.h"
#include "CpuDevice.h"

#include "korvan/core/Buffer.h"
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan2utils/importers/COLLADALoader.h"
#include "korvan2utils/importers/collada/Parser.h"
#include "korvan2utils/loaders/XmlLoader.h"
#include "korvan2utils/resources/ResourceProxy.h"
#include "korvan2utils/scenegraph/Camera.h"
#include "korvan2utils/scenegraph/CameraNode.h"
#include "korvan2utils/scenegraph/Scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace KorvanTest
{

using namespace Korvan;
using namespace Korvan::Utils;
namespace C = Korvan::Utils::Loaders::COLLADA;

// The parsed XML and the parser read from it.
struct Parsed
{
    Managed<Xml::Document> xml;
    Managed<C::Parser> parser;
};

inline Xml::Document* ParseXml(const std::string& text)
{
    return Loaders::XmlLoader::Parse(reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
}

inline std::unique_ptr<Parsed> Parse(const std::string& text)
{
    std::unique_ptr<Parsed> parsed(new Parsed);
    parsed->xml = ParseXml(text);
    parsed->parser = new C::Parser(parsed->xml->GetRoot());
    return parsed;
}

// The message of the exception that parsing throws; empty when it succeeds.
inline std::string ParseError(const std::string& text)
{
    Managed<Xml::Document> xml(ParseXml(text));
    try
    {
        C::Parser parser(xml->GetRoot());
    }
    catch (Exception& e)
    {
        return e.GetMessage().GetCString();
    }
    return "";
}

// The last line of a message list (without its "\n").
inline std::string LastLine(const std::string& message)
{
    std::string text = message;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    size_t at = text.rfind('\n');
    return at == std::string::npos ? text : text.substr(at + 1);
}

// Files in memory, answered as buffers.
class MemoryFiles : public ResourceProxy::Service
{
public:
    Object* Load(ResourceType, String descriptor, ResourceProxy*) override
    {
        auto found = files.find(descriptor.GetCString());
        if (found == files.end())
            throw Exception("MemoryFiles: no file " + descriptor);
        Buffer* buffer = new Buffer(static_cast<int>(found->second.size()));
        if (!found->second.empty())
            std::memcpy(buffer->GetData(), found->second.data(), found->second.size());
        return buffer;
    }
    void GetSupportedTypes(Array<ResourceType>* types) override { types->Add(ResourceTypeBuffer); }
    String GetName() override { return "MemoryFiles"; }

    std::map<std::string, std::string> files;
};

class NamedTexture : public Graphics::Texture2D
{
public:
    explicit NamedTexture(std::string name) : name(std::move(name)) {}
    Graphics::PixelFormat GetFormat() override { return Graphics::PixelFormat(0); }
    Graphics::TextureType GetType() override { return Graphics::TextureType2D; }
    void SetData(int, const void*, bool) override {}
    void GenerateMips() override {}
    Graphics::Surface* GetSurface(int) override { return nullptr; }
    int GetWidth() override { return 1; }
    int GetHeight() override { return 1; }
    std::string name;
};

// Textures that keep the descriptor they were asked for under.
class NamedTextures : public ResourceProxy::Service
{
public:
    Object* Load(ResourceType, String descriptor, ResourceProxy*) override
    {
        requested.push_back(descriptor.GetCString());
        return new NamedTexture(descriptor.GetCString());
    }
    void GetSupportedTypes(Array<ResourceType>* types) override { types->Add(ResourceTypeTexture); }
    String GetName() override { return "NamedTextures"; }

    std::vector<std::string> requested;
};

// A proxy (the global one while it lives) with the CPU device, the XML reader over in-memory files,
// name-keeping textures and the COLLADA importer.
struct ImportProxy
{
    ImportProxy()
    {
        proxy = new ResourceProxy();
        proxy->SetGlobal();
        device = new CpuDevice();
        proxy->SetGraphicsDevice(device.Get());
        files = new MemoryFiles();
        textures = new NamedTextures();
        proxy->AddService(files.Get());
        proxy->AddService(textures.Get());
        Managed<ResourceProxy::Service> xml(new Loaders::XmlLoader());
        proxy->AddService(xml.Get());
        Managed<ResourceProxy::Service> collada(new Loaders::COLLADALoader());
        proxy->AddService(collada.Get());
    }
    ~ImportProxy() { proxy->Collect(); }

    // Builds the document's scene straight through a parser; the caller owns the scene.
    Utils::Scene* Build(const std::string& text)
    {
        Managed<Xml::Document> xml(ParseXml(text));
        Managed<C::Parser> parser(new C::Parser(xml->GetRoot()));
        return parser->BuildScene(proxy.Get());
    }

    std::string BuildError(const std::string& text)
    {
        try
        {
            Managed<Utils::Scene> scene(Build(text));
        }
        catch (Exception& e)
        {
            return e.GetMessage().GetCString();
        }
        return "";
    }

    Managed<ResourceProxy> proxy;
    Managed<CpuDevice> device;
    Managed<MemoryFiles> files;
    Managed<NamedTextures> textures;
};

} // namespace KorvanTest
