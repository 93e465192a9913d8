// Checks that the program-wide tables exist before main and are destroyed in reverse order at exit.
// Every allocation made while a table is being filled is tagged with that table's number; at exit the
// frees of tagged blocks must come in the order 7, 6, 4, 3, 2, 1. The verdict is given by an object that
// is built before the tables and therefore destroyed after them.
#include "korvan/platform/StaticTables.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <unistd.h>

using namespace Korvan;

namespace
{
// Plain, zero-initialised state only: it is used before and after every constructor and destructor.
const int MaxBlocks = 4096;
void* taggedBlock[MaxBlocks];
int taggedTable[MaxBlocks];
int taggedCount;
int filling; // the table being filled, 0 when none
bool atExit; // main has returned
int freeOrder[64];
int freeCount;
int failures;

void Fail(const char* what)
{
    std::fprintf(stderr, "static tables: %s\n", what);
    failures++;
}

void* Allocate(std::size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    if (filling && taggedCount < MaxBlocks)
    {
        taggedBlock[taggedCount] = p;
        taggedTable[taggedCount++] = filling;
    }
    return p;
}

void Free(void* p)
{
    // A block given back while a table grows is forgotten, so that its address can be tagged anew.
    if (p)
        for (int i = 0; i < taggedCount; i++)
            if (taggedBlock[i] == p)
            {
                // Consecutive frees of one table (the two arrays of a linear map) count once.
                if (atExit && (freeCount == 0 || freeOrder[freeCount - 1] != taggedTable[i]) &&
                    freeCount < 64)
                    freeOrder[freeCount++] = taggedTable[i];
                taggedBlock[i] = nullptr;
            }
    std::free(p);
}

struct Verdict
{
    ~Verdict()
    {
        const int expected[] = {7, 6, 4, 3, 2, 1};
        bool inOrder = freeCount == 6;
        for (int i = 0; inOrder && i < 6; i++)
            inOrder = freeOrder[i] == expected[i];
        if (!inOrder)
        {
            std::fprintf(stderr, "static tables: destroyed in the order");
            for (int i = 0; i < freeCount; i++)
                std::fprintf(stderr, " %d", freeOrder[i]);
            std::fprintf(stderr, "\n");
            failures++;
        }
        if (failures)
            _exit(1);
        std::printf("static tables: ok\n");
        std::fflush(stdout);
    }
};
Verdict verdict __attribute__((init_priority(101)));

HWND Handle(intptr_t n)
{
    return reinterpret_cast<HWND>(n);
}

// An ordinary static object: built after the tables, so it may use them already.
struct EarlyUser
{
    EarlyUser()
    {
        if (WindowRegistry.GetCount() != 0 || InputContextRegistry.GetCount() != 0 ||
            GlobalWidgets.GetCount() != 0 || ParameterSetCache.GetCount() != 0 ||
            LauncherResolutions.GetCount() != 0 || LauncherAspectRatios.GetCount() != 0)
            Fail("a table is not empty at start-up");
        WindowRegistry[Handle(1)] = nullptr;
        LauncherResolutions.Add(Math::Vector2t<int>(640, 480));
        vertex8 = IcosahedronVertices[8];
    }
    Math::Vector3t<float> vertex8;
} earlyUser;
} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void operator delete(void* p) noexcept
{
    Free(p);
}
void operator delete[](void* p) noexcept
{
    Free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    Free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    Free(p);
}

int main()
{
    // What the early user put in is still there: the tables were not built (again) after it.
    if (WindowRegistry.GetCount() != 1 || !WindowRegistry.ContainsKey(Handle(1)))
        Fail("the window registry lost what a static object entered before main");
    if (LauncherResolutions.GetCount() != 1 || LauncherResolutions[0].x != 640)
        Fail("the resolution list lost what a static object entered before main");
    if (earlyUser.vertex8.x != 0.8506508f || earlyUser.vertex8.y != 0.5257311f || earlyUser.vertex8.z != 0.0f)
        Fail("the icosahedron was not there before main");
    for (const Math::Vector3t<float>& v : IcosahedronVertices)
        if (std::fabs(v.x * v.x + v.y * v.y + v.z * v.z - 1.0f) > 1e-6f)
            Fail("an icosahedron vertex is not on the unit sphere");

    // Fill each owning table far enough that it holds storage of its own.
    filling = 1;
    for (intptr_t i = 2; i < 40; i++)
        WindowRegistry[Handle(i)] = nullptr;
    filling = 2;
    for (intptr_t i = 1; i < 40; i++)
        InputContextRegistry[Handle(i)] = nullptr;
    filling = 3;
    for (int i = 0; i < 40; i++)
        GlobalWidgets.Add(nullptr);
    filling = 4;
    // More than five eighths of 64 entries: the table is replaced by one of its own here.
    for (intptr_t i = 1; i < 60; i++)
        ParameterSetCache[reinterpret_cast<Graphics::Program*>(i * 16)] = nullptr;
    filling = 6;
    for (int i = 0; i < 40; i++)
        LauncherResolutions.Add(Math::Vector2t<int>(800 + i, 600));
    filling = 7;
    for (int i = 0; i < 12; i++)
        LauncherAspectRatios.Add(Math::Vector2t<int>(4, 3));
    filling = 0;

    if (ParameterSetCache.GetCount() != 59 || InputContextRegistry.GetCount() != 39)
        Fail("a table lost entries");
    atExit = true;
    return 0;
}
