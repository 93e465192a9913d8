// Tests of resource handles: binding by descriptor, wrapping, copying, assignment and the references held.
#include "korvan2utils/resources/Resource.h"

#include "ResourceTestSupport.h"

#include <gtest/gtest.h>

using namespace KorvanTest;

namespace
{

using CountedResource = Resource<Counted, ResourceTypeScene>;

// Checks how a resource handle obtains, shares and gives up its object. Handles made from a
// descriptor fetch it through a proxy and hold a reference to both; handles around an existing
// object hold only that object. The fixture's proxy is the first one created and so becomes the
// global one that plain descriptors use, and its service loads anything but "broken". Handles must
// be gone before TearDown, since one left over would keep the proxy and its cached objects alive.
class ResourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Counted::alive = 0;
        // Created on the heap because handles share its ownership through references.
        proxy = new ResourceProxy();
        Register(*proxy, "Scenes", {ResourceTypeScene},
                 [](ResourceType, String d, ResourceProxy*) -> Object*
                 {
                     if (d == "broken")
                         throw Exception("cannot read");
                     return new Counted(d.GetCString());
                 });
    }
    void TearDown() override
    {
        proxy->Release();
        EXPECT_EQ(Counted::alive, 0);
    }
    ResourceProxy* proxy = nullptr;
};

// Handles with equal descriptors get one object from the cache, whether built from a C string or a
// String.
TEST_F(ResourceTest, HandlesOfOneDescriptorShareTheCachedObject)
{
    CountedResource a("level.dae");
    CountedResource b(String("level.dae"));
    ASSERT_TRUE(a.IsValid());
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(a.Get()->tag, "level.dae");
    // The cache's reference plus one per handle.
    EXPECT_EQ(a.Get()->GetReferenceCount(), 3);
    {
        // Copying adds a reference to the object, which goes again at the end of the scope.
        CountedResource copy(a);
        EXPECT_EQ(a.Get()->GetReferenceCount(), 4);
    }
    EXPECT_EQ(a.Get()->GetReferenceCount(), 3);
    // Each handle holds the proxy too.
    EXPECT_EQ(proxy->GetReferenceCount(), 3);
}

TEST_F(ResourceTest, HandleOnAnExplicitProxyDoesNotNeedTheGlobal)
{
    // The fixture's proxy existed first and stays the global one.
    ResourceProxy* other = new ResourceProxy();
    Register(*other, "Other", {ResourceTypeScene}, MakesCounted());
    {
        CountedResource onOther(other, "x");
        CountedResource onGlobal("x");
        // The descriptors are equal, but each proxy has its own cache.
        EXPECT_NE(onOther.Get(), onGlobal.Get());
        // The test's reference and the one held by onOther.
        EXPECT_EQ(other->GetReferenceCount(), 2);
    }
    // The handle let go of its proxy.
    EXPECT_EQ(other->GetReferenceCount(), 1);
    other->Release();
}

TEST_F(ResourceTest, SelfAssignmentKeepsEverything)
{
    CountedResource a("level.dae");
    Counted* object = a.Get();
    a = a;
    ASSERT_TRUE(a.IsValid());
    EXPECT_EQ(a.Get(), object);
    // The cache and the handle, as before the assignment.
    EXPECT_EQ(object->GetReferenceCount(), 2);
    EXPECT_EQ(proxy->GetReferenceCount(), 2);
}

TEST_F(ResourceTest, FailedDescriptorAssignmentKeepsThePreviousObject)
{
    CountedResource a("level.dae");
    Counted* object = a.Get();
    try
    {
        // The new object must be loaded before the old one is given up, or a failure would leave
        // the handle without an object.
        a = "broken";
        FAIL() << "the assignment should throw";
    }
    catch (Exception& e)
    {
        EXPECT_STREQ(e.GetMessage().GetCString(),
                     "Descriptor 'broken' could not be converted to an object: \nScenes: cannot read\n");
    }
    EXPECT_EQ(a.Get(), object);
    EXPECT_EQ(object->GetReferenceCount(), 2);

    a = "other.dae";
    EXPECT_EQ(a.Get()->tag, "other.dae");
    // The handle let go of the first object, and only the cache still holds it.
    EXPECT_EQ(object->GetReferenceCount(), 1);
}

TEST_F(ResourceTest, WrappedObjectsAndEmptyHandles)
{
    CountedResource empty;
    EXPECT_FALSE(empty.IsValid());
    // The cast selects the constructor that takes an object; wrapping null gives an empty handle.
    CountedResource wrappedNull(static_cast<Counted*>(nullptr));
    EXPECT_FALSE(wrappedNull.IsValid());
    for (CountedResource* handle : {&empty, &wrappedNull})
    {
        try
        {
            handle->Get();
            FAIL() << "reading an empty handle should throw";
        }
        catch (Exception& e)
        {
            EXPECT_STREQ(e.GetMessage().GetCString(), "Accessing uninitialized resource");
        }
        EXPECT_THROW(handle->Check(), Exception);
    }

    Counted* own = new Counted("own");
    {
        CountedResource wrapped(own);
        // The handle adds its own reference and does not take over the test's.
        EXPECT_EQ(own->GetReferenceCount(), 2);
        EXPECT_EQ(wrapped.Get(), own);
        // Equality is by object, whatever the descriptors.
        CountedResource bound("level.dae");
        CountedResource alsoOwn(own);
        EXPECT_TRUE(wrapped == alsoOwn);
        EXPECT_FALSE(wrapped == bound);

        // Assigning a wrapping handle to a bound one takes its object; the proxy goes with the wrapper's.
        bound = wrapped;
        EXPECT_EQ(bound.Get(), own);
        // Only the fixture's reference is left, so bound gave up the proxy when it took over a
        // wrapped object.
        EXPECT_EQ(proxy->GetReferenceCount(), 1);

        // A descriptor turns a wrapping handle into one bound on the global proxy.
        wrapped = "level.dae";
        EXPECT_EQ(wrapped.Get()->tag, "level.dae");
        EXPECT_EQ(proxy->GetReferenceCount(), 2);
    }
    // All the handles are destroyed, and each returned the reference it had on the object.
    EXPECT_EQ(own->GetReferenceCount(), 1);
    own->Release();
}

// Uses no fixture, because the fixture's proxy would become the global one that must be absent
// here.
TEST(ResourceWithoutProxyTest, DescriptorsNeedAGlobalProxy)
{
    try
    {
        Resource<Counted, ResourceTypeScene> handle("x");
        FAIL() << "constructing by descriptor without a proxy should throw";
    }
    catch (Exception& e)
    {
        EXPECT_STREQ(e.GetMessage().GetCString(), "No global ResourceProxy set");
    }
    Resource<Counted, ResourceTypeScene> handle;
    EXPECT_THROW(handle = "x", Exception);
    // The failed assignment leaves the handle empty as it was.
    EXPECT_FALSE(handle.IsValid());
}

} // namespace
