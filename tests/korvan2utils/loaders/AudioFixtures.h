// Sound fixtures the audio loader tests make themselves: RIFF/WAVE files from a small writer here, Ogg
// Vorbis files encoded with libvorbisenc, and the page surgery that damages them.
#pragma once

#include "ImageFixtures.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace KorvanTest
{

inline void PutU16(Bytes& out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

inline void PutU32(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

inline void PutTag(Bytes& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

// A chunk id, its size and its bytes (no pad byte).
inline Bytes Chunk(const char* id, const Bytes& body)
{
    Bytes out;
    PutTag(out, id);
    PutU32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

struct WavFormat
{
    int channels = 2;
    int sampleRate = 22050;
    int bitsPerSample = 16;
    int blockAlign = -1;      // -1: channels x bytes per sample
    int formatExtraBytes = 0; // bytes after the sixteen standard format fields (cbSize and beyond)
    uint32_t riffSize = 0;    // 0: the true size
};

// The format chunk and then the given chunks, under a RIFF/WAVE header.
inline Bytes WriteWav(const WavFormat& format, const std::vector<Bytes>& chunks)
{
    int blockAlign =
        format.blockAlign >= 0 ? format.blockAlign : format.channels * (format.bitsPerSample / 8);
    Bytes fields;
    PutU16(fields, 1);
    PutU16(fields, static_cast<unsigned>(format.channels));
    PutU32(fields, static_cast<uint32_t>(format.sampleRate));
    PutU32(fields, static_cast<uint32_t>(format.sampleRate * (blockAlign ? blockAlign : 1)));
    PutU16(fields, static_cast<unsigned>(blockAlign));
    PutU16(fields, static_cast<unsigned>(format.bitsPerSample));
    for (int i = 0; i < format.formatExtraBytes; ++i)
        fields.push_back(static_cast<unsigned char>(i == 0 ? format.formatExtraBytes - 2 : 0x5A));
    Bytes body;
    PutTag(body, "WAVE");
    Bytes fmt = Chunk("fmt ", fields);
    body.insert(body.end(), fmt.begin(), fmt.end());
    for (const Bytes& chunk : chunks)
        body.insert(body.end(), chunk.begin(), chunk.end());
    Bytes out;
    PutTag(out, "RIFF");
    PutU32(out, format.riffSize ? format.riffSize : static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Frame i, channel c of the test signal: a different sine on every channel.
inline float Tone(int i, int c, int rate)
{
    double frequency = 330.0 * (c + 1);
    return static_cast<float>(0.5 * std::sin(2.0 * M_PI * frequency * i / rate));
}

// Encodes frames x channels samples of signal(i, c) as one Ogg Vorbis stream with the given serial number.
inline Bytes EncodeOgg(int channels, int rate, int frames, int serial = 1,
                       std::function<float(int, int)> signal = nullptr)
{
    if (!signal)
        signal = [rate](int i, int c) { return Tone(i, c, rate); };
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0)
        throw std::runtime_error("vorbis encoder refused the format");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    Bytes out;
    ogg_page page;
    auto append = [&out, &page]()
    {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    while (ogg_stream_flush(&stream, &page))
        append();

    int packets = 0;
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
                // Small pages (a few packets each), so that tests can damage a file page by page.
                if (++packets % 4 == 0)
                    while (ogg_stream_flush(&stream, &page))
                        append();
            }
        }
    };
    const int step = 1024;
    for (int start = 0; start < frames; start += step)
    {
        int n = frames - start < step ? frames - start : step;
        float** buffer = vorbis_analysis_buffer(&dsp, n);
        for (int c = 0; c < channels; ++c)
            for (int j = 0; j < n; ++j)
                buffer[c][j] = signal(start + j, c);
        vorbis_analysis_wrote(&dsp, n);
        drain();
    }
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

// One Ogg page of a file: where it starts, how long it is and the granule position it ends at.
struct OggPage
{
    size_t offset;
    size_t length;
    int64_t granule;
};

inline std::vector<OggPage> OggPages(const Bytes& file)
{
    std::vector<OggPage> pages;
    size_t at = 0;
    while (at + 27 <= file.size() && std::memcmp(&file[at], "OggS", 4) == 0)
    {
        int segments = file[at + 26];
        size_t length = 27 + segments;
        for (int i = 0; i < segments; ++i)
            length += file[at + 27 + i];
        int64_t granule = 0;
        for (int i = 7; i >= 0; --i)
            granule = (granule << 8) | file[at + 6 + i];
        pages.push_back({at, length, granule});
        at += length;
    }
    return pages;
}

inline Bytes WithoutPage(const Bytes& file, const OggPage& page)
{
    Bytes out(file.begin(), file.begin() + static_cast<long>(page.offset));
    out.insert(out.end(), file.begin() + static_cast<long>(page.offset + page.length), file.end());
    return out;
}

} // namespace KorvanTest
