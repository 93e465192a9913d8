// A secondary sound buffer of the stand-in: a PCM ring with a play cursor, mixed by its device's mixer.
#pragma once

#include "compat/dsound/dsound.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace compat
{
class DirectSoundObject;
class SoundMixer;

class SoundBufferObject final : public IDirectSoundBuffer
{
public:
    // The description has been checked by the device; throws std::bad_alloc when the ring can't be had.
    SoundBufferObject(DirectSoundObject* device, DWORD flags, DWORD bytes, const WAVEFORMATEX& format);

    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) override;
    HRESULT GetFrequency(LPDWORD frequency) override;
    HRESULT GetPan(LPLONG pan) override;
    HRESULT GetStatus(LPDWORD status) override;
    HRESULT GetVolume(LPLONG volume) override;
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* audio1, LPDWORD bytes1, LPVOID* audio2, LPDWORD bytes2,
                 DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT SetCurrentPosition(DWORD position) override;
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT Stop() override;
    HRESULT Unlock(LPVOID audio1, DWORD bytes1, LPVOID audio2, DWORD bytes2) override;

    // Adds frames stereo frames of this buffer, resampled to rate, into out; with the mixer's mutex held.
    void MixInto(float* out, int frames, int rate);

private:
    ~SoundBufferObject() override;

    float Sample(uint32_t frame, int channel) const;
    DWORD PlayCursor() const;
    DWORD WriteCursor() const;
    void UpdateGains();
    bool Within(const void* pointer, DWORD bytes) const;

    std::atomic<ULONG> references_{1};
    DirectSoundObject* device_;
    SoundMixer& mixer_;
    DWORD flags_;
    DWORD size_;
    uint32_t frames_;
    int channels_;
    int bits_;
    int blockAlign_;
    DWORD originalFrequency_;

    // Guarded by the mixer's mutex. The ring is what the mixer plays; Lock hands out the same region
    // of the shadow, and Unlock copies it into the ring, so the mixer never reads half-written data.
    std::vector<uint8_t> ring_;
    std::vector<uint8_t> shadow_;
    bool playing_ = false;
    bool looping_ = false;
    // The play position: a frame and a fraction of a frame in units of 1 / the mixer's rate, so that
    // resampling steps are exact and the cursor never drifts.
    uint32_t frame_ = 0;
    uint32_t fraction_ = 0;
    DWORD frequency_;
    LONG pan_ = DSBPAN_CENTER;
    LONG volume_ = DSBVOLUME_MAX;
    float gainLeft_ = 1.0f;
    float gainRight_ = 1.0f;
};
} // namespace compat
