// Reference counting, exceptions, owning handles and byte buffers.
#include "korvan/core/Object.h"
#include "korvan/core/Buffer.h"
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"

#include <gtest/gtest.h>

using namespace Korvan;

namespace
{

// Counts how often instances are destroyed, so tests can see exactly when Release deletes.
class Probe : public Object
{
public:
    // The counter belongs to the test and must outlive the probe, whose destructor writes to it.
    explicit Probe(int* destroyed) : destroyed(destroyed) {}
    ~Probe() override { ++*destroyed; }
    int value = 7;

private:
    int* destroyed;
};

// A probe that owns a second one, for assignments whose old object holds the new one.
class Owner : public Object
{
public:
    // Takes over one reference to owned without calling AddRef, so the caller must have one to
    // give away.
    Owner(int* destroyed, Object* owned) : destroyed(destroyed), owned(owned) {}
    ~Owner() override
    {
        ++*destroyed;
        owned->Release();
    }

private:
    int* destroyed;
    Object* owned;
};

} // namespace

// A new object starts with one reference, its creator's. One Release therefore deletes it, and
// after an AddRef it takes two.
TEST(ObjectTest, ReleaseDeletesAtTheLastReference)
{
    int destroyed = 0;
    Probe* once = new Probe(&destroyed);
    once->Release();
    EXPECT_EQ(destroyed, 1);

    Probe* twice = new Probe(&destroyed);
    twice->AddRef();
    twice->Release();
    EXPECT_EQ(destroyed, 1);
    twice->Release();
    EXPECT_EQ(destroyed, 2);
}

TEST(ObjectTest, DeletionRunsTheMostDerivedDestructorThroughABasePointer)
{
    int destroyed = 0;
    // Held as Object*, so the counter only rises if deletion reaches the destructor of Probe.
    Object* object = new Probe(&destroyed);
    object->Release();
    EXPECT_EQ(destroyed, 1);
}

TEST(ExceptionTest, CodeAndMessage)
{
    Exception plain("plain failure");
    EXPECT_EQ(plain.GetCode(), 0);
    EXPECT_EQ(plain.GetMessage(), "plain failure");

    Exception coded(String("coded failure"), 5);
    EXPECT_EQ(coded.GetCode(), 5);
    EXPECT_EQ(coded.GetMessage(), "coded failure");
}

TEST(ExceptionTest, MessageSharesTheTextItWasBuiltFrom)
{
    String message("shared text");
    Exception e(message);
    // Both sides are plain character pointers, so this compares addresses: the message must share
    // the text, not hold an equal copy.
    EXPECT_EQ(e.GetMessage().GetCString(), message.GetCString());
}

#pragma GCC diagnostic ignored "-Wcatch-value"
TEST(ExceptionTest, ThrownByValueArrivesWithCodeAndMessage)
{
    try
    {
        throw Exception("device lost", 3);
    }
    catch (Exception e) // by value, as the engine's handlers catch
    {
        EXPECT_EQ(e.GetCode(), 3);
        EXPECT_EQ(e.GetMessage(), "device lost");
    }

    // The flag proves that the handler for the base class really ran.
    bool caughtAsObject = false;
    try
    {
        throw Exception("anything");
    }
    catch (Object&)
    {
        caughtAsObject = true;
    }
    EXPECT_TRUE(caughtAsObject);
}

TEST(ManagedTest, EmptyHandle)
{
    Managed<Probe> empty;
    EXPECT_EQ(empty.Get(), nullptr);
    EXPECT_FALSE(empty.IsValid());
    try
    {
        // The arrow operator must throw before the write takes place, so no null pointer is
        // dereferenced.
        empty->value = 1;
        FAIL() << "access through an empty handle must throw";
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(e.GetMessage(), "Managed nullpointer access attempt");
        EXPECT_EQ(e.GetCode(), 0);
    }
    EXPECT_FALSE(empty.IsValid());
}

TEST(ManagedTest, TakesOverTheCreationReferenceAndReleasesOnce)
{
    int destroyed = 0;
    {
        Managed<Probe> handle(new Probe(&destroyed));
        EXPECT_TRUE(handle.IsValid());
        EXPECT_EQ(handle->value, 7);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(ManagedTest, AssignmentReleasesTheOldObjectExactlyOnce)
{
    int first = 0, second = 0;
    Managed<Probe> handle(new Probe(&first));
    handle = new Probe(&second);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    handle = nullptr;
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(handle.IsValid());
    // Assigning null to an empty handle must not release the old object a second time.
    handle = nullptr;
    EXPECT_EQ(second, 1);
}

TEST(ManagedTest, AssigningTheHeldPointerWithAFurtherReferenceStillHoldsOne)
{
    int destroyed = 0;
    {
        Managed<Probe> handle(new Probe(&destroyed));
        for (int i = 0; i < 3; ++i)
        {
            handle->AddRef(); // the reference handed over with the pointer
            // The count goes from 2 back to 1, because the handle gives up its old reference and
            // keeps the one handed over. Skipping the assignment when the pointers are equal would
            // let the count grow with each round, and the probe would outlive the handle.
            handle = handle.Get();
            EXPECT_EQ(destroyed, 0);
            ASSERT_TRUE(handle.IsValid());
            EXPECT_EQ(handle->GetReferenceCount(), 1);
        }
        EXPECT_EQ(handle->value, 7);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(ManagedTest, AssigningAnObjectOwnedByTheOldOneTakesItFirst)
{
    int innerDestroyed = 0, ownerDestroyed = 0;
    Probe* inner = new Probe(&innerDestroyed);
    inner->AddRef(); // the owner's reference
    Managed<Object> handle(new Owner(&ownerDestroyed, inner));
    // The inner probe has two references here. Releasing the owner destroys it and drops one, so
    // the handle is left with the creation reference and the probe survives until null is
    // assigned.
    handle = inner; // brings the creation reference
    EXPECT_EQ(ownerDestroyed, 1);
    EXPECT_EQ(innerDestroyed, 0);
    handle = nullptr;
    EXPECT_EQ(innerDestroyed, 1);
}

TEST(ManagedTest, MovingAHandleHandsTheObjectOver)
{
    int destroyed = 0;
    Managed<Probe> source(new Probe(&destroyed));
    Probe* held = source.Get();
    Managed<Probe> target;
    // The reference moves along with the pointer: the source becomes empty and nothing is
    // destroyed.
    target = std::move(source);
    EXPECT_FALSE(source.IsValid());
    EXPECT_EQ(target.Get(), held);
    EXPECT_EQ(destroyed, 0);
    Managed<Probe> moved(std::move(target));
    EXPECT_EQ(moved.Get(), held);
    EXPECT_FALSE(target.IsValid());
}

TEST(BufferTest, SizeAndWritableBlock)
{
    // A size of zero is valid and gives a buffer that is released like any other.
    Buffer* empty = new Buffer(0);
    EXPECT_EQ(empty->GetSize(), 0);
    empty->Release();

    Buffer* buffer = new Buffer(300);
    EXPECT_EQ(buffer->GetSize(), 300);
    ASSERT_NE(buffer->GetData(), nullptr);
    for (int i = 0; i < 300; ++i)
        buffer->GetData()[i] = static_cast<unsigned char>(i);
    // The stored byte wraps to 299 - 256 = 43, and reading it back shows that the last of the 300
    // bytes can be written.
    EXPECT_EQ(buffer->GetData()[299], 299 % 256);
    buffer->Release();
}
