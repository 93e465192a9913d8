// Picture fixtures the loader tests make themselves: PNG through libpng's writer, JPEG through libjpeg's
// compressor, TGA and Radiance files through small writers here, and an in-memory file system to load them
// from through the resource proxy.
#pragma once

#include "korvan/core/Buffer.h"
#include "korvan/core/Exception.h"
#include "korvan/io/BufferStream.h"
#include "korvan/io/FileSystem.h"
#include "korvan2utils/loaders/Bitmap2D.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <map>
#include <string>
#include <vector>

namespace KorvanTest
{

using namespace Korvan;
using namespace Korvan::Utils;

typedef std::vector<unsigned char> Bytes;

inline IO::Stream* MakeStream(const Bytes& bytes)
{
    Buffer* buffer = new Buffer(static_cast<int>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(buffer->GetData(), bytes.data(), bytes.size());
    IO::Stream* stream = new BufferStream(buffer);
    buffer->Release();
    return stream;
}

inline Bytes Join(const Bytes& a, const Bytes& b)
{
    Bytes joined(a);
    joined.insert(joined.end(), b.begin(), b.end());
    return joined;
}

// The RGBA bytes of the pixel at column x of memory row y.
inline std::vector<int> PixelAt(const Bitmap2D* bitmap, int x, int y)
{
    const unsigned char* p = bitmap->GetData() + (static_cast<size_t>(y) * bitmap->GetWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Files by path, opened as read-only streams over a copy.
class MemoryFileSystem : public IO::FileSystem
{
public:
    std::map<std::string, Bytes> files;

    IO::Stream* OpenFile(String path, IO::FileMode mode) override
    {
        auto it = files.find(path.GetCString());
        if (it == files.end() || mode != IO::FileModeRead)
            throw Exception(String("File not found: ") + path);
        return MakeStream(it->second);
    }
    void GetFiles(String, Array<IO::FileInfo*>*) override {}
};

// What a PNG fixture holds: rows top to bottom, samples as the colour type and bit depth lay them out.
struct PngPicture
{
    int width;
    int height;
    int colorType;
    int bitDepth;
    bool interlaced;
    std::vector<Bytes> rows;
    std::vector<png_color> palette;
    Bytes transparency; // tRNS: alpha per palette entry
    bool greyKey = false;
    png_uint_16 greyKeyValue = 0;
};

inline void AppendPng(png_structp png, png_bytep data, png_size_t length)
{
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline Bytes WritePng(const PngPicture& picture)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return Bytes();
    }
    png_set_write_fn(png, &out, AppendPng, nullptr);
    png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colorType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!picture.palette.empty())
        png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
    if (!picture.transparency.empty())
        png_set_tRNS(png, info, picture.transparency.data(), static_cast<int>(picture.transparency.size()),
                     nullptr);
    png_color_16 key = {};
    if (picture.greyKey)
    {
        key.gray = picture.greyKeyValue;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (const Bytes& row : picture.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An RGB picture of 8-bit samples, rows top to bottom, as a JPEG of the given quality; components 1
// writes the red samples as a greyscale picture.
inline Bytes WriteJpeg(int width, int height, int components, const std::vector<Bytes>& rows)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &data, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : (components == 4 ? JCS_CMYK : JCS_RGB);
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (const Bytes& row : rows)
    {
        JSAMPROW line = const_cast<JSAMPROW>(row.data());
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(data, data + size);
    std::free(data);
    return out;
}

// A TGA header of the given image type, size and depth.
inline Bytes TgaHeader(int imageType, int width, int height, int depth, int idLength = 0,
                       int colorMapType = 0)
{
    Bytes header(18, 0);
    header[0] = static_cast<unsigned char>(idLength);
    header[1] = static_cast<unsigned char>(colorMapType);
    header[2] = static_cast<unsigned char>(imageType);
    header[12] = static_cast<unsigned char>(width & 255);
    header[13] = static_cast<unsigned char>(width >> 8);
    header[14] = static_cast<unsigned char>(height & 255);
    header[15] = static_cast<unsigned char>(height >> 8);
    header[16] = static_cast<unsigned char>(depth);
    for (int i = 0; i < idLength; ++i)
        header.push_back('i');
    return header;
}

// A Radiance file of the given pictures' RGBE bytes in the run-length scanline layout; each component of
// a scanline is written as one literal run, or as one repeat when all its bytes are equal.
inline Bytes WriteHdr(int width, int height, const std::vector<Bytes>& scanlines,
                      const std::string& header = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n")
{
    std::string text = header + "-Y " + std::to_string(height) + " +X " + std::to_string(width) + "\n";
    Bytes out(text.begin(), text.end());
    for (const Bytes& line : scanlines)
    {
        out.push_back(2);
        out.push_back(2);
        out.push_back(static_cast<unsigned char>(width >> 8));
        out.push_back(static_cast<unsigned char>(width & 255));
        for (int c = 0; c < 4; ++c)
        {
            bool same = true;
            for (int x = 1; x < width; ++x)
                same = same && line[x * 4 + c] == line[c];
            if (same)
            {
                out.push_back(static_cast<unsigned char>(128 + width));
                out.push_back(line[c]);
            }
            else
            {
                out.push_back(static_cast<unsigned char>(width));
                for (int x = 0; x < width; ++x)
                    out.push_back(line[x * 4 + c]);
            }
        }
    }
    return out;
}

} // namespace KorvanTest
