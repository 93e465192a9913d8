// Stacks: order, failures, SetTop and Duplicate.
#include "korvan/core/Stack.h"
#include "korvan/core/Exception.h"
#include "korvan/core/String.h"

#include <gtest/gtest.h>

using namespace Korvan;

namespace
{

// Stands in for a state descriptor: a record whose default constructor sets values.
struct Descriptor
{
    bool enabled = false;
    int source = 5;
    int mask = 15;
};

} // namespace

TEST(StackTest, PopsInReverseOrderAndFailsWhenEmpty)
{
    // The values 1 to 3 come back as 3, 2, 1. Peek returns 3 without removing it, so the first Pop
    // still gives 3.
    Stack<int> stack;
    EXPECT_TRUE(stack.IsEmpty());
    for (int i = 1; i <= 3; ++i)
        stack.Push(i);
    EXPECT_FALSE(stack.IsEmpty());
    EXPECT_EQ(stack.Peek(), 3);
    EXPECT_EQ(stack.Pop(), 3);
    EXPECT_EQ(stack.Pop(), 2);
    EXPECT_EQ(stack.Pop(), 1);
    EXPECT_TRUE(stack.IsEmpty());
    try
    {
        stack.Pop();
        FAIL() << "pop of an empty stack must throw";
    }
    catch (const Exception& e)
    {
        // The message speaks of an array, not a stack, and callers see exactly that text with code
        // 0. The failed Pop leaves the stack empty.
        EXPECT_EQ(e.GetMessage(), "The array doesn't contain any elements");
        EXPECT_EQ(e.GetCode(), 0);
    }
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(StackTest, SetTop)
{
    Stack<String> stack;
    // SetTop on an empty stack adds the value, so one Pop empties it again. With elements present
    // it replaces the top and keeps the count.
    stack.SetTop("only");
    EXPECT_EQ(stack.Peek(), "only");
    EXPECT_EQ(stack.Pop(), "only");
    EXPECT_TRUE(stack.IsEmpty());

    stack.Push("bottom");
    stack.Push("top");
    stack.SetTop("replaced");
    EXPECT_EQ(stack.Pop(), "replaced");
    EXPECT_EQ(stack.Pop(), "bottom");
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(StackTest, DuplicateAndModifyTheTopInPlace)
{
    Stack<Descriptor> stack;
    Descriptor custom;
    custom.source = 2;
    stack.Push(custom);
    stack.Duplicate();
    // Peek returns a reference, so this writes into the stored copy. The element below keeps
    // enabled false and source 2, which shows that Duplicate made a separate value.
    stack.Peek().enabled = true;
    EXPECT_TRUE(stack.Pop().enabled);
    EXPECT_FALSE(stack.Peek().enabled);
    EXPECT_EQ(stack.Peek().source, 2);
    stack.Pop();

    stack.Duplicate(); // on an empty stack: the default value
    EXPECT_FALSE(stack.Peek().enabled);
    EXPECT_EQ(stack.Peek().source, 5);
    EXPECT_EQ(stack.Peek().mask, 15);
    stack.Pop();
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(StackTest, DuplicateCopiesTheTopBeforeGrowing)
{
    Stack<String> stack;
    for (int i = 0; i < 10; ++i)
        stack.Push(String(i));
    // The copy must be taken before the old storage goes away, or it would read a String that has
    // already been moved or freed.
    stack.Duplicate(); // the 11th element grows the storage
    EXPECT_EQ(stack.Pop(), "9");
    EXPECT_EQ(stack.Pop(), "9");
    EXPECT_EQ(stack.Pop(), "8");
}
