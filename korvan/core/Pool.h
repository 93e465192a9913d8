// Pool: hands out single slots from blocks of a fixed number of elements, for container nodes.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/Exception.h"
#include "korvan/core/Object.h"

#include <cstdint>

namespace Korvan
{

// Slots are handed out strictly in order and never reused: a block goes back to the heap as a whole once
// every slot it handed out has been freed. Slots are default-constructed with their block and destroyed
// with it; Allocate and Free run no constructor or destructor on the single slot.
template <typename T> class Pool : public Object
{
public:
    explicit Pool(int blockSize) : nextIndex(blockSize), blockSize(blockSize) {}
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    virtual ~Pool()
    {
        for (int i = 0; i < blocks.GetCount(); i++)
        {
            delete[] blocks[i];
            delete[] freedMasks[i];
        }
    }

    T* Allocate()
    {
        if (nextIndex == blockSize || blocks.GetCount() == 0)
            OpenBlock();
        int last = blocks.GetCount() - 1;
        T* slot = blocks[last] + nextIndex;
        liveCounts[last]++;
        nextIndex++;
        return slot;
    }

    // Gives back a slot handed out by this pool. Anything else (an address outside the blocks, one that is
    // not a slot boundary, a slot not yet handed out or one already freed) throws and changes nothing.
    void Free(T* p)
    {
        // Full address values: a truncated comparison would let slots of distinct blocks alias.
        std::uintptr_t address = reinterpret_cast<std::uintptr_t>(p);
        int count = blocks.GetCount();
        for (int i = 0; i < count; i++)
        {
            std::uintptr_t start = reinterpret_cast<std::uintptr_t>(blocks[i]);
            if (address < start || address - start >= sizeof(T) * static_cast<std::uintptr_t>(blockSize))
                continue;
            std::uintptr_t offset = address - start;
            int slot = static_cast<int>(offset / sizeof(T));
            std::uint32_t bit = std::uint32_t(1) << (slot % 32);
            std::uint32_t& word = freedMasks[i][slot / 32];
            if (offset % sizeof(T) != 0 || (i == count - 1 && slot >= nextIndex) || (word & bit) != 0)
                throw Exception("Pool::Free(): Invalid pool pointer");
            word |= bit;
            if (--liveCounts[i] == 0)
                ReleaseBlock(i);
            return;
        }
        throw Exception("Pool::Free(): Invalid pool pointer");
    }

    int GetBlockSize() const { return blockSize; }
    int GetBlockCount() const { return blocks.GetCount(); }
    // The first slot of block index, oldest first.
    const T* GetBlock(int index) const { return blocks[index]; }
    int GetLiveCount(int index) const { return liveCounts[index]; }
    int GetNextIndex() const { return nextIndex; }

private:
    void OpenBlock()
    {
        // Every allocation is undone when a later one fails, so a failure leaves every field as it was.
        T* block = new T[blockSize];
        std::uint32_t* mask = nullptr;
        int added = 0;
        try
        {
            mask = new std::uint32_t[(blockSize + 31) / 32]();
            blocks.Add(block);
            added++;
            liveCounts.Add(0);
            added++;
            freedMasks.Add(mask);
        }
        catch (...)
        {
            if (added > 0)
                blocks.Pop();
            if (added > 1)
                liveCounts.Pop();
            delete[] mask;
            delete[] block;
            throw;
        }
        nextIndex = 0;
    }

    void ReleaseBlock(int index)
    {
        bool newest = index == blocks.GetCount() - 1;
        delete[] blocks[index];
        delete[] freedMasks[index];
        blocks.RemoveAt(index);
        liveCounts.RemoveAt(index);
        freedMasks.RemoveAt(index);
        // The block now last is full; continuing in it would hand out its slots a second time.
        if (newest)
            nextIndex = blockSize;
    }

    Array<T*> blocks;
    Array<int> liveCounts;
    int nextIndex;
    int blockSize;
    // Per block, one bit per slot set once the slot has been freed, so that a second free is refused.
    Array<std::uint32_t*> freedMasks;
};

} // namespace Korvan
