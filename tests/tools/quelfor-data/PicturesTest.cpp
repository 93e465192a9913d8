// The picture tool: the Radiance writer (its header, every scanline run-length coded per component and
// decoding to the picture, one exponent for the whole map), the PNG writer's RGB, the diffuse blur, and the
// rooms' pictures that repeat across walls and floors meeting themselves without a seam.
#include "tools/quelfor-pictures/Pictures.h"
#include "tools/quelfor-pictures/RoomPictures.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>

using namespace QuelforPictures;

namespace
{

// Decodes run-length coded scanlines as the format defines them; fails the test on anything else.
std::vector<uint8_t> DecodeHdr(const std::string& file, int width, int height, size_t at)
{
    std::vector<uint8_t> rgbe(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
    {
        EXPECT_EQ(2, file[at]);
        EXPECT_EQ(2, file[at + 1]);
        EXPECT_EQ(width, (static_cast<uint8_t>(file[at + 2]) << 8) | static_cast<uint8_t>(file[at + 3]));
        at += 4;
        for (int c = 0; c < 4; ++c)
        {
            int x = 0;
            while (x < width)
            {
                int count = static_cast<uint8_t>(file[at++]);
                if (count > 128)
                {
                    count -= 128;
                    EXPECT_LE(x + count, width);
                    for (int k = 0; k < count && x < width; ++k)
                        rgbe[(static_cast<size_t>(y) * width + x++) * 4 + c] = static_cast<uint8_t>(file[at]);
                    ++at;
                }
                else
                {
                    EXPECT_GT(count, 0);
                    EXPECT_LE(x + count, width);
                    for (int k = 0; k < count && x < width; ++k)
                        rgbe[(static_cast<size_t>(y) * width + x++) * 4 + c] =
                            static_cast<uint8_t>(file[at++]);
                    if (count == 0)
                        return rgbe;
                }
            }
        }
    }
    EXPECT_EQ(file.size(), at);
    return rgbe;
}

Picture Pattern(int width, int height, float peak)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Long equal runs on the left, noise on the right, the peak in the last pixel.
            float noise = static_cast<float>((x * 7919 + y * 104729) % 997) / 997.0f;
            float v = x < width / 2 ? 0.25f : noise * peak * 0.9f;
            picture.pixels.push_back({v, v * 0.5f, 0.1f});
        }
    picture.pixels.back() = {peak, 0.0f, 0.0f};
    return picture;
}

TEST(PicturesTest, HdrHasTheHeaderRunLengthCodedScanlinesAndOneExponent)
{
    struct Case
    {
        int width, height;
        float peak;
    };
    for (const Case& c : {Case{8, 3, 0.9f}, Case{9, 2, 1.98f}, Case{300, 4, 3.5f}, Case{1000, 2, 1.0f}})
    {
        Picture picture = Pattern(c.width, c.height, c.peak);
        std::string file = WriteHdr(picture);
        const std::string header = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(c.height) +
                                   " +X " + std::to_string(c.width) + "\n";
        ASSERT_EQ(header, file.substr(0, header.size()));
        std::vector<uint8_t> rgbe = DecodeHdr(file, c.width, c.height, header.size());
        const uint8_t e = SharedExponent(c.peak);
        const float unit = std::ldexp(1.0f, e - 128 - 8);
        for (int i = 0; i < c.width * c.height; ++i)
        {
            ASSERT_EQ(e, rgbe[i * 4 + 3]) << c.width << " pixel " << i;
            const Colour& p = picture.pixels[i];
            EXPECT_NEAR(p.r, rgbe[i * 4] * unit, unit) << i;
            EXPECT_NEAR(p.g, rgbe[i * 4 + 1] * unit, unit) << i;
            EXPECT_NEAR(p.b, rgbe[i * 4 + 2] * unit, unit) << i;
        }
    }
    Picture narrow = Pattern(7, 2, 1.0f);
    EXPECT_THROW(WriteHdr(narrow), std::runtime_error);
}

