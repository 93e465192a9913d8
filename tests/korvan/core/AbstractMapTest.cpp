// The map contract every kind keeps, run through the interface for each of them.
#include "korvan/core/AbstractMap.h"
#include "korvan/core/Exception.h"
#include "korvan/core/HashMap.h"
#include "korvan/core/LinearMap.h"
#include "korvan/core/Map.h"
#include "korvan/core/Pair.h"
#include "korvan/core/String.h"

#include <gtest/gtest.h>

#include <set>

using namespace Korvan;

namespace
{

// A kind plugs one map class into the shared tests through two static functions. Make hands back a
// new map as the interface, with a reference the caller must release, and AddMessage gives the
// exact text of the exception for a duplicate key. A further kind needs such a struct and an entry
// in Kinds.
struct OrderedKind
{
    static AbstractMap<int, String>* Make() { return new Map<int, String>(); }
    static const char* AddMessage() { return "Map::Add(): Map already contains the given key"; }
};
struct LinearKind
{
    static AbstractMap<int, String>* Make() { return new LinearMap<int, String>(); }
    static const char* AddMessage()
    {
        // Compared character for character with what LinearMap throws, prefix and spelling
        // included, so the two texts can only change together.
        return "Map::Add(): Can't add element. Map allready contains the given key";
    }
};
struct HashedKind
{
    static AbstractMap<int, String>* Make() { return new HashMap<int, String>(6); }
    static const char* AddMessage() { return "HashMap::Add(): Map already contains the given key"; }
};

template <typename Kind> class AbstractMapTest : public ::testing::Test
{
protected:
    AbstractMapTest() : map(Kind::Make()) {}
    // Gives up the reference from Make. The fixture is built anew for each test, so no entries
    // carry over.
    ~AbstractMapTest() override { map->Release(); }

    AbstractMap<int, String>* map;
};

typedef ::testing::Types<OrderedKind, LinearKind, HashedKind> Kinds;
// The five typed tests run once per kind, fifteen runs in all.
TYPED_TEST_SUITE(AbstractMapTest, Kinds);

} // namespace

TYPED_TEST(AbstractMapTest, AddingAPresentKeyThrowsTheKindsMessageAndKeepsTheValue)
{
    // The base class depends on the template parameter, so the member is only found through
    // this->.
    AbstractMap<int, String>& map = *this->map;
    map.Add(4, String("four"));
    try
    {
        map.Add(4, String("other"));
        FAIL() << "a second Add of one key succeeded";
    }
    catch (Exception& e)
    {
        EXPECT_STREQ(TypeParam::AddMessage(), e.GetMessage().GetCString());
        EXPECT_EQ(0, e.GetCode());
    }
    EXPECT_EQ(1, map.GetCount());
    EXPECT_STREQ("four", map[4].GetCString());
    // Counted again because indexing inserts absent keys: reading map[4] must have found the
    // entry, not added one.
    EXPECT_EQ(1, map.GetCount());
}

TYPED_TEST(AbstractMapTest, LookupsOfAbsentKeysAnswerFalseAndIndexingInserts)
{
    AbstractMap<int, String>& map = *this->map;
    String value("untouched");
    EXPECT_FALSE(map.TryGetValue(9, value));
    // A failed lookup must leave the caller's value as it was.
    EXPECT_STREQ("untouched", value.GetCString());
    EXPECT_FALSE(map.ContainsKey(9));
    EXPECT_EQ(0, map[9].GetLength());
    EXPECT_EQ(1, map.GetCount());
    map[9] = String("nine");
    EXPECT_TRUE(map.TryGetValue(9, value));
    EXPECT_STREQ("nine", value.GetCString());
}

TYPED_TEST(AbstractMapTest, IteratorsVisitEveryEntryOnceAndThenKeepAnsweringFalse)
{
    AbstractMap<int, String>& map = *this->map;
    Managed<Iterator<Pair<int, String>>> empty = map.GetIterator();
    EXPECT_FALSE(empty->MoveNext());
    EXPECT_FALSE(empty->MoveNext());

    for (int key = 0; key < 30; key++)
        map.Add(key * 3, String("v"));
    std::set<int> seen;
    Managed<Iterator<Pair<int, String>>> it = map.GetIterator();
    while (it->MoveNext())
    {
        // A repeated key makes insert answer false here, while a skipped one leaves the set short
        // of 30 below. The order of the visits is left open.
        EXPECT_TRUE(seen.insert(it->GetCurrent().key).second);
        EXPECT_STREQ("v", it->GetCurrent().value.GetCString());
    }
    EXPECT_EQ(30u, seen.size());
    EXPECT_FALSE(it->MoveNext());
}

TYPED_TEST(AbstractMapTest, ReadingAnIteratorBeforeItsFirstStepIsSafe)
{
    AbstractMap<int, String>& map = *this->map;
    map.Add(1, String("one"));
    Managed<Iterator<Pair<int, String>>> it = map.GetIterator();
    // No meaning is attached to the pair; reading it must not touch memory outside the map.
    it->GetCurrent();
    ASSERT_TRUE(it->MoveNext());
    EXPECT_STREQ("one", it->GetCurrent().value.GetCString());
    EXPECT_FALSE(it->MoveNext());
    it->GetCurrent();
}

TYPED_TEST(AbstractMapTest, ClearEmptiesTheMapForRefilling)
{
    AbstractMap<int, String>& map = *this->map;
    for (int key = 0; key < 50; key++)
        map[key] = String("x");
    // Clear then also meets a map that has had a removal, with 50 - 1 = 49 entries left.
    map.Remove(10);
    EXPECT_EQ(49, map.GetCount());
    map.Clear();
    EXPECT_EQ(0, map.GetCount());
    for (int key = 0; key < 50; key++)
        ASSERT_FALSE(map.ContainsKey(key));
    // Add throws on a present key, so its success shows that key 10 is really gone.
    map.Add(10, String("again"));
    EXPECT_EQ(1, map.GetCount());
    EXPECT_STREQ("again", map[10].GetCString());
}

TEST(PairTest, PairsCompareByTheirKeysAlone)
{
    Pair<int, int> a(3, 1);
    Pair<int, int> b(3, 2);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_TRUE((Pair<int, int>(2, 9) < a));
    Pair<String, String> search(String("k"));
    EXPECT_STREQ("k", search.key.GetCString());
    EXPECT_EQ(0, search.value.GetLength());
}
