// The program's archive made from nothing: libpng writes the picture drawn here, libvorbisenc encodes the
// chord synthesised here, and minizip puts them and the HLSL text of the programs into one zip file.
#include "tools/korvan-run/Archive.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <stdexcept>

namespace KorvanRun
{

// Makes the archive's contents in memory and pairs them with their entry names in MakeEntries.
// MakePicture asks PicturePixel for each pixel and lets libpng append the encoded bytes to a
// string; MakeSound gives EncodeVorbis a callback that computes samples with ChordSample as they
// are asked for. The two programs are fixed shader texts.
const char* const PictureEntry = "picture.png";
const char* const PictureProgramEntry = "picture.cg";
const char* const PostProgramEntry = "post.cg";
const char* const SoundEntry = "chord.ogg";

namespace
{

const double Pi = 3.14159265358979323846;

// The io pointer is the string that MakePicture registers with png_set_write_fn, so it must
// outlive the writing.
void AppendPng(png_structp png, png_bytep data, png_size_t length)
{
    std::string* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// The string needs no flushing, but a null here would make libpng use its default flush, which
// takes the io pointer for a FILE.
void FlushPng(png_structp) {}

// The picture's pixel at (x, y), y down from the top row.
Rgb PicturePixel(int x, int y)
{
    const int size = PictureSize;
    // The two-pixel border is tested first, so it wins over the disc and the quadrants.
    if (x < 2 || y < 2 || x >= size - 2 || y >= size - 2)
        return {24, 24, 32};
    // Measured from the pixel's centre, hence the 0.5, which keeps the disc symmetrical about the
    // middle.
    double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
    if (dx * dx + dy * dy < 10.0 * 10.0)
        return {255, 255, 255};
    // Quadrants count 0 and 1 along the top, 2 and 3 along the bottom.
    return PictureQuadrant((y < size / 2 ? 0 : 2) + (x < size / 2 ? 0 : 1));
}

// One note of the chord: a plucked tone with two overtones, from its start to the end.
double Note(double frequency, double start, double t)
{
    if (t < start)
        return 0.0;
    double age = t - start;
    // A linear rise over 20 ms avoids a click at the start; the decay leaves about 0.55 of the
    // level after one second.
    double envelope = (age < 0.02 ? age / 0.02 : 1.0) * std::exp(-age * 0.6);
    double phase = 2.0 * Pi * frequency * age;
    return envelope * (std::sin(phase) + 0.3 * std::sin(2.0 * phase) + 0.1 * std::sin(3.0 * phase));
}

// The chord's sample of a channel at t seconds: A major, its notes struck one after the other from left
// to right, faded out over the last half second so that it ends in silence.
float ChordSample(int channel, double t, double seconds)
{
    static const double frequencies[] = {220.0, 277.18, 329.63, 440.0};
    double sum = 0.0;
    for (int k = 0; k < 4; ++k)
    {
        // The left gains fall 1.0, 0.8, 0.6, 0.4 and the right ones rise 0.4 to 1.0. Either side
        // adds up to 2.8, so with overtones the sum stays within 0.15 * 2.8 * 1.4 = 0.588 and
        // cannot clip.
        double gain = channel == 0 ? 1.0 - 0.2 * k : 0.4 + 0.2 * k;
        sum += 0.15 * gain * Note(frequencies[k], 0.12 * k, t);
    }
    // A quarter of a second before the end the factor is 0.5; past the end it would be negative,
    // so the next line holds it at 0.
    double fade = seconds - t < 0.5 ? (seconds - t) / 0.5 : 1.0;
    return static_cast<float>(sum * (fade > 0.0 ? fade : 0.0));
}

} // namespace

Rgb PictureQuadrant(int quadrant)
{
    static const Rgb colours[] = {{230, 60, 40}, {250, 200, 40}, {40, 140, 220}, {60, 190, 90}};
    // The mask keeps the index inside the table: 5 gives colour 1.
    return colours[quadrant & 3];
}

std::string MakePicture()
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null png leaves info null too, so one test covers both failures; the destroy call accepts
    // a null png.
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("libpng could not start a picture");
    }
    // Made before setjmp, so that a jump back from libpng does not skip its construction or
    // destruction.
    std::vector<png_byte> row(PictureSize * 3);
    // An error inside libpng jumps back here with a nonzero result; the structures are freed
    // before the exception leaves.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the picture");
    }
    png_set_write_fn(png, &out, AppendPng, FlushPng);
    png_set_IHDR(png, info, PictureSize, PictureSize, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < PictureSize; ++y)
    {
        for (int x = 0; x < PictureSize; ++x)
        {
            Rgb p = PicturePixel(x, y);
            row[x * 3] = p.r;
            row[x * 3 + 1] = p.g;
            row[x * 3 + 2] = p.b;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string MakeSound(double seconds)
{
    const int rate = 44100;
    // The length is in samples per channel, rounded down: 2.5 seconds give 110250. Time counts
    // from the whole sound's start, not the block's, so the wave runs on unbroken between blocks.
    return EncodeVorbis(2, rate, static_cast<long>(seconds * rate), 0.3f,
                        [seconds](float** buffer, long first, int count)
                        {
                            for (int c = 0; c < 2; ++c)
                                for (int j = 0; j < count; ++j)
                                    buffer[c][j] =
                                        ChordSample(c, static_cast<double>(first + j) / rate, seconds);
                        });
}

std::string PictureProgramSource()
{
    // The square is turned in pixels and only then scaled to clip space, so it keeps its shape on
    // a target of any proportions. At 1280 by 720 the extent is 216, a side of 432 pixels.
    return R"(// The picture on a square in the middle of the target, swaying slowly with the time.
float2 Resolution;
float Time;
float4 ScreenSpaceConformOffset;
sampler2D DiffuseMap;

struct VsIn { float4 corner : K_POSITION; float2 uv : K_TEXCOORD0; };
struct VsOut { float4 position : POSITION; float2 uv : TEXCOORD0; };

VsOut vsMain(VsIn i)
{
    VsOut o;
    float angle = 0.35 * sin(Time * 0.8);
    float s = sin(angle);
    float c = cos(angle);
    // Corners from -1 to 1 (y up) to pixels from the middle: the square's side is 0.6 of the shorter side.
    float extent = 0.3 * min(Resolution.x, Resolution.y);
    float2 p = float2(c * i.corner.x - s * i.corner.y, s * i.corner.x + c * i.corner.y) * extent;
    o.position = float4(p * 2.0 / Resolution, 0.5, 1.0);
    o.position.xy += ScreenSpaceConformOffset.xy;
    // Bitmaps hold their bottom row first: turned over, the picture stands upright.
    o.uv = float2(i.uv.x, 1.0 - i.uv.y);
    return o;
}

float4 psMain(VsOut i) : COLOR
{
    return tex2D(DiffuseMap, i.uv);
}
)";
}

std::string PostProgramSource()
{
    // Nothing darkens within 0.45 of the middle; at a corner, 0.707 away, the factor is about
    // 0.58.
    return R"(// A whole target onto another of its size: red and blue swapped, darker towards the corners.
float4 ScreenSpaceConformOffset;
sampler2D DiffuseMap;

struct VsIn { float4 corner : K_POSITION; float2 uv : K_TEXCOORD0; };
struct VsOut { float4 position : POSITION; float2 uv : TEXCOORD0; };

VsOut vsMain(VsIn i)
{
    VsOut o;
    o.position = float4(i.corner.xy, 0.5, 1.0);
    // Texel centres onto pixel centres.
    o.position.xy += ScreenSpaceConformOffset.xy;
    o.uv = i.uv;
    return o;
}

float4 psMain(VsOut i) : COLOR
{
    float3 colour = tex2D(DiffuseMap, i.uv).bgr;
    float vignette = 1.0 - 0.6 * smoothstep(0.45, 0.85, length(i.uv - 0.5));
    return float4(colour * vignette, 1.0);
}
)";
}

std::vector<ArchiveEntry> MakeEntries()
{
    // The picture and the sound are encoded anew on each call, and an exception from either leaves
    // with no entries returned.
    return {{PictureEntry, MakePicture()},
            {PictureProgramEntry, PictureProgramSource()},
            {PostProgramEntry, PostProgramSource()},
            {SoundEntry, MakeSound(SoundSeconds)}};
}

} // namespace KorvanRun
