// The one header engine code includes for the Win32 platform: basic types, kernel32 and user32.
#pragma once

#include "compat/win32/windef.h"
#include "compat/win32/winbase.h"
#include "compat/win32/winuser.h"
