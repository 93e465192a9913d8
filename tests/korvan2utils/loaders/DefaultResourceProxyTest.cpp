// The standard proxy over a zip archive that the test builds: every type of the standard table is answered
// by its service, multi-service types are asked in the standard order, and types without a service say so.
#include "korvan2utils/loaders/DefaultResourceProxy.h"

#include "../resources/ZipFixture.h"
#include "AudioFixtures.h"
#include "RecordingGraphicsDevice.h"
#include "RecordingSoundDevice.h"
#include "korvan/core/Buffer.h"
#include "korvan/core/Managed.h"
#include "korvan/sound/Buffer.h"
#include "korvan2utils/audio/Clip.h"
#include "korvan2utils/audio/Stream.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/resources/ZipFileSystem.h"
#include "korvan2utils/typography/FontFace.h"
#include "korvan2utils/xml/Document.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace KorvanTest;
using namespace Korvan::Utils;

namespace
{

// Built from the range, so zero bytes inside binary data are kept and do not end the string.
std::string Str(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A plain grey RGB picture: three equal bytes per pixel, the same row repeated height times.
Bytes Png(int width, int height, unsigned char shade)
{
    std::vector<Bytes> rows(height, Bytes(static_cast<size_t>(width) * 3, shade));
    return WritePng({width, height, PNG_COLOR_TYPE_RGB, 8, false, rows, {}, {}});
}

// The archive is built once for the suite and only read afterwards. Each test opens it anew with
// its own proxy and devices, so cached objects and stream positions are not shared between tests.
class StandardProxy : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The folder has to exist before the entries are listed, because the inner archive is
        // written into it while the list is being built.
        scratch = new ScratchFolder("standard");
        // The font comes from the system. If the file cannot be opened, sans is simply empty and
        // nothing fails here; the font test is where it would show.
        std::ifstream font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        std::string sans((std::istreambuf_iterator<char>(font)), std::istreambuf_iterator<char>());
        std::vector<ZipEntry> entries = {
            {"text.txt", "some text", true},
            {"shader.cg", "float4 vsMain() : POSITION { return 0; }", true},
            {"pic.png", Str(Png(8, 4, 40)), false},
            {"pic.jpg", Str(WriteJpeg(8, 8, 3, std::vector<Bytes>(8, Bytes(24, 128)))), false},
            {"pic.tga", Str(Join(TgaHeader(2, 1, 1, 24), {3, 2, 1})), true},
            {"pic.hdr", Str(WriteHdr(1, 1, {{5, 6, 7, 8}})), true},
            {"sans.ttf", sans, true},
            {"tone.wav", Str(WriteWav(WavFormat(), {Chunk("data", Bytes(400, 9))})), true},
            {"tone.ogg", Str(EncodeOgg(2, 22050, 4000)), false},
            {"doc.xml", "<root><child a=\"1\"/></root>", true},
            {"inner.zip", WriteZip(scratch->File("inner.zip"), {{"deep.txt", "deep", true}}), false},
            {"studio/layout.xml", "<studio_root/>", true},
        };
        for (const char* face : {"px", "py", "pz", "nx", "ny", "nz"})
            entries.push_back({std::string("sky/") + face + ".png", Str(Png(4, 4, 200)), true});
        WriteZip(scratch->File("data.vxq"), entries);
    }

    static void TearDownTestSuite()
    {
        delete scratch;
        scratch = nullptr;
    }

    void SetUp() override
    {
        // The local reference ends with SetUp; the proxy's own keeps the archive open for the
        // test.
        Managed<IO::FileSystem> archive(
            Loaders::ZipFileSystem::Create(String(scratch->File("data.vxq").c_str())));
        proxy.SetFileSystem(archive.Get());
        // The raw device pointers are borrowed: after Release the proxy alone keeps the devices
        // alive.
        graphics = new RecordingGraphicsDevice();
        proxy.SetGraphicsDevice(graphics);
        graphics->Release();
        sound = new RecordingSoundDevice();
        proxy.SetSoundDevice(sound);
        sound->Release();
    }

    // An empty result means that the load succeeded; the object is then released at once.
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

