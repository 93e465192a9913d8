// The sound device of the stand-in: an SDL audio output whose callback runs the mixer of its buffers.
#pragma once

#include "compat/dsound/SoundMixer.h"
#include "compat/dsound/dsound.h"

#include <atomic>
#include <cstdint>

namespace compat
{
class DirectSoundObject final : public IDirectSound8
{
public:
    // The output's format: stereo floats at 44100 Hz, mixed in periods of 10 milliseconds, so that play
    // cursors move in steps of at most 10 milliseconds.
    static constexpr int OutputRate = 44100;
    static constexpr int PeriodFrames = 441;

    // Opens SDL's audio output, falling back to the dummy driver; DSERR_NODRIVER when even that fails.
    static HRESULT Open(DirectSoundObject** device);

    // A device without an output, whose mixer is run by hand.
    DirectSoundObject(int rate, int periodFrames);

    SoundMixer& Mixer() { return mixer_; }
    DWORD CooperativeLevel() const { return cooperativeLevel_; }
    // The name of the SDL driver behind the output, or null without one.
    const char* DriverName() const;

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD level) override;

private:
    ~DirectSoundObject() override;
    bool OpenOutput();

    static void Callback(void* device, uint8_t* stream, int length);

    std::atomic<ULONG> references_{1};
    std::atomic<DWORD> cooperativeLevel_{0};
    SoundMixer mixer_;
    uint32_t output_ = 0;
    bool audioStarted_ = false;
};
} // namespace compat
