// Tests of the resource proxy: descriptor blocks, caching, the order services are asked in, the composed
// error, the parameter stack, anonymous assets, reload, collection, the dump and the held objects.
#include "korvan2utils/resources/ResourceProxy.h"

#include "ResourceTestSupport.h"
#include "tests/MessageOf.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

using namespace KorvanTest;

namespace
{

// Drives a real ResourceProxy through services whose behaviour each test scripts, then checks what
// those services were asked, which object came back, how many references it has and what Dump
// prints. A request travels from Get or Load to the services registered for its type, with the
// parameters from the descriptor's block on the proxy's stack meanwhile; Get also keeps the result
// in the cache. The tests share the static count Counted::alive, which is zeroed before each test
// and must be zero again after it. A test must therefore give back each reference it takes, while
// its local proxy gives back the cached ones when it is destroyed.
class ResourceProxyTest : public ::testing::Test
{
protected:
    // Starts each test from zero, so an asset leaked by one test is not counted against the next.
    void SetUp() override { Counted::alive = 0; }
    // Runs after the test body has returned, so a proxy local to the body is already destroyed and
    // its cache with it.
    void TearDown() override { EXPECT_EQ(Counted::alive, 0) << "an asset outlived its proxy"; }
};

// One descriptor with the body and the parameters it must split into.
struct DescriptorCase
{
    const char* descriptor;
    const char* body;
    // In the order they lie on the parameter stack, bottom first, which is also their order in the
    // block.
    std::vector<std::string> parameters;
};

// Checks each row twice: through Load, where the service records what it was given, and through
// ParseDescriptor directly.
TEST_F(ResourceProxyTest, DescriptorBlocksReachServicesAsBodyAndParameters)
{
    // A block counts only when the text ends in '}' and has a '{' before it, and it starts at the
    // last '{': "a{b}{c}" gives body "a{b}" and parameter "c", while "a{b" and "a}" stay whole.
    // Inside the block ';' separates parameters, surrounding whitespace is trimmed and empty
    // pieces are dropped, so "f{ Path=x ; ;Path=y }" yields two. A ';' or ':' in the body has no
    // meaning here.
    const DescriptorCase cases[] = {
        {"corridor/corridor.dae{Path=corridor}", "corridor/corridor.dae", {"Path=corridor"}},
        {"f{ Path=x ; ;Path=y }", "f", {"Path=x", "Path=y"}},
        {"f{\tPath=a\r\n;;}", "f", {"Path=a"}},
        {"f{}", "f", {}},
        {"f{ ; ; }", "f", {}},
        {"{Path=x}", "", {"Path=x"}},
        {"plain.txt", "plain.txt", {}},
        {"", "", {}},
        {"a}", "a}", {}},
        {"}", "}", {}},
        {"a{b", "a{b", {}},
        {"a{b}{c}", "a{b}", {"c"}},
        {"a{b{c}", "a{b", {"c"}},
        {"a;b{c;d}", "a;b", {"c", "d"}},
        {"arial.ttf:12", "arial.ttf:12", {}},
        {"typewriter.ttf:72{Path=fonts}", "typewriter.ttf:72", {"Path=fonts"}},
        {"vs.cg:vsMain;ps.cg{Path=shaders;Mode=fast}", "vs.cg:vsMain;ps.cg", {"Path=shaders", "Mode=fast"}},
    };
    for (const DescriptorCase& c : cases)
    {
        // A new proxy for each row keeps the recorder's lists to one entry and the parameter stack
        // empty at the start.
        ResourceProxy proxy;
        // The returned pointer stays usable only while the proxy lives, because Register has
        // already dropped the creation reference.
        ScriptedService* service = Register(proxy, "Recorder", {ResourceTypeScene}, MakesCounted());
        // Load leaves nothing in the cache, so the Release below frees the asset.
        Object* object = proxy.Load(ResourceTypeScene, c.descriptor);
        object->Release();
        // Must stop the test on failure, since the next two lines read element 0.
        ASSERT_EQ(service->bodies.size(), 1u) << c.descriptor;
        EXPECT_EQ(service->bodies[0], c.body) << c.descriptor;
        EXPECT_EQ(service->parameterSnapshots[0], c.parameters) << c.descriptor;
        // The block's parameters are on the stack only during the load and are gone once it
        // returns.
        EXPECT_TRUE(proxy.GetParameters().IsEmpty()) << c.descriptor;

        String body;
        Array<String> parameters;
        ResourceProxy::ParseDescriptor(c.descriptor, body, parameters);
        EXPECT_STREQ(body.GetCString(), c.body);
        // Equal counts are a precondition of the loop below, which indexes both lists with one
        // counter.
        ASSERT_EQ(parameters.GetCount(), static_cast<int>(c.parameters.size())) << c.descriptor;
        for (int i = 0; i < parameters.GetCount(); ++i)
            EXPECT_EQ(parameters[i].GetCString(), c.parameters[i]) << c.descriptor;
    }
}

// The cache key is the type together with the full descriptor text, block included and letter case
// respected; changing any of them causes a new load.
TEST_F(ResourceProxyTest, CachesByTypeAndWholeDescriptor)
{
    ResourceProxy proxy;
    ScriptedService* service =
        Register(proxy, "Maker", {ResourceTypeInputStream, ResourceTypeBuffer}, MakesCounted());

    Object* first = proxy.Get(ResourceTypeInputStream, "a.txt");
    Object* second = proxy.Get(ResourceTypeInputStream, "a.txt");
    EXPECT_EQ(first, second);
    EXPECT_EQ(service->bodies.size(), 1u);
    // The cache's reference and one for each caller.
    EXPECT_EQ(first->GetReferenceCount(), 3);

    // The same service and descriptor under another type still give a separate object.
    Object* buffer = proxy.Get(ResourceTypeBuffer, "a.txt");
    EXPECT_NE(buffer, first);
    Object* upper = proxy.Get(ResourceTypeInputStream, "A.txt");
    EXPECT_NE(upper, first);
    // Both descriptors have the body "a.txt", so only the block tells them apart in the cache.
    Object* withX = proxy.Get(ResourceTypeInputStream, "a.txt{Path=x}");
    Object* withY = proxy.Get(ResourceTypeInputStream, "a.txt{Path=y}");
    EXPECT_NE(withX, withY);
    EXPECT_NE(withX, first);
    // Six calls to Get made five loads, because the second "a.txt" came from the cache. The
    // service receives the body without its block, which is why "a.txt" appears four times.
    EXPECT_EQ(service->bodies, (std::vector<std::string>{"a.txt", "a.txt", "A.txt", "a.txt", "a.txt"}));
    EXPECT_EQ(service->parameterSnapshots[3], std::vector<std::string>{"Path=x"});
    EXPECT_EQ(service->parameterSnapshots[4], std::vector<std::string>{"Path=y"});
    // A cache hit also hands out a reference, which the next line returns; the one taken with
    // withY is still owed to the loop below.
    EXPECT_EQ(proxy.Get(ResourceTypeInputStream, "a.txt{Path=y}"), withY);
    withY->Release();

    // One release for each Get. The variables first and second point to the same object, and it is
    // listed twice because two references were taken.
    for (Object* object : {first, second, buffer, upper, withX, withY})
        object->Release();
}

// Load asks the service on each call and hands the caller the sole reference, so the two results
// differ and each has a count of 1.
TEST_F(ResourceProxyTest, LoadCachesNothing)
{
    ResourceProxy proxy;
    ScriptedService* service = Register(proxy, "Maker", {ResourceTypeString}, MakesCounted());
    Object* a = proxy.Load(ResourceTypeString, "x");
    Object* b = proxy.Load(ResourceTypeString, "x");
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetReferenceCount(), 1);
    EXPECT_EQ(service->bodies.size(), 2u);
    // The header alone means that the cache has no records.
    EXPECT_STREQ(proxy.Dump().GetCString(), "Index\tRefCount\tType\tDescriptor\n");
    a->Release();
    b->Release();
}

