// Map: the red-black tree's orders, errors and invariants, checked against a reference model.
#include "korvan/core/Map.h"
#include "korvan/core/Exception.h"
#include "korvan/core/String.h"
#include "korvan/math/Vector4t.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace Korvan;

namespace
{

// Lists the keys in the iterator's order, which is the tree's pre-order and not ascending.
// CheckTree returns them sorted.
template <typename K, typename V> std::vector<K> VisitedKeys(const Map<K, V>& map)
{
    std::vector<K> keys;
    Managed<Iterator<Pair<K, V>>> it = map.GetIterator();
    while (it->MoveNext())
        keys.push_back(it->GetCurrent().key);
    return keys;
}

// Checks every invariant of the tree and answers its black height; keys in order go to inOrder.
template <typename K, typename V>
int CheckSubtree(const typename Map<K, V>::Node* node, const typename Map<K, V>::Node* nil,
                 const typename Map<K, V>::Node* parent, std::vector<K>& inOrder, int& nodes)
{
    // The sentinel stands for every missing child and counts as one black level, so an empty tree
    // has height 1.
    if (node == nil)
        return 1;
    nodes++;
    // For the root, the expected parent is the sentinel, passed in by CheckTree.
    EXPECT_EQ(parent, node->parent);
    if (node->red)
    {
        // The children are read without a test for nil because the sentinel is a real node, which
        // CheckTree expects to be black.
        EXPECT_FALSE(node->left->red) << "red node with a red left child";
        EXPECT_FALSE(node->right->red) << "red node with a red right child";
    }
    int left = CheckSubtree<K, V>(node->left, nil, node, inOrder, nodes);
    if (!inOrder.empty())
    {
        // The left subtree, the node and the right subtree are appended in turn, so the last key
        // in the list is the direct predecessor, even across subtrees. KeyLess is strict, so a
        // duplicate key fails as well.
        EXPECT_TRUE(KeyLess(inOrder.back(), node->item.key)) << "keys out of order";
    }
    inOrder.push_back(node->item.key);
    int right = CheckSubtree<K, V>(node->right, nil, node, inOrder, nodes);
    EXPECT_EQ(left, right) << "black heights differ";
    // A black node over two missing children gives 1 + 1 = 2, a red one 1. After a mismatch the
    // left height is passed up and the walk goes on.
    return left + (node->red ? 0 : 1);
}

// Checks the sentinel and the root, then walks the whole tree and compares the nodes found with
// both counts. The keys come back in ascending order if the tree is sound. Failures here don't
// stop the test, so a caller that loops has to ask HasFailure.
template <typename K, typename V> std::vector<K> CheckTree(const Map<K, V>& map)
{
    const typename Map<K, V>::Tree& tree = map.GetTree();
    const typename Map<K, V>::Node* nil = tree.GetNil();
    EXPECT_FALSE(nil->red);
    EXPECT_EQ(nil, nil->left);
    EXPECT_EQ(nil, nil->right);
    EXPECT_FALSE(tree.GetRoot()->red);
    std::vector<K> inOrder;
    int nodes = 0;
    CheckSubtree<K, V>(tree.GetRoot(), nil, nil, inOrder, nodes);
    EXPECT_EQ(nodes, tree.GetCount());
    EXPECT_EQ(nodes, map.GetCount());
    return inOrder;
}

// Counts live instances, to see values released with their blocks.
struct Counted
{
    // Shared by all instances in this file, so a test sets it to 0 before it counts.
    static int live;
    Counted() : value(0) { live++; }
    // Copies must be counted too, since their destructor lowers the number. Assignment creates no
    // instance and can stay the default.
    Counted(const Counted& other) : value(other.value) { live++; }
    Counted& operator=(const Counted& other) = default;
    ~Counted() { live--; }
    int value;
};
int Counted::live = 0;

} // namespace

TEST(MapTest, AnEmptyMapHasNothingToFindOrVisit)
{
    Map<int, bool> map;
    bool value = true;
    EXPECT_EQ(0, map.GetCount());
    EXPECT_FALSE(map.ContainsKey(3));
    EXPECT_FALSE(map.TryGetValue(3, value));
    EXPECT_TRUE(value);
    Managed<Iterator<Pair<int, bool>>> it = map.GetIterator();
    EXPECT_FALSE(it->MoveNext());
    // Asked again past the end, the iterator must keep answering false.
    EXPECT_FALSE(it->MoveNext());
    map.Clear();
    // Removing an absent key does nothing here, whereas LinearMap throws for it.
    map.Remove(3);
    EXPECT_EQ(0, map.GetCount());
    // Neither the failed lookups nor Clear and Remove may open a pool block; the first insertion
    // does that.
    EXPECT_EQ(0, map.GetTree().GetPool().GetBlockCount());
}

