// The engine's last-in, first-out container: a thin layer over an Array whose last element is the top.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/Object.h"

namespace Korvan
{

template <class T> class Stack : public Object
{
public:
    Stack() {}
    virtual ~Stack() {}

    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;

    void Push(T value) { items.Add(std::move(value)); }
    T Pop() { return items.Pop(); }
    T& Peek() { return items.GetLast(); }
    const T& Peek() const { return items.GetLast(); }
    bool IsEmpty() const { return items.GetCount() == 0; }
    // The depth, and the elements by index from the bottom (0) up: the resource proxy's services read
    // the parameters of every load in progress this way.
    int GetCount() const { return items.GetCount(); }
    T& operator[](int index) { return items[index]; }
    const T& operator[](int index) const { return items[index]; }

    void SetTop(T value)
    {
        if (items.GetCount() == 0)
            items.AddEmpty();
        items.GetLast() = std::move(value);
    }

    // Pushes a copy of the top, or the element type's default value on an empty stack.
    void Duplicate()
    {
        if (items.GetCount() == 0)
            items.AddEmpty();
        else
            items.Add(items.GetLast());
    }

private:
    Array<T> items;
};

} // namespace Korvan