TEST_F(ResourceProxyTest, ServicesAreAskedFromTheLastRegisteredToTheFirst)
{
    ResourceProxy proxy;
    std::vector<std::string> asked;
    // Builds a service function that notes its name and then refuses. The name is captured by
    // value because the returned lambda outlives this call; the list is captured by reference so
    // that all three services write to the same one.
    auto fails = [&asked](const char* name)
    {
        return [&asked, name](ResourceType, String, ResourceProxy*) -> Object*
        {
            asked.push_back(name);
            throw Exception(String(name) + " refused");
        };
    };
    Register(proxy, "First", {ResourceTypeTexture2D}, fails("First"));
    Register(proxy, "Second", {ResourceTypeTexture2D},
             [&asked](ResourceType, String d, ResourceProxy*) -> Object*
             {
                 asked.push_back("Second");
                 return new Counted(d.GetCString());
             });
    Register(proxy, "Third", {ResourceTypeTexture2D}, fails("Third"));

    // "Third" throws, the proxy moves on to "Second", and its object is returned; the earlier
    // refusal does not reach the caller.
    Object* object = proxy.Get(ResourceTypeTexture2D, "t.png");
    EXPECT_EQ(static_cast<Counted*>(object)->tag, "t.png");
    // The first success ends the search: the earliest service is never asked.
    EXPECT_EQ(asked, (std::vector<std::string>{"Third", "Second"}));
    object->Release();
}

