// libFuzzer target: the TGA decoder on arbitrary bytes.
#include "DecoderInput.h"
#include "korvan2utils/loaders/TGALoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RunDecoder(data, size, Korvan::Utils::Loaders::TGALoader::DecodeTGA);
    return 0;
}
