// The table of open kernel handles and the reference counting of the objects behind them.
#include "compat/win32/KernelObject.h"
#include "compat/win32/winbase.h"

#include <mutex>
#include <unordered_set>

namespace compat
{
namespace
{
// Maps kernel handles to live, reference-counted objects through one mutex-guarded set: a handle
// is the object's address, dereferenced only once the set is known to contain it. The set owns the
// creation reference, and each successful look-up adds one that the caller must release. Closing
// removes the address under the lock, then runs the close hook and drops the set's reference
// outside it. CloseHandle builds on both, and failures are reported through a last error kept per
// thread.
struct HandleTable
{
    std::mutex lock;
    std::unordered_set<KernelObject*> open;
};

HandleTable& Table()
{
    // Never destroyed: handles may be closed by static destructors and exiting threads.
    static HandleTable* table = new HandleTable;
    return *table;
}
} // namespace

void KernelObject::Release()
{
    // fetch_sub returns the old count, so 1 means this was the last reference. The acquire-release
    // order makes other threads' writes to the object visible before it is deleted.
    if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

DWORD KernelObject::Wait(DWORD)
{
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

HANDLE KernelObject::Open(KernelObject* object)
{
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.open.insert(object);
    return object;
}

KernelObject* KernelObject::LookupChecked(HANDLE handle, const Kind* kind)
{
    KernelObject* object = static_cast<KernelObject*>(handle);
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    // Membership is tested first, because a stale handle may point to freed memory and its kind
    // must not be read.
    if (table.open.count(object) == 0 || (kind && object->kind_ != *kind))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Taken under the lock, or a close on another thread could free the object first.
    object->AddRef();
    return object;
}

KernelObject* KernelObject::Lookup(HANDLE handle, Kind kind)
{
    return LookupChecked(handle, &kind);
}

KernelObject* KernelObject::Lookup(HANDLE handle)
{
    return LookupChecked(handle, nullptr);
}

bool KernelObject::CloseChecked(HANDLE handle, Kind kind, bool excluded)
{
    KernelObject* object = static_cast<KernelObject*>(handle);
    {
        HandleTable& table = Table();
        std::lock_guard<std::mutex> guard(table.lock);
        if (table.open.count(object) == 0 || (object->kind_ == kind) == excluded)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        table.open.erase(object);
    }
    // The lock is released by now: it is not recursive, and a hook or destructor that used the
    // table would deadlock.
    object->OnClose();
    object->Release();
    return true;
}

bool KernelObject::Close(HANDLE handle, Kind kind)
{
    return CloseChecked(handle, kind, false);
}

bool KernelObject::CloseExcept(HANDLE handle, Kind excluded)
{
    return CloseChecked(handle, excluded, true);
}
} // namespace compat

namespace
{
thread_local DWORD lastError = ERROR_SUCCESS;
}

DWORD WINAPI GetLastError()
{
    return lastError;
}

void WINAPI SetLastError(DWORD error)
{
    lastError = error;
}

BOOL WINAPI CloseHandle(HANDLE object)
{
    // Held past the close, for what the close answered.
    compat::KernelObject* held = compat::KernelObject::Lookup(object);
    // Searches are closed with FindClose only, as on Windows.
    const bool closed = compat::KernelObject::CloseExcept(object, compat::KernelObject::Kind::Search);
    const DWORD refused = closed && held ? held->CloseError() : ERROR_SUCCESS;
    if (held)
        held->Release();
    if (refused != ERROR_SUCCESS)
    {
        // Set after the release, whose destructor might change the last error.
        SetLastError(refused);
        return FALSE;
    }
    return closed ? TRUE : FALSE;
}
