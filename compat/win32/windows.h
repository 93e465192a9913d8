// The one header engine code includes for the Win32 platform: basic types, kernel32, user32, the
// common dialogs and the shell.
#pragma once

#include "compat/win32/commdlg.h"
#include "compat/win32/shellapi.h"
#include "compat/win32/winbase.h"
#include "compat/win32/windef.h"
#include "compat/win32/winuser.h"
