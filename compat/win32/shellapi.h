// The shell32 subset of the platform stand-in: opening a file with its default application through GIO.
#pragma once

#include "compat/win32/windef.h"

// Results of ShellExecuteA up to 32 are errors.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

// Only the verb "open" (or none) exists: the file (relative to the directory, or to the working
// directory) is handed as an absolute path to the default application of its content type, which runs
// on its own. Returns a value above 32 once it is launched, SE_ERR_FNF when the file does not exist,
// SE_ERR_NOASSOC when no application opens it or it cannot be launched.
HINSTANCE WINAPI ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                               int show);
