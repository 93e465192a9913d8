// libFuzzer target: the Wyn reader on arbitrary bytes, into a scene on the CPU device; the geometries it
// added are drawn, and nothing of the scene may outlive it.
#include "DecoderInput.h"
#include "korvan2utils/importers/Wyn.h"
#include "tests/korvan2utils/importers/CpuDevice.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Korvan;
    KorvanTest::CpuDevice* device = new KorvanTest::CpuDevice;
    {
        Utils::ResourceProxy proxy;
        proxy.SetGraphicsDevice(device);
        Managed<Utils::Scene> scene(new Utils::Scene);
        Managed<IO::Stream> stream(MakeInputStream(data, size));
        try
        {
            Utils::Loaders::Wyn::Load(
                scene.Get(), Utils::Resource<IO::Stream, Utils::ResourceTypeInputStream>(stream.Get()),
                &proxy);
        }
        catch (Exception&)
        {
        }
        for (int i = 0; i < scene->GetGeometryCount(); i++)
            scene->GetGeometry(i).Get()->Draw();
    }
    if (device->alive != 0)
        std::abort();
    device->Release();
    return 0;
}
