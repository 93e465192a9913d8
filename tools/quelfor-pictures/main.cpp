// quelfor-pictures FOLDER: writes lines.png, white.png, mooooo.jpg, dock.hdr and dock-diffuse.hdr into the
// folder, and the board room's pictures under tgroom/ and the cube room's under cuberoom/, saved together
// with the engine's one save: every picture of a run is new, or every one stays as it was.
#include "tools/CommandLine.h"
#include "tools/SaveFile.h"
#include "tools/quelfor-pictures/Pictures.h"
#include "tools/quelfor-pictures/RoomPictures.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const QuelforTools::ToolUsage tool = {
        "quelfor-pictures", "FOLDER",
        "Draws the demo's textures and the rooms' pictures into the folder, made where it is missing."};
    const QuelforTools::CommandLine line = QuelforTools::ReadCommandLine(tool, argc, argv, 1, 1);
    if (line.Ends())
        return line.exitStatus;
    try
    {
        using namespace QuelforPictures;
        const std::string& folder = line.operands[0];
        std::vector<QuelforTools::MadeFile> made;
        std::filesystem::create_directories(folder);
        made.push_back({folder + "/lines.png", WritePng(Lines())});
        made.push_back({folder + "/white.png", WritePng(White())});
        made.push_back({folder + "/mooooo.jpg", WriteJpeg(Hide(), 90)});
        Picture sky = DockSky(512, 256);
        made.push_back({folder + "/dock.hdr", WriteHdr(sky)});
        made.push_back({folder + "/dock-diffuse.hdr", WriteHdr(DiffuseOf(sky, 64, 32))});
        std::filesystem::create_directories(folder + "/tgroom");
        made.push_back({folder + "/tgroom/oakfloor.jpg", WriteJpeg(OakFloor(), 88)});
        made.push_back({folder + "/tgroom/walnut.jpg", WriteJpeg(Walnut(), 88)});
        made.push_back({folder + "/tgroom/wall.jpg", WriteJpeg(ClassroomWall(), 88)});
        made.push_back({folder + "/tgroom/ceiling.jpg", WriteJpeg(CeilingTiles(), 88)});
        made.push_back({folder + "/tgroom/board.png", WritePng(Chalkboard(QUELFOR_BOARD_FONT))});
        made.push_back({folder + "/tgroom/details.png", WritePng(ClassroomDetails())});
        std::filesystem::create_directories(folder + "/cuberoom");
        made.push_back({folder + "/cuberoom/terrazzo.jpg", WriteJpeg(TerrazzoFloor(), 88)});
        made.push_back({folder + "/cuberoom/concrete.jpg", WriteJpeg(ConcreteWall(), 88)});
        QuelforTools::SaveFiles(made);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "quelfor-pictures: %s\n", e.what());
        return 1;
    }
    return 0;
}
