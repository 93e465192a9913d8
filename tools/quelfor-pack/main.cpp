// quelfor-pack ARCHIVE NAME=PATH...: packs the files into the demo's archive under the names given.
#include "tools/quelfor-pack/Pack.h"

#include <cstdio>
#include <exception>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: quelfor-pack ARCHIVE NAME=PATH...\n");
        return 2;
    }
    try
    {
        std::vector<QuelforPack::Source> sources;
        for (int i = 2; i < argc; ++i)
            sources.push_back(QuelforPack::ParseSource(argv[i]));
        QuelforPack::Pack(argv[1], sources);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "quelfor-pack: %s\n", e.what());
        return 1;
    }
    return 0;
}
