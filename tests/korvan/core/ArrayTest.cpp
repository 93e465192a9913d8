// Arrays: growth rule, slot semantics, removal, failures and both sorts.
#include "korvan/core/Array.h"
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/core/String.h"
#include "korvan/math/Matrix4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <pthread.h>
#include <random>
#include <vector>

using namespace Korvan;

namespace
{

// An element that counts default constructions and destructions, so the size of every block the array
// builds and releases can be seen from outside (a block of n slots default-constructs n elements).
struct Counted
{
    // The counters are shared by every test that uses this type, so a test either resets them
    // first or compares two readings, as SlotsBuiltBy does.
    static int defaults;
    static int destroyed;
    int value;
    Counted() : value(-1) { ++defaults; }
    // Building from a value, like copying, leaves defaults alone. A call such as Add(Counted(i))
    // therefore reports only the slots of a new block, never its own argument. The destructor
    // makes no such distinction and counts temporaries too.
    Counted(int value) : value(value) {}
    Counted(const Counted& other) = default;
    Counted& operator=(const Counted& other) = default;
    ~Counted() { ++destroyed; }
    bool operator==(const Counted& other) const { return value == other.value; }
};
int Counted::defaults = 0;
int Counted::destroyed = 0;

// Takes the difference of two readings, so the result is right whatever earlier tests left in the
// counter. Zero means the call worked within the block it already had.
template <class F> int SlotsBuiltBy(F call)
{
    int before = Counted::defaults;
    call();
    return Counted::defaults - before;
}

template <class F> std::string ThrownMessage(F call)
{
    // Only Korvan exceptions are caught here; another type would escape and fail the test by
    // itself. A call that returns normally is recorded as a failure, and the test goes on.
    try
    {
        call();
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(e.GetCode(), 0);
        // The text is copied into the returned std::string while the exception still exists, since
        // the character pointer must not be used after the handler ends.
        return e.GetMessage().GetCString();
    }
    ADD_FAILURE() << "no exception";
    return "";
}

// A sync key as the studio sorts it: ordered by time alone; the value tells equal times apart.
struct Key
{
    int time;
    int value;
    bool operator<(const Key& other) const { return time < other.time; }
};

// Reports its own destruction through a counter owned by the test, so that counter has to outlive
// every handle holding one of these objects.
class Tracked : public Object
{
public:
    explicit Tracked(int* destroyed) : destroyed(destroyed) {}
    ~Tracked() override { ++*destroyed; }

private:
    int* destroyed;
};

// Reads by index up to GetCount(), so values still lying in slots beyond the count are left out.
// Tests that want those slots read GetData() directly.
template <class T> std::vector<T> Copy(Array<T>& array)
{
    std::vector<T> copy;
    for (int i = 0; i < array.GetCount(); ++i)
        copy.push_back(array[i]);
    return copy;
}

std::vector<int> Contents(Array<int>& array)
{
    return Copy(array);
}

} // namespace

TEST(ArrayTest, NewArrayAllocatesNothing)
{
    Array<int> array;
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetData(), nullptr);
    EXPECT_EQ(array.IndexOf(0), -1);
    // Zero and negative requests have to be harmless: neither may create a block, which the null
    // data pointer below confirms.
    array.Reserve(0);
    array.Reserve(-5);
    EXPECT_EQ(array.GetData(), nullptr);
}

TEST(ArrayTest, GrowsToTwiceTheCountPlusTen)
{
    Counted::defaults = 0;
    Array<Counted> array;
    std::vector<int> grownAt, sizes;
    for (int i = 0; i < 1300; ++i)
    {
        int built = 0, index = -1;
        // An Add into a full array of n elements builds 2n + 10 slots: 0 gives 10, 10 gives 30, 30
        // gives 70, and so on up to 1270, which gives 2550. Every other Add builds none, so only
        // the growing indices are recorded.
        built = SlotsBuiltBy([&] { index = array.Add(Counted(i)); });
        ASSERT_EQ(index, i);
        if (built)
        {
            grownAt.push_back(i);
            sizes.push_back(built);
        }
    }
    EXPECT_EQ(grownAt, (std::vector<int>{0, 10, 30, 70, 150, 310, 630, 1270}));
    EXPECT_EQ(sizes, (std::vector<int>{10, 30, 70, 150, 310, 630, 1270, 2550}));
    for (int i = 0; i < 1300; ++i)
        ASSERT_EQ(array[i].value, i);
}

