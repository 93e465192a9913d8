// What the demo's tests share: an application started on the headless Direct3D 9 device over an in-memory
// archive or over the archive the build made, the back buffer or a framebuffer read back, and failures
// caught as their messages.
#pragma once

#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan/graphics/d3d9/DX9DeviceFactory.h"
#include "korvan2utils/application/Application.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/render/Framebuffer.h"
#include "korvan2utils/render/FramebufferProxy.h"
#include "korvan2utils/resources/ResourceProxy.h"
#include "korvan2utils/resources/ZipFileSystem.h"
#include "korvan2utils/studio/Root.h"
#include "tests/demos/quelfor/DemoPrograms.h"
#include "tests/korvan/graphics/EngineDrawing.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace DemoTest
{

inline std::string MessageOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const Korvan::Exception& e)
    {
        return e.GetMessage().GetCString();
    }
    return "(no exception)";
}

// RGBA, 0 to 255.
using Pixel = std::array<int, 4>;

class DemoFixture : public ::testing::Test
{
protected:
    // The archive the next Start installs; tests add and change files before.
    KorvanTest::MemoryFileSystem* files = new KorvanTest::MemoryFileSystem();

    void Start(int width, int height) { StartOn(width, height, files); }

    // On the archive the build made, opened as the demo opens it.
    void StartOnArchive(int width, int height)
    {
        Korvan::Managed<Korvan::IO::FileSystem> archive(
            Korvan::Utils::Loaders::ZipFileSystem::Create(Korvan::String(QUELFOR_ARCHIVE)));
        StartOn(width, height, archive.Get());
    }

    void TearDown() override
    {
        // Destroyed directly, as the demo's is on the stack: whatever keeps it only adds references.
        delete app;
        app = nullptr;
        files->Release();
        // As the program's entry does after the demo: a loaded layout's emptied container, which the proxy's
        // cache held to its end, is left to the widget registry alone.
        Korvan::Utils::GUI::Widget::CollectGarbage();
        // Nothing of the application stays program-wide: a proxy left behind would serve the next test's.
        EXPECT_EQ("No global ResourceProxy set", MessageOf([] { Korvan::Utils::ResourceProxy::GetGlobal(); }))
            << "the application's resource proxy outlived it";
        EXPECT_EQ("FramebufferProxy::GetGlobal(): No global framebuffer proxy set",
                  MessageOf([] { Korvan::Utils::FramebufferProxy::GetGlobal(); }))
            << "the application's framebuffer pool outlived it";
    }

    // A studio root made on the application goes as the demo's does: the proxy lets go of it and of its skin
    // first. Else the root's handles keep the proxy, which outlives the application with its device and
    // stays the global proxy of the next one: its resources are then drawn on a device that is gone.
    void ReleaseStudioRoot(Korvan::Utils::Studio::Root* root)
    {
        app->GetResourceProxy()->SetStudioRoot(nullptr);
        app->GetResourceProxy()->SetSkin(nullptr);
        root->Release();
    }

    // The back buffer, row 0 at the top.
    std::vector<Pixel> BackBuffer()
    {
        Korvan::Graphics::Device* device = app->GetGraphicsDevice();
        return Pixels(EngineDrawing::Read(device, device->GetBackBuffer()));
    }

    // A locked framebuffer that is not bound, row 0 at the top.
    std::vector<Pixel> Read(Korvan::Utils::Framebuffer* framebuffer)
    {
        Korvan::Graphics::Texture2D* texture = framebuffer->BindAsTexture();
        const std::vector<uint32_t> argb =
            EngineDrawing::Read(app->GetGraphicsDevice(), texture->GetSurface(0));
        framebuffer->UnbindAsTexture();
        return Pixels(argb);
    }

    Korvan::Managed<Korvan::Graphics::Device::Factory> factory;
    Korvan::Utils::Application* app = nullptr;

private:
    void StartOn(int width, int height, Korvan::IO::FileSystem* fileSystem)
    {
        factory = Korvan::Graphics::DX9DeviceFactory::Create();
        app = new Korvan::Utils::Application();
        app->SetGraphicsBackend(factory.Get());
        app->SetResolution(width, height);
        app->SetFileSystem(fileSystem);
        app->Start();
    }

    static std::vector<Pixel> Pixels(const std::vector<uint32_t>& argb)
    {
        std::vector<Pixel> pixels;
        for (uint32_t v : argb)
            pixels.push_back({static_cast<int>(v >> 16 & 0xFF), static_cast<int>(v >> 8 & 0xFF),
                              static_cast<int>(v & 0xFF), static_cast<int>(v >> 24)});
        return pixels;
    }
};

} // namespace DemoTest
