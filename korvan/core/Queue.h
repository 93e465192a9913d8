// Queue: the first-in, first-out list whose nodes come from a pool of its own.
#pragma once

#include "korvan/core/Exception.h"
#include "korvan/core/Pool.h"

namespace Korvan
{

// Nodes still queued when the queue dies are released with their pool blocks.
template <typename T> class Queue
{
public:
    struct Node
    {
        Node() : next(nullptr), value() {}

        Node* next;
        T value;
    };

    Queue() : pool(256), head(nullptr), tail(nullptr) {}
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    void Enqueue(T value)
    {
        Node* node = pool.Allocate();
        node->value = value;
        node->next = nullptr;
        if (tail != nullptr)
            tail->next = node;
        else
            head = node;
        tail = node;
    }

    // Throws on an empty queue, which is left unchanged.
    T Dequeue()
    {
        if (head == nullptr)
            throw Exception("Queue::Dequeue(): Queue is empty");
        Node* node = head;
        head = node->next;
        if (head == nullptr)
            tail = nullptr;
        T value = node->value;
        pool.Free(node);
        return value;
    }

    bool IsEmpty() const { return head == nullptr; }

    const Pool<Node>& GetPool() const { return pool; }

private:
    Pool<Node> pool;
    Node* head;
    Node* tail;
};

} // namespace Korvan
