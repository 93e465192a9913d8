// The zip writer and the Ogg Vorbis encoder of the archive tools: minizip (into memory) and libvorbisenc.
#include "tools/korvan-run/Packing.h"
#include "tools/SaveFile.h"

#include <vorbis/vorbisenc.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace KorvanRun
{

// Turns synthesised sound into Ogg Vorbis bytes and named entries into the bytes of a zip, both
// built in memory. The encoder pulls blocks of samples from its source, passes them through
// libvorbis's analysis and gathers the resulting packets into Ogg pages. The zip side hands
// minizip a table of callbacks that work on one ArchiveBytes, whose position the read, write, tell
// and seek callbacks share. The disk is reached in WriteArchive, once the archive is complete.
std::string EncodeVorbis(int channels, int rate, long frames, float quality, const SoundSource& source)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0)
    {
        vorbis_info_clear(&info);
        throw std::runtime_error("libvorbisenc refused the sound's format");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The stream's serial number is fixed rather than random, so it brings no difference between
    // two runs.
    ogg_stream_init(&stream, 1);

    std::string out;
    ogg_page page;
    auto append = [&out, &page]()
    {
        out.append(reinterpret_cast<const char*>(page.header), page.header_len);
        out.append(reinterpret_cast<const char*>(page.body), page.body_len);
    };
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    // Flushed although the page is not full: Vorbis in Ogg wants the sound to begin on a fresh
    // page after the three headers.
    while (ogg_stream_flush(&stream, &page))
        append();

    // Moves on whatever the analysis has ready. One call of the source may yield no block or
    // several, and a page comes out only when it is full, so the rest waits in the stream for a
    // later call.
    auto drain = [&]()
    {
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page))
                    append();
            }
        }
    };
    const long step = 1024;
    for (long start = 0; start < frames; start += step)
    {
        // The last block may be shorter: 198450 frames make 193 blocks of 1024 and one of 818. The
        // count stays above 0 here, which matters because a count of 0 tells libvorbis that the
        // sound has ended.
        int n = static_cast<int>(frames - start < step ? frames - start : step);
        float** buffer = vorbis_analysis_buffer(&dsp, n);
        source(buffer, start, n);
        vorbis_analysis_wrote(&dsp, n);
        drain();
    }
    // The end of the stream, then whatever is still held in pages.
    vorbis_analysis_wrote(&dsp, 0);
    // The end mark lets libvorbis release the blocks it was holding back for their overlap, so
    // they must be drained once more.
    drain();
    while (ogg_stream_flush(&stream, &page))
        append();

    // Taken down in the reverse order of the set-up: the block and the analysis state refer to the
    // info, which therefore goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

namespace
{

// The archive's bytes as minizip's writer makes them: written on, and over where it seeks back to finish an
// entry's header.
struct ArchiveBytes
{
    std::string bytes;
    // Where the next read or write happens. A seek may put it beyond the end: a read there gives 0
    // bytes, and a write fills the gap with zeros.
    size_t at = 0;
};

// The stream minizip passes to the other callbacks is the opaque pointer itself, the ArchiveBytes
// of ZipArchive; the name and the mode play no part.
voidpf ZCALLBACK OpenBytes(voidpf opaque, const void*, int)
{
    return opaque;
}

uLong ZCALLBACK ReadBytes(voidpf, voidpf stream, void* buffer, uLong size)
{
    ArchiveBytes* archive = static_cast<ArchiveBytes*>(stream);
    const size_t n =
        archive->at < archive->bytes.size() ? std::min<size_t>(size, archive->bytes.size() - archive->at) : 0;
    if (n > 0)
        std::memcpy(buffer, archive->bytes.data() + archive->at, n);
    archive->at += n;
    return static_cast<uLong>(n);
}

// Grows the string only when the write passes its end: with 100 bytes held, 12 bytes written at 14
// replace 14 to 25 and the size stays 100.
uLong ZCALLBACK WriteBytes(voidpf, voidpf stream, const void* buffer, uLong size)
{
    ArchiveBytes* archive = static_cast<ArchiveBytes*>(stream);
    if (archive->bytes.size() < archive->at + size)
        archive->bytes.resize(archive->at + size);
    std::memcpy(&archive->bytes[archive->at], buffer, size);
    archive->at += size;
    return size;
}

ZPOS64_T ZCALLBACK TellBytes(voidpf, voidpf stream)
{
    return static_cast<ArchiveBytes*>(stream)->at;
}

// The offset is unsigned, so a step backwards arrives as a huge number and the addition wraps
// round to the right place.
long ZCALLBACK SeekBytes(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    ArchiveBytes* archive = static_cast<ArchiveBytes*>(stream);
    switch (origin)
    {
    case ZLIB_FILEFUNC_SEEK_SET:
        archive->at = static_cast<size_t>(offset);
        return 0;
    case ZLIB_FILEFUNC_SEEK_CUR:
        archive->at += static_cast<size_t>(offset);
        return 0;
    case ZLIB_FILEFUNC_SEEK_END:
        archive->at = archive->bytes.size() + static_cast<size_t>(offset);
        return 0;
    }
    return -1;
}

// Nothing to release: the bytes belong to ZipArchive and are read after the close.
int ZCALLBACK CloseBytes(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK ErrorOfBytes(voidpf, voidpf)
{
    return 0;
}

} // namespace

std::string ZipArchive(const std::vector<ArchiveEntry>& entries)
{
    ArchiveBytes made;
    zlib_filefunc64_def functions = {};
    functions.zopen64_file = OpenBytes;
    functions.zread_file = ReadBytes;
    functions.zwrite_file = WriteBytes;
    functions.ztell64_file = TellBytes;
    functions.zseek64_file = SeekBytes;
    functions.zclose_file = CloseBytes;
    functions.zerror_file = ErrorOfBytes;
    functions.opaque = &made;
    zipFile archive = zipOpen2_64("archive", APPEND_STATUS_CREATE, nullptr, &functions);
    if (!archive)
        throw std::runtime_error("minizip could not begin the archive");
    for (const ArchiveEntry& entry : entries)
    {
        // The zeroed fields count too: month 0 is January, and a zero dosDate makes minizip take
        // the date from tmz_date.
        zip_fileinfo info = {};
        info.tmz_date.tm_mday = 1;
        info.tmz_date.tm_year = 1980;
        bool written = zipOpenNewFileInZip(archive, entry.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                           nullptr, Z_DEFLATED, Z_BEST_COMPRESSION) == ZIP_OK;
        if (written && !entry.bytes.empty())
            written = zipWriteInFileInZip(archive, entry.bytes.data(),
                                          static_cast<unsigned>(entry.bytes.size())) == ZIP_OK;
        // Closed even after a failed write. Closing writes out the rest of the deflated data and
        // completes the entry's header, so an error may show only here.
        if (zipCloseFileInZip(archive) != ZIP_OK)
            written = false;
        if (!written)
        {
            zipClose(archive, nullptr);
            throw std::runtime_error("minizip could not write " + entry.name + " into the archive");
        }
    }
    // The central directory is written by this close, so the bytes are a readable zip only after
    // it.
    if (zipClose(archive, nullptr) != ZIP_OK)
        throw std::runtime_error("minizip could not finish the archive");
    return made.bytes;
}

void WriteArchive(const std::string& path, const std::vector<ArchiveEntry>& entries)
{
    QuelforTools::SaveFile(path, ZipArchive(entries));
}

} // namespace KorvanRun
