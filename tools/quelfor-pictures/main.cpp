// quelfor-pictures FOLDER: writes lines.png, white.png, mooooo.jpg, dock.hdr and dock-diffuse.hdr into the
// folder, and the board room's pictures under tgroom/ and the cube room's under cuberoom/, each beside its
// name first and then moved into place.
#include "tools/SaveFile.h"
#include "tools/quelfor-pictures/Pictures.h"
#include "tools/quelfor-pictures/RoomPictures.h"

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
        std::fprintf(stderr, "usage: quelfor-pictures FOLDER\n");
        return 2;
    }
    try
    {
        using namespace QuelforPictures;
        const std::string folder = argv[1];
        std::filesystem::create_directories(folder);
        Save(folder, "lines.png", WritePng(Lines()));
        Save(folder, "white.png", WritePng(White()));
        Save(folder, "mooooo.jpg", WriteJpeg(Hide(), 90));
        Picture sky = DockSky(512, 256);
        Save(folder, "dock.hdr", WriteHdr(sky));
        Save(folder, "dock-diffuse.hdr", WriteHdr(DiffuseOf(sky, 64, 32)));
        std::filesystem::create_directories(folder + "/tgroom");
        Save(folder, "tgroom/oakfloor.jpg", WriteJpeg(OakFloor(), 88));
        Save(folder, "tgroom/walnut.jpg", WriteJpeg(Walnut(), 88));
        Save(folder, "tgroom/wall.jpg", WriteJpeg(ClassroomWall(), 88));
        Save(folder, "tgroom/ceiling.jpg", WriteJpeg(CeilingTiles(), 88));
        Save(folder, "tgroom/board.png", WritePng(Chalkboard(QUELFOR_BOARD_FONT)));
        Save(folder, "tgroom/details.png", WritePng(ClassroomDetails()));
        std::filesystem::create_directories(folder + "/cuberoom");
        Save(folder, "cuberoom/terrazzo.jpg", WriteJpeg(TerrazzoFloor(), 88));
        Save(folder, "cuberoom/concrete.jpg", WriteJpeg(ConcreteWall(), 88));
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "quelfor-pictures: %s\n", e.what());
        return 1;
    }
    return 0;
}
