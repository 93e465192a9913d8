// JPEGLoader: JPEG pictures through libjpeg, decoded from a copy of the stream in memory with a source
// manager of our own and an error exit that jumps back to the loader.
#include "korvan2utils/loaders/JPEGLoader.h"

#include "korvan/core/Exception.h"
#include "korvan2utils/loaders/ImageService.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

namespace
{

const JOCTET EndOfImage[2] = {0xFF, 0xD9};

// The largest side a texture can have: larger pictures are refused before anything is allocated for them.
const unsigned LargestSide = 16384;

struct ErrorManager
{
    jpeg_error_mgr manager;
    jmp_buf returnPoint;
};

void ErrorExit(j_common_ptr info)
{
    longjmp(reinterpret_cast<ErrorManager*>(info->err)->returnPoint, 1);
}

// The source manager with a note of whether the data has run out.
struct Source
{
    jpeg_source_mgr manager;
    bool ranOut;
};

// Corrupt-data warnings are not printed: a truncated file is decoded as far as it goes.
void OutputMessage(j_common_ptr) {}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// Called only when the data is used up: the picture ends as if its end marker had been there.
boolean FillInputBuffer(j_decompress_ptr info)
{
    reinterpret_cast<Source*>(info->src)->ranOut = true;
    info->src->next_input_byte = EndOfImage;
    info->src->bytes_in_buffer = 2;
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    while (count > static_cast<long>(info->src->bytes_in_buffer))
    {
        count -= static_cast<long>(info->src->bytes_in_buffer);
        FillInputBuffer(info);
    }
    info->src->next_input_byte += count;
    info->src->bytes_in_buffer -= count;
}

enum JpegResult
{
    JpegDecoded,
    JpegFailed,
    JpegTooLarge
};

// Plain data shared with the jumping frame.
struct JpegState
{
    jpeg_decompress_struct info;
    ErrorManager error;
    Source source;
    const unsigned char* file;
    int fileLength;
    unsigned char* block; // width x height x 4, bottom row first
    unsigned char* row;   // one decoded scanline
    int width;
    int height;
};

// True once the entropy-coded data of the scan has ended for good: the source is used up, or libjpeg
// stopped at a marker that no restart follows (an end of image, or any other marker inside the scan), after
// which every block it decodes is empty.
bool DataRanOut(const JpegState* state)
{
    int marker = state->info.unread_marker;
    return state->source.ranOut || (marker != 0 && (marker < JPEG_RST0 || marker > JPEG_RST0 + 7));
}

JpegResult DecodeScanlines(JpegState* state)
{
    if (setjmp(state->error.returnPoint))
        return state->error.manager.msg_code == JERR_NO_BACKING_STORE ? JpegTooLarge : JpegFailed;

    jpeg_read_header(&state->info, TRUE);
    // Grey and colour pictures come out as one or three components; four-component (CMYK, YCCK)
    // pictures cannot be turned into RGB by the library and are refused.
    if (state->info.num_components != 1 && state->info.num_components != 3)
        return JpegFailed;
    if (state->info.image_width > LargestSide || state->info.image_height > LargestSide)
        return JpegTooLarge;
    // A picture of several scans keeps every coefficient until its last scan: 128 bytes for each block
    // of 64 samples, where a scan spends at least a bit on each block. What the stream cannot have
    // filled, libjpeg is not let to allocate (it fails for want of a backing store).
    long budget = static_cast<long>(state->fileLength) * 2048;
    const long smallest = 64L << 20, largest = 1024L << 20;
    state->info.mem->max_memory_to_use = budget < smallest ? smallest : (budget > largest ? largest : budget);
    jpeg_start_decompress(&state->info);
    int components = state->info.output_components;
    if (components != 1 && components != 3)
        return JpegFailed;

    state->width = static_cast<int>(state->info.output_width);
    state->height = static_cast<int>(state->info.output_height);
    uint64_t size = static_cast<uint64_t>(state->info.output_width) * state->info.output_height * 4;
    if (size > 0x7FFFFFFF)
        return JpegTooLarge;
    state->block = new (std::nothrow) unsigned char[size];
    state->row = new (std::nothrow) unsigned char[static_cast<size_t>(state->width) * components];
    if (!state->block || !state->row)
        return JpegTooLarge;

    // Once the data of a one-scan picture has run out, libjpeg completes it from empty blocks: past the
    // rows in progress then (at most three rows of blocks, with the upsampling's context), every row is
    // the same, and the rest is copied instead of decoded, so that a stream cut short costs what it holds.
    bool oneScan = !jpeg_has_multiple_scans(&state->info);
    int blockRows = state->info.max_v_samp_factor * DCTSIZE;
    int ranOutAt = -1;
    size_t rowBytes = static_cast<size_t>(state->width) * 4;
    while (state->info.output_scanline < state->info.output_height)
    {
        int line = static_cast<int>(state->info.output_scanline);
        if (oneScan && ranOutAt < 0 && DataRanOut(state))
            ranOutAt = line;
        if (ranOutAt >= 0 && line > ranOutAt + 3 * blockRows)
        {
            const unsigned char* last = state->block + static_cast<size_t>(state->height - line) * rowBytes;
            for (int rest = line; rest < state->height; ++rest)
                std::memcpy(state->block + static_cast<size_t>(state->height - 1 - rest) * rowBytes, last,
                            rowBytes);
            jpeg_abort_decompress(&state->info);
            return JpegDecoded;
        }
        JSAMPROW rows[1] = {state->row};
        if (jpeg_read_scanlines(&state->info, rows, 1) != 1)
            return JpegFailed;
        unsigned char* target = state->block + static_cast<size_t>(state->height - 1 - line) * rowBytes;
        for (int x = 0; x < state->width; ++x)
        {
            const unsigned char* pixel = state->row + x * components;
            target[x * 4 + 0] = pixel[0];
            target[x * 4 + 1] = pixel[components == 3 ? 1 : 0];
            target[x * 4 + 2] = pixel[components == 3 ? 2 : 0];
            target[x * 4 + 3] = 255;
        }
    }
    // Every row is out: what follows the picture's data (normally just its end marker) is not read, so
    // a picture decodes alike whether its data ends in a cut, a stray marker or garbage after one.
    jpeg_abort_decompress(&state->info);
    return JpegDecoded;
}

} // namespace

