// quelfor-music SECTIONS OUTPUT: the show's music as Ogg Vorbis (stereo, 44.1 kHz), arranged by the table of
// sections; saved with the engine's one save.
#include "tools/korvan-run/Packing.h"
#include "tools/SaveFile.h"
#include "tools/quelfor-score/Music.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: quelfor-music SECTIONS OUTPUT\n");
        return 2;
    }
    try
    {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in)
        {
            std::fprintf(stderr, "quelfor-music: cannot read %s\n", argv[1]);
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        const QuelforScore::Stereo music = QuelforScore::RenderMusic(QuelforScore::ParseSections(text.str()));
        const std::string ogg = KorvanRun::EncodeVorbis(
            2, QuelforScore::MusicRate, static_cast<long>(music.left.size()), 0.3f,
            [&music](float** buffer, long first, int count)
            {
                std::copy(music.left.begin() + first, music.left.begin() + first + count, buffer[0]);
                std::copy(music.right.begin() + first, music.right.begin() + first + count, buffer[1]);
            });
        QuelforTools::SaveFile(argv[2], ogg);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "quelfor-music: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
