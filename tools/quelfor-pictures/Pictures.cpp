// Drawing the demo's pictures and writing them through libpng, libjpeg and our own Radiance writer.
#include "tools/quelfor-pictures/Pictures.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace QuelforPictures
{

namespace
{

// Computes the demo's pictures as floating-point colours and encodes a picture as the bytes of a
// PNG, JPEG or Radiance HDR file. The drawing functions build their patterns from Noise and Mix
// with fixed seeds, so a picture comes out the same on each run. PNG and JPEG take their rows
// through RgbRow, which cuts colours off at 1, while WriteHdr keeps brighter values under one
// shared exponent. DockSky and DiffuseOf both use Direction, so that a pixel position means the
// same direction in the sky and in the light derived from it.
const double Pi = 3.14159265358979323846;

// Rounds to the nearest step after clamping: 0.5 gives 127.5 and so 128, and a sun of 1.98 gives
// 255 instead of wrapping round.
uint8_t Byte(float value)
{
    float clamped = std::min(std::max(value, 0.0f), 1.0f);
    return static_cast<uint8_t>(std::lround(clamped * 255.0f));
}

std::vector<uint8_t> RgbRow(const Picture& picture, int y)
{
    std::vector<uint8_t> row(static_cast<size_t>(picture.width) * 3);
    for (int x = 0; x < picture.width; ++x)
    {
        const Colour& c = picture.At(x, y);
        row[x * 3] = Byte(c.r);
        row[x * 3 + 1] = Byte(c.g);
        row[x * 3 + 2] = Byte(c.b);
    }
    return row;
}

// The pointer is the string that WritePng registered with png_set_write_fn.
void AppendPng(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Empty but needed: given a null flush function, libpng would use its own, which takes the pointer
// for a FILE.
void FlushPng(png_structp) {}

// Appends one component of a scanline, run-length coded: a run of 3 to 127 equal bytes as 128 + count and
// the byte, anything else as count (1 to 128) and the bytes.
void AppendRuns(std::string& out, const std::vector<uint8_t>& bytes)
{
    const size_t n = bytes.size();
    size_t at = 0;
    while (at < n)
    {
        // The next run of at least 3 equal bytes, from at on.
        size_t run = at, runLength = 0;
        // Steps over runs of 1 or 2, which would gain nothing, and leaves them to the literals.
        // For 5 5 7 7 7 7 it stops at index 2 with length 4, and the output is 2 5 5, then 132 7.
        while (run < n)
        {
            runLength = 1;
            // The limit of 127 keeps 128 + count within a byte; 300 equal bytes become runs of
            // 127, 127 and 46.
            while (run + runLength < n && runLength < 127 && bytes[run + runLength] == bytes[run])
                ++runLength;
            if (runLength >= 3)
                break;
            run += runLength;
            runLength = 0;
        }
        // The bytes before it, as literal chunks.
        while (at < run)
        {
            // Above 128 the count would read as a run, so 300 literal bytes go out as chunks of
            // 128, 128 and 44.
            size_t count = std::min<size_t>(run - at, 128);
            out.push_back(static_cast<char>(count));
            out.append(reinterpret_cast<const char*>(&bytes[at]), count);
            at += count;
        }
        if (runLength >= 3)
        {
            out.push_back(static_cast<char>(128 + runLength));
            out.push_back(static_cast<char>(bytes[run]));
            at = run + runLength;
        }
    }
}

} // namespace

// A smooth value noise in 0..1 that wraps with the period (in cells) on both axes.
float Noise(double x, double y, int period, uint32_t seed)
{
    auto hash = [period, seed](int i, int j)
    {
        // The remainder of a negative number is negative in C++, hence the second step: with
        // period 5, -1 gives -1, then 4. Cell 5 likewise becomes cell 0, which makes the noise
        // wrap without a seam.
        i = ((i % period) + period) % period;
        j = ((j % period) + period) % period;
        uint32_t h = static_cast<uint32_t>(i) * 374761393u + static_cast<uint32_t>(j) * 668265263u +
                     seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
    };
    // Floor rather than a plain cast, which would round towards zero: -0.25 belongs to cell -1
    // with fraction 0.75.
    int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y));
    float fx = static_cast<float>(x - i), fy = static_cast<float>(y - j);
    // Eases the fraction so that its slope is 0 at the cell borders and no creases show there:
    // 0.25 becomes 0.0625 * 2.5 = 0.156.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = hash(i, j), b = hash(i + 1, j), c = hash(i, j + 1), d = hash(i + 1, j + 1);
    // Blends along x on the cell's two edges, then between those along y; the result stays within
    // the four corner values.
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

namespace
{

// The weight is not clamped: 0 gives a, 1 gives b, and a caller must keep it in between to stay
// between the two.
Colour Mix(const Colour& a, const Colour& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The direction of a latitude-longitude pixel centre: y up, the turn about y from +Z.
void Direction(int x, int y, int width, int height, double& dx, double& dy, double& dz)
{
    double turn = (x + 0.5) / width * 2.0 * Pi;
    // Row 0 looks almost straight down and the last row almost straight up; with two rows the
    // elevations are -45 and 45 degrees.
    double elevation = ((y + 0.5) / height - 0.5) * Pi;
    dx = std::cos(elevation) * std::sin(turn);
    dy = std::sin(elevation);
    dz = std::cos(elevation) * std::cos(turn);
}

} // namespace

std::string WritePng(const Picture& picture)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("libpng could not start a picture");
    }
    // libpng reports an error by jumping back to here, where setjmp then returns nonzero; the
    // struct is released before the throw.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write a picture");
    }
    png_set_write_fn(png, &out, AppendPng, FlushPng);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y)
    {
        std::vector<uint8_t> row = RgbRow(picture, y);
        png_write_row(png, row.data());
    }
    // Writes the closing chunk, so the string is a whole PNG only after this.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string WriteJpeg(const Picture& picture, int quality)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    // Set before the compressor is created, since creating it can already report an error.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer, libjpeg allocates and enlarges one itself and leaves it to the caller to
    // free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; they also set a
    // quality, so the wanted one must follow.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < picture.height; ++y)
    {
        std::vector<uint8_t> row = RgbRow(picture, y);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Pointer and size are final only after the finish, and the bytes are copied before the buffer
    // is freed.
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

uint8_t SharedExponent(float peak)
{
    int e = 1;
    while (e < 255 && !(peak < std::ldexp(1.0f, e - 128)))
        ++e;
    return static_cast<uint8_t>(e);
}

// One exponent, taken from the brightest component, serves the whole picture. Dark pixels get
// coarser steps than with an exponent of their own, but the exponent component becomes long runs.
std::string WriteHdr(const Picture& picture)
{
    // The scanline mark stores the width in 15 bits, and narrower lines are not allowed this form
    // of coding.
    if (picture.width < 8 || picture.width > 32767)
        throw std::runtime_error("a run-length coded HDR scanline is 8 to 32767 pixels wide");
    float peak = 0.0f;
    for (const Colour& c : picture.pixels)
        peak = std::max({peak, c.r, c.g, c.b});
    const uint8_t exponent = SharedExponent(peak);
    // Brings the peak just below 256: exponent 129 gives a scale of 128, and 1.98 becomes 253.
    const float scale = std::ldexp(256.0f, 128 - exponent);

    std::string out = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(picture.height) + " +X " +
                      std::to_string(picture.width) + "\n";
    std::vector<uint8_t> component[4];
    for (auto& c : component)
        c.resize(static_cast<size_t>(picture.width));
    for (int y = 0; y < picture.height; ++y)
    {
        for (int x = 0; x < picture.width; ++x)
        {
            const Colour& c = picture.At(x, y);
            const float values[3] = {c.r, c.g, c.b};
            for (int k = 0; k < 3; ++k)
                component[k][x] =
                    static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, std::floor(values[k] * scale))));
            component[3][x] = exponent;
        }
        // Each scanline opens with 2, 2 and the width, high byte first; a width of 512 goes out as
        // 2 and 0.
        out.push_back(2);
        out.push_back(2);
        out.push_back(static_cast<char>(picture.width >> 8));
        out.push_back(static_cast<char>(picture.width & 0xFF));
        // The components follow one after another rather than pixel by pixel. At width 512 the
        // exponents shrink to four runs of 127 and one of 4, ten bytes.
        for (const auto& c : component)
            AppendRuns(out, c);
    }
    return out;
}

