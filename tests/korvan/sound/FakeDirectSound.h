// Stand-ins for the DirectSound interfaces that fail on request and record what they were asked.
#pragma once

#include "compat/dsound/dsound.h"

#include <cstring>
#include <vector>

namespace soundtest
{
// A buffer whose every call returns the one result chosen, over a plain byte ring.
struct FakeSoundBuffer : public IDirectSoundBuffer
{
    // The ring is zero-filled and keeps this size, and Lock hands out pointers straight into it,
    // so a test can read back what was written.
    explicit FakeSoundBuffer(DWORD size) : ring(size) {}

    ULONG AddRef() override { return ++references; }
    ULONG Release() override
    {
        // The flag is written before the delete and must live outside the object. It turns true
        // only on the release that drops the last reference, and an earlier release sets it to
        // false.
        ULONG left = --references;
        if (released)
            *released = left == 0;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetCurrentPosition(LPDWORD p, LPDWORD w) override
    {
        // Either pointer may be null, and the cursors are written even when the result returned is
        // a failure.
        if (p)
            *p = play;
        if (w)
            *w = write;
        return result;
    }
    HRESULT GetFrequency(LPDWORD) override { return result; }
    HRESULT GetPan(LPLONG) override { return result; }
    HRESULT GetStatus(LPDWORD) override { return result; }
    HRESULT GetVolume(LPLONG) override { return result; }
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* a1, LPDWORD n1, LPVOID* a2, LPDWORD n2,
                 DWORD flags) override
    {
        ++locks;
        if (FAILED(lockResult))
            return lockResult;
        // The first part runs to the end of the ring and the rest wraps to its start: with a ring
        // of 100, offset 80 and 50 bytes, it is 20 bytes at 80 and 30 at 0. A request that ends
        // exactly at the end gets a null second part of length 0. The offset must not exceed the
        // ring size, as the subtraction is unsigned.
        DWORD first = bytes < ring.size() - offset ? bytes : static_cast<DWORD>(ring.size()) - offset;
        *a1 = ring.data() + offset;
        *n1 = first;
        *a2 = bytes > first ? ring.data() : nullptr;
        *n2 = bytes - first;
        return DS_OK;
    }
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override
    {
        // Recorded before the result is returned, so a refused call leaves its arguments here too.
        playPriority = priority;
        playFlags = flags;
        return result;
    }
    HRESULT SetCurrentPosition(DWORD position) override
    {
        // Unlike the recording setters below, a failing call leaves the cursor where it was.
        if (SUCCEEDED(result))
            play = position;
        return result;
    }
    HRESULT SetFrequency(DWORD f) override
    {
        frequency = static_cast<LONG>(f);
        return result;
    }
    HRESULT SetPan(LONG p) override
    {
        pan = p;
        return result;
    }
    HRESULT SetVolume(LONG v) override
    {
        volume = v;
        return result;
    }
    HRESULT Stop() override { return stopResult; }
    HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return unlockResult; }

    ULONG references = 1;
    bool* released = nullptr;
    std::vector<unsigned char> ring;
    HRESULT result = DS_OK;
    // Lock, Unlock and Stop have results of their own, so one of them can fail while the other
    // calls succeed.
    HRESULT lockResult = DS_OK;
    HRESULT unlockResult = DS_OK;
    HRESULT stopResult = DS_OK;
    DWORD play = 0;
    DWORD write = 0;
    DWORD playPriority = 0;
    // Starts at a value other than 0, so that Play called with no flags differs from Play not
    // called.
    DWORD playFlags = 0xFFFFFFFF;
    LONG frequency = 0;
    LONG pan = 0;
    LONG volume = 0;
    int locks = 0;
};

// A device that records the description it is given and answers with the chosen result.
struct FakeDirectSound : public IDirectSound8
{
    ULONG AddRef() override { return ++references; }
    ULONG Release() override
    {
        ULONG left = --references;
        if (released)
            *released = left == 0;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC d, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) override
    {
        // Copied before the result is looked at, so a refused description is recorded as well. The
        // format is copied by value because the description only points to it, and that pointer
        // must not be null.
        desc = *d;
        format = *d->lpwfxFormat;
        if (FAILED(result))
            return result;
        *buffer = new FakeSoundBuffer(d->dwBufferBytes);
        return result;
    }
    HRESULT SetCooperativeLevel(HWND, DWORD) override { return DS_OK; }

    ULONG references = 1;
    bool* released = nullptr;
    HRESULT result = DS_OK;
    DSBUFFERDESC desc{};
    WAVEFORMATEX format{};
};
} // namespace soundtest
