// quelfor-scenes FOLDER: writes the demo's scene files made from our meshes (tgroom.wyn, tgroom.wynml, and
// the balls part's under balls/) into the folder, saved together with the engine's one save: the libraries
// and the scenes that import them are new together or stay as they were.
#include "tools/CommandLine.h"
#include "tools/SaveFile.h"
#include "tools/quelfor-scenes/Meshes.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

// Builds the contents of all the scene files in memory first, as a list of path and content pairs,
// and then passes the whole list to SaveFiles in one call. The folders are made while the list
// grows, so a run that fails on the way can leave new folders behind without having reached the
// save. A standard exception from any of these steps ends the run with a message on stderr and
// status 1.
int main(int argc, char** argv)
{
    const QuelforTools::ToolUsage tool = {
        "quelfor-scenes", "FOLDER",
        "Writes the demo's scene files made from its meshes, and their textures, into the folder."};
    const QuelforTools::CommandLine line = QuelforTools::ReadCommandLine(tool, argc, argv, 1, 1);
    // This check comes before operands[0] is read, and the exit status is the one the command line
    // reader chose.
    if (line.Ends())
        return line.exitStatus;
    try
    {
        const std::string& folder = line.operands[0];
        std::vector<QuelforTools::MadeFile> made;
        // Missing parent folders are made too, and a folder that already exists is no error, so
        // the tool can be run again on the same one.
        std::filesystem::create_directories(folder);
        made.push_back({folder + "/tgroom.wyn", QuelforScenes::TavleromLibrary()});
        made.push_back({folder + "/tgroom.wynml", QuelforScenes::TavleromScene()});
        made.push_back({folder + "/cubestuff.wyn", QuelforScenes::CubesLibrary()});
        made.push_back({folder + "/cubestuff.wynml", QuelforScenes::CubesScene()});
        std::filesystem::create_directories(folder + "/corridor");
        made.push_back({folder + "/corridor/floor.jpg", QuelforScenes::FloorJpeg()});
        made.push_back({folder + "/corridor/corridor.dae", QuelforScenes::CorridorCollada()});
        made.push_back({folder + "/corridor/gra.png", QuelforScenes::CorridorPanelsPng()});
        made.push_back({folder + "/corridor/lamp-nm.jpg", QuelforScenes::CorridorNormalsJpeg()});
        made.push_back({folder + "/tavikcube.DAE", QuelforScenes::PixelCubeCollada()});
        made.push_back({folder + "/scroll.png", QuelforScenes::ScrollPng()});
        std::filesystem::create_directories(folder + "/balls");
        made.push_back({folder + "/balls/balls.wyn", QuelforScenes::BallsLibrary()});
        made.push_back({folder + "/balls/balls_alone.wynml", QuelforScenes::BallsAloneScene()});
        made.push_back({folder + "/balls/balls_bowl.wynml", QuelforScenes::BallsBowlScene()});
        made.push_back({folder + "/balls/fluffy.wynml", QuelforScenes::BallsFluffyScene()});
        made.push_back({folder + "/balls/balls_iceblock.wynml", QuelforScenes::BallsIceBlockScene()});
        // Stays after the last push_back, since only files already in the list are saved.
        QuelforTools::SaveFiles(made);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "quelfor-scenes: %s\n", e.what());
        return 1;
    }
    return 0;
}
