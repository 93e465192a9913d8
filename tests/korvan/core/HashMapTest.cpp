// HashMap: home slots, probe steps, reuse of removed entries, growth and its errors.
#include "korvan/core/HashMap.h"
#include "korvan/core/Exception.h"
#include "korvan/core/String.h"
#include "korvan/core/Tuple.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

using namespace Korvan;

namespace
{

// Collects the keys in the order of iteration, which is slot order, so comparing the result with a
// list also checks where the entries lie. The iterator starts before the first entry, so MoveNext
// has to succeed before GetCurrent is read.
template <typename K, typename V> std::vector<K> VisitedKeys(const HashMap<K, V>& map)
{
    std::vector<K> keys;
    Managed<Iterator<Pair<K, V>>> it = map.GetIterator();
    while (it->MoveNext())
        keys.push_back(it->GetCurrent().key);
    return keys;
}

// Passes only if the call throws a Korvan exception with exactly this text and code 0. Returning
// normally is a failure too, and an exception of another type is not caught here.
template <typename F> void ExpectMessage(const char* message, F f)
{
    try
    {
        f();
        ADD_FAILURE() << "no exception, expected: " << message;
    }
    catch (Exception& e)
    {
        EXPECT_STREQ(message, e.GetMessage().GetCString());
        EXPECT_EQ(0, e.GetCode());
    }
}

} // namespace

TEST(HashMapTest, DoublesBeforeTheInsertionThatFindsFiveEighthsOccupied)
{
    // The constructor takes the base-2 logarithm of the capacity, so 6 gives 64 slots. Five
    // eighths of that is 40: the 41st insertion finds 40 occupied and still fits, while the 42nd
    // finds 41 and doubles the table first.
    HashMap<int, int> map(6);
    EXPECT_EQ(64, map.GetCapacity());
    for (int key = 0; key < 41; key++)
        map.Add(key * 7, key);
    EXPECT_EQ(64, map.GetCapacity());
    EXPECT_EQ(41, map.GetCount());
    map.Add(1000, 41);
    EXPECT_EQ(128, map.GetCapacity());
    EXPECT_EQ(42, map.GetCount());
    for (int key = 0; key < 41; key++)
    {
        int value = -1;
        // Doubling changes the home slots, so each key has to be placed again; looking all of them
        // up shows that none was lost on the way.
        ASSERT_TRUE(map.TryGetValue(key * 7, value));
        EXPECT_EQ(key, value);
    }
    EXPECT_TRUE(map.ContainsKey(1000));

    HashMap<int, int> large(11);
    for (int key = 0; key < 1281; key++)
        large[key] = key;
    EXPECT_EQ(2048, large.GetCapacity());
    // Key 0 is already present, yet the index operator doubles the table: it checks the occupancy
    // before it looks for the key. With 2048 slots the limit is 1280, and 1281 are taken.
    large[0];
    EXPECT_EQ(4096, large.GetCapacity());
}

TEST(HashMapTest, KeysSharingAHomeSlotFollowItsStep)
{
    HashMap<int, int> map(6);
    // The three steps agree with twice the home slot plus one, taken modulo 64: 5 gives 11, 0
    // gives 1, and 63 gives 127 & 63 = 63. An odd step in a table whose size is a power of two
    // reaches every slot before it repeats.
    EXPECT_EQ(11, map.GetProbeStep(5));
    EXPECT_EQ(1, map.GetProbeStep(0));
    EXPECT_EQ(63, map.GetProbeStep(63));
    map.Add(69, 2);
    map.Add(5, 1);
    // 69 came first and took slot 5; 5 lands one step further.
    EXPECT_EQ(5, map.IndexOfKey(69));
    EXPECT_EQ(16, map.IndexOfKey(5));

    HashMap<int, int> ordered(6);
    ordered.Add(5, 1);
    ordered.Add(69, 2);
    // The same two keys in the other order: whichever comes first takes slot 5, and the second
    // goes to 5 + 11 = 16.
    EXPECT_EQ(5, ordered.IndexOfKey(5));
    EXPECT_EQ(16, ordered.IndexOfKey(69));
    EXPECT_EQ((std::vector<int>{5, 69}), VisitedKeys(ordered));
    // Negative hashes use their low bits as well.
    ordered.Add(-1, 3);
    EXPECT_EQ(63, ordered.IndexOfKey(-1));
}

