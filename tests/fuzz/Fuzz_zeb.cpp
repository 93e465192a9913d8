// libFuzzer target: the Zeb reader on arbitrary bytes, on the CPU device. A geometry it reads must keep its
// indices and sub-meshes inside its buffers; whatever it refuses must leave no buffer behind.
#include "DecoderInput.h"
#include "GeometryCheck.h"
#include "korvan2utils/importers/Zeb.h"
#include "tests/korvan2utils/importers/CpuDevice.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Korvan;
    KorvanTest::CpuDevice device;
    {
        Managed<IO::Stream> stream(MakeInputStream(data, size));
        try
        {
            Managed<Utils::Geometry> geometry(Utils::Loaders::Zeb::LoadGeometry(
                Utils::Resource<IO::Stream, Utils::ResourceTypeInputStream>(stream.Get()), &device));
            CheckGeometryRanges(geometry.Get());
            geometry->Draw();
        }
        catch (Exception&)
        {
        }
    }
    if (device.alive != 0)
        std::abort();
    return 0;
}
