// Arrays against std::vector and strings against std::string, doing the same work on both sides.
#include "korvan/core/Array.h"
#include "korvan/core/String.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace Korvan;

namespace
{

// Used by the add, sum and sort benchmarks on both sides. Changing it for one container only would
// make the pairs incomparable.
const int kElements = 100000;

// glibc serves the first large blocks by mmap and raises that threshold once a large block is freed;
// whichever benchmark ran first would pay fresh page faults on every growth. Settling the allocator
// before any benchmark runs lets both sides grow in the same allocator state.
struct SettleAllocator
{
    // Runs during static initialization, and therefore before main starts any benchmark.
    SettleAllocator()
    {
        // The volatile pointer keeps the compiler from dropping the unused malloc and free as a
        // pair. At 4 MiB the block is larger than those the int benchmarks grow to; 163830 slots
        // of four bytes take about 655 KB.
        void* volatile block = std::malloc(4 << 20);
        std::free(block);
    }
} settleAllocator;

void ArrayAddInts(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Created inside the timed loop, so each iteration starts without a block and pays for
        // every growth and for the final release.
        Array<int> array;
        for (int i = 0; i < kElements; ++i)
            array.Add(i);
        // Makes the result count as used; otherwise the optimizer could remove the work being
        // measured.
        benchmark::DoNotOptimize(array.GetData());
    }
}
BENCHMARK(ArrayAddInts);

void VectorAddInts(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<int> vector;
        for (int i = 0; i < kElements; ++i)
            vector.push_back(i);
        benchmark::DoNotOptimize(vector.data());
    }
}
BENCHMARK(VectorAddInts);

void ArrayAddReservedInts(benchmark::State& state)
{
    for (auto _ : state)
    {
        Array<int> array;
        // One allocation covers all elements, so the loop measures the plain cost of Add,
        // including its capacity check, without growth. Comparing it with ArrayAddInts shows what
        // growing costs.
        array.Reserve(kElements);
        for (int i = 0; i < kElements; ++i)
            array.Add(i);
        benchmark::DoNotOptimize(array.GetData());
    }
}
BENCHMARK(ArrayAddReservedInts);

void VectorAddReservedInts(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<int> vector;
        vector.reserve(kElements);
        for (int i = 0; i < kElements; ++i)
            vector.push_back(i);
        benchmark::DoNotOptimize(vector.data());
    }
}
BENCHMARK(VectorAddReservedInts);

