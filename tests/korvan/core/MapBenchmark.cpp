// The engine's hashed and ordered maps against the standard library's on the same work.
#include "korvan/core/HashMap.h"
#include "korvan/core/Map.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>
#include <unordered_map>
#include <vector>

using namespace Korvan;

namespace
{

// count distinct random even keys in an order of their own; seed picks the order, not the set, so that
// lookups can walk the keys of a map in another order. An odd key (a key plus 1) is never present.
std::vector<int> Keys(int count, unsigned seed)
{
    std::mt19937 random(12345);
    std::vector<int> keys;
    keys.reserve(count);
    std::unordered_map<int, bool> seen;
    while (static_cast<int>(keys.size()) < count)
    {
        int key = static_cast<int>(random() & 0x7ffffffeu);
        if (seen.emplace(key, true).second)
            keys.push_back(key);
    }
    std::shuffle(keys.begin(), keys.end(), std::mt19937(seed));
    return keys;
}

// One adapter per container, so that every benchmark runs the same work through each.
struct EngineHash
{
    typedef HashMap<int, int> Type;
    static Type* Make() { return new Type(6); }
    static void Destroy(Type* map) { map->Release(); }
    static void Put(Type& map, int key, int value) { map[key] = value; }
    static bool Get(const Type& map, int key, int& value) { return map.TryGetValue(key, value); }
    static void Erase(Type& map, int key) { map.Remove(key); }
    static void Clear(Type& map) { map.Clear(); }
};

struct StandardHash
{
    typedef std::unordered_map<int, int> Type;
    static Type* Make() { return new Type(); }
    static void Destroy(Type* map) { delete map; }
    static void Put(Type& map, int key, int value) { map[key] = value; }
    static bool Get(const Type& map, int key, int& value)
    {
        auto found = map.find(key);
        if (found == map.end())
            return false;
        value = found->second;
        return true;
    }
    static void Erase(Type& map, int key) { map.erase(key); }
    static void Clear(Type& map) { map.clear(); }
};

struct EngineOrdered
{
    typedef Map<int, int> Type;
    static Type* Make() { return new Type(); }
    static void Destroy(Type* map) { map->Release(); }
    static void Put(Type& map, int key, int value) { map[key] = value; }
    static bool Get(const Type& map, int key, int& value) { return map.TryGetValue(key, value); }
    static void Erase(Type& map, int key) { map.Remove(key); }
    static void Clear(Type& map) { map.Clear(); }
};

struct StandardOrdered
{
    typedef std::map<int, int> Type;
    static Type* Make() { return new Type(); }
    static void Destroy(Type* map) { delete map; }
    static void Put(Type& map, int key, int value) { map[key] = value; }
    static bool Get(const Type& map, int key, int& value)
    {
        auto found = map.find(key);
        if (found == map.end())
            return false;
        value = found->second;
        return true;
    }
    static void Erase(Type& map, int key) { map.erase(key); }
    static void Clear(Type& map) { map.clear(); }
};

// Builds a map of n shuffled keys from empty, growth included.
template <typename M> void Insert(benchmark::State& state)
{
    std::vector<int> keys = Keys(static_cast<int>(state.range(0)), 1);
    for (auto _ : state)
    {
        typename M::Type* map = M::Make();
        for (int key : keys)
            M::Put(*map, key, key);
        benchmark::DoNotOptimize(map);
        M::Destroy(map);
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}

// Empties a map that was filled before and fills it again: the same insertions without the cost of
// fetching fresh memory from the system, which dominates a first fill of a large table.
template <typename M> void Refill(benchmark::State& state)
{
    std::vector<int> keys = Keys(static_cast<int>(state.range(0)), 6);
    typename M::Type* map = M::Make();
    for (int key : keys)
        M::Put(*map, key, key);
    for (auto _ : state)
    {
        M::Clear(*map);
        for (int key : keys)
            M::Put(*map, key, key);
        benchmark::DoNotOptimize(map);
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
    M::Destroy(map);
}

// Looks every key up in another order, then as many absent keys.
template <typename M> void Lookup(benchmark::State& state)
{
    std::vector<int> keys = Keys(static_cast<int>(state.range(0)), 2);
    typename M::Type* map = M::Make();
    for (int key : keys)
        M::Put(*map, key, key);
    std::vector<int> probes = Keys(static_cast<int>(state.range(0)), 3);
    for (auto _ : state)
    {
        long sum = 0;
        for (int key : probes)
        {
            int value = 0;
            if (M::Get(*map, key, value))
                sum += value;
            if (M::Get(*map, key + 1, value))
                sum -= value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * probes.size() * 2);
    M::Destroy(map);
}

// Fills the map and empties it again in another order.
template <typename M> void InsertRemove(benchmark::State& state)
{
    std::vector<int> keys = Keys(static_cast<int>(state.range(0)), 4);
    std::vector<int> order = Keys(static_cast<int>(state.range(0)), 5);
    for (auto _ : state)
    {
        typename M::Type* map = M::Make();
        for (int key : keys)
            M::Put(*map, key, key);
        for (int key : order)
            M::Erase(*map, key);
        benchmark::DoNotOptimize(map);
        M::Destroy(map);
    }
    state.SetItemsProcessed(state.iterations() * keys.size() * 2);
}

} // namespace

#define KORVAN_MAP_BENCHMARKS(M)                                                                             \
    BENCHMARK_TEMPLATE(Insert, M)->Arg(1000)->Arg(100000);                                                   \
    BENCHMARK_TEMPLATE(Refill, M)->Arg(1000)->Arg(100000);                                                   \
    BENCHMARK_TEMPLATE(Lookup, M)->Arg(1000)->Arg(100000);                                                   \
    BENCHMARK_TEMPLATE(InsertRemove, M)->Arg(1000)->Arg(100000);

KORVAN_MAP_BENCHMARKS(EngineHash)
KORVAN_MAP_BENCHMARKS(StandardHash)
KORVAN_MAP_BENCHMARKS(EngineOrdered)
KORVAN_MAP_BENCHMARKS(StandardOrdered)