TEST(PicturesTest, TheSharedExponentFitsThePeakInAByte)
{
    const std::pair<float, int> cases[] = {{0.0f, 1},   {0.49f, 127}, {0.5f, 128}, {0.99f, 128},
                                           {1.0f, 129}, {1.98f, 129}, {2.0f, 130}, {3.5f, 130}};
    for (const auto& c : cases)
        EXPECT_EQ(c.second, SharedExponent(c.first)) << c.first;
}

TEST(PicturesTest, PngIsEightBitRgbWithRowZeroFirst)
{
    Picture picture;
    picture.width = 3;
    picture.height = 2;
    picture.pixels = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, 0.5f, 0.5f}, {2, -1, 0}, {1, 1, 1}};
    std::string file = WritePng(picture);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
    EXPECT_EQ(PNG_FORMAT_RGB, image.format);
    EXPECT_EQ(3u, image.width);
    EXPECT_EQ(2u, image.height);
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    const std::vector<uint8_t> expected = {255, 0,   0,   0,   255, 0, 0,   0,   255,
                                           128, 128, 128, 255, 0,   0, 255, 255, 255};
    EXPECT_EQ(expected, rgb);
    // The textures the demo packs are RGB too: the engine's reader refuses grey.
    for (const Picture& made : {Lines(), White()})
    {
        std::string bytes = WritePng(made);
        png_image read;
        std::memset(&read, 0, sizeof read);
        read.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&read, bytes.data(), bytes.size()));
        EXPECT_EQ(PNG_FORMAT_RGB, read.format);
        png_image_free(&read);
    }
}

TEST(PicturesTest, TheDiffuseBlurKeepsAnEvenSkyAndLightsNormalsTowardsTheBrightSide)
{
    Picture even;
    even.width = 32;
    even.height = 16;
    even.pixels.assign(32 * 16, Colour{0.4f, 0.5f, 0.6f});
    Picture blurred = DiffuseOf(even, 16, 8);
    for (const Colour& c : blurred.pixels)
    {
        EXPECT_NEAR(0.4f, c.r, 1e-4f);
        EXPECT_NEAR(0.6f, c.b, 1e-4f);
    }
    // The dock's sky: bright above, dark water below; normals facing up (the last row) get more light.
    Picture sky = DockSky(128, 64);
    Picture diffuse = DiffuseOf(sky, 16, 8);
    float up = diffuse.At(3, 7).b, down = diffuse.At(3, 0).b;
    EXPECT_GT(up, 2.0f * down);
    for (const Colour& c : sky.pixels)
        EXPECT_LT(c.r, 2.0f); // one exponent for the map keeps 7 bits for its brightest pixel
}

} // namespace

// Where a repeating picture meets itself (its last column beside its first, its last row above its first)
// the step is no larger than between neighbouring columns or rows inside it; the wall repeats across only.
TEST(PicturesTest, RepeatingRoomPicturesMeetThemselvesWithoutASeam)
{
    const struct
    {
        const char* name;
        Picture picture;
        bool down;
    } pictures[] = {{"oak floor", OakFloor(), true},
                    {"walnut", Walnut(), true},
                    {"classroom wall", ClassroomWall(), false},
                    {"ceiling tiles", CeilingTiles(), true},
                    {"terrazzo", TerrazzoFloor(), true},
                    {"concrete", ConcreteWall(), true}};
    auto step = [](const Colour& a, const Colour& b)
    { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); };
    for (const auto& p : pictures)
    {
        SCOPED_TRACE(p.name);
        const Picture& q = p.picture;
        double inside = 0, seam = 0;
        for (int y = 0; y < q.height; ++y)
        {
            for (int x = 1; x < q.width; ++x)
                inside += step(q.At(x - 1, y), q.At(x, y)) / (q.width - 1);
            seam += step(q.At(q.width - 1, y), q.At(0, y));
        }
        EXPECT_LE(seam, inside * 2) << "across";
        if (!p.down)
            continue;
        inside = seam = 0;
        for (int x = 0; x < q.width; ++x)
        {
            for (int y = 1; y < q.height; ++y)
                inside += step(q.At(x, y - 1), q.At(x, y)) / (q.height - 1);
            seam += step(q.At(x, q.height - 1), q.At(x, 0));
        }
        EXPECT_LE(seam, inside * 2) << "down";
    }
}
