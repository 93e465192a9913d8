// The text, shader and program services on a recording device: descriptors with and without entry points,
// programs of one, two and three pieces, one read of a file shared by its stages, and the refusals.
#include "korvan2utils/loaders/ProgramLoader.h"
#include "korvan2utils/loaders/ShaderLoader.h"
#include "korvan2utils/loaders/TextLoader.h"

#include "ImageFixtures.h"
#include "RecordingGraphicsDevice.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/resources/FileOpener.h"
#include "korvan2utils/resources/Resource.h"

#include <gtest/gtest.h>

using namespace KorvanTest;
using namespace Korvan::Utils;
using namespace Korvan::Utils::Loaders;

namespace
{

// An in-memory file system that also counts how often each path is opened, which lets a test show
// that several stages share one read.
class CountingFileSystem : public MemoryFileSystem
{
public:
    std::map<std::string, int> opens;
    IO::Stream* OpenFile(String path, IO::FileMode mode) override
    {
        // Counted before the open is attempted, so a failed open counts too. A path seen for the
        // first time starts from 0.
        ++opens[path.GetCString()];
        return MemoryFileSystem::OpenFile(path, mode);
    }
};

// Turns a string into file contents without a closing zero byte, so a loader has to end its text
// by the number of bytes read.
Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Sets up a proxy with the whole chain a program needs: ProgramLoader asks for shaders,
// ShaderLoader for text, TextLoader for a stream, and FileOpener takes that from the memory file
// system.
class ShaderLoaders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture gives up its own reference after handing the object over and goes on using
        // the raw pointer, so it relies on the proxy holding the file system for as long as the
        // test runs. The device below is treated the same way.
        files = new CountingFileSystem();
        proxy.SetFileSystem(files);
        files->Release();
        // The list type is spelled out because the four pointers have different types, from which
        // a bare braced list could not deduce a common one.
        for (ResourceProxy::Service* service : std::initializer_list<ResourceProxy::Service*>{
                 new FileOpener(), new ProgramLoader(), new ShaderLoader(), new TextLoader()})
        {
            proxy.AddService(service);
            service->Release();
        }
        device = new RecordingGraphicsDevice();
        proxy.SetGraphicsDevice(device);
        device->Release();
        files->files["fbprog.cg"] = Text("float4 vsMain() : POSITION { return 0; }");
        files->files["a.cg"] = Text("// a");
        files->files["b.cg"] = Text("// b");
    }

    // Returns the message of a failed load, or an empty string when the load succeeds, so a
    // missing refusal shows up as a mismatch with the expected text. A successfully loaded object
    // is released on leaving the try block.
    std::string LoadError(ResourceType type, const char* descriptor)
    {
        try
        {
            Managed<Object> object(proxy.Get(type, String(descriptor)));
        }
        catch (Exception& e)
        {
            return e.GetMessage().GetCString();
        }
        return "";
    }

    ResourceProxy proxy;
    // Borrowed pointers, kept so tests can add files, read the open counts and change the refused
    // stage.
    CountingFileSystem* files;
    RecordingGraphicsDevice* device;
};

