// The objects behind kernel handles (threads, mutexes, folder searches, files): reference counted, looked up
// through a table of live handles so that a stale or foreign handle fails instead of crashing.
#pragma once

#include "compat/win32/windef.h"

#include <atomic>

namespace compat
{
class KernelObject
{
public:
    enum class Kind
    {
        Thread,
        Mutex,
        Search,
        File
    };

    explicit KernelObject(Kind kind) : kind_(kind) {}
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;

    Kind GetKind() const { return kind_; }
    void AddRef() { references_.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    // Waits for the object to be signalled: WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT or WAIT_FAILED.
    virtual DWORD Wait(DWORD milliseconds);
    // Once its handle is closed: the error of a close the system refused, ERROR_SUCCESS otherwise.
    virtual DWORD CloseError() const { return 0; }

    // Enters the object in the handle table (it keeps the creation reference) and returns its handle.
    static HANDLE Open(KernelObject* object);
    // The live object of a handle with one more reference for the caller, or null (last error set to
    // ERROR_INVALID_HANDLE) when the handle is not open or is of another kind.
    static KernelObject* Lookup(HANDLE handle, Kind kind);
    static KernelObject* Lookup(HANDLE handle);
    // Removes the handle from the table and drops its reference; false when it was not open or is
    // of another kind.
    static bool Close(HANDLE handle, Kind kind);
    // The same for a handle of any kind but the one excluded.
    static bool CloseExcept(HANDLE handle, Kind excluded);

protected:
    virtual ~KernelObject() = default;
    // Called when the handle is closed, before the table's reference is dropped.
    virtual void OnClose() {}

private:
    static bool CloseChecked(HANDLE handle, Kind kind, bool excluded);
    static KernelObject* LookupChecked(HANDLE handle, const Kind* kind);

    const Kind kind_;
    std::atomic<int> references_{1};
};

// Holds one reference on a looked-up object for a scope.
template <class T> class KernelRef
{
public:
    explicit KernelRef(KernelObject* object) : object_(static_cast<T*>(object)) {}
    ~KernelRef()
    {
        if (object_)
            object_->Release();
    }
    KernelRef(const KernelRef&) = delete;
    KernelRef& operator=(const KernelRef&) = delete;
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_;
};

// Gives up every mutex the calling thread still owns, for the next waiter to take as abandoned. A thread
// calls it when its function returns, before anyone can see it ended.
void AbandonOwnedMutexes();
} // namespace compat