TEST(ArrayTest, ReserveAndSetCount)
{
    Array<Counted> array;
    // SetCount builds exactly what is asked for, without the growth rule. That leaves the block
    // full, so the Add below must grow it to 2 * 5 + 10 = 20 slots.
    EXPECT_EQ(SlotsBuiltBy([&] { array.SetCount(5); }), 5);
    EXPECT_EQ(array.GetCount(), 5);
    int index = -1;
    EXPECT_EQ(SlotsBuiltBy([&] { index = array.Add(Counted(1)); }), 20);
    EXPECT_EQ(index, 5);
    EXPECT_EQ(array[0].value, -1); // moved over from the first block

    EXPECT_EQ(SlotsBuiltBy([&] { array.Reserve(20); }), 0);
    EXPECT_EQ(SlotsBuiltBy([&] { array.Reserve(3); }), 0);
    EXPECT_EQ(SlotsBuiltBy([&] { array.SetCount(2); }), 0); // shrinking keeps the block
    EXPECT_EQ(array.GetCount(), 2);
    // The block has 20 slots, so 21 is the smallest request that needs a new one. Reserve also
    // builds the exact number, and the count stays at 2 because reserving adds no elements.
    EXPECT_EQ(SlotsBuiltBy([&] { array.Reserve(21); }), 21);
    EXPECT_EQ(array.GetCount(), 2);
}

TEST(ArrayTest, ReleasingABlockDestroysEverySlot)
{
    Counted::destroyed = 0;
    {
        Array<Counted> array;
        array.Add(Counted(1)); // block of 10
        // Reset again here because the temporary passed to Add has been destroyed by now. From
        // this point only the release of the block counts: ten slots, although just one was in
        // use.
        Counted::destroyed = 0;
    }
    EXPECT_EQ(Counted::destroyed, 10);
}

TEST(ArrayTest, AddOfAnOwnElementSurvivesGrowth)
{
    Array<String> array;
    // Ten elements fill the first block exactly, so the next Add is certain to reallocate.
    for (int i = 0; i < 10; ++i)
        array.Add(String(i));
    array.Add(array[3]); // grows while the argument refers into the old block
    EXPECT_EQ(array[10], "3");
    EXPECT_EQ(array.GetCount(), 11);
}

TEST(ArrayTest, RemovedSlotsKeepTheirValueUntilOverwritten)
{
    Array<String> array;
    array.Add("kept");
    array.Add("popped");
    // Pop and Clear lower the count and leave the slots as they are. A string removed this way
    // therefore keeps its text until the slot is written again or the block is released.
    EXPECT_EQ(array.Pop(), "popped");
    EXPECT_EQ(array.GetData()[1], "popped");
    array.Clear();
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetData()[0], "kept");
    // Raising the count within the block uncovers the old values instead of resetting them. Code
    // that needs fresh elements has to assign them or use AddEmpty.
    array.SetCount(2);
    EXPECT_EQ(array[1], "popped");
}

TEST(ArrayTest, AddEmptyGivesTheDefaultValue)
{
    Array<int*> pointers;
    int x = 0;
    pointers.Add(&x);
    EXPECT_EQ(pointers.Pop(), &x);
    // The popped pointer still lies in slot 0, so AddEmpty has to write the default value over it.
    // Merely raising the count would bring &x back. The int and String cases below check the same
    // for their types.
    EXPECT_EQ(pointers.AddEmpty(), 0);
    EXPECT_EQ(pointers[0], nullptr);

    Array<int> ints;
    ints.Add(5);
    ints.Pop();
    ints.AddEmpty();
    EXPECT_EQ(ints[0], 0);

    Array<String> strings;
    strings.Add("x");
    strings.Pop();
    strings.AddEmpty();
    EXPECT_EQ(strings[0], "");
}

