// libFuzzer target: the HDR decoder on arbitrary bytes.
#include "DecoderInput.h"
#include "korvan2utils/loaders/HDRLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RunDecoder(data, size, Korvan::Utils::Loaders::HDRLoader::DecodeHDR);
    return 0;
}