TEST_F(ResourceProxyTest, FailureListsEveryServiceInTheOrderAsked)
{
    ResourceProxy proxy;
    Register(proxy, "Early", {ResourceTypeBitmap2D}, Fails("Not a PNG"));
    Register(proxy, "Silent", {ResourceTypeBitmap2D}, ReturnsNull());
    Register(proxy, "Late", {ResourceTypeBitmap2D}, Fails("Not a JPEG"));

    // Caught by hand because both the code and the full text of the exception are checked.
    try
    {
        proxy.Get(ResourceTypeBitmap2D, "img.bin{Path=textures}");
        FAIL() << "the load should fail";
    }
    catch (Exception& e)
    {
        EXPECT_EQ(e.GetCode(), 0);
        // The message quotes the whole descriptor, block included, then gives one line per service
        // with the last registered first. A service that returns null counts as failed and gets a
        // fixed text, since it supplied none of its own.
        EXPECT_STREQ(e.GetMessage().GetCString(),
                     "Descriptor 'img.bin{Path=textures}' could not be converted to an object: \n"
                     "Late: Not a JPEG\n"
                     "Silent: Service behaved incorrectly\n"
                     "Early: Not a PNG\n");
    }
    // A failed load takes its parameters off the stack again and leaves no record in the cache.
    EXPECT_TRUE(proxy.GetParameters().IsEmpty());
    EXPECT_STREQ(proxy.Dump().GetCString(), "Index\tRefCount\tType\tDescriptor\n");
}

TEST_F(ResourceProxyTest, TypeWithoutServicesFailsBeforeAnythingIsPushed)
{
    ResourceProxy proxy;
    Register(proxy, "Maker", {ResourceTypeScene}, MakesCounted());
    // The only service handles scenes, so no service is asked and the message is this short one
    // instead of the composed list.
    EXPECT_EQ(MessageOf([&] { proxy.Get(ResourceTypeRichText, "x{Path=a}"); }),
              "No service could load the given type");
    EXPECT_TRUE(proxy.GetParameters().IsEmpty());
}

