// The demo's application on the stack, as the entry point keeps it: loading behind the loading bar on the
// headless Direct3D 9 device over an in-memory archive, a program that does not compile, and the parts
// released once each when the demo goes, with the references that the loading bar holds given back.
#include "DemoFixture.h"

#include "demos/quelfor/Demo.h"
#include "demos/quelfor/Part.h"
#include "tests/korvan2utils/loaders/AudioFixtures.h"

#include <cstring>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace DemoTest;

namespace
{

struct Destroyed
{
    std::vector<std::string> names;
};

class CountedPart : public Part
{
public:
    CountedPart(Destroyed* log, const char* name) : log(log), name(name) {}
    ~CountedPart() override { log->names.push_back(name); }
    void Render(State*) override {}

    Destroyed* log;
    std::string name;
};

TEST(DemoParts, EachPartIsReleasedOnceWhenTheDemoGoes)
{
    Destroyed log;
    {
        Demo demo;
        demo.AddPart(1, new CountedPart(&log, "first"));
        demo.AddPart(7, new CountedPart(&log, "second"));
        CountedPart* shared = new CountedPart(&log, "shared");
        demo.AddPart(3, shared);
        // One object under two keys holds one reference.
        demo.AddPart(4, shared);
        EXPECT_TRUE(log.names.empty());
    }
    std::sort(log.names.begin(), log.names.end());
    EXPECT_EQ((std::vector<std::string>{"first", "second", "shared"}), log.names);
}

class DemoRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        files->files["progressbar.cg"] = Text(kColourProgram);
        files->files["fbprog.cg"] = Text(kFramebufferProgram);
        files->files["typewriter.cg"] = Text(kTypewriterProgram);
        files->files["typewriter.ttf"] = ReadFile(kFontPath);
        files->files["music.ogg"] = KorvanTest::EncodeOgg(2, 22050, 22050);
        // Far more costs than loads: the bar ends short of the frame's right edge.
        Bytes costs(4);
        const int32_t count = 100;
        std::memcpy(costs.data(), &count, 4);
        for (int i = 0; i < count; ++i)
        {
            const double one = 1;
            const unsigned char* raw = reinterpret_cast<const unsigned char*>(&one);
            costs.insert(costs.end(), raw, raw + 8);
        }
        files->files["progressbar.bin"] = costs;
        factory = Graphics::DX9DeviceFactory::Create();
    }

    void TearDown() override { files->Release(); }

    void Configure(Demo& demo)
    {
        demo.SetGraphicsBackend(factory.Get());
        demo.SetResolution(320, 160);
        demo.SetFileSystem(files);
    }

    KorvanTest::MemoryFileSystem* files = new KorvanTest::MemoryFileSystem();
    Managed<Graphics::Device::Factory> factory;
};

TEST_F(DemoRunTest, LoadsBehindTheBarAndEndsWithoutDroppingTheStackObject)
{
    Demo demo;
    Configure(demo);
    demo.Run();
    // The bar holds one reference on the demo until the proxy drops it inside the application's destructor.
    EXPECT_EQ(2, demo.GetReferenceCount());
    const std::vector<uint32_t> argb =
        EngineDrawing::Read(demo.GetGraphicsDevice(), demo.GetGraphicsDevice()->GetBackBuffer());
    int white = 0, grey = 0;
    for (int x = 0; x < 320; ++x)
    {
        const uint32_t p = argb[static_cast<size_t>(80) * 320 + x];
        white += p == 0xFFFFFFFFu;
        grey += p == 0xFF333333u;
    }
    // Some loads went by, and the frame is drawn to its end.
    EXPECT_GT(white, 0);
    EXPECT_GT(grey, 0);
    EXPECT_EQ(200, white + grey);
}

TEST_F(DemoRunTest, AProgramThatDoesNotCompileEndsTheRunWithItsMessage)
{
    for (const char* broken : {"progressbar.cg", "fbprog.cg"})
    {
        SCOPED_TRACE(broken);
        const Bytes kept = files->files[broken];
        files->files[broken] = Text("float4 psMain( : COLOR {");
        std::string message;
        {
            Demo demo;
            Configure(demo);
            message = MessageOf([&] { demo.Run(); });
        }
        EXPECT_NE("(no exception)", message);
        EXPECT_NE(std::string::npos, message.find(broken)) << message;
        files->files[broken] = kept;
    }
}

} // namespace
