// The PNG and JPEG decoders on pictures ImageMagick writes at test time, compared pixel for pixel with
// ImageMagick's own decode of the same file (whole and cut short); pictures larger than a texture can be,
// text chunks that claim gigabytes, and streams that claim far more than they hold.
#include "korvan2utils/loaders/JPEGLoader.h"
#include "korvan2utils/loaders/PNGLoader.h"

#include "../ToolFiles.h"
#include "ImageFixtures.h"
#include "korvan/core/Managed.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

using namespace KorvanTest;
using namespace Korvan::Utils::Loaders;

namespace
{

class ImageToolFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HaveTool("convert")) << "ImageMagick's convert is missing (tools/setup.sh installs it)";
        static int serial = 0;
        folder = std::filesystem::temp_directory_path() /
                 ("korvan_imagetool_" + std::to_string(getpid()) + "_" + std::to_string(++serial));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string File(const std::string& name) const { return (folder / name).string(); }

    // convert's picture in the given form (type: a prefix such as "png24:" for the output); returns the
    // file's bytes.
    Bytes Make(const std::string& name, const std::string& arguments, const std::string& type = "")
    {
        int status = 0;
        RunTool("convert " + arguments + " " + type + "'" + File(name) + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << arguments;
        std::string bytes = ReadToolFile(File(name));
        return Bytes(bytes.begin(), bytes.end());
    }

    // ImageMagick's decode of the file as RGBA, top row first, 8 bits a sample; 16-bit samples come as
    // their high byte, as the loader keeps them.
    std::string Decoded(const Bytes& file, bool sixteenBits = false)
    {
        WriteToolFile(File("decode.in"), std::string(file.begin(), file.end()));
        int status = 0;
        std::string pixels = RunTool("convert -define jpeg:dct-method=islow '" + File("decode.in") + "' -depth " +
                                         (sixteenBits ? "16" : "8") + " rgba:- 2>/dev/null",
                                     &status);
        EXPECT_EQ(status, 0);
        if (!sixteenBits)
            return pixels;
        std::string high;
        for (size_t i = 1; i < pixels.size(); i += 2)
            high += pixels[i]; // rgba:- writes 16-bit samples least significant byte first
        return high;
    }

    std::filesystem::path folder;
};

// The bitmap's pixels top row first, as ImageMagick writes them.
std::string TopRowFirst(const Bitmap2D* bitmap)
{
    std::string out;
    size_t row = static_cast<size_t>(bitmap->GetWidth()) * 4;
    for (int y = bitmap->GetHeight() - 1; y >= 0; --y)
        out.append(reinterpret_cast<const char*>(bitmap->GetData()) + y * row, row);
    return out;
}

void ExpectSamePixels(const std::string& decoded, const std::string& expected)
{
    ASSERT_EQ(decoded.size(), expected.size());
    size_t differences = 0, first = 0;
    for (size_t i = 0; i < decoded.size(); ++i)
        if (decoded[i] != expected[i] && differences++ == 0)
            first = i;
    EXPECT_EQ(differences, 0u) << "first at byte " << first;
}

using Decoder = Bitmap2D* (*)(IO::Stream*);

std::string MessageOfDecode(Decoder decode, const Bytes& file)
{
    Managed<IO::Stream> stream(MakeStream(file));
    try
    {
        Managed<Bitmap2D> bitmap(decode(stream.Get()));
    }
    catch (Exception& e)
    {
        EXPECT_EQ(stream->GetPosition(), 0);
        return e.GetMessage().GetCString();
    }
    return "(decoded)";
}

void PutBig32(Bytes& file, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        file[at + i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

// The PNG with its header chunk saying another size, its CRC made right again.
Bytes WithPngSize(Bytes file, uint32_t width, uint32_t height)
{
    PutBig32(file, 16, width);
    PutBig32(file, 20, height);
    PutBig32(file, 29, static_cast<uint32_t>(crc32(0, file.data() + 12, 17)));
    return file;
}

// The JPEG with its frame header (baseline or progressive) saying another size.
Bytes WithJpegSize(Bytes file, unsigned width, unsigned height)
{
    for (size_t i = 2; i + 9 < file.size(); ++i)
        if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2))
        {
            file[i + 5] = static_cast<unsigned char>(height >> 8);
            file[i + 6] = static_cast<unsigned char>(height);
            file[i + 7] = static_cast<unsigned char>(width >> 8);
            file[i + 8] = static_cast<unsigned char>(width);
            return file;
        }
    ADD_FAILURE() << "no frame header";
    return file;
}

