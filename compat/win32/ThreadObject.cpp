// Threads on std::thread: CreateThread, ResumeThread, SuspendThread, TerminateThread, Sleep, and the
// wait for a thread's end.
#include "compat/win32/KernelObject.h"
#include "compat/win32/winbase.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace
{
// A thread goes from Waiting to Running to Ended, or straight from Waiting to Ended if it is
// terminated or closed while suspended. State and suspend count change only under lock_, and
// changed_ wakes both the parked body and those waiting for the end. The std::thread exists from
// the start, even for a suspended thread; suspension just keeps it from entering the function.
class ThreadObject : public compat::KernelObject
{
public:
    ThreadObject(LPTHREAD_START_ROUTINE function, LPVOID parameter, DWORD suspendCount)
        : KernelObject(Kind::Thread), function_(function), parameter_(parameter), suspendCount_(suspendCount)
    {
    }

    // The body of the std::thread, which holds a reference of its own until it returns.
    void Run()
    {
        {
            std::unique_lock<std::mutex> guard(lock_);
            changed_.wait(guard, [this] { return suspendCount_ == 0 || state_ == State::Ended; });
            // Ended before it began: the caller's function is never run.
            if (state_ == State::Ended)
            {
                // Release may delete the object and its mutex with it, so the lock must be given
                // up first.
                guard.unlock();
                Release();
                return;
            }
            state_ = State::Running;
        }
        // Called without the lock, so that other threads can wait on this one or query it
        // meanwhile.
        const DWORD code = function_(parameter_);
        // Mutexes still held are abandoned before the end is visible, as a wait on the thread promises.
        compat::AbandonOwnedMutexes();
        {
            std::lock_guard<std::mutex> guard(lock_);
            state_ = State::Ended;
            exitCode_ = code;
        }
        changed_.notify_all();
        // Must stay the last step, since the object may be gone afterwards.
        Release();
    }

    // Returns the count before the call. From 1 it drops to 0, wakes the body and returns 1; at 0
    // nothing changes.
    DWORD Resume()
    {
        std::lock_guard<std::mutex> guard(lock_);
        const DWORD previous = suspendCount_;
        if (suspendCount_ > 0 && --suspendCount_ == 0)
            changed_.notify_all();
        return previous;
    }

    DWORD Suspend()
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Only a thread still parked by its count can be held longer. With a count of 0 the body
        // may enter the function at any moment, so that is refused as well. A count of 1 becomes 2
        // and then takes two resumes.
        if (suspendCount_ == 0 || state_ != State::Waiting)
        {
            SetLastError(ERROR_NOT_SUPPORTED);
            return (DWORD)-1;
        }
        return suspendCount_++;
    }

    bool Terminate(DWORD exitCode)
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            // Ending twice is a success, and the first exit code stays.
            if (state_ == State::Ended)
                return true;
            if (state_ == State::Running || suspendCount_ == 0)
            {
                SetLastError(ERROR_NOT_SUPPORTED);
                return false;
            }
            // The parked body wakes on this state and leaves without calling the function.
            state_ = State::Ended;
            exitCode_ = exitCode;
        }
        changed_.notify_all();
        return true;
    }

    // The condition is checked again on each wakeup, so a spurious one does not end the wait. A
    // timeout of 0 just tests the state. Ended is final: later waits succeed at once.
    DWORD Wait(DWORD milliseconds) override
    {
        std::unique_lock<std::mutex> guard(lock_);
        auto ended = [this] { return state_ == State::Ended; };
        if (milliseconds == INFINITE)
            changed_.wait(guard, ended);
        else if (!changed_.wait_for(guard, std::chrono::milliseconds(milliseconds), ended))
            return WAIT_TIMEOUT;
        return WAIT_OBJECT_0;
    }

protected:
    // Once its only handle is closed nobody can resume a thread that never started, so it ends.
    void OnClose() override
    {
        bool ended = false;
        {
            std::lock_guard<std::mutex> guard(lock_);
            // A thread with a count of 0 is about to run and needs no handle for that, so it is
            // left alone.
            if (state_ == State::Waiting && suspendCount_ > 0)
            {
                state_ = State::Ended;
                ended = true;
            }
        }
        if (ended)
            changed_.notify_all();
    }

private:
    enum class State
    {
        Waiting,
        Running,
        Ended
    };

    const LPTHREAD_START_ROUTINE function_;
    const LPVOID parameter_;
    std::mutex lock_;
    std::condition_variable changed_;
    DWORD suspendCount_;
    State state_ = State::Waiting;
    DWORD exitCode_ = 0;
};

std::atomic<DWORD> nextThreadId{1000};

compat::KernelObject* FindThread(HANDLE handle)
{
    return compat::KernelObject::Lookup(handle, compat::KernelObject::Kind::Thread);
}
} // namespace

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE function, LPVOID parameter,
                           DWORD flags, LPDWORD threadId)
{
    if (!function)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ThreadObject* thread = new ThreadObject(function, parameter, (flags & CREATE_SUSPENDED) ? 1 : 0);
    // Taken before the start, because a short function may finish and release it before this call
    // goes on.
    thread->AddRef(); // the running thread's own reference
    try
    {
        std::thread([thread] { thread->Run(); }).detach();
    }
    catch (const std::system_error&)
    {
        // No thread started, so its reference is given back here along with the creator's.
        thread->Release();
        thread->Release();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (threadId)
        *threadId = nextThreadId.fetch_add(1);
    return compat::KernelObject::Open(thread);
}

DWORD WINAPI ResumeThread(HANDLE handle)
{
    compat::KernelRef<ThreadObject> thread(FindThread(handle));
    return thread ? thread->Resume() : (DWORD)-1;
}

DWORD WINAPI SuspendThread(HANDLE handle)
{
    compat::KernelRef<ThreadObject> thread(FindThread(handle));
    return thread ? thread->Suspend() : (DWORD)-1;
}

BOOL WINAPI TerminateThread(HANDLE handle, DWORD exitCode)
{
    compat::KernelRef<ThreadObject> thread(FindThread(handle));
    return thread && thread->Terminate(exitCode) ? TRUE : FALSE;
}

DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    // Looked up without a kind: any kernel object can be waited on through its own Wait.
    compat::KernelRef<compat::KernelObject> object(compat::KernelObject::Lookup(handle));
    return object ? object->Wait(milliseconds) : WAIT_FAILED;
}

void WINAPI Sleep(DWORD milliseconds)
{
    // INFINITE as a plain number of milliseconds would end after about 49.7 days, hence the
    // endless loop.
    if (milliseconds == 0)
        std::this_thread::yield();
    else if (milliseconds == INFINITE)
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
