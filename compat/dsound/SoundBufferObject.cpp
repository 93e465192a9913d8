// A secondary sound buffer of the stand-in.
#include "compat/dsound/SoundBufferObject.h"

#include "compat/dsound/DirectSoundObject.h"
#include "compat/dsound/SoundMixer.h"

#include <cmath>
#include <cstring>
#include <mutex>

namespace compat
{
namespace
{
// Hundredths of a decibel of attenuation to a linear gain.
float Attenuation(LONG hundredths)
{
    // The divisor is 100 for the hundredths times 20 for amplitude decibels: 0 gives 1.0, -2000
    // gives 0.1 and -10000 gives 0.00001.
    return std::pow(10.0f, static_cast<float>(hundredths) / 2000.0f);
}
} // namespace

SoundBufferObject::SoundBufferObject(DirectSoundObject* device, DWORD flags, DWORD bytes,
                                     const WAVEFORMATEX& format)
    : device_(device), mixer_(device->Mixer()), flags_(flags), size_(bytes), channels_(format.nChannels),
      bits_(format.wBitsPerSample), blockAlign_(format.nBlockAlign),
      originalFrequency_(format.nSamplesPerSec), ring_(bytes, format.wBitsPerSample == 8 ? 0x80 : 0),
      shadow_(bytes), frequency_(format.nSamplesPerSec)
{
    // A trailing part of a frame is kept and may be locked, but it is never played.
    frames_ = bytes / blockAlign_;
    // The buffer holds a reference on its device because mixer_ refers to a member of it.
    device_->AddRef();
    // Joining the mixer comes last, since the audio callback may reach the buffer as soon as the
    // mutex is free.
    std::lock_guard<std::mutex> lock(mixer_.Mutex());
    mixer_.Add(this);
}

SoundBufferObject::~SoundBufferObject()
{
    {
        // Taking the mutex waits for a mix in progress, after which the mixer no longer knows this
        // buffer. The inner scope frees the mutex before the device is released, as that release
        // may destroy the device and the mutex with it.
        std::lock_guard<std::mutex> lock(mixer_.Mutex());
        mixer_.Remove(this);
    }
    device_->Release();
}

ULONG SoundBufferObject::AddRef()
{
    return ++references_;
}

ULONG SoundBufferObject::Release()
{
    ULONG left = --references_;
    if (left == 0)
        delete this;
    return left;
}

// Needs the mixer's mutex held, as does WriteCursor; neither takes it, because their callers
// already have it and it is not recursive.
DWORD SoundBufferObject::PlayCursor() const
{
    return frame_ * blockAlign_;
}

DWORD SoundBufferObject::WriteCursor() const
{
    if (!playing_)
        return PlayCursor();
    // Ahead of the play cursor by what the next output period reads, plus the frame it interpolates to.
    uint64_t lead =
        (static_cast<uint64_t>(mixer_.PeriodFrames()) * frequency_ + mixer_.Rate() - 1) / mixer_.Rate();
    // The lead is rounded up to whole frames. At 22050 Hz into 44100 Hz with periods of 441, 220.5
    // becomes 221, and the extra frame makes 222. The modulo wraps past the end of the ring;
    // frames_ can't be 0 here, as Play would not have set playing_.
    uint64_t frame = (frame_ + lead + 1) % frames_;
    return static_cast<DWORD>(frame) * blockAlign_;
}

HRESULT SoundBufferObject::GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor)
{
    // Both cursors are read under one lock, so they belong to the same moment. Either pointer may
    // be null.
    std::lock_guard<std::mutex> lock(mixer_.Mutex());
    if (playCursor)
        *playCursor = PlayCursor();
    if (writeCursor)
        *writeCursor = WriteCursor();
    return DS_OK;
}

HRESULT SoundBufferObject::GetFrequency(LPDWORD frequency)
{
    // A control can be read or set only if its flag was given when the buffer was created.
    if (!(flags_ & DSBCAPS_CTRLFREQUENCY))
        return DSERR_CONTROLUNAVAIL;
    if (!frequency)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(mixer_.Mutex());
    *frequency = frequency_;
    return DS_OK;
}

HRESULT SoundBufferObject::GetPan(LPLONG pan)
{
    if (!(flags_ & DSBCAPS_CTRLPAN))
        return DSERR_CONTROLUNAVAIL;
    if (!pan)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(mixer_.Mutex());
    *pan = pan_;
    return DS_OK;
}

