// The demo's pictures, drawn here: the scan-line texture of the glow, a white texture, a spotted hide as
// JPEG, and a sky over a dock as a latitude-longitude HDR map with its diffuse blur.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QuelforPictures
{

// Linear colour, any size.
struct Colour
{
    float r, g, b;
};

// A picture by rows, row 0 first; what row 0 means is the format's (below).
struct Picture
{
    int width = 0, height = 0;
    std::vector<Colour> pixels;
    Colour& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Colour& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// 8-bit RGB (0 to 1 each, clamped) as PNG through libpng; row 0 is the top row of the file.
std::string WritePng(const Picture& picture);
// 8-bit RGB as baseline JPEG through libjpeg at the quality; row 0 is the top row of the file.
std::string WriteJpeg(const Picture& picture, int quality);

// The shared exponent byte for a map whose largest component is peak: the smallest e with
// peak < 2^(e - 128), so every mantissa fits in a byte. At least 1 (0 means black in the format).
uint8_t SharedExponent(float peak);
// Radiance RGBE: "#?RADIANCE", FORMAT=32-bit_rle_rgbe, "-Y h +X w", LF line ends, every scanline run-length
// coded per component (the width must be 8 to 32767). All pixels share one exponent, so that filtering
// and mipmaps, which mix the bytes, mix the colours correctly. Row 0 is the first scanline, which the
// engine maps to v = 0.
std::string WriteHdr(const Picture& picture);

// A smooth value noise in 0..1 at (x, y) in cells, wrapping with the period (in cells) on both axes; the
// seed picks the lattice.
float Noise(double x, double y, int period, uint32_t seed);

// The scan-line texture multiplied into the glow: horizontal bands of light and dark, RGB.
Picture Lines();
// A small white texture.
Picture White();
// A white hide with black spots, seamless in both directions.
Picture Hide();

// The sky over the dock as a latitude-longitude map: u = x / width is the turn about +Y, v the elevation
// from straight down (row 0, v = 0) to straight up (the last row): water below the horizon, posts of the
// dock along it, a low sun and a sky from haze to blue.
Picture DockSky(int width, int height);
// The diffuse light of the sky for every normal direction on a map of the given size: the sky weighted
// by the cosine to the normal over the sphere.
Picture DiffuseOf(const Picture& sky, int width, int height);

} // namespace QuelforPictures