void ArraySumInts(benchmark::State& state)
{
    // Filled before the timed loop, so that only reading through the index operator is measured.
    Array<int> array;
    for (int i = 0; i < kElements; ++i)
        array.Add(i);
    for (auto _ : state)
    {
        // The sum of 0 to 99999 is 4999950000, which does not fit a 32-bit int.
        long long sum = 0;
        for (int i = 0; i < array.GetCount(); ++i)
            sum += array[i];
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(ArraySumInts);

void VectorSumInts(benchmark::State& state)
{
    std::vector<int> vector;
    for (int i = 0; i < kElements; ++i)
        vector.push_back(i);
    for (auto _ : state)
    {
        long long sum = 0;
        for (size_t i = 0; i < vector.size(); ++i)
            sum += vector[i];
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(VectorSumInts);

// Push and pop as a stack does every frame: the block is reused, nothing allocates.
void ArrayPushPop(benchmark::State& state)
{
    // Lives outside the timed loop so that its block is kept. The first iteration grows to 10, 30
    // and then 70 slots; the following ones fit their 64 elements into those 70.
    Array<int> array;
    for (auto _ : state)
    {
        for (int i = 0; i < 64; ++i)
            array.Add(i);
        int sum = 0;
        for (int i = 0; i < 64; ++i)
            sum += array.Pop();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(ArrayPushPop);

void VectorPushPop(benchmark::State& state)
{
    std::vector<int> vector;
    for (auto _ : state)
    {
        for (int i = 0; i < 64; ++i)
            vector.push_back(i);
        int sum = 0;
        for (int i = 0; i < 64; ++i)
        {
            // The standard vector returns nothing from pop_back, so the value has to be read first
            // to match what Pop does in one call.
            sum += vector.back();
            vector.pop_back();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(VectorPushPop);

void ArrayRemoveFront(benchmark::State& state)
{
    for (auto _ : state)
    {
        Array<int> array;
        for (int i = 0; i < 2000; ++i)
            array.Add(i);
        // Each removal shifts all remaining elements down by one, so emptying 2000 elements moves
        // 1999 + 1998 + ... + 0 = 1999000 of them. The cost is quadratic, so raising the count
        // lengthens the run quickly.
        while (array.GetCount() > 0)
            benchmark::DoNotOptimize(array.RemoveAt(0));
    }
}
BENCHMARK(ArrayRemoveFront);

void VectorRemoveFront(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<int> vector;
        for (int i = 0; i < 2000; ++i)
            vector.push_back(i);
        while (!vector.empty())
        {
            // Reads the element before it is erased, as RemoveAt hands back the value it removes.
            benchmark::DoNotOptimize(vector.front());
            vector.erase(vector.begin());
        }
    }
}
BENCHMARK(VectorRemoveFront);

// Ordered by time alone, so keys with equal times may end up in either order on both sides.
struct Key
{
    int time;
    int value;
    bool operator<(const Key& other) const { return time < other.time; }
};

std::vector<Key> RandomKeys()
{
    // The fixed seed gives both sort benchmarks the same sequence of keys, so they sort identical
    // input.
    std::mt19937 random(7);
    std::vector<Key> keys(kElements);
    for (int i = 0; i < kElements; ++i)
        keys[i] = Key{int(random()), i};
    return keys;
}

void ArraySortKeys(benchmark::State& state)
{
    std::vector<Key> source = RandomKeys();
    Array<Key> array;
    // SetCount is needed here instead of Reserve: the keys are written straight through GetData(),
    // and Sort covers only the elements within the count.
    array.SetCount(kElements);
    for (auto _ : state)
    {
        // Restores the random order before each sort; without it, every iteration after the first
        // would sort sorted keys. The copy is timed, but on both sides alike.
        std::copy(source.begin(), source.end(), array.GetData());
        array.Sort();
        benchmark::DoNotOptimize(array.GetData());
    }
}
BENCHMARK(ArraySortKeys);

void VectorSortKeys(benchmark::State& state)
{
    std::vector<Key> source = RandomKeys();
    std::vector<Key> vector(kElements);
    for (auto _ : state)
    {
        std::copy(source.begin(), source.end(), vector.begin());
        std::sort(vector.begin(), vector.end());
        benchmark::DoNotOptimize(vector.data());
    }
}
BENCHMARK(VectorSortKeys);

void ArrayAddStrings(benchmark::State& state)
{
    String text("textures/corridor/wall_diffuse.png");
    for (auto _ : state)
    {
        Array<String> array;
        for (int i = 0; i < 10000; ++i)
            array.Add(text);
        benchmark::DoNotOptimize(array.GetData());
    }
}
BENCHMARK(ArrayAddStrings);

void VectorAddStrings(benchmark::State& state)
{
    // At 34 characters the text is too long for the inline buffer of the common standard
    // libraries, so each stored copy needs its own allocation.
    std::string text("textures/corridor/wall_diffuse.png");
    for (auto _ : state)
    {
        std::vector<std::string> vector;
        for (int i = 0; i < 10000; ++i)
            vector.push_back(text);
        benchmark::DoNotOptimize(vector.data());
    }
}
BENCHMARK(VectorAddStrings);

// Strings of 8 characters fit the standard string's inline buffer, those of 40 do not.
const char* TextOfLength(int length)
{
    static const char text[] = "scene/corridor/corridor.dae{Path=corridor}/more/text/to/cut/from";
    // Returns the tail of the text, so the terminator comes along and no copy is made. The text
    // has 64 characters; length 8 starts at 64 - 8 = 56 and gives "cut/from". The length must lie
    // between 0 and 64.
    return text + (sizeof text - 1 - length);
}

void StringCopy(benchmark::State& state)
{
    String text(TextOfLength(int(state.range(0))));
    for (auto _ : state)
    {
        String copy(text);
        benchmark::DoNotOptimize(copy.GetCString());
    }
}
BENCHMARK(StringCopy)->Arg(8)->Arg(40);

void StdStringCopy(benchmark::State& state)
{
    std::string text(TextOfLength(int(state.range(0))));
    for (auto _ : state)
    {
        std::string copy(text);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(StdStringCopy)->Arg(8)->Arg(40);

void StringConcatenate(benchmark::State& state)
{
    String left(TextOfLength(int(state.range(0)))), right(TextOfLength(int(state.range(0))));
    for (auto _ : state)
    {
        String joined = left + right;
        benchmark::DoNotOptimize(joined.GetCString());
    }
}
// Two pieces of 4 join to 8 characters, two of 40 to 80. For the standard string the first result
// fits inline and the second does not.
BENCHMARK(StringConcatenate)->Arg(4)->Arg(40);

void StdStringConcatenate(benchmark::State& state)
{
    std::string left(TextOfLength(int(state.range(0)))), right(TextOfLength(int(state.range(0))));
    for (auto _ : state)
    {
        std::string joined = left + right;
        benchmark::DoNotOptimize(joined.data());
    }
}
BENCHMARK(StdStringConcatenate)->Arg(4)->Arg(40);

void StringAppend(benchmark::State& state)
{
    String piece("node");
    for (auto _ : state)
    {
        // Starts empty in each iteration and ends at 16 * 4 = 64 characters, so the growth on the
        // way is part of the measurement.
        String path;
        for (int i = 0; i < 16; ++i)
            path += piece;
        benchmark::DoNotOptimize(path.GetCString());
    }
}
BENCHMARK(StringAppend);

void StdStringAppend(benchmark::State& state)
{
    std::string piece("node");
    for (auto _ : state)
    {
        std::string path;
        for (int i = 0; i < 16; ++i)
            path += piece;
        benchmark::DoNotOptimize(path.data());
    }
}
BENCHMARK(StdStringAppend);

// The hash of a text seen for the first time: build the string and hash it.
void StringHashNew(benchmark::State& state)
{
    const char* text = TextOfLength(int(state.range(0)));
    for (auto _ : state)
    {
        // Built anew in each iteration, because a string that lived on would keep its hash and the
        // computation would be measured only once.
        String key(text);
        benchmark::DoNotOptimize(key.GetHash());
    }
}
BENCHMARK(StringHashNew)->Arg(8)->Arg(40);

void StdStringHashNew(benchmark::State& state)
{
    const char* text = TextOfLength(int(state.range(0)));
    std::hash<std::string> hash;
    for (auto _ : state)
    {
        std::string key(text);
        benchmark::DoNotOptimize(hash(key));
    }
}
BENCHMARK(StdStringHashNew)->Arg(8)->Arg(40);

// Repeated lookups of one key: the string keeps its hash, the standard one hashes again.
void StringHashRepeated(benchmark::State& state)
{
    String key(TextOfLength(int(state.range(0))));
    for (auto _ : state)
    {
        // Makes the compiler treat the key as possibly changed, so it cannot move the hash out of
        // the loop and reuse one result.
        benchmark::DoNotOptimize(key);
        benchmark::DoNotOptimize(key.GetHash());
    }
}
BENCHMARK(StringHashRepeated)->Arg(8)->Arg(40);

void StdStringHashRepeated(benchmark::State& state)
{
    std::string key(TextOfLength(int(state.range(0))));
    std::hash<std::string> hash;
    for (auto _ : state)
    {
        // Needed as above: the hash of an unchanged key could otherwise be computed once for the
        // whole loop.
        benchmark::DoNotOptimize(key);
        benchmark::DoNotOptimize(hash(key));
    }
}
BENCHMARK(StdStringHashRepeated)->Arg(8)->Arg(40);

} // namespace
