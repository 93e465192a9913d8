// Mutexes with Windows' semantics: recursive for their owner thread, timed waits, and abandonment when
// the owner thread ends while holding one.
#include "compat/win32/KernelObject.h"
#include "compat/win32/winbase.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// Builds a recursive, timed mutex from a standard mutex and a condition variable that guard an
// owner, a count and an abandoned flag. Taking it adds a reference and an entry in the owner
// thread's list; the last unlock or Abandon undoes the reference, so an owned mutex outlives its
// closed handles.
class MutexObject;

// The mutexes the current thread owns, abandoned when the thread ends.
struct OwnedMutexes
{
    std::vector<MutexObject*> mutexes;
    ~OwnedMutexes();
};

thread_local OwnedMutexes ownedMutexes;

class MutexObject : public compat::KernelObject
{
public:
    MutexObject() : KernelObject(Kind::Mutex) {}

    DWORD Wait(DWORD milliseconds) override
    {
        const std::thread::id self = std::this_thread::get_id();
        std::unique_lock<std::mutex> guard(lock_);
        // The owner never waits for itself; each such wait needs its own ReleaseMutex.
        if (owned_ && owner_ == self)
        {
            ++count_;
            return WAIT_OBJECT_0;
        }
        auto free = [this] { return !owned_; };
        // A timeout of 0 only tests whether the mutex is free.
        if (milliseconds == INFINITE)
            changed_.wait(guard, free);
        else if (!changed_.wait_for(guard, std::chrono::milliseconds(milliseconds), free))
            return WAIT_TIMEOUT;
        Take(self);
        // Reported once, to the next owner, who holds the mutex all the same.
        const bool wasAbandoned = abandoned_;
        abandoned_ = false;
        return wasAbandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
    }

    // Ownership for the creating thread.
    void TakeInitially()
    {
        std::lock_guard<std::mutex> guard(lock_);
        Take(std::this_thread::get_id());
    }

    bool Unlock()
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (!owned_ || owner_ != std::this_thread::get_id())
            {
                SetLastError(ERROR_NOT_OWNER);
                return false;
            }
            // After two waits the first release leaves a count of 1 and the mutex owned.
            if (--count_ > 0)
                return true;
            owned_ = false;
            auto& list = ownedMutexes.mutexes;
            // The entry must exist: only the owner gets here, and Take listed the mutex in that
            // same thread.
            list.erase(std::find(list.begin(), list.end(), this));
        }
        changed_.notify_one();
        Release(); // the owner list's reference
        return true;
    }

    // The owner thread ends: the next waiter gets the mutex with WAIT_ABANDONED.
    void Abandon()
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            owned_ = false;
            count_ = 0;
            abandoned_ = true;
        }
        // Outside the guard's scope, since Release may drop the last reference and lock_ must not
        // be destroyed while locked.
        changed_.notify_one();
        Release();
    }

private:
    // Call with lock_ held, on the thread that becomes the owner: the list is that thread's own.
    void Take(std::thread::id self)
    {
        owned_ = true;
        owner_ = self;
        count_ = 1;
        AddRef();
        ownedMutexes.mutexes.push_back(this);
    }

    std::mutex lock_;
    std::condition_variable changed_;
    bool owned_ = false;
    std::thread::id owner_;
    unsigned count_ = 0;
    bool abandoned_ = false;
};

OwnedMutexes::~OwnedMutexes()
{
    for (MutexObject* mutex : mutexes)
        mutex->Abandon();
}
} // namespace

void compat::AbandonOwnedMutexes()
{
    std::vector<MutexObject*> mutexes;
    // Empties the thread's list first, so its destructor does not abandon the same mutexes again.
    mutexes.swap(ownedMutexes.mutexes);
    for (MutexObject* mutex : mutexes)
        mutex->Abandon();
}

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name)
{
    // Named mutexes are refused, not created unnamed.
    if (name)
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    MutexObject* mutex = new MutexObject;
    if (initialOwner)
        mutex->TakeInitially();
    // Clears an older error, as callers may test it after success.
    SetLastError(ERROR_SUCCESS);
    return compat::KernelObject::Open(mutex);
}

BOOL WINAPI ReleaseMutex(HANDLE handle)
{
    compat::KernelRef<MutexObject> mutex(
        compat::KernelObject::Lookup(handle, compat::KernelObject::Kind::Mutex));
    return mutex && mutex->Unlock() ? TRUE : FALSE;
}
