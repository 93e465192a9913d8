// Basic Win32 types, result codes and handles shared by every part of the platform stand-in.
// Integer types keep their Windows widths on 64-bit Linux; handles and message parameters are pointer-sized.
#pragma once

#include <cstddef>
#include <cstdint>

// Supplies the vocabulary the other headers build their declarations from: scalar and handle
// types, result codes, word-packing macros, small geometry and time structures, and the base of
// reference-counted objects. Two 16-bit values travel through a message parameter by way of
// MAKELONG and come back out through LOWORD and HIWORD. Results carry success or failure in their
// sign bit, which SUCCEEDED and FAILED test.
typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef float FLOAT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef int32_t HRESULT;

typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef size_t SIZE_T;

typedef void* LPVOID;
typedef const void* LPCVOID;
typedef void* PVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef BYTE* LPBYTE;

typedef void* HANDLE;
// Each handle kind points to its own incomplete struct, so passing an HDC where an HWND is
// expected does not compile; HANDLE, a void*, accepts them all.
typedef struct HWND__* HWND;
typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef struct HICON__* HICON;
typedef HICON HCURSOR;
typedef struct HBRUSH__* HBRUSH;
typedef struct HMENU__* HMENU;
typedef struct HMONITOR__* HMONITOR;
typedef struct HDC__* HDC;

#define TRUE 1
#define FALSE 0

#define WINAPI
#define CALLBACK
#define APIENTRY

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_FAIL ((HRESULT)0x80004005)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_POINTER ((HRESULT)0x80004003)
// Tests the sign, not equality with S_OK, so S_FALSE (1) also counts as success.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
// MAKE_HRESULT(1, 7, 0x57) gives 0x80070057, the value of E_INVALIDARG.
#define MAKE_HRESULT(sev, fac, code)                                                                     \
    ((HRESULT)(((uint32_t)(sev) << 31) | ((uint32_t)(fac) << 16) | ((uint32_t)(code))))

#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
#define MAKELONG(a, b) ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
// The DWORD step stops sign extension: a high word of 0x8000 gives 0x80000000, not
// 0xFFFFFFFF80000000.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))

#define INFINITE 0xFFFFFFFFu
#define MAX_PATH 260

typedef struct tagRECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagPOINT
{
    LONG x;
    LONG y;
} POINT, *LPPOINT;

typedef struct tagSIZE
{
    LONG cx;
    LONG cy;
} SIZE;

typedef struct _FILETIME
{
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *LPFILETIME;

// Both views share the same eight bytes, low half first as on little-endian machines: QuadPart
// 0x100000002 reads as HighPart 1, LowPart 2.
typedef union _LARGE_INTEGER {
    struct
    {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
} LARGE_INTEGER;

typedef struct _GUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;
typedef GUID IID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;

// COM-style objects: reference counted, released by their last holder.
struct IUnknown
{
    // This default leaves *object unwritten, so callers must check the result before using it.
    virtual HRESULT QueryInterface(REFIID riid, void** object) { return E_NOINTERFACE; }
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Protected, so outside code cannot delete through an IUnknown pointer and must call Release.
    virtual ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;