Picture Lines()
{
    Picture picture;
    picture.width = 16;
    picture.height = 128;
    picture.pixels.resize(16 * 128);
    for (int y = 0; y < picture.height; ++y)
    {
        // A band every eight rows, bright in its middle and dark between bands: sixteen bands over the glow's
        // tenth-size picture, about three of its pixels each, so that they outlast the way up to full size.
        float s = static_cast<float>(0.5 + 0.5 * std::cos((y % 8 + 0.5) / 8.0 * 2.0 * Pi));
        // Rows 0 and 7 of each eight come to about 0.97, rows 3 and 4 to about 0.23. As 8 divides
        // 128, the pattern repeats without a break.
        float shade = 0.2f + 0.8f * s;
        for (int x = 0; x < picture.width; ++x)
            picture.At(x, y) = {shade, shade, shade};
    }
    return picture;
}

Picture White()
{
    Picture picture;
    picture.width = picture.height = 8;
    picture.pixels.assign(64, Colour{1, 1, 1});
    return picture;
}

Picture Hide()
{
    Picture picture;
    picture.width = picture.height = 256;
    picture.pixels.resize(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            double u = x / 256.0, v = y / 256.0;
            // Each period equals its multiplier, so the picture tiles on both axes. The weights
            // add up to 1, which keeps n in 0..1; the spots begin at 0.56 and are fully black from
            // about 0.63.
            float n = 0.6f * Noise(u * 5, v * 5, 5, 1) + 0.3f * Noise(u * 11, v * 11, 11, 2) +
                      0.1f * Noise(u * 29, v * 29, 29, 3);
            // Soft-edged spots where the noise is high, a little grain on the white.
            float spot = std::min(1.0f, std::max(0.0f, (n - 0.56f) * 14.0f));
            // Four pixels to a cell, varying the white between 0.92 and 1.
            float grain = 0.92f + 0.08f * Noise(u * 64, v * 64, 64, 4);
            Colour white = {grain, grain * 0.97f, grain * 0.92f};
            Colour black = {0.06f, 0.05f, 0.05f};
            picture.At(x, y) = Mix(white, black, spot);
        }
    return picture;
}

