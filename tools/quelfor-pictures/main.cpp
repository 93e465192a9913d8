// quelfor-pictures FOLDER: writes lines.png, white.png, mooooo.jpg, dock.hdr and dock-diffuse.hdr into the
// folder, each beside its name first and then moved into place.
#include "tools/quelfor-pictures/Pictures.h"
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
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "quelfor-pictures: %s\n", e.what());
        return 1;
    }
    return 0;
}
