// The sound device on DirectSound 8.
#include "korvan/sound/DSound8Device.h"

#include "korvan/core/Exception.h"
#include "korvan/core/String.h"
#include "korvan/sound/DSound8Buffer.h"

namespace Korvan
{
namespace Sound
{
// Opens DirectSound for a window and makes PCM buffers from plain format numbers. CreateBuffer
// checks its arguments, describes the format and the buffer to DirectSound, and passes the
// resulting interface to a DSound8Buffer, which releases it later. Whichever constructor is used,
// the device ends up with one reference to directSound, and the destructor gives it back. Failures
// are thrown as exceptions, with those of buffer creation worded by CreateBufferMessage.
DSound8Device::DSound8Device(HWND window) : directSound(nullptr)
{
    if (FAILED(DirectSoundCreate8(nullptr, &directSound, nullptr)))
        throw Exception("Unable to create sound device");
    if (FAILED(directSound->SetCooperativeLevel(window, DSSCL_PRIORITY)))
    {
        // The destructor does not run when a constructor throws, so the interface is released
        // here.
        directSound->Release();
        throw Exception("Unable to set cooperative level");
    }
}

// Adds no reference and sets no cooperative level; the interface must already have one.
DSound8Device::DSound8Device(IDirectSound8* directSound) : directSound(directSound) {}

DSound8Device::~DSound8Device()
{
    directSound->Release();
}

const char* DSound8Device::CreateBufferMessage(HRESULT result)
{
    struct Entry
    {
        HRESULT result;
        const char* message;
    };
    static const Entry messages[] = {
        {DSERR_UNSUPPORTED, "Unable to create sound buffer (Unsupported)"},
        {DSERR_UNINITIALIZED, "Unable to create sound buffer (Uninitialized)"},
        {DSERR_OUTOFMEMORY, "Unable to create sound buffer (Out of memory)"},
        {DSERR_NOAGGREGATION, "Unable to create sound buffer (No aggregation)"},
        {DSERR_INVALIDPARAM, "Unable to create sound buffer (Invalid parameter)"},
        {DSERR_INVALIDCALL, "Unable to create sound buffer (Invalid call)"},
        {DSERR_DS8_REQUIRED, "Unable to create sound buffer (DirectSound 8 required)"},
        {DSERR_CONTROLUNAVAIL, "Unable to create sound buffer (Control unavailable)"},
        {DSERR_BUFFERTOOSMALL, "Unable to create sound buffer (Buffer too small)"},
        {DSERR_BADFORMAT, "Unable to create sound buffer (Bad format)"},
        {DSERR_ALLOCATED, "Unable to create sound buffer (DSERR_ALLOCATED)"},
    };
    // The messages are string literals, so the returned pointer stays valid after the call.
    for (const Entry& entry : messages)
        if (entry.result == result)
            return entry.message;
    return "Unable to create sound buffer (Unknown error)";
}

Buffer* DSound8Device::CreateBuffer(int bytes, int channels, int bitsPerSample, int sampleRate)
{
    // The format's fields are narrower than the arguments: values that would wrap into another,
    // valid-looking format are refused as the platform refuses a format it cannot play.
    if (channels < 0 || channels > 0xFFFF || bitsPerSample < 0 || bitsPerSample > 0xFFFF || sampleRate < 0)
        throw Exception(CreateBufferMessage(DSERR_BADFORMAT));
    // Cast to the unsigned dwBufferBytes, a negative size would become a huge one.
    if (bytes < 0)
        throw Exception(CreateBufferMessage(DSERR_INVALIDPARAM));

    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = static_cast<DWORD>(sampleRate);
    // Multiplied in 64 bits, because the count of bits can pass 32 bits before the division.
    // Stereo 16-bit sound at 44100 Hz gives 2 * 16 * 44100 / 8 = 176400.
    format.nAvgBytesPerSec =
        static_cast<DWORD>(static_cast<long long>(channels) * bitsPerSample * sampleRate / 8);
    // The bytes of one sample across the channels: 2 * 16 / 8 = 4 for 16-bit stereo.
    format.nBlockAlign = static_cast<WORD>(channels * bitsPerSample / 8);
    format.wBitsPerSample = static_cast<WORD>(bitsPerSample);
    format.cbSize = 0;

    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(DSBUFFERDESC);
    // LOCDEFER leaves the choice of hardware or software mixing until play and permits the
    // priority flags used by DSound8Buffer. GETCURRENTPOSITION2 asks for the more accurate play
    // position, on which GetFreeBytes depends. GLOBALFOCUS keeps the sound audible when another
    // application has the focus.
    desc.dwFlags = DSBCAPS_LOCDEFER | DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS;
    desc.dwBufferBytes = static_cast<DWORD>(bytes);
    desc.dwReserved = 0;
    desc.lpwfxFormat = &format;
    desc.guid3DAlgorithm = GUID{};

    IDirectSoundBuffer* soundBuffer = nullptr;
    HRESULT result = directSound->CreateSoundBuffer(&desc, &soundBuffer, nullptr);
    if (FAILED(result))
        throw Exception(CreateBufferMessage(result));
    return new DSound8Buffer(soundBuffer, channels, bitsPerSample, sampleRate, bytes);
}
} // namespace Sound
} // namespace Korvan
