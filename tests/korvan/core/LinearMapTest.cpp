// LinearMap: insertion order, positional access, search by value and its errors.
#include "korvan/core/LinearMap.h"
#include "korvan/core/Exception.h"
#include "korvan/core/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Korvan;

namespace
{

// Returns the keys in the order the iterator yields them. When values is given, each pair's value
// is appended to it in step with the keys; the vector isn't cleared first, so pass an empty one.
std::vector<std::string> Visited(const LinearMap<String, int>& map, std::vector<int>* values = nullptr)
{
    std::vector<std::string> keys;
    Managed<Iterator<Pair<String, int>>> it = map.GetIterator();
    while (it->MoveNext())
    {
        Pair<String, int> pair = it->GetCurrent();
        keys.push_back(pair.key.GetCString());
        if (values != nullptr)
            values->push_back(pair.value);
    }
    return keys;
}

// Passes only if f throws an Exception with exactly this text and code 0. ADD_FAILURE records the
// missing exception without throwing, so the handler below isn't entered by it.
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

TEST(LinearMapTest, RemovalClosesTheGapAndKeepsInsertionOrder)
{
    LinearMap<String, int> map;
    map.Add(String("a"), 1);
    map.Add(String("b"), 2);
    map.Add(String("c"), 3);
    map.Remove(String("a"));
    EXPECT_EQ(2, map.GetCount());
    EXPECT_STREQ("b", map.GetKeyAt(0).GetCString());
    EXPECT_STREQ("c", map.GetKeyAt(1).GetCString());
    EXPECT_EQ(3, map.GetValueAt(1));
    std::vector<int> values;
    EXPECT_EQ((std::vector<std::string>{"b", "c"}), Visited(map, &values));
    EXPECT_EQ((std::vector<int>{2, 3}), values);

    // Indexing appends d behind b and c, so dropping position 0 must leave c and d, in that order.
    map[String("d")] = 4;
    map.RemoveAt(0);
    EXPECT_EQ((std::vector<std::string>{"c", "d"}), Visited(map));
}

TEST(LinearMapTest, IndexingAppendsAnAbsentKeyWithAnEmptyValue)
{
    LinearMap<String, int*> pointers;
    int cell = 0;
    pointers[String("first")] = &cell;
    // The lookup inside this expectation inserts "second" itself, which is why the count is
    // already 2 on the next line.
    EXPECT_EQ(nullptr, pointers[String("second")]);
    EXPECT_EQ(2, pointers.GetCount());
    EXPECT_STREQ("second", pointers.GetKeyAt(1).GetCString());
    EXPECT_EQ(&cell, pointers[String("first")]);
    EXPECT_EQ(2, pointers.GetCount());

    LinearMap<String, String> texts;
    EXPECT_EQ(0, texts[String("x")].GetLength());
}

TEST(LinearMapTest, FailedAddAndRemoveLeaveBothArraysAlone)
{
    LinearMap<String, int> map;
    map.Add(String("Floor"), 1);
    // The two keys differ only in case and must count as different, so "FLOOR" further down
    // matches neither.
    map.Add(String("floor"), 2);
    EXPECT_EQ(2, map.GetCount());
    ExpectMessage("Map::Add(): Can't add element. Map allready contains the given key",
                  [&] { map.Add(String("Floor"), 5); });
    ExpectMessage("Map::Remove(): Can't remove element. No such key.", [&] { map.Remove(String("FLOOR")); });
    std::vector<int> values;
    // Read after both failures: the rejected 5 must have reached neither the keys nor the values.
    EXPECT_EQ((std::vector<std::string>{"Floor", "floor"}), Visited(map, &values));
    EXPECT_EQ((std::vector<int>{1, 2}), values);
}

TEST(LinearMapTest, IndexOfValueFindsTheFirstEntryHoldingIt)
{
    // All three cells hold 0, so the search can only tell the entries apart by address, not by
    // what they point to.
    int a = 0;
    int b = 0;
    int absent = 0;
    LinearMap<String, int*> map;
    map.Add(String("one"), &b);
    map.Add(String("two"), &a);
    map.Add(String("three"), &a);
    // &a sits at positions 1 and 2, and the lower one must be answered.
    EXPECT_EQ(1, map.IndexOfValue(&a));
    EXPECT_STREQ("two", map.GetKeyAt(map.IndexOfValue(&a)).GetCString());
    EXPECT_EQ(0, map.IndexOfValue(&b));
    EXPECT_EQ(-1, map.IndexOfValue(&absent));
}

TEST(LinearMapTest, ClearEmptiesTheMapAndInsertionStartsAgainAtZero)
{
    LinearMap<String, int> map;
    for (int i = 0; i < 20; i++)
        map[String(std::to_string(i).c_str())] = i;
    map.Clear();
    EXPECT_EQ(0, map.GetCount());
    EXPECT_FALSE(map.ContainsKey(String("3")));
    // A value no entry has, to show that a failed lookup leaves the output argument untouched.
    int value = -7;
    EXPECT_FALSE(map.TryGetValue(String("3"), value));
    EXPECT_EQ(-7, value);
    map.Add(String("new"), 5);
    EXPECT_STREQ("new", map.GetKeyAt(0).GetCString());
    EXPECT_EQ(5, map.GetValueAt(0));
}