HRESULT SoundBufferObject::GetVolume(LPLONG volume)
{
    if (!(flags_ & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    if (!volume)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(mixer_.Mutex());
    *volume = volume_;
    return DS_OK;
}

// Looping is reported only while playing, although looping_ keeps its value after a stop.
HRESULT SoundBufferObject::GetStatus(LPDWORD status)
{
    if (!status)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(mixer_.Mutex());
    *status = (playing_ ? DSBSTATUS_PLAYING : 0) | (playing_ && looping_ ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
}

HRESULT SoundBufferObject::Lock(DWORD offset, DWORD bytes, LPVOID* audio1, LPDWORD bytes1, LPVOID* audio2,
                                LPDWORD bytes2, DWORD flags)
{
    if (!audio1 || !bytes1)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(mixer_.Mutex());
    // The write cursor replaces the caller's offset, and is read under the same lock as the copy
    // below.
    if (flags & DSBLOCK_FROMWRITECURSOR)
        offset = WriteCursor();
    if (flags & DSBLOCK_ENTIREBUFFER)
        bytes = size_;
    if (offset >= size_ || bytes == 0 || bytes > size_)
        return DSERR_INVALIDPARAM;
    // A region that runs past the end is split. In a buffer of 1000 bytes, 300 bytes from offset
    // 900 give 100 there and 200 at the start.
    DWORD first = bytes < size_ - offset ? bytes : size_ - offset;
    // Without a second pointer the lock ends at the end of the buffer.
    DWORD second = audio2 ? bytes - first : 0;
    // The shadow is filled with the current sound first, so bytes the caller leaves alone go back
    // unchanged at Unlock. The mutex is held only for this call, and the ring plays on while the
    // caller writes.
    std::memcpy(shadow_.data() + offset, ring_.data() + offset, first);
    std::memcpy(shadow_.data(), ring_.data(), second);
    *audio1 = shadow_.data() + offset;
    *bytes1 = first;
    if (audio2)
        *audio2 = second ? shadow_.data() : nullptr;
    if (bytes2)
        *bytes2 = second;
    return DS_OK;
}

bool SoundBufferObject::Within(const void* pointer, DWORD bytes) const
{
    // Lock returns a null second pointer when nothing wraps, so null is accepted with a length of
    // 0.
    if (!pointer)
        return bytes == 0;
    const uint8_t* p = static_cast<const uint8_t*>(pointer);
    const uint8_t* begin = shadow_.data();
    // The pointer is checked before the subtraction, which then can't go negative; comparing the
    // length with what remains avoids forming a pointer past the end.
    return p >= begin && p <= begin + size_ && bytes <= static_cast<size_t>(begin + size_ - p);
}

HRESULT SoundBufferObject::Unlock(LPVOID audio1, DWORD bytes1, LPVOID audio2, DWORD bytes2)
{
    std::lock_guard<std::mutex> lock(mixer_.Mutex());
    // Both parts are checked before either is copied, so a refused call leaves the ring as it was.
    if (!Within(audio1, bytes1) || !Within(audio2, bytes2))
        return DSERR_INVALIDPARAM;
    for (auto [pointer, bytes] : {std::pair<LPVOID, DWORD>(audio1, bytes1), {audio2, bytes2}})
    {
        if (bytes == 0)
            continue;
        // Shadow and ring have the same layout, so an offset in one serves for the other.
        size_t offset = static_cast<uint8_t*>(pointer) - shadow_.data();
        std::memcpy(ring_.data() + offset, pointer, bytes);
    }
    return DS_OK;
}

HRESULT SoundBufferObject::Play(DWORD reserved, DWORD priority, DWORD flags)
{
    const DWORD deferredOnly = DSBPLAY_LOCHARDWARE | DSBPLAY_LOCSOFTWARE | DSBPLAY_TERMINATEBY_TIME |
                               DSBPLAY_TERMINATEBY_DISTANCE | DSBPLAY_TERMINATEBY_PRIORITY;
    if (reserved != 0)
        return DSERR_INVALIDPARAM;
    // Priorities and voice management belong to buffers whose voice is chosen when they play.
    if (!(flags_ & DSBCAPS_LOCDEFER) && (priority != 0 || (flags & deferredOnly)))
        return DSERR_INVALIDPARAM;
    if (device_->CooperativeLevel() == 0)
        return DSERR_PRIOLEVELNEEDED;
    std::lock_guard<std::mutex> lock(mixer_.Mutex());
    // The play position is not touched: a stopped buffer resumes where it was, and playing one
    // that already plays only updates its looping.
    playing_ = frames_ > 0;
    looping_ = (flags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
}

HRESULT SoundBufferObject::Stop()
{
    std::lock_guard<std::mutex> lock(mixer_.Mutex());
    playing_ = false;
    return DS_OK;
}

HRESULT SoundBufferObject::SetCurrentPosition(DWORD position)
{
    if (position >= size_)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(mixer_.Mutex());
    // Rounds down to a whole frame: with 4-byte frames, position 10 becomes frame 2, byte 8. A
    // position in the unplayed trailing bytes goes to frame 0.
    uint32_t frame = position / blockAlign_;
    frame_ = frame < frames_ ? frame : 0;
    fraction_ = 0;
    return DS_OK;
}

HRESULT SoundBufferObject::SetFrequency(DWORD frequency)
{
    if (!(flags_ & DSBCAPS_CTRLFREQUENCY))
        return DSERR_CONTROLUNAVAIL;
    if (frequency == DSBFREQUENCY_ORIGINAL)
        frequency = originalFrequency_;
    if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(mixer_.Mutex());
    // The fraction counts in units of the output rate, not of this frequency, so it stays valid
    // when the frequency changes during play.
    frequency_ = frequency;
    return DS_OK;
}

void SoundBufferObject::UpdateGains()
{
    float volume = Attenuation(volume_);
    // Pan only attenuates the far side. A volume of -2000 with a pan of 2000 gives 0.01 on the
    // left and 0.1 on the right. Called with the mutex held, so the mixer sees both gains change
    // together.
    gainLeft_ = volume * (pan_ > 0 ? Attenuation(-pan_) : 1.0f);
    gainRight_ = volume * (pan_ < 0 ? Attenuation(pan_) : 1.0f);
}

HRESULT SoundBufferObject::SetPan(LONG pan)
{
    if (!(flags_ & DSBCAPS_CTRLPAN))
        return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(mixer_.Mutex());
    pan_ = pan;
    UpdateGains();
    return DS_OK;
}

HRESULT SoundBufferObject::SetVolume(LONG volume)
{
    if (!(flags_ & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(mixer_.Mutex());
    volume_ = volume;
    UpdateGains();
    return DS_OK;
}

float SoundBufferObject::Sample(uint32_t frame, int channel) const
{
    // Samples of a frame are interleaved, left first, so the channel adds one sample's width.
    const uint8_t* p = ring_.data() + static_cast<size_t>(frame) * blockAlign_ + channel * (bits_ / 8);
    // 8-bit PCM is unsigned with silence at 128, so 0 becomes -1.0 and 255 about 0.992.
    if (bits_ == 8)
        return (static_cast<int>(*p) - 128) / 128.0f;
    // 16-bit PCM is signed and little-endian; joining the bytes by hand works for either byte
    // order of the machine.
    int16_t value = static_cast<int16_t>(p[0] | (p[1] << 8));
    return value / 32768.0f;
}

void SoundBufferObject::MixInto(float* out, int frames, int rate)
{
    if (!playing_)
        return;
    const float toFraction = 1.0f / static_cast<float>(rate);
    // Once a one-shot buffer ends, the loop stops and the rest of out keeps what other buffers
    // have added.
    for (int i = 0; i < frames && playing_; ++i)
    {
        // The last frame blends into the first one when looping; otherwise it is held, so that
        // nothing past the ring is read.
        uint32_t next = frame_ + 1 < frames_ ? frame_ + 1 : (looping_ ? 0 : frame_);
        float t = static_cast<float>(fraction_) * toFraction;
        float left = Sample(frame_, 0);
        left += (Sample(next, 0) - left) * t;
        // A mono buffer feeds the same sample to both sides, and pan still acts through the gains.
        float right = left;
        if (channels_ == 2)
        {
            right = Sample(frame_, 1);
            right += (Sample(next, 1) - right) * t;
        }
        out[2 * i] += left * gainLeft_;
        out[2 * i + 1] += right * gainRight_;

        // The remainder is carried over exactly. At 22050 Hz into 44100 Hz the fraction goes 0,
        // 22050, then back to 0 with the frame one further.
        uint64_t advanced = static_cast<uint64_t>(fraction_) + frequency_;
        uint64_t frame = frame_ + advanced / static_cast<uint64_t>(rate);
        fraction_ = static_cast<uint32_t>(advanced % static_cast<uint64_t>(rate));
        // One step may pass a very short ring more than once, so looping takes a modulo instead of
        // subtracting the length once.
        if (frame >= frames_)
        {
            if (looping_)
                frame %= frames_;
            else
            {
                // A one-shot buffer stops at its end and starts from the beginning when played again.
                playing_ = false;
                frame = 0;
                fraction_ = 0;
            }
        }
        frame_ = static_cast<uint32_t>(frame);
    }
}
} // namespace compat
