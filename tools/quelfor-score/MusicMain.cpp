// quelfor-music SECTIONS OUTPUT: the show's music as Ogg Vorbis (stereo, 44.1 kHz), arranged by the table of
// sections; saved with the engine's one save.
#include "tools/CommandLine.h"
#include "tools/LineReader.h"
#include "tools/SaveFile.h"
#include "tools/korvan-run/Packing.h"
#include "tools/quelfor-score/Music.h"
#include "tools/quelfor-score/Sections.h"

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    const QuelforTools::ToolUsage tool = {
        "quelfor-music", "SECTIONS OUTPUT",
        "Writes the show's music, arranged by the table of sections, as Ogg Vorbis (stereo, 44.1 kHz)."};
    const QuelforTools::CommandLine line = QuelforTools::ReadCommandLine(tool, argc, argv, 2, 2);
    if (line.Ends())
        return line.exitStatus;
    const std::string& sections = line.operands[0];
    const std::string& output = line.operands[1];
    if (QuelforTools::OutputIsAnInput(tool, output, {sections}))
        return 1;
    try
    {
        // Read as it comes through the tools' line reader, so that an endless input ends at its first NUL
        // byte or where the memory ends; a folder opens as a file would, and only reading it fails.
        QuelforScore::SectionsReader reader;
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(sections.c_str(), "rb"),
                                                             &std::fclose);
        if (!file || !QuelforTools::ReadInto(file.get(), reader))
        {
            std::fprintf(stderr, "quelfor-music: cannot read %s\n", sections.c_str());
            return 1;
        }
        file.reset();
        const QuelforScore::Stereo music = QuelforScore::RenderMusic(reader.Finish());
        const std::string ogg = KorvanRun::EncodeVorbis(
            2, QuelforScore::MusicRate, static_cast<long>(music.left.size()), 0.3f,
            [&music](float** buffer, long first, int count)
            {
                std::copy(music.left.begin() + first, music.left.begin() + first + count, buffer[0]);
                std::copy(music.right.begin() + first, music.right.begin() + first + count, buffer[1]);
            });
        QuelforTools::SaveFile(output, ogg);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "quelfor-music: %s: %s\n", sections.c_str(), e.what());
        return 1;
    }
    return 0;
}
