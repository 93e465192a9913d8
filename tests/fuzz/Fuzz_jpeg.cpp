// libFuzzer target: the JPEG decoder on arbitrary bytes.
#include "DecoderInput.h"
#include "korvan2utils/loaders/JPEGLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RunDecoder(data, size, Korvan::Utils::Loaders::JPEGLoader::DecodeJPEG);
    return 0;
}