// A scene loads a document, which loads a stream, all through one proxy and one parameter stack.
// Parameters of an outer load stay visible to the inner ones, and those of an inner load vanish
// when it returns.
TEST_F(ResourceProxyTest, NestedLoadsSeeTheOuterParametersBelowTheirOwn)
{
    ResourceProxy proxy;
    ScriptedService* streams = Register(proxy, "Streams", {ResourceTypeInputStream}, MakesCounted());
    ScriptedService* documents = Register(proxy, "Documents", {ResourceTypeXmlDocument},
                                          [](ResourceType, String body, ResourceProxy* p) -> Object*
                                          {
                                              // The body carries no block, so this load pushes
                                              // nothing and the stream service sees the same two
                                              // parameters as the document service.
                                              Object* input = p->Get(ResourceTypeInputStream, body);
                                              // The cache holds its own reference, so the stream
                                              // survives this and still shows in the dump.
                                              input->Release();
                                              return new Counted("document");
                                          });
    std::vector<std::string> duringScene;
    Register(proxy, "Scenes", {ResourceTypeScene},
             [&](ResourceType, String body, ResourceProxy* p) -> Object*
             {
                 Object* document = p->Get(ResourceTypeXmlDocument, body + String("{Mode=inner}"));
                 document->Release();
                 // Read after the nested load has returned, to show that "Mode=inner" is gone
                 // while the scene's own parameter remains.
                 Stack<String>& parameters = p->GetParameters();
                 for (int i = 0; i < parameters.GetCount(); ++i)
                     duringScene.push_back(parameters[i].GetCString());
                 return new Counted("scene");
             });

    Object* scene = proxy.Get(ResourceTypeScene, "corridor/corridor.dae{Path=corridor}");
    EXPECT_EQ(duringScene, std::vector<std::string>{"Path=corridor"});
    // The outer parameter lies at the bottom and the inner one above it.
    EXPECT_EQ(documents->parameterSnapshots[0], (std::vector<std::string>{"Path=corridor", "Mode=inner"}));
    EXPECT_EQ(streams->parameterSnapshots[0], (std::vector<std::string>{"Path=corridor", "Mode=inner"}));
    EXPECT_EQ(streams->bodies[0], "corridor/corridor.dae");
    // An asset gets its record when its load is complete, so the innermost comes first in the
    // dump: stream 0, document 1, scene 2. The scene counts 2 for the cache and this test; the
    // others count 1 for the cache alone.
    EXPECT_TRUE(proxy.GetParameters().IsEmpty());
    // Each nested asset is cached under its own descriptor, the block its own.
    EXPECT_STREQ(proxy.Dump().GetCString(), "Index\tRefCount\tType\tDescriptor\n"
                                            "0\t1\tInputStream\tcorridor/corridor.dae\n"
                                            "1\t1\tXmlDocument\tcorridor/corridor.dae{Mode=inner}\n"
                                            "2\t2\tScene\tcorridor/corridor.dae{Path=corridor}\n");
    scene->Release();
}

TEST_F(ResourceProxyTest, ParameterStackIsRestoredWhateverTheServiceThrows)
{
    ResourceProxy proxy;
    Register(proxy, "Odd", {ResourceTypeScene},
             [](ResourceType, String, ResourceProxy*) -> Object* { throw std::runtime_error("not ours"); });
    // An exception of a foreign type passes through unchanged instead of becoming a line in the
    // composed message, yet the three pushed parameters are still removed.
    EXPECT_THROW(proxy.Get(ResourceTypeScene, "s{a;b;c}"), std::runtime_error);
    EXPECT_TRUE(proxy.GetParameters().IsEmpty());

    // An entry the caller pushed must survive a failing load, so the proxy may remove only what
    // the load itself added and not clear the stack.
    proxy.GetParameters().Push("Path=kept");
    Register(proxy, "Refuses", {ResourceTypeProgram}, Fails("no"));
    EXPECT_THROW(proxy.Get(ResourceTypeProgram, "p{Path=x}"), Exception);
    ASSERT_EQ(proxy.GetParameters().GetCount(), 1);
    EXPECT_STREQ(proxy.GetParameters()[0].GetCString(), "Path=kept");
    proxy.GetParameters().Pop();
}

