// The XML loader when an allocation fails on its way: whatever it allocated for the document is given back.
// The allocator of this program (a folder, and so a program, of its own) counts the blocks it hands out and
// fails every allocation after a given number of them.
#include "korvan2utils/loaders/XmlLoader.h"

#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "tests/korvan2utils/loaders/NestedXml.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace
{

// How many allocations go through before every later one fails; negative: none fails.
std::atomic<long> allowed{-1};
std::atomic<long> live{0};

void* Allocate(std::size_t size)
{
    if (allowed.load() == 0)
        throw std::bad_alloc();
    if (allowed.load() > 0)
        allowed--;
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    live++;
    return p;
}

void* AllocateOrNull(std::size_t size) noexcept
{
    try
    {
        return Allocate(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void Free(void* p)
{
    if (!p)
        return;
    live--;
    std::free(p);
}

} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(size);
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
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    Free(p);
}

namespace
{

using namespace Korvan;
using namespace Korvan::Utils;

// The loader's first allocation is its copy of the text; what fails after it, or the nesting measure's
// refusal, must leave as many blocks allocated as there were before.
TEST(XmlLoaderAllocation, AFailureAfterTheCopyOfTheTextLeavesNothingAllocated)
{
    const struct
    {
        const char* what;
        std::string text;
        bool outOfMemory; // else the reader's refusal
    } cases[] = {
        // The measure keeps the encoding of the declaration, which is too long to be held in place.
        {"in the nesting measure", "<?xml version=\"1.0\" encoding=\"utf-8, spelled out at length\"?><r/>",
         true},
        {"making the parser's document", "<r/>", true},
        {"the nesting measure's refusal", KorvanTest::NestedXml(1025), false},
    };
    for (const auto& c : cases)
    {
        bool outOfMemory = false, refused = false;
        const long before = live.load();
        allowed = c.outOfMemory ? 1 : -1;
        try
        {
            Managed<Xml::Document> document(Loaders::XmlLoader::Parse(
                reinterpret_cast<const unsigned char*>(c.text.data()), static_cast<int>(c.text.size())));
        }
        catch (const std::bad_alloc&)
        {
            outOfMemory = true;
        }
        catch (const Exception&)
        {
            refused = true;
        }
        allowed = -1;
        const long after = live.load();
        EXPECT_EQ(outOfMemory, c.outOfMemory) << c.what;
        EXPECT_EQ(refused, !c.outOfMemory) << c.what;
        EXPECT_EQ(after, before) << c.what;
    }
}

} // namespace