TEST(MapTest, IndexingInsertsAZeroValueOnceAndKeepsPresentValues)
{
    Map<int, bool> map;
    // This read already inserts key 7 with false, hence the count of 1 before anything is
    // assigned.
    EXPECT_FALSE(map[7]);
    EXPECT_EQ(1, map.GetCount());
    map[7] = true;
    EXPECT_TRUE(map[7]);
    EXPECT_EQ(1, map.GetCount());

    Map<String, String> names;
    EXPECT_EQ(0, names[String("absent")].GetLength());
    Map<int, Math::Vector4t<unsigned char>> colours;
    Math::Vector4t<unsigned char> colour = colours[1];
    EXPECT_TRUE(colour == Math::Vector4t<unsigned char>(0, 0, 0, 0));
    Map<int, float> axes;
    EXPECT_EQ(0.0f, axes[-4]);
}

TEST(MapTest, AddingAPresentKeyThrowsAndKeepsTheOldValue)
{
    Map<int, bool> map;
    map.Add(5, true);
    try
    {
        map.Add(5, false);
        FAIL() << "a second Add of one key succeeded";
    }
    catch (Exception& e)
    {
        EXPECT_STREQ("Map::Add(): Map already contains the given key", e.GetMessage().GetCString());
        EXPECT_EQ(0, e.GetCode());
    }
    // Starts as false, so the true below can only be the value stored by the first Add.
    bool value = false;
    EXPECT_TRUE(map.TryGetValue(5, value));
    EXPECT_TRUE(value);
    EXPECT_EQ(1, map.GetCount());
}

// The visiting order reveals the shape of the tree, so a change to the rotations or to the choice
// of the replacement node fails here even when the tree stays valid.
TEST(MapTest, IterationVisitsTheTreeInPreOrder)
{
    struct Case
    {
        std::vector<int> inserted;
        std::vector<int> removed;
        std::vector<int> visited;
    };
    // Inserting 1, 2, 3 puts a red 3 under a red 2, and a left rotation lifts 2 to the top: 2, 1,
    // 3. With 1 to 7 inserted, removing 4 puts its successor 5 in its place, above 3 and 6.
    // Removing the root 2 brings up 3, and the black node missing below 4 is made good by rotating
    // 6 above it: 3, 1, 6, 4, 5, 7.
    const Case cases[] = {
        {{1, 2, 3}, {}, {2, 1, 3}},
        {{3, 2, 1}, {}, {2, 1, 3}},
        {{1, 2, 3, 4, 5, 6, 7}, {}, {2, 1, 4, 3, 6, 5, 7}},
        {{1, 2, 3, 4, 5, 6, 7}, {4}, {2, 1, 5, 3, 6, 7}},
        {{1, 2, 3, 4, 5, 6, 7}, {2}, {3, 1, 6, 4, 5, 7}},
        {{1, 2}, {1}, {2}},
    };
    for (const Case& c : cases)
    {
        Map<int, int> map;
        for (int key : c.inserted)
            map[key] = key * 10;
        for (int key : c.removed)
            map.Remove(key);
        EXPECT_EQ(c.visited, VisitedKeys(map));
        CheckTree(map);
    }

    Map<int, int> map;
    // A bare index expression is enough to insert the key.
    map[1];
    map[2];
    map.Remove(1);
    map[3];
    EXPECT_EQ(2, map.GetCount());
    EXPECT_EQ((std::vector<int>{2, 3}), VisitedKeys(map));

    Map<String, String> names;
    names[String("a")] = String("A");
    names[String("b")] = String("B");
    names[String("c")] = String("C");
    Managed<Iterator<Pair<String, String>>> it = names.GetIterator();
    const char* expected[][2] = {{"b", "B"}, {"a", "A"}, {"c", "C"}};
    for (auto& e : expected)
    {
        ASSERT_TRUE(it->MoveNext());
        Pair<String, String> pair = it->GetCurrent();
        EXPECT_STREQ(e[0], pair.key.GetCString());
        EXPECT_STREQ(e[1], pair.value.GetCString());
    }
    EXPECT_FALSE(it->MoveNext());
}

TEST(MapTest, RemovingANodeWithTwoChildrenKeepsTheSuccessorsValue)
{
    Map<int, int> map;
    for (int key = 1; key <= 7; key++)
        map[key] = key * 100;
    // 4 sits above 3 and 6 after ascending inserts; 5 is its successor.
    map.Remove(4);
    int value = 0;
    EXPECT_FALSE(map.ContainsKey(4));
    EXPECT_TRUE(map.TryGetValue(5, value));
    // The successor takes over the place of 4 but must bring its own value, 500 and not 400.
    EXPECT_EQ(500, value);
    EXPECT_EQ(6, map.GetCount());
    map.Remove(4);
    EXPECT_EQ(6, map.GetCount());
}