TEST_F(ResourceProxyTest, AnonymousAssetsGetUniqueDigitNames)
{
    ResourceProxy proxy;
    Counted* element = new Counted("element");
    std::set<std::string> names;
    for (int i = 0; i < 200; ++i)
    {
        // The same object is registered 200 times, and each record takes a reference of its own.
        String name = proxy.AddAnonymous(ResourceTypeXmlElement, element);
        std::string text = name.GetCString();
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos) << text;
        names.insert(text);
    }
    // Registrations follow each other within one millisecond; every one still has its own name.
    EXPECT_EQ(names.size(), 200u);
    // 200 records and the reference from creation.
    EXPECT_EQ(element->GetReferenceCount(), 201);

    String name(names.begin()->c_str());
    // The generated name works as a descriptor. No service is registered here, so the object can
    // only come from the cache.
    Object* found = proxy.Get(ResourceTypeXmlElement, name);
    EXPECT_EQ(found, element);
    found->Release();
    // The type is part of the key for anonymous assets too: the same name under another type
    // misses the cache, and no service can load it.
    EXPECT_EQ(MessageOf([&] { proxy.Get(ResourceTypeXmlDocument, name); }),
              "No service could load the given type");
    element->Release();
}

TEST_F(ResourceProxyTest, ReloadLoadsAnewAndKeepsTheOldRecordUntilCollected)
{
    ResourceProxy proxy;
    int loads = 0;
    Register(proxy, "Maker", {ResourceTypeProgram},
             [&loads](ResourceType, String, ResourceProxy*) -> Object*
             { return new Counted("load " + std::to_string(++loads)); });

    Object* old = proxy.Get(ResourceTypeProgram, "p.cg");
    // Reload uses up the caller's reference to the old object, so the test never releases old
    // itself. The pointer stays valid for the comparison below because the old record still holds
    // a reference.
    Object* fresh = proxy.Reload(old, ResourceTypeProgram, "p.cg");
    ASSERT_NE(fresh, old);
    EXPECT_EQ(static_cast<Counted*>(fresh)->tag, "load 2");
    // Both records have the same type and descriptor; from now on Get must find the new one.
    Object* again = proxy.Get(ResourceTypeProgram, "p.cg");
    EXPECT_EQ(again, fresh);
    again->Release();
    // Record 0 is the old object, held by the cache alone; record 1 is the new one, held by the
    // cache and by fresh.
    EXPECT_STREQ(proxy.Dump().GetCString(), "Index\tRefCount\tType\tDescriptor\n"
                                            "0\t1\tProgram\tp.cg\n"
                                            "1\t2\tProgram\tp.cg\n");
    EXPECT_EQ(Counted::alive, 2);
    // Drops the old object, whose only reference is the cache's; the new one is still in use and
    // moves up to index 0.
    proxy.Collect();
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_STREQ(proxy.Dump().GetCString(), "Index\tRefCount\tType\tDescriptor\n"
                                            "0\t2\tProgram\tp.cg\n");
    fresh->Release();
}

// An asset that holds another cached asset, as a scene holds its textures.
class Holder : public Counted
{
public:
    // Takes over the caller's reference without adding one; the destructor gives it back.
    explicit Holder(Object* held) : Counted("holder"), held(held) {}
    ~Holder() override { held->Release(); }
    Object* held;
};

