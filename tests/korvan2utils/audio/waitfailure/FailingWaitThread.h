// This test program's threads: real ones, whose wait can be made to fail.
#pragma once

#include "korvan/platform/Win32Thread.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace FailingWait
{
// While set, every thread's Wait reports failure without waiting.
inline std::atomic<bool> failWaits{false};

// A thread whose wait failed keeps itself and its parameter here, as reachable as its owner left them
// (never destroyed, so that the leak check at exit still finds them held).
struct LeftBehind
{
    Korvan::Thread* thread;
    void* parameter;
};
inline std::mutex leftLock;
inline std::vector<LeftBehind>& left = *new std::vector<LeftBehind>;

class FailingWaitThread : public Korvan::Win32Thread
{
public:
    FailingWaitThread(Korvan::ThreadFunction function, void* parameter)
        : Win32Thread(function, parameter), parameter(parameter)
    {
    }
    bool Wait(int milliseconds) override
    {
        if (!failWaits)
            return Win32Thread::Wait(milliseconds);
        std::lock_guard<std::mutex> hold(leftLock);
        left.push_back({this, parameter});
        return false;
    }

private:
    void* parameter;
};
} // namespace FailingWait
