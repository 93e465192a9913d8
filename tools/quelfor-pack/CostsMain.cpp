// quelfor-costs TEXT OUTPUT: the loading bar's progressbar.bin from its text of costs, saved with the
// engine's one save.
#include "tools/quelfor-pack/Pack.h"
#include "tools/SaveFile.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: quelfor-costs TEXT OUTPUT\n");
        return 2;
    }
    try
    {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in)
            throw QuelforPack::PackError(std::string("cannot read ") + argv[1]);
        std::stringstream text;
        text << in.rdbuf();
        const std::string bytes = QuelforPack::CostFile(text.str());
        QuelforTools::SaveFile(argv[2], bytes);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "quelfor-costs: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