// Collect must free an asset when its references all come from cache records, and repeat, because
// freeing a holder can make the asset it held free as well.
TEST_F(ResourceProxyTest, CollectDropsWhatOnlyTheCacheHoldsInAsManyPassesAsNeeded)
{
    ResourceProxy proxy;
    Register(proxy, "Textures", {ResourceTypeTexture}, MakesCounted());
    Register(proxy, "Scenes", {ResourceTypeScene},
             [](ResourceType, String, ResourceProxy* p) -> Object*
             { return new Holder(p->Get(ResourceTypeTexture, "wall.png")); });

    Object* kept = proxy.Get(ResourceTypeTexture, "kept.png");
    // Released at once, so the scene is held by the cache alone, while "wall.png" is held by the
    // cache and by the scene.
    proxy.Get(ResourceTypeScene, "level")->Release();
    // A holder cached before what it holds: only a second pass can see that the held one is free.
    Counted* tile = new Counted("tile");
    // The creation reference of tile passes to the holder, so the test must not release tile.
    Holder* atlas = new Holder(tile);
    proxy.AddAnonymous(ResourceTypeXmlElement, atlas);
    proxy.AddAnonymous(ResourceTypeXmlElement, tile);
    proxy.AddAnonymous(ResourceTypeXmlElement, tile);
    atlas->Release();
    // One from atlas and one from each of the two records.
    EXPECT_EQ(tile->GetReferenceCount(), 3);
    // The two textures, the scene, tile and atlas.
    EXPECT_EQ(Counted::alive, 5);

    // Once atlas is gone, tile has 2 references and 2 records. It is freed only because the count
    // is compared with the number of its records and not with 1.
    proxy.Collect();
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_STREQ(proxy.Dump().GetCString(), "Index\tRefCount\tType\tDescriptor\n"
                                            "0\t2\tTexture\tkept.png\n");
    kept->Release();
    proxy.Collect();
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_STREQ(proxy.Dump().GetCString(), "Index\tRefCount\tType\tDescriptor\n");
}

// An object with fewer references than cache records shows that someone released a reference they
// did not own, and Collect reports it by throwing.
TEST_F(ResourceProxyTest, CollectReportsObjectsReleasedTooOften)
{
    ResourceProxy proxy;
    Counted* object = new Counted("over-released");
    proxy.AddAnonymous(ResourceTypeXmlElement, object);
    proxy.AddAnonymous(ResourceTypeXmlElement, object);
    // Returns the creation reference, which is correct and leaves 2 references for the 2 records.
    object->Release();
    object->Release(); // one release too many: two records, one reference left
    EXPECT_EQ(
        MessageOf([&] { proxy.Collect(); }),
        "ResourceProxy is messed up. Somebody doesn't keep track of their object reference counts properly");
    object->AddRef(); // give the records their references back for the proxy's destructor
}

TEST_F(ResourceProxyTest, DumpNamesTypesAndCountsReferences)
{
    ResourceProxy proxy;
    EXPECT_STREQ(proxy.Dump().GetCString(), "Index\tRefCount\tType\tDescriptor\n");
    // The test keeps its reference to a and gives up the one to b, so the dump must show 2 and 1.
    Counted* a = new Counted();
    Counted* b = new Counted();
    // A value that has no name in the dump is printed as question marks.
    std::string first = proxy.AddAnonymous(static_cast<ResourceType>(0x12345), a).GetCString();
    std::string second = proxy.AddAnonymous(ResourceTypeCustom, b).GetCString();
    b->Release();
    EXPECT_EQ(std::string(proxy.Dump().GetCString()), "Index\tRefCount\tType\tDescriptor\n"
                                                      "0\t2\t???????\t" +
                                                          first +
                                                          "\n"
                                                          "1\t1\tCustom\t" +
                                                          second + "\n");
    a->Release();
}

