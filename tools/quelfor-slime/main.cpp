// quelfor-slime FOLDER: writes slime_me.dae, slime/slimehall.wyn and slime/slimehall.wynml into the folder,
// saved together with the engine's one save: the hall's library and the scene that imports it are new
// together or stay as they were.
#include "tools/CommandLine.h"
#include "tools/SaveFile.h"
#include "tools/quelfor-slime/SlimeData.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const QuelforTools::ToolUsage tool = {"quelfor-slime", "FOLDER",
                                          "Writes the slime part's creature and its hall into the folder."};
    const QuelforTools::CommandLine line = QuelforTools::ReadCommandLine(tool, argc, argv, 1, 1);
    if (line.Ends())
        return line.exitStatus;
    try
    {
        const std::string& folder = line.operands[0];
        std::vector<QuelforTools::MadeFile> made;
        std::filesystem::create_directories(folder + "/slime");
        made.push_back({folder + "/slime_me.dae", QuelforSlime::CreatureCollada()});
        made.push_back({folder + "/slime/slimehall.wyn", QuelforSlime::HallLibrary()});
        made.push_back({folder + "/slime/slimehall.wynml", QuelforSlime::HallScene()});
        QuelforTools::SaveFiles(made);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "quelfor-slime: %s\n", e.what());
        return 1;
    }
    return 0;
}