Bitmap2D* JPEGLoader::DecodeJPEG(IO::Stream* stream)
{
    int start = stream->GetPosition();
    int length = stream->GetLength() - start;
    if (length < 0)
        length = 0;
    unsigned char* file = new (std::nothrow) unsigned char[length > 0 ? length : 1];
    if (!file)
        throw Exception("Not a JPG file");
    int got = 0;
    try
    {
        while (got < length)
        {
            int piece = stream->Read(file + got, 1, length - got);
            if (piece <= 0)
                break;
            got += piece;
        }
    }
    catch (...)
    {
        delete[] file;
        SeekBack(stream, start);
        throw;
    }

    JpegState* state = new JpegState();
    state->info.err = jpeg_std_error(&state->error.manager);
    state->error.manager.error_exit = ErrorExit;
    state->error.manager.output_message = OutputMessage;
    state->file = file;
    state->fileLength = got;

    JpegResult result = JpegFailed;
    if (!setjmp(state->error.returnPoint))
    {
        jpeg_create_decompress(&state->info);
        state->source.manager.next_input_byte = file;
        state->source.manager.bytes_in_buffer = static_cast<size_t>(got);
        state->source.manager.init_source = InitSource;
        state->source.manager.fill_input_buffer = FillInputBuffer;
        state->source.manager.skip_input_data = SkipInputData;
        state->source.manager.resync_to_restart = jpeg_resync_to_restart;
        state->source.manager.term_source = TermSource;
        state->source.ranOut = false;
        state->info.src = &state->source.manager;
        result = DecodeScanlines(state);
    }
    jpeg_destroy_decompress(&state->info);
    delete[] file;
    delete[] state->row;
    unsigned char* block = state->block;
    int width = state->width;
    int height = state->height;
    delete state;

    if (result != JpegDecoded)
    {
        delete[] block;
        SeekBack(stream, start);
        throw Exception(result == JpegTooLarge ? "JPG picture too large" : "Not a JPG file");
    }
    return new Bitmap2D(width, height, Graphics::PixelFormatRGBA8, block);
}

Object* JPEGLoader::Load(ResourceType type, String descriptor, ResourceProxy* proxy)
{
    return LoadBitmap(descriptor, proxy, DecodeJPEG);
}

void JPEGLoader::GetSupportedTypes(Array<ResourceType>* types)
{
    types->Add(ResourceTypeBitmap2D);
}

String JPEGLoader::GetName()
{
    return String("JPEGLoader");
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
