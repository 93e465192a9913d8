// libFuzzer target: the zip archive file system on arbitrary bytes, opening the entries the seeds hold.
#include "DecoderInput.h"
#include "korvan2utils/resources/ZipFileSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Korvan;
    Managed<IO::Stream> input(MakeInputStream(data, size));
    Managed<IO::FileSystem> archive;
    try
    {
        archive = Utils::Loaders::ZipFileSystem::Create(input.Get());
    }
    catch (Exception&)
    {
        if (input->GetPosition() != 0)
            std::abort();
        return 0;
    }
    // The names of the seed archives (tests/fuzz/MakeSeeds.cpp), in other letter cases too.
    static const char* const names[] = {"a.txt", "B.TXT", "dir/c.bin", "stored.bin", "empty", "missing"};
    for (const char* name : names)
    {
        try
        {
            Managed<IO::Stream> entry(archive->OpenFile(String(name), IO::FileModeRead));
            char block[4096];
            while (entry->Read(block, 1, sizeof block) > 0)
            {
            }
        }
        catch (Exception&)
        {
        }
    }
    return 0;
}
