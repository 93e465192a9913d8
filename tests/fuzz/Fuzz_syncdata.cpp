// libFuzzer target: the sync data reader on arbitrary bytes. What it refuses must leave the model and the
// probe table as they were; what it reads must write, read and write again into the same bytes, and play
// at a few times without an error.
#include "DecoderInput.h"
#include "korvan/io/MemoryStream.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/studio/SyncData.h"
#include "korvan2utils/studio/SyncDataFile.h"

#include <string>

namespace
{

std::string Written(Korvan::Utils::Studio::SyncData* data)
{
    Korvan::IO::MemoryStream stream;
    Korvan::Utils::Studio::SyncDataFile::Write(data, &stream);
    return std::string(stream.GetData(), stream.GetLength());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Korvan;
    using namespace Korvan::Utils::Studio;
    Utils::ProbeProxy probes;
    probes.SetGlobal();
    SyncData model;
    model.AddTrack("kept");
    const std::string kept = Written(&model);
    const int probeCount = probes.GetCount();
    try
    {
        Managed<IO::Stream> stream(MakeInputStream(data, size));
        SyncDataFile::Read(&model, stream.Get());
    }
    catch (Exception&)
    {
        if (Written(&model) != kept || probes.GetCount() != probeCount)
            std::abort();
        return 0;
    }
    std::string once = Written(&model);
    SyncData again;
    {
        Managed<IO::Stream> stream(
            MakeInputStream(reinterpret_cast<const uint8_t*>(once.data()), once.size()));
        SyncDataFile::Read(&again, stream.Get());
    }
    if (Written(&again) != once)
        std::abort();
    // Every key read has a mode the curve knows.
    for (double t : {-1.0, 0.5, 63.5, 1000.25, 1e9})
    {
        try
        {
            model.Apply(t);
        }
        catch (Exception&)
        {
            std::abort();
        }
    }
    return 0;
}
