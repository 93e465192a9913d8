// The engine's growable array: one contiguous block of constructed slots that grows to twice the count
// plus 10 and never shrinks; removed elements stay in their slots until overwritten.
#pragma once

#include "korvan/core/Exception.h"
#include "korvan/core/Object.h"

#include <algorithm>
#include <utility>

namespace Korvan
{

// The two failures of arrays, thrown out of line so that the element operations stay small.
[[noreturn]] void ThrowArrayEmpty();
[[noreturn]] void ThrowArrayValueMissing();

template <class T> class Array : public Object
{
public:
    Array() : items(nullptr), count(0), capacity(0) {}
    virtual ~Array() { delete[] items; }

    // Arrays are never copied; moving one (an array of arrays growing) hands its block over.
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    Array(Array&& other) noexcept
        : Object(other), items(other.items), count(other.count), capacity(other.capacity)
    {
        other.items = nullptr;
        other.count = other.capacity = 0;
    }
    Array& operator=(Array&& other) noexcept
    {
        std::swap(items, other.items);
        std::swap(count, other.count);
        std::swap(capacity, other.capacity);
        return *this;
    }

    void Reserve(int n)
    {
        // n <= 0 is already covered by capacity >= n; saying it lets the compiler see that blocks are never
        // empty.
        if (n <= 0 || capacity >= n)
            return;
        T* block = new T[n];
        // Locals, so that stores into an int block cannot be taken for writes to the count.
        T* old = items;
        const int used = count;
        try
        {
            // Element-wise move assignment in increasing order (a block copy for plain types); moving
            // hands owning handles over, for every other element type it is the plain assignment.
            std::move(old, old + used, block);
        }
        catch (...)
        {
            delete[] block;
            throw;
        }
        delete[] old;
        items = block;
        capacity = n;
    }

    int Add(T value)
    {
        const int index = count;
        if (index == capacity)
            Reserve(index * 2 + 10);
        items[index] = std::move(value);
        count = index + 1;
        return index;
    }

    int AddEmpty()
    {
        const int index = count;
        if (index == capacity)
            Reserve(index * 2 + 10);
        items[index] = T();
        count = index + 1;
        return index;
    }

    void SetCount(int n)
    {
        Reserve(n);
        count = n;
    }

    int GetCount() const { return count; }
    T& operator[](int index) { return items[index]; }
    const T& operator[](int index) const { return items[index]; }
    T* GetData() { return items; }
    const T* GetData() const { return items; }
    T& GetLast() { return items[count - 1]; }
    const T& GetLast() const { return items[count - 1]; }
    void Clear() { count = 0; }

    int IndexOf(T value) const
    {
        const T* block = items;
        const int used = count;
        for (int i = 0; i < used; ++i)
            if (block[i] == value)
                return i;
        return -1;
    }

    T RemoveAt(int index)
    {
        T* block = items;
        const int used = count;
        T removed = std::move(block[index]);
        // Assignment down one place in increasing order (a block move for plain types).
        std::move(block + index + 1, block + used, block + index);
        count = used - 1;
        return removed;
    }

    T Remove(T value)
    {
        int index = IndexOf(std::move(value));
        if (index == -1)
            ThrowArrayValueMissing();
        return RemoveAt(index);
    }

    T Pop()
    {
        const int index = count - 1;
        if (index < 0)
            ThrowArrayEmpty();
        count = index;
        return std::move(items[index]);
    }

    void Swap(int i, int j)
    {
        T temporary = std::move(items[i]);
        items[i] = std::move(items[j]);
        items[j] = std::move(temporary);
    }

    void Reverse()
    {
        int i = count;
        for (int j = 0;; ++j)
        {
            --i;
            if (!(j < i))
                break;
            Swap(j, i);
        }
    }

    void Sort() { QuickSort(0, count); }

    // Partitions around the first element; ranges of 280 or fewer go to the shell sort. The smaller side
    // is sorted by recursion and the larger one by the loop, so sorted input cannot exhaust the stack.
    void QuickSort(int first, int end)
    {
        while (end - first > 280)
        {
            int last = end - 1;
            T pivot = items[first];
            Swap(first, last);
            int store = first;
            for (int i = first; i < last; ++i)
            {
                if (items[i] < pivot)
                {
                    Swap(i, store);
                    ++store;
                }
            }
            Swap(store, last);
            if (store - first < end - (store + 1))
            {
                QuickSort(first, store);
                first = store + 1;
            }
            else
            {
                QuickSort(store + 1, end);
                end = store;
            }
        }
        ShellSort(first, end);
    }

    // Gapped insertion sort with the gap shrinking by a factor of 2.8.
    void ShellSort(int first, int end)
    {
        int gap = (end - first) / 2;
        while (gap > 0)
        {
            for (int i = first + gap; i < end; ++i)
            {
                T v = items[i];
                int j = i;
                while (j - gap >= first && v < items[j - gap])
                {
                    Swap(j, j - gap);
                    j -= gap;
                }
                items[j] = std::move(v);
            }
            if (gap < 2.8f && gap > 1)
                gap = 1;
            else
                gap = int(float(gap) / 2.8f);
        }
    }

private:
    T* items;
    int count;
    int capacity;
};

} // namespace Korvan
