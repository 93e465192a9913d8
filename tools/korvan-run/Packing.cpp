// The zip writer and the Ogg Vorbis encoder of the archive tools: minizip and libvorbisenc.
#include "tools/korvan-run/Packing.h"

#include <vorbis/vorbisenc.h>
#include <zip.h>

#include <stdexcept>

namespace KorvanRun
{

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
    while (ogg_stream_flush(&stream, &page))
        append();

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
        int n = static_cast<int>(frames - start < step ? frames - start : step);
        float** buffer = vorbis_analysis_buffer(&dsp, n);
        source(buffer, start, n);
        vorbis_analysis_wrote(&dsp, n);
        drain();
    }
    // The end of the stream, then whatever is still held in pages.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page))
        append();

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

void WriteArchive(const std::string& path, const std::vector<ArchiveEntry>& entries)
{
    zipFile archive = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!archive)
        throw std::runtime_error("cannot create the archive " + path);
    for (const ArchiveEntry& entry : entries)
    {
        zip_fileinfo info = {};
        info.tmz_date.tm_mday = 1;
        info.tmz_date.tm_year = 1980;
        bool written = zipOpenNewFileInZip(archive, entry.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                           nullptr, Z_DEFLATED, Z_BEST_COMPRESSION) == ZIP_OK;
        if (written && !entry.bytes.empty())
            written = zipWriteInFileInZip(archive, entry.bytes.data(),
                                          static_cast<unsigned>(entry.bytes.size())) == ZIP_OK;
        if (zipCloseFileInZip(archive) != ZIP_OK)
            written = false;
        if (!written)
        {
            zipClose(archive, nullptr);
            throw std::runtime_error("cannot write " + entry.name + " into the archive " + path);
        }
    }
    if (zipClose(archive, nullptr) != ZIP_OK)
        throw std::runtime_error("cannot finish the archive " + path);
}

} // namespace KorvanRun