// Each getter throws when nothing has been set, so callers never receive a null pointer.
TEST_F(ResourceProxyTest, UnsetHeldObjectsThrowTheirMessages)
{
    ResourceProxy proxy;
    EXPECT_EQ(MessageOf([&] { proxy.GetGraphicsDevice(); }), "ResoruceProxy: No GraphicsDevice set");
    EXPECT_EQ(MessageOf([&] { proxy.GetSoundDevice(); }), "ResoruceProxy: No SoundDevice set");
    EXPECT_EQ(MessageOf([&] { proxy.GetFileSystem(); }), "ResoruceProxy: No FileSystem set");
    EXPECT_EQ(MessageOf([&] { proxy.GetSkin(); }), "ResoruceProxy: No GUI::Skin set");
    EXPECT_EQ(MessageOf([&] { proxy.GetStudioRoot(); }), "ResourceProxy: No Studio::Root set");
}

TEST_F(ResourceProxyTest, FileSystemIsHeldWithAReferenceAndSwappable)
{
    // The test keeps the creation reference of both file systems, so their counts can still be
    // read after the proxy has let go.
    MemoryFileSystem* first = new MemoryFileSystem();
    MemoryFileSystem* second = new MemoryFileSystem();
    {
        ResourceProxy proxy;
        proxy.SetFileSystem(first);
        EXPECT_EQ(proxy.GetFileSystem(), first);
        // The test's reference and the proxy's; GetFileSystem added none, so its result must not
        // be released.
        EXPECT_EQ(first->GetReferenceCount(), 2);
        proxy.SetFileSystem(second);
        EXPECT_EQ(first->GetReferenceCount(), 1);
        EXPECT_EQ(second->GetReferenceCount(), 2);
        // Setting the one already held keeps it alive.
        proxy.SetFileSystem(second);
        EXPECT_EQ(second->GetReferenceCount(), 2);
    }
    // The proxy's destructor returned its reference.
    EXPECT_EQ(second->GetReferenceCount(), 1);
    first->Release();
    second->Release();
}

TEST_F(ResourceProxyTest, TheFirstProxyBecomesTheGlobalOneUntilDestroyed)
{
    // Holds only if no proxy from an earlier test is still alive.
    EXPECT_EQ(MessageOf([] { ResourceProxy::GetGlobal(); }), "No global ResourceProxy set");
    {
        ResourceProxy first;
        EXPECT_EQ(ResourceProxy::GetGlobal(), &first);
        {
            ResourceProxy second;
            // Creating a second proxy does not displace the global one; only SetGlobal does.
            EXPECT_EQ(ResourceProxy::GetGlobal(), &first);
            second.SetGlobal();
            EXPECT_EQ(ResourceProxy::GetGlobal(), &second);
        }
        // Destroying the global proxy leaves none set: the role does not fall back to first,
        // although it is still alive.
        EXPECT_EQ(MessageOf([] { ResourceProxy::GetGlobal(); }), "No global ResourceProxy set");
        first.SetGlobal();
    }
    EXPECT_EQ(MessageOf([] { ResourceProxy::GetGlobal(); }), "No global ResourceProxy set");
}

TEST_F(ResourceProxyTest, DestructionReleasesCachedAssetsAndServices)
{
    Counted* outside = new Counted("outside");
    // Created by hand instead of through Register, because the test needs its own reference to
    // read the count after the proxy is gone.
    ScriptedService* service =
        new ScriptedService("Maker", {ResourceTypeScene, ResourceTypeTexture}, MakesCounted());
    {
        ResourceProxy proxy;
        proxy.AddService(service);
        // One reference per type the service is registered for.
        EXPECT_EQ(service->GetReferenceCount(), 3);
        proxy.Get(ResourceTypeScene, "a")->Release();
        proxy.Get(ResourceTypeTexture, "b")->Release();
        proxy.AddAnonymous(ResourceTypeXmlElement, outside);
        // The assets "a" and "b", held by the cache alone, and outside.
        EXPECT_EQ(Counted::alive, 3);
    }
    // Only outside is left, kept by the test's own reference.
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(outside->GetReferenceCount(), 1);
    EXPECT_EQ(service->GetReferenceCount(), 1);
    outside->Release();
    service->Release();
}

} // namespace
