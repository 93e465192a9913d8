// libFuzzer target: the PNG decoder on arbitrary bytes.
#include "DecoderInput.h"
#include "korvan2utils/loaders/PNGLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RunDecoder(data, size, Korvan::Utils::Loaders::PNGLoader::DecodePNG);
    return 0;
}