TEST(ArrayTest, PopAndRemoveFailures)
{
    Array<int> array;
    EXPECT_EQ(ThrownMessage([&] { array.Pop(); }), "The array doesn't contain any elements");
    EXPECT_EQ(array.GetCount(), 0);

    // All three variables hold 0, so a search that compared the pointed-to values would find &c.
    // Remove must compare the pointers, fail, and leave both entries in place.
    int a = 0, b = 0, c = 0;
    Array<int*> pointers;
    pointers.Add(&a);
    pointers.Add(&b);
    EXPECT_EQ(ThrownMessage([&] { pointers.Remove(&c); }), "The Array doesn't contain the given value");
    EXPECT_EQ(pointers.GetCount(), 2);
}

TEST(ArrayTest, RemoveTakesTheFirstOccurrence)
{
    int a = 0, b = 0;
    Array<int*> pointers;
    pointers.Add(&a);
    pointers.Add(&b);
    pointers.Add(&a);
    // Index 0 and index 2 both match. Taking the first leaves {&b, &a}, while taking the last
    // would leave {&a, &b}.
    EXPECT_EQ(pointers.Remove(&a), &a);
    ASSERT_EQ(pointers.GetCount(), 2);
    EXPECT_EQ(pointers[0], &b);
    EXPECT_EQ(pointers[1], &a);
    EXPECT_EQ(pointers.IndexOf(&a), 1);
    EXPECT_EQ(pointers.IndexOf(&b), 0);
}

TEST(ArrayTest, RemoveAtShiftsTheRestDown)
{
    Array<int> array;
    for (int i = 0; i < 5; ++i)
        array.Add(i * 10);
    EXPECT_EQ(array.RemoveAt(1), 10);
    EXPECT_EQ(Contents(array), (std::vector<int>{0, 20, 30, 40}));
    EXPECT_EQ(array.RemoveAt(3), 40);
    EXPECT_EQ(Contents(array), (std::vector<int>{0, 20, 30}));
    // Removing the last element shifts nothing, so its slot still holds 40 beyond the count.
    // GetLast goes by the count and returns 30.
    EXPECT_EQ(array.GetData()[3], 40);
    EXPECT_EQ(array.GetLast(), 30);
}

TEST(ArrayTest, StringsCompareByText)
{
    Array<String> strings;
    strings.Add("alpha");
    strings.Add("beta");
    // The searched text is joined at run time and has its own characters, so a match shows that
    // strings are compared by content and not by address.
    EXPECT_EQ(strings.IndexOf(String("be") + "ta"), 1);
    EXPECT_EQ(strings.Remove("alpha"), "alpha");
    EXPECT_EQ(strings.GetCount(), 1);
    EXPECT_EQ(strings[0], "beta");
}

TEST(ArrayTest, SwapAndReverse)
{
    struct Case
    {
        std::vector<int> input, reversed;
    } cases[] = {
        {{}, {}}, {{1}, {1}}, {{1, 2}, {2, 1}}, {{1, 2, 3}, {3, 2, 1}}, {{1, 2, 3, 4}, {4, 3, 2, 1}},
    };
    for (const Case& c : cases)
    {
        Array<int> array;
        for (int v : c.input)
            array.Add(v);
        array.Reverse();
        EXPECT_EQ(Contents(array), c.reversed);
    }
    Array<int> array;
    array.Add(1);
    array.Add(2);
    array.Swap(0, 1);
    EXPECT_EQ(Contents(array), (std::vector<int>{2, 1}));
}

TEST(ArrayTest, SortsKeysOfEverySizeAndOrder)
{
    // The fixed seed makes each run sort the same keys, so a failure can be repeated.
    std::mt19937 random(12345);
    for (int n : {0, 1, 2, 3, 5, 20, 100, 280, 281, 282, 1000, 5000})
    {
        for (int order = 0; order < 4; ++order)
        {
            Array<Key> keys;
            for (int i = 0; i < n; ++i)
            {
                // The four orders are ascending, descending, random with many equal times (0 to
                // 49), and random over the whole int range including negative times.
                int time = order == 0   ? i
                           : order == 1 ? n - i
                           : order == 2 ? int(random() % 50)
                                        : int(random());
                // The value records the original position, which makes each key identifiable even
                // when times are equal.
                keys.Add(Key{time, i});
            }
            std::vector<Key> before = Copy(keys);
            keys.Sort();
            std::vector<Key> after = Copy(keys);
            EXPECT_TRUE(std::is_sorted(after.begin(), after.end())) << n << " keys, order " << order;
            // Nothing lost or duplicated: every original value is present once.
            std::vector<int> values;
            for (const Key& k : after)
                values.push_back(k.value);
            std::sort(values.begin(), values.end());
            // After sorting, the values must read 0 to n - 1. A lost key leaves a gap and a
            // duplicated one repeats a number, and either breaks the match.
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(values[i], i);
            if (order == 0)
            {
                for (int i = 0; i < n; ++i)
                    EXPECT_EQ(after[i].value, before[i].value); // sorted input stays unchanged
            }
        }
    }
}