TEST(HashMapTest, InsertionReusesTheLastRemovedEntryOnItsPath)
{
    HashMap<int, int> map(6);
    map.Add(5, 0);
    map.Add(69, 0);
    map.Add(133, 7);
    // All three keys have home slot 5, since 133 = 2 * 64 + 5, so the third lands at 5 + 11 + 11 =
    // 27.
    ASSERT_EQ(27, map.IndexOfKey(133));
    map.Remove(5);
    map.Remove(69);
    // Removing earlier entries of the path leaves keys further along it reachable.
    EXPECT_TRUE(map.ContainsKey(133));
    // 197 also starts at slot 5. The search passes the removed entries at 5 and 16 and the key at
    // 27, then meets a free slot, which proves the key absent. It is stored in the removed entry
    // met last, slot 16, and not in the first one.
    map[197] = 9;
    EXPECT_EQ(16, map.IndexOfKey(197));
    EXPECT_EQ(2, map.GetCount());
    int value = 0;
    EXPECT_TRUE(map.TryGetValue(133, value));
    EXPECT_EQ(7, value);
    EXPECT_FALSE(map.ContainsKey(5));
    EXPECT_FALSE(map.ContainsKey(69));
    EXPECT_EQ((std::vector<int>{197, 133}), VisitedKeys(map));
}

TEST(HashMapTest, AddingAPresentKeyAndRemovingAnAbsentOneThrowAndChangeNothing)
{
    HashMap<int, int> map(6);
    for (int key = 0; key < 41; key++)
        map.Add(key, key);
    // The map is at the growth threshold: a rejected Add must not rehash either.
    ExpectMessage("HashMap::Add(): Map already contains the given key", [&] { map.Add(3, 99); });
    EXPECT_EQ(41, map.GetCount());
    EXPECT_EQ(64, map.GetCapacity());
    int value = -1;
    EXPECT_TRUE(map.TryGetValue(3, value));
    // Still the old value: the rejected Add must not have written its 99.
    EXPECT_EQ(3, value);
    ExpectMessage("HashMap::Remove(): Map does not contain the given key", [&] { map.Remove(1000); });
    EXPECT_EQ(41, map.GetCount());
    EXPECT_EQ(64, map.GetCapacity());
}

TEST(HashMapTest, ClearKeepsTheTableAndForgetsEveryKey)
{
    HashMap<int, int> map(6);
    for (int key = 0; key < 50; key++)
        map[key] = key;
    // Fifty keys exceed the limit of a 64-slot table, so it has doubled once. Clear must keep that
    // larger table.
    ASSERT_EQ(128, map.GetCapacity());
    map.Clear();
    EXPECT_EQ(128, map.GetCapacity());
    EXPECT_EQ(0, map.GetCount());
    for (int key = 0; key < 50; key++)
        EXPECT_FALSE(map.ContainsKey(key));
    EXPECT_TRUE(VisitedKeys(map).empty());
    map[3] = 4;
    EXPECT_EQ(1, map.GetCount());
}

TEST(HashMapTest, IterationRunsInAscendingSlotOrder)
{
    HashMap<int, int> map(6);
    Managed<Iterator<Pair<int, int>>> empty = map.GetIterator();
    EXPECT_FALSE(empty->MoveNext());
    // Asking again after the end has to keep answering false, without moving past the table.
    EXPECT_FALSE(empty->MoveNext());

    // Inserted before key 3 but visited after it, because small integers sit at the slot of their
    // own value and iteration follows the slots.
    map[60] = 600;
    map[3] = 300;
    Managed<Iterator<Pair<int, int>>> it = map.GetIterator();
    ASSERT_TRUE(it->MoveNext());
    EXPECT_EQ(3, it->GetCurrent().key);
    EXPECT_EQ(300, it->GetCurrent().value);
    ASSERT_TRUE(it->MoveNext());
    EXPECT_EQ(60, it->GetCurrent().key);
    EXPECT_EQ(600, it->GetCurrent().value);
    EXPECT_FALSE(it->MoveNext());
    EXPECT_FALSE(it->MoveNext());
}

