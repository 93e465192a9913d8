// Parameter sets: looked up by name once per program, kept per program, and dropped with their program so
// that a new program at the same address gets a set of its own.
#include "FakeDevice.h"

#include "korvan/platform/StaticTables.h"
#include "korvan2utils/render/ParameterSet.h"
#include "korvan2utils/render/State.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>

using namespace Korvan;
using Testing::FakeDevice;
using Testing::FakeProgram;

namespace
{

// A program that always lives at the same address: its memory is one slot, reused by the next program, as
// a freed block may be by any allocator.
class SlotProgram : public FakeProgram
{
public:
    using FakeProgram::FakeProgram;

    static void* operator new(std::size_t size)
    {
        EXPECT_FALSE(slotUsed);
        EXPECT_LE(size, sizeof(slot));
        slotUsed = true;
        return slot;
    }
    static void operator delete(void*) { slotUsed = false; }

private:
    alignas(std::max_align_t) static unsigned char slot[sizeof(FakeProgram) + 64];
    static bool slotUsed;
};

alignas(std::max_align_t) unsigned char SlotProgram::slot[sizeof(FakeProgram) + 64];
bool SlotProgram::slotUsed = false;

TEST(ParameterSetTest, HoldsOnlyTheParametersTheProgramDeclares)
{
    FakeProgram* program = new FakeProgram({"World", "Diffuse", "ReflectionMap"});
    {
        Utils::ParameterSet set(program);
        EXPECT_EQ(set.program, program);
        EXPECT_EQ(program->lookups, 36);
        EXPECT_EQ(set.World, program->Param("World"));
        EXPECT_EQ(set.Diffuse, program->Param("Diffuse"));
        EXPECT_EQ(set.ReflectionMap, program->Param("ReflectionMap"));
        EXPECT_EQ(set.WorldView, nullptr);
        EXPECT_EQ(set.Time, nullptr);
        EXPECT_EQ(set.ShininessMap, nullptr);
        EXPECT_EQ(set.GetParameter("Undeclared"), nullptr);
    }
    program->Release();
}

TEST(ParameterSetTest, EachProgramIsLookedUpByNameOnlyOnce)
{
    FakeDevice device;
    FakeProgram* first = new FakeProgram({"World"});
    FakeProgram* second = new FakeProgram({"Time"});
    {
        Utils::State state;
        state.GraphicsDevice.Push(&device);
        for (int round = 0; round < 3; round++)
        {
            for (FakeProgram* program : {first, second})
            {
                state.GraphicsProgram.Push(program);
                state.Begin();
                state.End();
                state.GraphicsProgram.Pop();
            }
        }
        EXPECT_EQ(first->lookups, 36);
        EXPECT_EQ(second->lookups, 36);
        EXPECT_EQ(first->Param("World")->setCount, 3);
        EXPECT_EQ(second->Param("Time")->setCount, 3);
        EXPECT_EQ(ParameterSetCache.GetCount(), 2);
    }
    // Sets outlive the state that made them: they belong to the program.
    EXPECT_NE(Utils::ParameterSet::Find(first), nullptr);
    first->Release();
    EXPECT_EQ(Utils::ParameterSet::Find(first), nullptr);
    EXPECT_EQ(ParameterSetCache.GetCount(), 1);
    second->Release();
    EXPECT_EQ(ParameterSetCache.GetCount(), 0);
}

TEST(ParameterSetTest, ANewProgramAtADeadProgramsAddressGetsItsOwnSet)
{
    FakeDevice device;
    Utils::State state;
    state.GraphicsDevice.Push(&device);
    state.Time.Push(7.0);

    SlotProgram* dead = new SlotProgram(std::set<std::string>{"Time"});
    state.GraphicsProgram.Push(dead);
    state.Begin();
    state.End();
    state.GraphicsProgram.Pop();
    void* address = dead;
    dead->Release();

    SlotProgram* next = new SlotProgram(std::set<std::string>{"Time", "Diffuse"});
    ASSERT_EQ(static_cast<void*>(next), address);
    state.GraphicsProgram.Push(next);
    state.Begin();
    state.End();
    state.GraphicsProgram.Pop();
    // Looked up by name afresh, and its own parameters received the values.
    EXPECT_EQ(next->lookups, 36);
    EXPECT_EQ(next->Param("Time")->values, std::vector<float>({7}));
    EXPECT_EQ(next->Param("Diffuse")->values, std::vector<float>({1, 1, 1}));
    next->Release();
    EXPECT_EQ(ParameterSetCache.GetCount(), 0);
}

} // namespace
