// The security identifier of a user of the system: the form the platform gives users it maps from a
// system of user ids (revision 1, authority 22, sub-authorities 1 and the id).
#pragma once

#include "compat/win32/windef.h"

#include <sys/types.h>

namespace compat
{

struct UserSid
{
    BYTE revision = 1;
    BYTE subAuthorityCount = 2;
    BYTE authority[6] = {0, 0, 0, 0, 0, 22};
    DWORD subAuthority[2] = {1, 0};

    static UserSid Of(uid_t user)
    {
        UserSid sid;
        sid.subAuthority[1] = (DWORD)user;
        return sid;
    }
};

} // namespace compat