TEST(HashMapTest, AlternatingRemovalsAndInsertionsAlwaysEndAndStayBounded)
{
    // Without counting removed entries the table filled with them and a search for an absent key
    // never met a free entry.
    HashMap<int, int> map(6);
    for (int key = 0; key < 10; key++)
        map.Add(key, key);
    for (int key = 10; key < 20000; key++)
    {
        // Each round adds a key and removes the one ten behind it, so at most eleven are alive at
        // a time, while almost 20000 insertions pass through 64 slots.
        map.Add(key, key);
        map.Remove(key - 10);
        // Negative keys are never stored, so this search ends only if a free slot is still left on
        // its path.
        ASSERT_FALSE(map.ContainsKey(-1 - key));
    }
    EXPECT_EQ(10, map.GetCount());
    EXPECT_EQ(64, map.GetCapacity());
    for (int key = 19990; key < 20000; key++)
        EXPECT_EQ(key, map[key]);

    // Rebuilding keeps growing where the live entries need it.
    HashMap<int, int> growing(6);
    for (int key = 0; key < 1000; key++)
    {
        growing.Add(key, key);
        if (key % 3 == 0)
            growing.Remove(key);
    }
    EXPECT_EQ(666, growing.GetCount());
    // The 334 multiples of 3 below 1000 are removed, which leaves 666. A table of 1024 slots has a
    // limit of 640, so 2048 is needed for the live entries, and the removed ones must not push it
    // further.
    EXPECT_LE(growing.GetCapacity(), 2048);
    for (int key = 0; key < 1000; key++)
        EXPECT_EQ(key % 3 != 0, growing.ContainsKey(key));
}

TEST(HashMapTest, StringKeysUseTheirHashAndAreCaseSensitive)
{
    HashMap<String, int> map(6);
    map.Add(String("Floor"), 1);
    map.Add(String("floor"), 2);
    EXPECT_EQ(2, map.GetCount());
    int value = 0;
    EXPECT_TRUE(map.TryGetValue(String("floor"), value));
    EXPECT_EQ(2, value);
    EXPECT_TRUE(map.TryGetValue(String("Floor"), value));
    EXPECT_EQ(1, value);
    EXPECT_FALSE(map.ContainsKey(String("FLOOR")));
    // "ab" hashes to 97 + 2 * 98 = 293, home slot 293 & 63 = 37.
    map[String("ab")] = 3;
    EXPECT_EQ(37, map.IndexOfKey(String("ab")));
}

TEST(HashMapTest, PointerKeysAreIdentitiesHashedByTheirLowBits)
{
    int cells[4] = {0, 0, 0, 0};
    HashMap<int*, int> map(6);
    for (int i = 0; i < 4; i++)
        map.Add(&cells[i], i);
    for (int i = 0; i < 4; i++)
    {
        int value = -1;
        EXPECT_TRUE(map.TryGetValue(&cells[i], value));
        EXPECT_EQ(i, value);
        // The hash keeps the low bits of the address, so neighbouring ints get home slots four
        // apart when an int takes four bytes.
        EXPECT_EQ(static_cast<int>(reinterpret_cast<std::uintptr_t>(&cells[i]) & 63), Hash(&cells[i]) & 63);
    }
    // Same low 32 bits, another address: another key on the same path.
    int* far =
        reinterpret_cast<int*>(reinterpret_cast<std::uintptr_t>(&cells[0]) ^ (std::uintptr_t(1) << 40));
    // This made-up address is only compared and never dereferenced. It shares its hash with the
    // first cell, so only a comparison of the full pointers can tell the two keys apart.
    EXPECT_FALSE(map.ContainsKey(far));
    map[far] = 9;
    EXPECT_EQ(5, map.GetCount());
    int value = -1;
    EXPECT_TRUE(map.TryGetValue(&cells[0], value));
    EXPECT_EQ(0, value);
}

