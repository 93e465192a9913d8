// The sound device of the stand-in and DirectSoundCreate8.
#include "compat/dsound/DirectSoundObject.h"

#include "compat/dsound/SoundBufferObject.h"

#include <SDL.h>

#include <new>

namespace compat
{
// Opens no sound output: output_ stays 0 and audioStarted_ false, so the destructor makes no SDL
// call unless Open has filled them in.
DirectSoundObject::DirectSoundObject(int rate, int periodFrames) : mixer_(rate, periodFrames) {}

DirectSoundObject::~DirectSoundObject()
{
    // Closing waits for a running callback, so the mixer is idle before it goes.
    if (output_ != 0)
        SDL_CloseAudioDevice(output_);
    // Gives back the count on SDL's audio subsystem only if this object took it; a subsystem kept
    // up by someone else stays up.
    if (audioStarted_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void DirectSoundObject::Callback(void* device, uint8_t* stream, int length)
{
    // A stereo float frame takes 8 bytes, so a request for 3528 bytes is 441 frames.
    int frames = length / static_cast<int>(2 * sizeof(float));
    static_cast<DirectSoundObject*>(device)->mixer_.Mix(reinterpret_cast<float*>(stream), frames);
}

bool DirectSoundObject::OpenOutput()
{
    SDL_AudioSpec wanted{};
    wanted.freq = OutputRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = PeriodFrames;
    wanted.callback = &DirectSoundObject::Callback;
    // SDL keeps this bare pointer without a reference, so the output must be closed before the
    // object is freed.
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware takes, and the mixer's format stays fixed.
    output_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (output_ == 0)
        return false;
    // SDL opens devices paused. From here on Callback may run on SDL's audio thread.
    SDL_PauseAudioDevice(output_, 0);
    return true;
}

HRESULT DirectSoundObject::Open(DirectSoundObject** device)
{
    // The object starts with one reference, which passes to the caller on success; *device is
    // written only then.
    DirectSoundObject* object = new DirectSoundObject(OutputRate, PeriodFrames);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
    {
        object->audioStarted_ = true;
        if (object->OpenOutput())
        {
            *device = object;
            return DS_OK;
        }
        // The driver started but gave no output. Giving the count back lets the check below tell
        // whether someone else still holds the subsystem, and clearing audioStarted_ keeps the
        // destructor from giving it back twice.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        object->audioStarted_ = false;
    }
    // No usable sound output (no card, no sound server, an unknown driver): play into SDL's dummy driver.
    if (SDL_WasInit(SDL_INIT_AUDIO))
    {
        // Someone else keeps the audio subsystem up; switch its driver underneath.
        if (SDL_AudioInit("dummy") == 0 && object->OpenOutput())
        {
            *device = object;
            return DS_OK;
        }
    }
    else
    {
        // The override priority beats a driver named in the environment. The hint is reset right
        // after the start, so that later starts of the subsystem are not tied to the dummy driver.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (started)
        {
            object->audioStarted_ = true;
            if (object->OpenOutput())
            {
                *device = object;
                return DS_OK;
            }
        }
    }
    // Drops the only reference, so the destructor also undoes a subsystem start that is still
    // counted.
    object->Release();
    return DSERR_NODRIVER;
}

const char* DirectSoundObject::DriverName() const
{
    return output_ != 0 ? SDL_GetCurrentAudioDriver() : nullptr;
}

ULONG DirectSoundObject::AddRef()
{
    return ++references_;
}

ULONG DirectSoundObject::Release()
{
    ULONG left = --references_;
    if (left == 0)
        delete this;
    return left;
}

HRESULT DirectSoundObject::SetCooperativeLevel(HWND window, DWORD level)
{
    // A stored level is therefore never 0, the initial value by which SoundBufferObject::Play
    // recognises that no level has been set.
    if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
        return DSERR_INVALIDPARAM;
    cooperativeLevel_ = level;
    return DS_OK;
}

HRESULT DirectSoundObject::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer,
                                             LPUNKNOWN outer)
{
    if (outer)
        return DSERR_NOAGGREGATION;
    if (!desc || !buffer)
        return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (desc->dwSize != DSBUFFERDESC_SIZE32 && desc->dwSize != sizeof(DSBUFFERDESC))
        return DSERR_INVALIDPARAM;
    const DWORD flags = desc->dwFlags;
    // The mix itself is SDL's: there is no primary buffer to hand out.
    if (flags & DSBCAPS_PRIMARYBUFFER)
        return DSERR_UNSUPPORTED;
    const DWORD locations = flags & (DSBCAPS_LOCHARDWARE | DSBCAPS_LOCSOFTWARE | DSBCAPS_LOCDEFER);
    // Clearing the lowest set bit leaves something only if two or more locations were given:
    // 0x40008 & 0x40007 is 0x40000, so it is refused. No location at all passes.
    if (locations & (locations - 1))
        return DSERR_INVALIDPARAM;
    // Every buffer is mixed in software, without 3D, effects or position notifications.
    if (flags & (DSBCAPS_LOCHARDWARE | DSBCAPS_CTRL3D | DSBCAPS_CTRLFX | DSBCAPS_CTRLPOSITIONNOTIFY))
        return DSERR_CONTROLUNAVAIL;
    if (desc->dwReserved != 0 || !desc->lpwfxFormat)
        return DSERR_INVALIDPARAM;
    const WAVEFORMATEX& format = *desc->lpwfxFormat;
    // The derived fields must agree with the basic ones, since the buffer steps through its ring
    // by nBlockAlign. For 16-bit stereo at 44100 Hz they are 4 and 176400.
    if (format.wFormatTag != WAVE_FORMAT_PCM || (format.nChannels != 1 && format.nChannels != 2) ||
        (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) ||
        format.nSamplesPerSec < DSBFREQUENCY_MIN || format.nSamplesPerSec > DSBFREQUENCY_MAX ||
        format.nBlockAlign != format.nChannels * format.wBitsPerSample / 8 ||
        format.nAvgBytesPerSec != format.nSamplesPerSec * format.nBlockAlign)
        return DSERR_BADFORMAT;
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX)
        return DSERR_INVALIDPARAM;
    // Allocating the ring or its shadow may throw; *buffer is then still null, and no exception
    // crosses the interface.
    try
    {
        *buffer = new SoundBufferObject(this, flags, desc->dwBufferBytes, format);
    }
    catch (const std::bad_alloc&)
    {
        return DSERR_OUTOFMEMORY;
    }
    return DS_OK;
}
} // namespace compat

HRESULT WINAPI DirectSoundCreate8(const GUID* device, LPDIRECTSOUND8* directSound, LPUNKNOWN outer)
{
    if (!directSound)
        return DSERR_INVALIDPARAM;
    *directSound = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    // Only the default playback device exists.
    if (device)
        return DSERR_NODRIVER;
    compat::DirectSoundObject* object = nullptr;
    // Open's single reference goes to the caller, who ends the device with Release once its
    // buffers are gone too.
    HRESULT result = compat::DirectSoundObject::Open(&object);
    if (SUCCEEDED(result))
        *directSound = object;
    return result;
}