TEST_F(ShaderLoaders, TextEndsAtTheBytesReadOrAtAZeroByte)
{
    files->files["plain.txt"] = Text("line one\r\nline two");
    files->files["zero.txt"] = Bytes{'a', 'b', 0, 'c'};
    files->files["empty.txt"] = Bytes();
    struct Case
    {
        const char* name;
        const char* text;
    } cases[] = {{"plain.txt", "line one\r\nline two"}, {"zero.txt", "ab"}, {"empty.txt", ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Resource<String, ResourceTypeString> text(&proxy, String(c.name));
        EXPECT_STREQ(c.text, text.Get()->GetCString());
    }
    // Read from where the shared stream stands.
    files->files["tail.txt"] = Text("0123456789");
    Resource<IO::Stream, ResourceTypeInputStream> stream(&proxy, String("tail.txt"));
    // Six of the ten bytes are skipped, which leaves "6789" for the text.
    stream.Get()->Seek(IO::SeekOriginBegin, 6);
    // Uses the same descriptor as the stream held above, so the text loader is given that moved
    // stream and not a fresh one at position 0.
    Resource<String, ResourceTypeString> tail(&proxy, String("tail.txt"));
    EXPECT_STREQ("6789", tail.Get()->GetCString());
}

// Without an entry point the stage decides the name: vsMain for vertex, psMain for pixel shaders.
// In "b.cg:main:extra" the part after the second colon has no effect.
TEST_F(ShaderLoaders, ShaderDescriptorsNameTheFileAndTheEntryPoint)
{
    struct Case
    {
        ResourceType type;
        const char* descriptor;
        Graphics::ShaderType stage;
        const char* entry;
        const char* file;
    } cases[] = {
        {ResourceTypeVertexShader, "a.cg", Graphics::ShaderTypeVertex, "vsMain", "a.cg"},
        {ResourceTypePixelShader, "a.cg", Graphics::ShaderTypePixel, "psMain", "a.cg"},
        {ResourceTypeVertexShader, "b.cg:main:extra", Graphics::ShaderTypeVertex, "main", "b.cg"},
        {ResourceTypePixelShader, "b.cg:psBlur", Graphics::ShaderTypePixel, "psBlur", "b.cg"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.descriptor);
        Managed<Object> object(proxy.Get(c.type, String(c.descriptor)));
        // The cast is valid because the recording device makes every shader in this fixture.
        RecordedShader* recorded = static_cast<RecordedShader*>(object.Get());
        EXPECT_EQ(c.stage, recorded->type);
        EXPECT_EQ(c.entry, recorded->entry);
        EXPECT_EQ(files->files[c.file], Text(recorded->source));
    }
    // The source is one String asset per file, read once for all its stages.
    EXPECT_EQ(1, files->opens["a.cg"]);
    // Two rows use this file with different stages and entry points. Each row drops its reference
    // before the next one loads, so a single open means the text outlives that reference.
    EXPECT_EQ(1, files->opens["b.cg"]);

    // Called directly and not through the proxy, which would choose a service by type and wrap the
    // message in its own text.
    ShaderLoader loader;
    try
    {
        loader.Load(ResourceTypeProgram, String("a.cg"), &proxy);
        ADD_FAILURE() << "a program type was accepted";
    }
    catch (Exception& e)
    {
        EXPECT_STREQ("Unknown asset type", e.GetMessage().GetCString());
    }
}

// Covers how missing pieces are filled in. With one piece, the same file serves the vertex and
// pixel stages under their default entry points, and a geometry shader is tried but may fail.
TEST_F(ShaderLoaders, ProgramsRepeatTheFirstPieceAndNeedAGeometryStageOnlyWhenNamed)
{
    Resource<Graphics::Program, ResourceTypeProgram> one(&proxy, String("fbprog.cg"));
    RecordedProgram* program = static_cast<RecordedProgram*>(one.Get());
    EXPECT_EQ("vsMain", static_cast<RecordedShader*>(program->vertex)->entry);
    EXPECT_EQ("psMain", static_cast<RecordedShader*>(program->pixel)->entry);
    EXPECT_EQ(nullptr, program->geometry) << "the failed geometry attempt is dropped";
    EXPECT_EQ(1, files->opens["fbprog.cg"]);

    // With two pieces the first gives the vertex shader and the second the pixel shader, each with
    // its own file and entry point.
    Resource<Graphics::Program, ResourceTypeProgram> two(&proxy, String("a.cg;b.cg:psBlur"));
    program = static_cast<RecordedProgram*>(two.Get());
    EXPECT_EQ("// a", static_cast<RecordedShader*>(program->vertex)->source);
    EXPECT_EQ("psBlur", static_cast<RecordedShader*>(program->pixel)->entry);
    EXPECT_EQ("// b", static_cast<RecordedShader*>(program->pixel)->source);

    // A geometry piece that is named must load, so the same refusal that was dropped above now
    // fails the program. Each proxy level puts its descriptor line in front and adds a line break
    // at the end, hence two breaks after two levels.
    EXPECT_EQ("Descriptor 'a.cg;b.cg;a.cg:gs' could not be converted to an object: \n"
              "ProgramLoader: Descriptor 'a.cg:gs' could not be converted to an object: \n"
              "ShaderLoader: Shader stage not supported\n\n",
              LoadError(ResourceTypeProgram, "a.cg;b.cg;a.cg:gs"));

    // A device with a geometry stage links all three.
    device->refusedStage = static_cast<Graphics::ShaderType>(-1);
    // The descriptor "a.cg:gs" has just failed, so this load also shows that a failure is not
    // remembered for the next request.
    Resource<Graphics::Program, ResourceTypeProgram> three(&proxy, String("a.cg;b.cg;a.cg:gs"));
    program = static_cast<RecordedProgram*>(three.Get());
    ASSERT_NE(nullptr, program->geometry);
    EXPECT_EQ(Graphics::ShaderTypeGeometry, static_cast<RecordedShader*>(program->geometry)->type);
    EXPECT_EQ("gs", static_cast<RecordedShader*>(program->geometry)->entry);
}

// The missing file is reported through all four services, from program to shader to text to file,
// and each adds one of the four line breaks at the end.
TEST_F(ShaderLoaders, MissingFilesAndAMissingDeviceAreReported)
{
    EXPECT_EQ("Descriptor 'none.cg' could not be converted to an object: \n"
              "ProgramLoader: Descriptor 'none.cg' could not be converted to an object: \n"
              "ShaderLoader: Descriptor 'none.cg' could not be converted to an object: \n"
              "TextLoader: Descriptor 'none.cg' could not be converted to an object: \n"
              "FileOpener: File not found: none.cg\n\n\n\n",
              LoadError(ResourceTypeProgram, "none.cg"));
    // No earlier load in this test touched a.cg, so no shader made with the device can answer the
    // request below; the file exists, which leaves the device as the only cause.
    proxy.SetGraphicsDevice(nullptr);
    EXPECT_EQ("Descriptor 'a.cg' could not be converted to an object: \n"
              "ShaderLoader: ResoruceProxy: No GraphicsDevice set\n",
              LoadError(ResourceTypeVertexShader, "a.cg"));
}

} // namespace