TEST(HashMapTest, TupleKeysGiveEveryDistinctWindowOneNumber)
{
    // Index tuples of six vertices, two ints each; vertices 0, 2 and 5 repeat one tuple, 1 and 4 another.
    int indices[] = {1, 2, 3, 4, 1, 2, 7, 0, 3, 4, 1, 2};
    HashMap<Utils::Tuple, int> numbers(6);
    std::vector<int> assigned;
    for (int vertex = 0; vertex < 6; vertex++)
    {
        // Covers the two ints that start at twice the vertex number. Keys are compared by content,
        // so vertex 2 finds the entry made for vertex 0 although its ints lie elsewhere.
        Utils::Tuple tuple(vertex * 2, 2, indices);
        int number = -1;
        if (!numbers.TryGetValue(tuple, number))
        {
            // The count is read before the index operator inserts the key, so new tuples get 0, 1,
            // 2 without gaps. Reading it after the insertion would start the numbers at 1.
            number = numbers.GetCount();
            numbers[tuple] = number;
        }
        assigned.push_back(number);
    }
    EXPECT_EQ((std::vector<int>{0, 1, 0, 2, 1, 0}), assigned);
    EXPECT_EQ(3, numbers.GetCount());
}

TEST(HashMapTest, CapacitiesOutsideTheTableRangeAreRefused)
{
    // One slot is refused as too small, and 2 to the power of 31 no longer fits a signed 32-bit
    // int.
    for (int log2 : {0, -1, 31, 32})
    {
        SCOPED_TRACE(log2);
        ExpectMessage("HashMap::HashMap(): Capacity out of range", [&] { HashMap<int, int> map(log2); });
    }
    // Two slots are the smallest table accepted here, and ten keys force it to grow, which checks
    // that doubling works from the very bottom.
    HashMap<int, int> smallest(1);
    for (int key = 0; key < 10; key++)
        smallest[key] = key;
    EXPECT_EQ(10, smallest.GetCount());
    EXPECT_EQ(5, smallest[5]);
}

TEST(HashMapTest, RandomOperationsMatchTheStandardMap)
{
    std::mt19937 random(8150);
    for (int keyRange : {48, 300, 5000})
    {
        SCOPED_TRACE(keyRange);
        HashMap<int, int> map(6);
        // Receives the same changes as the map, so it supplies the expected result after each
        // step.
        std::map<int, int> model;
        int mostEntries = 0;
        for (int step = 0; step < 6000; step++)
        {
            // Each key is a multiple of 64 plus 5, so in a table of 64 slots all of them share
            // home slot 5 and follow one path. Collisions are the normal case here, and larger
            // tables separate the keys only in part.
            int key = static_cast<int>(random() % keyRange) * 64 + 5;
            int value = static_cast<int>(random());
            bool present = model.count(key) != 0;
            switch (random() % 4)
            {
            case 0:
                map[key] = value;
                model[key] = value;
                break;
            case 1:
                if (present)
                    EXPECT_THROW(map.Add(key, value), Exception);
                else
                {
                    map.Add(key, value);
                    model[key] = value;
                }
                break;
            // Covers two of the four outcomes, so half of the steps are removals and many removed
            // entries build up.
            default:
                if (present)
                {
                    map.Remove(key);
                    model.erase(key);
                }
                else
                    EXPECT_THROW(map.Remove(key), Exception);
                break;
            }
            ASSERT_EQ(static_cast<int>(model.size()), map.GetCount());
            mostEntries = std::max(mostEntries, map.GetCount());
            int found = 0;
            // Looks up a second random key, so entries that this step did not touch are checked as
            // well, both present and absent ones.
            int probe = static_cast<int>(random() % keyRange) * 64 + 5;
            ASSERT_EQ(model.count(probe) != 0, map.TryGetValue(probe, found));
            if (model.count(probe) != 0)
            {
                ASSERT_EQ(model[probe], found);
            }
        }
        // Live entries alone decide the size, however many removals there were.
        EXPECT_LE(map.GetCount(), (map.GetCapacity() / 8) * 5 + 1);
        // For the range of 48 keys the bound is at most 8 * 48 = 384, so a table whose size is a
        // power of two may reach 256 at the most.
        EXPECT_LE(map.GetCapacity(), std::max(64, 8 * mostEntries));
        std::map<int, int> visited;
        Managed<Iterator<Pair<int, int>>> it = map.GetIterator();
        while (it->MoveNext())
            visited[it->GetCurrent().key] = it->GetCurrent().value;
        // Comparing the whole contents catches entries that iteration skips, as well as removed
        // ones it still returns.
        EXPECT_EQ(model, visited);
    }
}
