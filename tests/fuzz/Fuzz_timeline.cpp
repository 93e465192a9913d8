// libFuzzer target: the text timeline of the syncdata tool on arbitrary text; what it takes must write
// and read back into the same bytes.
#include "korvan/core/Exception.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "tools/syncdata/Timeline.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Korvan::Utils::ProbeProxy probes;
    probes.SetGlobal();
    Korvan::Utils::Studio::SyncData model;
    try
    {
        SyncTool::ParseTimeline(std::string(reinterpret_cast<const char*>(data), size), &model);
        SyncTool::WriteChecked(&model);
    }
    catch (SyncTool::TimelineError& e)
    {
        if (std::string(e.what()).find("does not read back") != std::string::npos)
            std::abort();
    }
    catch (Korvan::Exception&)
    {
    }
    return 0;
}
