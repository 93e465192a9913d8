// PNGLoader: PNG pictures through libpng, read from the engine stream with libpng's jump-based error return.
#include "korvan2utils/loaders/PNGLoader.h"

#include "korvan/core/Exception.h"
#include "korvan2utils/loaders/ImageService.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <new>

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

namespace
{

// The largest side a texture can have: larger pictures are refused before anything is allocated for them.
const png_uint_32 LargestSide = 16384;
// No ancillary chunk the loader keeps needs more, nor this many chunks kept in memory.
const png_alloc_size_t LargestChunk = 8u << 20;
const png_uint_32 MostChunksKept = 1000;

enum PngResult
{
    PngDecoded,
    PngFailed,
    PngUnsupported,
    PngTooLarge
};

// Everything the decoding needs across libpng's longjmp lives here, never in locals of the jumping frame.
struct PngState
{
    IO::Stream* stream;
    png_structp png;
    png_infop info;
    unsigned char* block;
    png_bytep* rows;
    png_uint_32 width;
    png_uint_32 height;
    int bytesPerPixel;
};

void ErrorCallback(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void WarningCallback(png_structp, png_const_charp) {}

// No C++ exception may unwind through libpng's frames: a failing or short read becomes a libpng error.
void ReadCallback(png_structp png, png_bytep data, png_size_t length)
{
    PngState* state = static_cast<PngState*>(png_get_io_ptr(png));
    bool complete = false;
    try
    {
        complete = length <= 0x7FFFFFFF &&
                   state->stream->Read(data, 1, static_cast<int>(length)) == static_cast<int>(length);
    }
    catch (...)
    {
        complete = false;
    }
    if (!complete)
        png_error(png, "Read error");
}

// Runs libpng between one return point; only plain data is touched after setjmp.
PngResult DecodeRows(PngState* state)
{
    if (setjmp(png_jmpbuf(state->png)))
        return PngFailed;

    png_set_read_fn(state->png, state, ReadCallback);
    // The text chunks are of no use here: they are skipped unread, not inflated into memory.
    static const png_byte textChunks[] = {'t', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0, 'i', 'T', 'X', 't', 0};
    png_set_keep_unknown_chunks(state->png, PNG_HANDLE_CHUNK_NEVER, textChunks, 3);
    png_set_user_limits(state->png, LargestSide, LargestSide);
    png_set_chunk_malloc_max(state->png, LargestChunk);
    png_set_chunk_cache_max(state->png, MostChunksKept);
    png_read_info(state->png, state->info);
    int bitDepth = png_get_bit_depth(state->png, state->info);
    int colorType = png_get_color_type(state->png, state->info);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(state->png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_gray_to_rgb(state->png);
    if (png_get_valid(state->png, state->info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(state->png);
    if (bitDepth == 16)
        png_set_strip_16(state->png);
    else if (bitDepth < 8)
        png_set_packing(state->png);
    png_set_interlace_handling(state->png);
    png_read_update_info(state->png, state->info);

    int interlace, compression, filter;
    png_get_IHDR(state->png, state->info, &state->width, &state->height, &bitDepth, &colorType, &interlace,
                 &compression, &filter);
    if (colorType == PNG_COLOR_TYPE_RGB)
        state->bytesPerPixel = 3;
    else if (colorType == PNG_COLOR_TYPE_RGB_ALPHA)
        state->bytesPerPixel = 4;
    else
        return PngUnsupported;

    // The RGBA block made afterwards is the larger one: both must fit in 32 bits.
    uint64_t size = static_cast<uint64_t>(state->width) * state->height * 4;
    if (size > 0x7FFFFFFF || png_get_rowbytes(state->png, state->info) != state->width * state->bytesPerPixel)
        return PngTooLarge;
    state->block = new (
        std::nothrow) unsigned char[static_cast<size_t>(state->width) * state->height * state->bytesPerPixel];
    state->rows = new (std::nothrow) png_bytep[state->height];
    if (!state->block || !state->rows)
        return PngTooLarge;
    size_t stride = static_cast<size_t>(state->width) * state->bytesPerPixel;
    for (png_uint_32 i = 0; i < state->height; ++i)
        state->rows[i] = state->block + (state->height - 1 - i) * stride;
    png_read_image(state->png, state->rows);
    png_read_end(state->png, nullptr);
    return PngDecoded;
}

// The picture's size from its header chunk, which comes first, when the stream starts with one: a
// picture larger than a texture can be is refused with the loader's message, before libpng sees it.
bool TooLargeForATexture(IO::Stream* stream, int start)
{
    unsigned char head[24];
    int got = 0;
    try
    {
        got = stream->Read(head, 1, sizeof head);
    }
    catch (...)
    {
        got = 0;
    }
    stream->Seek(IO::SeekOriginBegin, start);
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (got != static_cast<int>(sizeof head) || std::memcmp(head, signature, 8) != 0 ||
        std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    png_uint_32 width = png_get_uint_32(head + 16);
    png_uint_32 height = png_get_uint_32(head + 20);
    return width > LargestSide || height > LargestSide;
}

} // namespace

Bitmap2D* PNGLoader::DecodePNG(IO::Stream* stream)
{
    int start = stream->GetPosition();
    if (TooLargeForATexture(stream, start))
        throw Exception("PNG picture too large");
    PngState state = {stream, nullptr, nullptr, nullptr, nullptr, 0, 0, 0};
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorCallback, WarningCallback);
    if (state.png)
        state.info = png_create_info_struct(state.png);
    PngResult result = state.png && state.info ? DecodeRows(&state) : PngFailed;
    if (state.png)
        png_destroy_read_struct(&state.png, state.info ? &state.info : nullptr, nullptr);
    delete[] state.rows;
    if (result != PngDecoded)
    {
        delete[] state.block;
        SeekBack(stream, start);
        if (result == PngUnsupported)
            throw Exception("Unsupported PNG pixel format");
        if (result == PngTooLarge)
            throw Exception("PNG picture too large");
        throw Exception("Not a PNG file");
    }

    int width = static_cast<int>(state.width);
    int height = static_cast<int>(state.height);
    if (state.bytesPerPixel == 4)
        return new Bitmap2D(width, height, Graphics::PixelFormatRGBA8, state.block);

    size_t count = static_cast<size_t>(width) * height;
    unsigned char* rgba = new (std::nothrow) unsigned char[count * 4];
    if (!rgba)
    {
        delete[] state.block;
        throw Exception("PNG picture too large");
    }
    for (size_t i = 0; i < count; ++i)
    {
        rgba[i * 4 + 0] = state.block[i * 3 + 0];
        rgba[i * 4 + 1] = state.block[i * 3 + 1];
        rgba[i * 4 + 2] = state.block[i * 3 + 2];
        rgba[i * 4 + 3] = 255;
    }
    delete[] state.block;
    return new Bitmap2D(width, height, Graphics::PixelFormatRGBA8, rgba);
}

Object* PNGLoader::Load(ResourceType type, String descriptor, ResourceProxy* proxy)
{
    return LoadBitmap(descriptor, proxy, DecodePNG);
}

void PNGLoader::GetSupportedTypes(Array<ResourceType>* types)
{
    types->Add(ResourceTypeBitmap2D);
}

String PNGLoader::GetName()
{
    return String("PNGLoader");
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
