// Who owns what: users' security identifiers, this process's token and the memory handed out with them
// (EqualSid, GetCurrentProcessToken, GetTokenInformation, LocalFree).
#include "compat/win32/UserSid.h"
#include "compat/win32/winbase.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{
// The pseudo handle of this process's token, never a handle of the table.
HANDLE const ProcessToken = (HANDLE)(intptr_t)-4;
} // namespace

BOOL WINAPI EqualSid(PSID one, PSID other)
{
    if (!one || !other)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return std::memcmp(one, other, sizeof(compat::UserSid)) == 0 ? TRUE : FALSE;
}

HANDLE WINAPI GetCurrentProcessToken()
{
    return ProcessToken;
}

BOOL WINAPI GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID information, DWORD size,
                                LPDWORD returned)
{
    if (token != ProcessToken)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (kind != TokenUser || !returned)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct Whole
    {
        TOKEN_USER user;
        compat::UserSid sid;
    };
    *returned = sizeof(Whole);
    if (!information || size < sizeof(Whole))
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    Whole* whole = static_cast<Whole*>(information);
    whole->sid = compat::UserSid::Of(geteuid());
    whole->user.User.Sid = &whole->sid;
    whole->user.User.Attributes = 0;
    return TRUE;
}

HLOCAL WINAPI LocalFree(HLOCAL memory)
{
    std::free(memory);
    return nullptr;
}