// Thread entry point: the argument must point to an Array<Key> that stays alive and untouched
// until the thread has been joined.
void* SortKeys(void* argument)
{
    static_cast<Array<Key>*>(argument)->Sort();
    return nullptr;
}

TEST(ArrayTest, PresortedInputDoesNotRecurseByItsLength)
{
    // Each partition of ascending or descending input splits off one key, so recursing on both sides
    // goes thousands of calls deep; on a thread with a 128 KiB stack that overflows. Recursing only on
    // the smaller side stays shallow.
    const int n = 12000;
    for (bool descending : {false, true})
    {
        Array<Key> keys;
        keys.Reserve(n);
        for (int i = 0; i < n; ++i)
            keys.Add(Key{descending ? n - i : i, i});
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, 128 * 1024);
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, &attributes, SortKeys, &keys), 0);
        // The join has to come before the check below, because until then the other thread may
        // still be moving keys.
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
        // Descending input holds the times 12000 down to 1, so slot i ends with i + 1. Ascending
        // input holds 0 to 11999 and ends with i.
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(keys[i].time, descending ? i + 1 : i);
    }
}

TEST(ArrayTest, SortsASubrange)
{
    Array<int> array;
    for (int v : {9, 8, 7, 6, 5, 4, 3, 2, 1, 0})
        array.Add(v);
    // The end index is exclusive: slots 2 to 6 are sorted, while the 2 in slot 7 stays where it
    // was.
    array.ShellSort(2, 7);
    EXPECT_EQ(Contents(array), (std::vector<int>{9, 8, 3, 4, 5, 6, 7, 2, 1, 0}));

    Array<int> large;
    for (int i = 0; i < 1000; ++i)
        large.Add(1000 - i);
    large.QuickSort(100, 900);
    // Slots 99 and 900 lie just outside the range and keep 1000 - i. The slots between held 900
    // down to 101, so sorted ascending slot i holds i + 1.
    EXPECT_EQ(large[99], 901);
    EXPECT_EQ(large[900], 100);
    for (int i = 100; i < 900; ++i)
        ASSERT_EQ(large[i], i + 1);
}

TEST(ArrayTest, GrowingHandsOwningHandlesOver)
{
    int destroyed = 0;
    {
        Array<Managed<Tracked>> handles;
        // Forty additions grow the array three times, at 0, 10 and 30 elements. If a growth
        // dropped a reference without handing it over, objects would be destroyed before the scope
        // ends.
        for (int i = 0; i < 40; ++i)
        {
            int index = handles.AddEmpty();
            handles[index] = new Tracked(&destroyed);
        }
        EXPECT_EQ(destroyed, 0);
        for (int i = 0; i < 40; ++i)
            EXPECT_TRUE(handles[i].IsValid());
    }
    // Exactly 40 means that each object was released once, with none leaked or destroyed twice.
    EXPECT_EQ(destroyed, 40);
}

TEST(ArrayTest, ArraysOfArraysAreFilledInPlace)
{
    Array<Array<String>> faces;
    faces.SetCount(6);
    // Split writes into the inner array it is given. The outer count is set beforehand, so the
    // outer block does not move while its elements are being filled.
    for (int i = 0; i < 6; ++i)
        String("a;b").Split(';', faces[i]);
    EXPECT_EQ(faces[5].GetCount(), 2);
    EXPECT_EQ(faces[5][1], "b");
}

TEST(ArrayTest, NewMatrixSlotsHoldTheIdentity)
{
    Array<Math::Matrix4> matrices;
    matrices.SetCount(3);
    // In a 4 by 4 matrix the diagonal lies at 0, 5, 10 and 15, the multiples of 5, whether it is
    // stored by rows or by columns.
    for (int m = 0; m < 3; ++m)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(matrices[m][i], i % 5 == 0 ? 1.0f : 0.0f) << m << ", " << i;
}
