// The comdlg32 subset of the platform stand-in: the save-file dialog, a GTK file chooser.
#pragma once

#include "compat/win32/windef.h"

// PATH_MAX: the longest path the platform's file calls take, its terminator included.
#include <climits>

#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_NOCHANGEDIR 0x00000008u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u

// Extended errors of the common dialogs.
#define CDERR_GENERALCODES 0x0000u
#define CDERR_INITIALIZATION 0x0002u
#define FNERR_BUFFERTOOSMALL 0x3003u

typedef struct tagOFNA
{
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPVOID lpfnHook;
    LPCSTR lpTemplateName;
    LPVOID pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
} OPENFILENAMEA, *LPOPENFILENAMEA;

// The filter is pairs of a description and ';'-separated patterns, each ended by '\0', the list by a
// second '\0'; patterns match without regard to case. lpstrFile holds the proposed name and receives the
// chosen path: a buffer of PATH_MAX bytes holds any path the platform can open, where MAX_PATH is too
// short. FALSE when the viewer cancels (CommDlgExtendedError 0) or the path does not fit nMaxFile
// (FNERR_BUFFERTOOSMALL, the size it needs in lpstrFile's first two bytes) or no dialog can be shown
// (CDERR_INITIALIZATION).
BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA parameters);
DWORD WINAPI CommDlgExtendedError();
