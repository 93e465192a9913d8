// Queue: first in, first out over pooled nodes, and a refused dequeue of an empty queue.
#include "korvan/core/Queue.h"
#include "korvan/core/Exception.h"
#include "korvan/core/String.h"

#include <gtest/gtest.h>

using namespace Korvan;

TEST(QueueTest, ValuesComeOutInTheOrderTheyWentIn)
{
    Queue<double> queue;
    EXPECT_TRUE(queue.IsEmpty());
    queue.Enqueue(1.5);
    queue.Enqueue(2.5);
    queue.Enqueue(3.5);
    EXPECT_FALSE(queue.IsEmpty());
    EXPECT_EQ(1.5, queue.Dequeue());
    EXPECT_EQ(2.5, queue.Dequeue());
    EXPECT_EQ(3.5, queue.Dequeue());
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(0, queue.GetPool().GetBlockCount());

    // A drained queue starts again with one node that is both head and tail.
    queue.Enqueue(4.5);
    EXPECT_FALSE(queue.IsEmpty());
    queue.Enqueue(5.5);
    EXPECT_EQ(4.5, queue.Dequeue());
    EXPECT_EQ(5.5, queue.Dequeue());
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(QueueTest, DequeuingAnEmptyQueueThrowsAndLeavesItUsable)
{
    Queue<double> queue;
    for (int round = 0; round < 2; round++)
    {
        try
        {
            queue.Dequeue();
            FAIL() << "an empty queue gave a value";
        }
        catch (Exception& e)
        {
            EXPECT_STREQ("Queue::Dequeue(): Queue is empty", e.GetMessage().GetCString());
            EXPECT_EQ(0, e.GetCode());
        }
        EXPECT_TRUE(queue.IsEmpty());
        queue.Enqueue(7.0);
        EXPECT_EQ(7.0, queue.Dequeue());
    }
}

TEST(QueueTest, DrainingAFullBlockReleasesItWhileLaterValuesStayInOrder)
{
    Queue<double> queue;
    for (int i = 0; i < 300; i++)
        queue.Enqueue(i * 0.5);
    EXPECT_EQ(2, queue.GetPool().GetBlockCount());
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(i * 0.5, queue.Dequeue());
    EXPECT_EQ(1, queue.GetPool().GetBlockCount());
    for (int i = 256; i < 300; i++)
        ASSERT_EQ(i * 0.5, queue.Dequeue());
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(0, queue.GetPool().GetBlockCount());
}

TEST(QueueTest, AQueueDestroyedWithValuesReleasesThem)
{
    // The sanitizer build reports the strings' text if the blocks were not released.
    Queue<String> queue;
    for (int i = 0; i < 300; i++)
        queue.Enqueue(String("queued text"));
    EXPECT_STREQ("queued text", queue.Dequeue().GetCString());
}