// Paints each pixel in layers, sky or water first and the dock over it, so the order of the steps
// decides what hides what.
Picture DockSky(int width, int height)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<size_t>(width) * height);
    // The sun: low in the south-west.
    const double sunTurn = 0.3 * 2 * Pi, sunElevation = 22.0 / 180.0 * Pi;
    // A unit vector in Direction's convention, so that its dot product with a pixel's direction is
    // the cosine of the angle to the sun.
    const double sx = std::cos(sunElevation) * std::sin(sunTurn), sy = std::sin(sunElevation),
                 sz = std::cos(sunElevation) * std::cos(sunTurn);
    const Colour haze = {0.95f, 0.82f, 0.68f}, blue = {0.16f, 0.32f, 0.72f};
    const Colour deep = {0.03f, 0.06f, 0.09f}, shallow = {0.12f, 0.2f, 0.24f};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            double dx, dy, dz;
            Direction(x, y, width, height, dx, dy, dz);
            double toSun = dx * sx + dy * sy + dz * sz;
            double u = (x + 0.5) / width;
            Colour c;
            if (dy >= 0)
            {
                // The power below 1 leaves the haze quickly: at a height of 0.1 the colour is
                // already 0.36 of the way to blue.
                float up = static_cast<float>(std::pow(dy, 0.45));
                c = Mix(haze, blue, up);
                // Without the max, the even power would light a second glow opposite the sun.
                float glow = static_cast<float>(std::pow(std::max(0.0, toSun), 12.0));
                c = Mix(c, {1.4f, 1.1f, 0.8f}, 0.5f * glow);
                // A disc of about 2 degrees' radius. Its 1.98 stays below 2, so SharedExponent
                // needs no more than 129.
                if (toSun > 0.9994)
                    c = {1.98f, 1.9f, 1.7f};
                // Thin clouds drifting along the horizon.
                float cloud = Noise(u * 24, dy * 18, 24, 7);
                // Noise up to 0.55 stays clear sky, and the veil thins with height: noise 0.8 at a
                // height of 0.5 gives 0.25 * 1.6 * 0.5 = 0.2.
                float veil = std::max(0.0f, cloud - 0.55f) * 1.6f * static_cast<float>(1.0 - dy);
                c = Mix(c, {0.9f, 0.85f, 0.82f}, std::min(veil, 0.8f));
            }
            else
            {
                // Water: darker downwards, ripples, the sun's glitter.
                float down = static_cast<float>(std::pow(-dy, 0.5));
                c = Mix(shallow, deep, down);
                // Between 0.85 and 1.15; the period of 96 matches the turn, so the left and right
                // edges meet.
                float ripple = 0.85f + 0.3f * Noise(u * 96, -dy * 40, 96, 9);
                c = {c.r * ripple, c.g * ripple, c.b * ripple};
                // The cosine to the sun mirrored in the water: only the sign of the vertical term
                // changes.
                double mirrored = dx * sx - dy * sy + dz * sz;
                float glitter = static_cast<float>(std::pow(std::max(0.0, mirrored), 60.0));
                c = Mix(c, {1.2f, 1.0f, 0.75f}, 0.6f * glitter * ripple);
            }
            // The dock: posts along the horizon, a deck just below it.
            double elevation = std::asin(std::max(-1.0, std::min(1.0, dy)));
            // The fraction within one of 36 sections of 10 degrees; the first 0.12 of it makes a
            // post 1.2 degrees wide.
            double post = std::fmod(u * 36.0, 1.0);
            if (elevation > -0.06 && elevation < 0.05 && post < 0.12)
                c = {0.05f, 0.04f, 0.03f};
            if (elevation > -0.1 && elevation < -0.06)
                c = {0.16f, 0.11f, 0.07f};
            picture.At(x, y) = c;
        }
    return picture;
}

