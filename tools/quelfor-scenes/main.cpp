// quelfor-scenes FOLDER: writes the demo's scene files made from our meshes (tgroom.wyn, tgroom.wynml, and
// the balls part's under balls/) into the folder, each beside its name first and then moved into place.
#include "tools/quelfor-scenes/Meshes.h"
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
        std::fprintf(stderr, "usage: quelfor-scenes FOLDER\n");
        return 2;
    }
    try
    {
        const std::string folder = argv[1];
        std::filesystem::create_directories(folder);
        Save(folder, "tgroom.wyn", QuelforScenes::TavleromLibrary());
        Save(folder, "tgroom.wynml", QuelforScenes::TavleromScene());
        Save(folder, "cubestuff.wyn", QuelforScenes::CubesLibrary());
        Save(folder, "cubestuff.wynml", QuelforScenes::CubesScene());
        std::filesystem::create_directories(folder + "/corridor");
        Save(folder, "corridor/floor.jpg", QuelforScenes::FloorJpeg());
        Save(folder, "corridor/corridor.dae", QuelforScenes::CorridorCollada());
        Save(folder, "corridor/gra.png", QuelforScenes::CorridorPanelsPng());
        Save(folder, "corridor/lamp-nm.jpg", QuelforScenes::CorridorNormalsJpeg());
        Save(folder, "tavikcube.DAE", QuelforScenes::PixelCubeCollada());
        Save(folder, "scroll.png", QuelforScenes::ScrollPng());
        std::filesystem::create_directories(folder + "/balls");
        Save(folder, "balls/balls.wyn", QuelforScenes::BallsLibrary());
        Save(folder, "balls/balls_alone.wynml", QuelforScenes::BallsAloneScene());
        Save(folder, "balls/balls_bowl.wynml", QuelforScenes::BallsBowlScene());
        Save(folder, "balls/fluffy.wynml", QuelforScenes::BallsFluffyScene());
        Save(folder, "balls/balls_iceblock.wynml", QuelforScenes::BallsIceBlockScene());
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "quelfor-scenes: %s\n", e.what());
        return 1;
    }
    return 0;
}
