// quelfor-slime FOLDER: writes slime_me.dae, slime/slimehall.wyn and slime/slimehall.wynml into the folder,
// saved together with the engine's one save: the hall's library and the scene that imports it are new
// together or stay as they were.
#include "tools/SaveFile.h"
#include "tools/quelfor-slime/SlimeData.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: quelfor-slime FOLDER\n");
        return 2;
    }
    try
    {
        const std::string folder = argv[1];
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