long PeakMegabytes()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Each plasma is drawn from a seed given before it: a seed given after the picture is read comes too late,
// and the plasma (so every size and cut of the files made from it) changes from run to run.
TEST_F(ImageToolFiles, PngPicturesDecodeAsImageMagickDecodesThem)
{
    const std::string picture = "-seed 7 -size 67x43 plasma:fractal";
    const struct
    {
        const char* name;
        std::string arguments; // the output's type prefix comes with the file name
        const char* type;
        bool sixteenBits;
    } cases[] = {
        {"truecolour", picture, "png24", false},
        {"truecolour with alpha", picture + " -alpha set -channel A -fx 'i/w' +channel", "png32", false},
        {"palette", "-size 40x30 gradient:red-blue -colors 16", "png8", false},
        {"palette with transparency", "-size 40x30 gradient:red-none -colors 8", "png8", false},
        {"16-bit samples", picture, "png48", true},
        {"16-bit with alpha", picture + " -alpha set -channel A -fx 'j/h' +channel", "png64", true},
        {"interlaced", picture + " -interlace PNG", "png24", false},
        {"with text chunks", picture + " -set comment 'made by convert' -set label 'a label'"
                                       " -define png:exclude-chunks=none",
         "png24", false},
    };
    int serial = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string name = "picture" + std::to_string(++serial) + ".png";
        int status = 0;
        RunTool("convert " + c.arguments + " " + c.type + ":'" + File(name) + "' 2>&1", &status);
        ASSERT_EQ(status, 0);
        std::string bytes = ReadToolFile(File(name));
        Bytes file(bytes.begin(), bytes.end());
        Managed<IO::Stream> stream(MakeStream(file));
        Managed<Bitmap2D> bitmap(PNGLoader::DecodePNG(stream.Get()));
        ExpectSamePixels(TopRowFirst(bitmap.Get()), Decoded(file, c.sixteenBits));
    }
}