TEST(MapTest, PointerKeysAreOrderedByTheirFullAddress)
{
    // Addresses whose low 32 bits order differently from the whole value; never dereferenced.
    const std::uintptr_t raw[] = {0x100000010, 0x200000000, 0x000000020, 0x1ffffffff, 0x300000005};
    Map<const int*, int> map;
    for (int i = 0; i < 5; i++)
        map.Add(reinterpret_cast<const int*>(raw[i]), i);
    // By full value the order is 0x20, 0x100000010, 0x1ffffffff, 0x200000000, 0x300000005. By the
    // low 32 bits alone, 0x200000000 would come first and 0x1ffffffff last.
    std::vector<const int*> inOrder = CheckTree(map);
    ASSERT_EQ(5u, inOrder.size());
    for (int i = 1; i < 5; i++)
        EXPECT_LT(reinterpret_cast<std::uintptr_t>(inOrder[i - 1]),
                  reinterpret_cast<std::uintptr_t>(inOrder[i]));
    for (int i = 0; i < 5; i++)
    {
        int value = -1;
        EXPECT_TRUE(map.TryGetValue(reinterpret_cast<const int*>(raw[i]), value));
        EXPECT_EQ(i, value);
    }
    // 0x10 equals the low 32 bits of the stored 0x100000010, so a comparison cut to 32 bits would
    // wrongly find it.
    EXPECT_FALSE(map.ContainsKey(reinterpret_cast<const int*>(std::uintptr_t(0x10))));
}

TEST(MapTest, ClearingReturnsEveryNodeAndTheMapFillsAgain)
{
    Map<int, int> map;
    for (int key = 0; key < 600; key++)
        map[key] = key;
    // Three blocks for 600 nodes mean that a block holds between 200 and 299 of them. The sentinel
    // takes no slot, as an empty map has no block.
    EXPECT_EQ(3, map.GetTree().GetPool().GetBlockCount());
    map.Clear();
    EXPECT_EQ(0, map.GetCount());
    EXPECT_EQ(0, map.GetTree().GetPool().GetBlockCount());
    EXPECT_FALSE(map.ContainsKey(10));
    map[10] = 1;
    EXPECT_EQ(1, map.GetCount());
    EXPECT_EQ((std::vector<int>{10}), CheckTree(map));
}

TEST(MapTest, ADestroyedMapReleasesItsNodesAndValues)
{
    Counted::live = 0;
    {
        Map<int, Counted> map;
        for (int key = 0; key < 300; key++)
            map[key].value = key;
        // Removes 0, 3, up to 297, which is 100 keys and leaves 200.
        for (int key = 0; key < 300; key += 3)
            map.Remove(key);
        EXPECT_EQ(200, map.GetCount());
        // No exact number is expected, because the pool builds and destroys its elements by whole
        // blocks, so removed or unused slots may still hold instances.
        EXPECT_GT(Counted::live, 0);
    }
    EXPECT_EQ(0, Counted::live);

    // The sanitizer build reports the text of strings left behind.
    Map<String, String> strings;
    for (int i = 0; i < 300; i++)
        strings[String(std::to_string(i).c_str())] = String("some value");
}

TEST(MapTest, RandomOperationsMatchTheStandardMapAndKeepTheInvariants)
{
    // The fixed seed repeats the same operations on every run, so a reported step can be
    // reproduced.
    std::mt19937 random(20261215);
    for (int round = 0; round < 4; round++)
    {
        Map<int, int> map;
        std::map<int, int> model;
        // With 64 keys, repeated insertions and successful removals are frequent; with 2000 the
        // tree grows larger.
        const int keyRange = round % 2 == 0 ? 64 : 2000;
        for (int step = 0; step < 1500; step++)
        {
            // Shifts a quarter of the range below zero: -16 to 47 for 64 keys, -500 to 1499 for
            // 2000.
            int key = static_cast<int>(random() % keyRange) - keyRange / 4;
            int value = static_cast<int>(random());
            switch (random() % 6)
            {
            case 0:
            case 1:
                map[key] = value;
                model[key] = value;
                break;
            case 2:
                if (model.count(key) != 0)
                {
                    EXPECT_THROW(map.Add(key, value), Exception);
                }
                else
                {
                    map.Add(key, value);
                    model[key] = value;
                }
                break;
            case 3:
            case 4:
                map.Remove(key);
                model.erase(key);
                break;
            default:
                // One step in six gets here and one in fifty of those clears, about five times in
                // 1500 steps.
                if (random() % 50 == 0)
                {
                    map.Clear();
                    model.clear();
                }
                break;
            }
            // The whole tree is checked after each step, so a broken invariant shows at the
            // operation that caused it.
            std::vector<int> inOrder = CheckTree(map);
            ASSERT_EQ(model.size(), inOrder.size()) << "step " << step;
            int found = 0;
            bool ok = map.TryGetValue(key, found);
            ASSERT_EQ(model.count(key) != 0, ok) << "step " << step;
            if (ok)
            {
                // Indexing the model can't insert here, since the assertion above has shown that
                // it holds the key.
                ASSERT_EQ(model[key], found);
            }
            // CheckTree records failures without stopping, and without this return each later step
            // would report the same damage again.
            if (HasFailure())
                return;
        }
        std::vector<int> keys;
        for (const auto& entry : model)
            keys.push_back(entry.first);
        EXPECT_EQ(keys, CheckTree(map));
        std::vector<int> visited = VisitedKeys(map);
        // Only the sizes are compared, because the iterator's pre-order differs from the model's
        // ascending order.
        EXPECT_EQ(model.size(), visited.size());
    }
}