// Works in two passes: the sky is shrunk to the target size, then each output pixel gathers the
// cosine-weighted light of the half of the small map it faces. The second pass compares each pixel
// with each other one, so its cost grows with the square of the target's size: 32 by 16 means
// 262144 pairs.
Picture DiffuseOf(const Picture& sky, int width, int height)
{
    // The sky averaged down to the target size first: each source pixel weighted by its solid angle.
    Picture small;
    small.width = width;
    small.height = height;
    small.pixels.assign(static_cast<size_t>(width) * height, Colour{0, 0, 0});
    std::vector<double> weights(small.pixels.size(), 0.0);
    for (int y = 0; y < sky.height; ++y)
        for (int x = 0; x < sky.width; ++x)
        {
            // Whole-number scaling: from 512 columns to 32, columns 0 to 15 fall into column 0.
            // The result stays below the target's width.
            int tx = x * width / sky.width, ty = y * height / sky.height;
            const Colour& c = sky.At(x, y);
            Colour& t = small.At(tx, ty);
            t.r += c.r;
            t.g += c.g;
            t.b += c.b;
            weights[static_cast<size_t>(ty) * width + tx] += 1.0;
        }
    for (size_t i = 0; i < small.pixels.size(); ++i)
    {
        // A target pixel that received nothing, as happens when the target is larger than the sky,
        // stays black instead of dividing by zero.
        float w = static_cast<float>(weights[i] > 0 ? 1.0 / weights[i] : 0.0);
        small.pixels[i] = {small.pixels[i].r * w, small.pixels[i].g * w, small.pixels[i].b * w};
    }
    // Directions and solid angles of the small map's pixels.
    std::vector<double> dirs(small.pixels.size() * 3), areas(small.pixels.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            size_t i = static_cast<size_t>(y) * width + x;
            Direction(x, y, width, height, dirs[i * 3], dirs[i * 3 + 1], dirs[i * 3 + 2]);
            double elevation = ((y + 0.5) / height - 0.5) * Pi;
            // The cosine accounts for rows shrinking towards the poles; without it, straight up
            // and straight down would count far too much.
            areas[i] = std::cos(elevation) * (2 * Pi / width) * (Pi / height);
        }
    Picture out;
    out.width = width;
    out.height = height;
    out.pixels.resize(small.pixels.size());
    for (size_t n = 0; n < out.pixels.size(); ++n)
    {
        double r = 0, g = 0, b = 0, total = 0;
        for (size_t i = 0; i < small.pixels.size(); ++i)
        {
            double cosine = dirs[n * 3] * dirs[i * 3] + dirs[n * 3 + 1] * dirs[i * 3 + 1] +
                            dirs[n * 3 + 2] * dirs[i * 3 + 2];
            // Light from behind the surface adds nothing, and a negative weight would take light
            // away.
            if (cosine <= 0)
                continue;
            double w = cosine * areas[i];
            r += small.pixels[i].r * w;
            g += small.pixels[i].g * w;
            b += small.pixels[i].b * w;
            total += w;
        }
        // Dividing by the weights returns an even sky unchanged. The total is above 0, because a
        // pixel faces itself with cosine 1 and a positive area.
        out.pixels[n] = {static_cast<float>(r / total), static_cast<float>(g / total),
                         static_cast<float>(b / total)};
    }
    return out;
}

} // namespace QuelforPictures