TEST_F(ImageToolFiles, PngPicturesBeyondATextureOrItsStreamAreRefused)
{
    Bytes small = Make("small.png", "-seed 2 -size 20x10 plasma:fractal", "png24:");
    ASSERT_GT(small.size(), 33u);
    // A text chunk that claims two gigabytes, in a file that ends a few bytes later.
    Bytes hugeText(small.begin(), small.begin() + 33);
    Bytes chunk = {0x7F, 0xFF, 0xFF, 0x00, 't', 'E', 'X', 't', 'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
    hugeText.insert(hugeText.end(), chunk.begin(), chunk.end());
    hugeText.resize(216, 'x');
    Bytes compressedText = hugeText;
    std::memcpy(compressedText.data() + 37, "zTXt", 4);
    const struct
    {
        const char* name;
        Bytes file;
        const char* message;
    } cases[] = {
        {"one wider than a texture", WithPngSize(small, 16385, 10), "PNG picture too large"},
        {"one taller than a texture", WithPngSize(small, 20, 16385), "PNG picture too large"},
        {"64256 x 8198", WithPngSize(small, 64256, 8198), "PNG picture too large"},
        {"a text chunk of two gigabytes", hugeText, "Not a PNG file"},
        {"a compressed text chunk of two gigabytes", compressedText, "Not a PNG file"},
        {"grey", Make("grey.png", "-size 20x10 gradient: -colorspace gray"), "Unsupported PNG pixel format"},
        {"cut short", Bytes(small.begin(), small.end() - 30), "Not a PNG file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageOfDecode(PNGLoader::DecodePNG, c.file), c.message);
    }
    // Nothing of what the files claim was allocated, let alone filled.
    EXPECT_LT(PeakMegabytes(), 600);
}

TEST_F(ImageToolFiles, JpegPicturesDecodeAsImageMagickDecodesThemWholeAndCutShort)
{
    const std::string picture = "-seed 5 -size 203x157 plasma:fractal";
    const struct
    {
        const char* name;
        std::string arguments;
    } cases[] = {
        {"baseline 4:2:0", picture + " -quality 85"},
        {"baseline 4:4:4", picture + " -quality 92 -sampling-factor 1x1"},
        {"baseline 4:2:2", picture + " -quality 75 -sampling-factor 2x1"},
        {"grey", picture + " -colorspace gray -quality 80"},
        {"progressive", picture + " -quality 85 -interlace JPEG"},
        {"restart intervals", picture + " -quality 85 -define jpeg:restart-interval=2"},
    };
    int serial = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes file = Make("picture" + std::to_string(++serial) + ".jpg", c.arguments);
        for (double kept : {1.0, 0.7, 0.35, 0.1})
        {
            SCOPED_TRACE(kept);
            Bytes cut(file.begin(), file.begin() + static_cast<long>(file.size() * kept));
            Managed<IO::Stream> stream(MakeStream(cut));
            Managed<Bitmap2D> bitmap;
            try
            {
                bitmap = JPEGLoader::DecodeJPEG(stream.Get());
            }
            catch (Exception& e)
            {
                FAIL() << e.GetMessage().GetCString();
            }
            ASSERT_EQ(bitmap->GetWidth(), 203);
            ASSERT_EQ(bitmap->GetHeight(), 157);
            std::string rgba = Decoded(cut);
            // ImageMagick gives grey pictures an opaque alpha as well; the loader always does.
            ExpectSamePixels(TopRowFirst(bitmap.Get()), rgba);
        }
        // A marker inside the data of a one-scan picture (an end of image, a table) ends the data as a cut
        // does, with the bytes after it still in the stream. (A progressive picture reads its markers
        // between scans, and a table of garbage there is an error.)
        if (c.arguments.find("-interlace") != std::string::npos)
        {
            // A cut inside the header of a later scan leaves libjpeg an end of image where the scan's
            // parameters should be: an error for the loader, as for ImageMagick.
            size_t scan = 0;
            for (size_t i = 2, seen = 0; i + 1 < file.size() && !scan; ++i)
                if (file[i] == 0xFF && file[i + 1] == 0xDA && ++seen == 2)
                    scan = i;
            ASSERT_NE(scan, 0u);
            Bytes inHeader(file.begin(), file.begin() + static_cast<long>(scan + 6));
            EXPECT_EQ(MessageOfDecode(JPEGLoader::DecodeJPEG, inHeader), "Not a JPG file");
            continue;
        }
        for (unsigned char marker : {0xD9, 0xC4})
        {
            SCOPED_TRACE(static_cast<int>(marker));
            size_t at = file.size() / 2;
            while (file[at - 1] == 0xFF)
                ++at;
            Bytes marked(file.begin(), file.begin() + static_cast<long>(at));
            marked.push_back(0xFF);
            marked.push_back(marker);
            marked.insert(marked.end(), file.begin() + static_cast<long>(at), file.end());
            Managed<IO::Stream> stream(MakeStream(marked));
            Managed<Bitmap2D> bitmap;
            try
            {
                bitmap = JPEGLoader::DecodeJPEG(stream.Get());
            }
            catch (Exception& e)
            {
                FAIL() << e.GetMessage().GetCString();
            }
            ASSERT_EQ(bitmap->GetHeight(), 157);
            ExpectSamePixels(TopRowFirst(bitmap.Get()), Decoded(marked));
        }
    }
}

TEST_F(ImageToolFiles, JpegPicturesBeyondATextureOrItsStreamAreRefused)
{
    Bytes baseline = Make("small.jpg", "-seed 4 -size 24x16 plasma:fractal -quality 60");
    Bytes progressive = Make("small-progressive.jpg", "-seed 4 -size 24x16 plasma:fractal -interlace JPEG");
    Bytes tiny = Make("tiny.jpg", "-size 8x8 xc:gray50 -colorspace gray -quality 10 -strip");
    EXPECT_LT(tiny.size(), 200u);
    const struct
    {
        const char* name;
        Bytes file;
        const char* message;
    } cases[] = {
        {"under 200 bytes claiming 64256 x 8198", WithJpegSize(tiny, 64256, 8198), "JPG picture too large"},
        {"one wider than a texture", WithJpegSize(baseline, 16385, 16), "JPG picture too large"},
        {"one taller than a texture", WithJpegSize(baseline, 24, 16385), "JPG picture too large"},
        // Several scans keep every coefficient: a few hundred bytes cannot fill a gigabyte of them.
        {"progressive, 16000 x 16000 in a small file", WithJpegSize(progressive, 16000, 16000),
         "JPG picture too large"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageOfDecode(JPEGLoader::DecodeJPEG, c.file), c.message);
    }
    EXPECT_LT(PeakMegabytes(), 600);

    // At the limit a picture is decoded; the rows past its data are what libjpeg makes of no data.
    Bytes wide = WithJpegSize(baseline, 16384, 64);
    Managed<IO::Stream> stream(MakeStream(wide));
    Managed<Bitmap2D> bitmap(JPEGLoader::DecodeJPEG(stream.Get()));
    EXPECT_EQ(bitmap->GetWidth(), 16384);
    EXPECT_EQ(bitmap->GetHeight(), 64);
    EXPECT_EQ(PixelAt(bitmap.Get(), 16000, 0), (std::vector<int>{128, 128, 128, 255}));
}

} // namespace
