// quelfor-slime FOLDER: writes slime_me.dae, slime/slimehall.wyn and slime/slimehall.wynml into the folder,
// each beside its name first and then moved into place.
#include "tools/quelfor-slime/SlimeData.h"
#include "tools/SaveFile.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace
{

void Save(const std::string& folder, const std::string& name, const std::string& bytes)
{
    QuelforTools::SaveFile(folder + "/" + name, bytes);
}

} // namespace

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
        std::filesystem::create_directories(folder + "/slime");
        Save(folder, "slime_me.dae", QuelforSlime::CreatureCollada());
        Save(folder, "slime/slimehall.wyn", QuelforSlime::HallLibrary());
        Save(folder, "slime/slimehall.wynml", QuelforSlime::HallScene());
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "quelfor-slime: %s\n", e.what());
        return 1;
    }
    return 0;
}
