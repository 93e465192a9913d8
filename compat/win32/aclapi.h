// The security information of objects, for a file's owner.
#pragma once

#include "compat/win32/winbase.h"

typedef enum _SE_OBJECT_TYPE
{
    SE_UNKNOWN_OBJECT_TYPE = 0,
    SE_FILE_OBJECT = 1,
} SE_OBJECT_TYPE;
typedef DWORD SECURITY_INFORMATION;
typedef struct _ACL ACL, *PACL;
#define OWNER_SECURITY_INFORMATION 0x00000001u

// OWNER_SECURITY_INFORMATION of a file's handle (any handle, one opened for neither reading nor writing
// too): owner points into the security descriptor handed out, which LocalFree frees; group and the lists
// must be null. ERROR_SUCCESS, or the reason (the result, not the last error).
DWORD WINAPI GetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE type, SECURITY_INFORMATION information,
                             PSID* owner, PSID* group, PACL* dacl, PACL* sacl,
                             PSECURITY_DESCRIPTOR* descriptor);