    // Static because the suite set-up and tear-down are static and run without a fixture object.
    static ScratchFolder* scratch;
    // The constructor registers the standard services, so unlike a plain ResourceProxy it needs no
    // AddService calls.
    DefaultResourceProxy proxy;
    RecordingGraphicsDevice* graphics;
    RecordingSoundDevice* sound;
};

ScratchFolder* StandardProxy::scratch = nullptr;

TEST_F(StandardProxy, BecomesTheGlobalProxyWhenNoneIsSet)
{
    // Every test constructs another proxy, so this holds only if the earlier ones gave up the
    // global place when they were destroyed.
    EXPECT_EQ(&proxy, ResourceProxy::GetGlobal());
}

TEST_F(StandardProxy, AnswersFilesTextAndDocuments)
{
    Resource<String, ResourceTypeString> text(&proxy, String("text.txt"));
    EXPECT_STREQ("some text", text.Get()->GetCString());
    Resource<IO::Stream, ResourceTypeInputStream> stream(&proxy, String("text.txt"));
    EXPECT_EQ(9, stream.Get()->GetLength());
    Resource<Buffer, ResourceTypeBuffer> buffer(&proxy, String("text.txt"));
    EXPECT_EQ(9, buffer.Get()->GetSize());
    Resource<Xml::Document, ResourceTypeXmlDocument> document(&proxy, String("doc.xml"));
    EXPECT_STREQ("root", document.Get()->GetRoot()->GetName().GetCString());
    // The archive is read-only: the file opener reports the archive's refusal.
    EXPECT_EQ("Descriptor 'out.txt' could not be converted to an object: \n"
              "FileOpener: ZipFileSystem::OpenFile: Invalid FileMode; this FileSystem is Read-Only\n",
              LoadError(ResourceTypeOutputStream, "out.txt"));
}

TEST_F(StandardProxy, FileSystemsAreArchivesFirstAndFoldersOtherwise)
{
    // A sub-folder view of "inner.zip" would hold no "deep.txt": the zip service is asked first.
    Resource<IO::FileSystem, ResourceTypeFileSystem> inner(&proxy, String("inner.zip"));
    Managed<IO::Stream> deep(inner.Get()->OpenFile(String("deep.txt"), IO::FileModeRead));
    EXPECT_EQ(4, deep->GetLength());
    // The archive has no entry named "studio"; it is only the leading part of "studio/layout.xml".
    // The zip service therefore cannot open it, and the folder service answers with a view whose
    // paths start below it.
    Resource<IO::FileSystem, ResourceTypeFileSystem> studio(&proxy, String("studio"));
    Managed<IO::Stream> layout(studio.Get()->OpenFile(String("layout.xml"), IO::FileModeRead));
    EXPECT_EQ(14, layout->GetLength());
}

TEST_F(StandardProxy, AnswersPicturesTexturesShadersAndFonts)
{
    for (const char* name : {"pic.png", "pic.jpg", "pic.tga", "pic.hdr"})
    {
        SCOPED_TRACE(name);
        Resource<Bitmap2D, ResourceTypeBitmap2D> bitmap(&proxy, String(name));
        EXPECT_GT(bitmap.Get()->GetWidth(), 0);
    }
    Resource<Graphics::Texture2D, ResourceTypeTexture2D> flat(&proxy, String("pic.png"));
    EXPECT_EQ(8, flat.Get()->GetWidth());
    // The star stands for the face names px to nz, so one descriptor gathers six files.
    Resource<Graphics::TextureCube, ResourceTypeTextureCube> cube(&proxy, String("sky/*.png"));
    EXPECT_EQ(4, cube.Get()->GetSize());
    // The general texture type has to settle the kind from the descriptor: the pattern with a star
    // gives a cube.
    Resource<Graphics::Texture, ResourceTypeTexture> general(&proxy, String("sky/*.png"));
    EXPECT_EQ(Graphics::TextureTypeCube, general.Get()->GetType());

    Resource<Graphics::Shader, ResourceTypeVertexShader> vertex(&proxy, String("shader.cg"));
    Resource<Graphics::Shader, ResourceTypePixelShader> pixel(&proxy, String("shader.cg"));
    Resource<Graphics::Program, ResourceTypeProgram> program(&proxy, String("shader.cg"));
    // Equal pointers show that the program was built from the cached shaders and not from a second
    // compilation. The casts rely on the recording device having created the program.
    EXPECT_EQ(vertex.Get(), static_cast<RecordedProgram*>(program.Get())->vertex);
    EXPECT_EQ(pixel.Get(), static_cast<RecordedProgram*>(program.Get())->pixel);
    // A service is registered for this type and refuses it, so the message names the descriptor
    // and the loader. A type without any service gives the shorter message of the last test.
    EXPECT_EQ("Descriptor 'shader.cg' could not be converted to an object: \n"
              "ShaderLoader: Shader stage not supported\n",
              LoadError(ResourceTypeGeometryShader, "shader.cg"));

    // The part after the colon belongs to the font request; the archive entry is just "sans.ttf".
    Resource<Typography::FontFace, ResourceTypeFontFace> font(&proxy, String("sans.ttf:12"));
    EXPECT_TRUE(font.IsValid());
}

