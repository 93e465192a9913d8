// What the parts' tests share: an application on the headless Direct3D 9 device over the archive the build
// made, a frame rendered as the playback loop renders one (the part into a cleared, locked 16:9
// framebuffer at a studio time), the framebuffer read back, probes set by name, the pixel where a world
// point was seen, and the depths of the stacks a part must leave as it found them. With QUELFOR_TEST_DUMP
// set to a folder, every frame is also written there as a PPM picture, for a look at what the parts draw.
#pragma once

#include "DemoFixture.h"

#include "korvan/core/Managed.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan/math/Matrix4.h"
#include "korvan2utils/probes/ProbeValue.h"
#include "korvan2utils/render/Framebuffer.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/resources/ZipFileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace DemoTest
{

class PartFixture : public DemoFixture
{
protected:
    static constexpr int kWidth = 192, kHeight = 108;

    void SetUp() override
    {
        factory = Korvan::Graphics::DX9DeviceFactory::Create();
        app = new Korvan::Utils::Application();
        app->SetGraphicsBackend(factory.Get());
        app->SetResolution(kWidth, kHeight);
        Korvan::Managed<Korvan::IO::FileSystem> archive(
            Korvan::Utils::Loaders::ZipFileSystem::Create(Korvan::String(QUELFOR_ARCHIVE)));
        app->SetFileSystem(archive.Get());
        app->Start();
        framebuffer = std::make_unique<Korvan::Utils::Framebuffer>(
            kWidth, kHeight, 0, Korvan::Graphics::PixelFormatRGBA8, true, true);
        framebuffer->Lock();
    }

    void TearDown() override
    {
        framebuffer.reset();
        DemoFixture::TearDown();
    }

    static void SetProbe(const std::string& name, float value)
    {
        Korvan::Utils::ProbeValue<float>(Korvan::String(name.c_str())).SetValue(value);
    }

    static float GetProbe(const std::string& name)
    {
        return Korvan::Utils::ProbeValue<float>(Korvan::String(name.c_str())).GetValue();
    }

    // The probes of a camera.
    static void SetCamera(const std::string& name, float x, float y, float z, float turn, float pitch,
                          float fov)
    {
        SetProbe(name + ".Position.x", x);
        SetProbe(name + ".Position.y", y);
        SetProbe(name + ".Position.z", z);
        SetProbe(name + ".Turn", turn);
        SetProbe(name + ".Pitch", pitch);
        SetProbe(name + ".Roll", 0);
        SetProbe(name + ".Fov", fov);
    }

    // The depths of the stacks a part pushes on and pops.
    static std::vector<int> Depths(Korvan::Utils::State* s)
    {
        return {s->Framebuffer.GetCount(),
                s->TargetEffect.GetCount(),
                s->GraphicsProgram.GetCount(),
                s->DiffuseMap.GetCount(),
                s->SpecularMap.GetCount(),
                s->NormalMap.GetCount(),
                s->EmissionMap.GetCount(),
                s->ReflectionMap.GetCount(),
                s->BlendState.GetCount(),
                s->DepthStencilState.GetCount(),
                s->RasterizerState.GetCount(),
                s->World.GetCount(),
                s->Time.GetCount(),
                s->Diffuse.GetCount(),
                s->DiffuseMapSampler.GetCount(),
                s->SpecularMapSampler.GetCount()};
    }

    // One frame of the part at the studio time, as the playback loop draws it, read back (row 0 on top).
    template <class RenderPart> std::vector<Pixel> Frame(double time, RenderPart render)
    {
        const int all = 7;
        framebuffer->Clear(all, 0, 0, 0, 0, 1.0f, 0);
        Korvan::Utils::State* state = app->GetState();
        state->Framebuffer.Push(framebuffer.get());
        state->Time.SetTop(time);
        const std::vector<int> before = Depths(state);
        render(state);
        EXPECT_EQ(before, Depths(state)) << "the part left a stack changed";
        state->Framebuffer.Pop();
        Korvan::Graphics::Texture2D* texture = framebuffer->BindAsTexture();
        const std::vector<uint32_t> argb =
            EngineDrawing::Read(app->GetGraphicsDevice(), texture->GetSurface(0));
        framebuffer->UnbindAsTexture();
        std::vector<Pixel> pixels;
        for (uint32_t v : argb)
            pixels.push_back({static_cast<int>(v >> 16 & 0xFF), static_cast<int>(v >> 8 & 0xFF),
                              static_cast<int>(v & 0xFF), static_cast<int>(v >> 24)});
        if (const char* dump = std::getenv("QUELFOR_TEST_DUMP"))
        {
            std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            for (char& c : name)
                if (c == '/')
                    c = '_';
            std::FILE* f = std::fopen(
                (std::string(dump) + "/" + name + "-" + std::to_string(++dumped) + ".ppm").c_str(), "wb");
            if (f)
            {
                std::fprintf(f, "P6 %d %d 255\n", kWidth, kHeight);
                for (const Pixel& p : pixels)
                    for (int c = 0; c < 3; ++c)
                        std::fputc(p[static_cast<size_t>(c)], f);
                std::fclose(f);
            }
        }
        return pixels;
    }

    static int Lit(const std::vector<Pixel>& pixels, int threshold = 8)
    {
        int count = 0;
        for (const Pixel& p : pixels)
            if (p[0] + p[1] + p[2] > threshold)
                ++count;
        return count;
    }

    static Pixel At(const std::vector<Pixel>& pixels, int x, int y)
    {
        return pixels[static_cast<size_t>(y) * kWidth + x];
    }

    // The pixel of a world point in the last frame's camera (the tops of View and Projection).
    Pixel Seen(const std::vector<Pixel>& picture, float x, float y, float z)
    {
        Korvan::Utils::State* state = app->GetState();
        const Korvan::Math::Matrix4 viewProjection = state->Projection.Peek() * state->View.Peek();
        const Korvan::Math::Vector4t<float> clip =
            viewProjection.Transform(Korvan::Math::Vector4t<float>(x, y, z, 1));
        const int px = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
        const int py = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * kHeight);
        EXPECT_TRUE(px >= 0 && px < kWidth && py >= 0 && py < kHeight) << x << ", " << y << ", " << z;
        return At(picture, std::min(std::max(px, 0), kWidth - 1), std::min(std::max(py, 0), kHeight - 1));
    }

    std::unique_ptr<Korvan::Utils::Framebuffer> framebuffer;
    int dumped = 0;
};

} // namespace DemoTest