TEST_F(StandardProxy, AnswersSoundAsStreamsClipsAndBuffers)
{
    Resource<Audio::Stream, ResourceTypeAudioStream> stream(&proxy, String("tone.ogg"));
    EXPECT_EQ(4000, stream.Get()->GetLengthInSamples());
    Resource<Audio::Clip, ResourceTypeAudioClip> wav(&proxy, String("tone.wav"));
    // Two bytes per sample show that WavLoader answered; the Ogg clip below has four, one float
    // each.
    EXPECT_EQ(2, wav.Get()->GetBytesPerSample());
    Resource<Audio::Clip, ResourceTypeAudioClip> ogg(&proxy, String("tone.ogg"));
    EXPECT_EQ(4, ogg.Get()->GetBytesPerSample());
    // The clip has to hold all 4000 frames, 32000 bytes, although the stream of the same
    // descriptor is still in use here.
    EXPECT_EQ(4000 * 2 * 4, ogg.Get()->GetSize());
    Resource<Sound::Buffer, ResourceTypeSoundBuffer> buffer(&proxy, String("tone.wav"));
    EXPECT_EQ(16, buffer.Get()->GetBitsPerSample());
}

TEST_F(StandardProxy, TypesWithSeveralServicesAskThemInTheStandardOrder)
{
    // No decoder accepts plain text, so all of them are asked and the message lists them in order.
    // The newline in each search string ties the name to the start of a line.
    std::string bitmap = LoadError(ResourceTypeBitmap2D, "text.txt");
    size_t hdr = bitmap.find("\nHDRLoader: "), tga = bitmap.find("\nTGALoader: "),
           png = bitmap.find("\nPNGLoader: "), jpeg = bitmap.find("\nJPEGLoader: ");
    // Checking the last name is enough: npos is the largest size_t, so a missing earlier name
    // would fail one of the comparisons below.
    ASSERT_NE(std::string::npos, jpeg) << bitmap;
    EXPECT_LT(hdr, tga);
    EXPECT_LT(tga, png);
    EXPECT_LT(png, jpeg);
    Resource<IO::Stream, ResourceTypeInputStream> shared(&proxy, String("text.txt"));
    EXPECT_EQ(0, shared.Get()->GetPosition()) << "every decoder put the shared stream back";

    std::string clip = LoadError(ResourceTypeAudioClip, "text.txt");
    // Position 0 means that the message starts with this text. What follows "AudioClipLoader: " is
    // left open, as it comes from the nested stream request.
    EXPECT_EQ(0u, clip.find("Descriptor 'text.txt' could not be converted to an object: \n"
                            "WavLoader: Invalid WAV-File! RIFF-header not found\n"
                            "AudioClipLoader: "))
        << clip;

}

TEST_F(StandardProxy, TypesWithoutAServiceSaySo)
{
    // The file exists and is readable, so only the type can be the reason for the refusal. With no
    // service to ask, the message has neither descriptor nor list.
    for (ResourceType type : {ResourceTypeUnknown, ResourceTypeTexture3D, ResourceTypeRichText,
                              ResourceTypeXmlElement, ResourceTypeSceneController, ResourceTypeCustom})
    {
        SCOPED_TRACE(type);
        EXPECT_EQ("No service could load the given type", LoadError(type, "text.txt"));
    }
}

} // namespace
