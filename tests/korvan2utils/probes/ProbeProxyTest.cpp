// Tests of the probes: creation by dotted name, the name tree, full names, the prefix search, value and
// vector handles, the frame's reset-and-write cycle and the checks on indices and handles.
#include "korvan2utils/probes/ProbeProxy.h"

#include "korvan/core/Exception.h"
#include "korvan/math/Vector3t.h"
#include "korvan/math/Vector4t.h"
#include "korvan2utils/probes/ProbeValue.h"
#include "korvan2utils/probes/ProbeVector.h"
#include "tests/MessageOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Korvan;
using namespace Korvan::Utils;

namespace
{
using KorvanTest::MessageOf;
using KorvanTest::NoException;

TEST(ProbeProxyTest, ProbesAreCreatedOnceByNameWithTheirNodes)
{
    ProbeProxy proxy;
    Probe* glow = proxy.GetProbe("Postproc.Glow");
    EXPECT_EQ(proxy.GetCount(), 1);
    EXPECT_EQ(glow->GetIndex(), 0);
    EXPECT_FLOAT_EQ(proxy.GetValue(0), 0.0f);

    // The intermediate node existed, but a probe of its own name is new: one more value and name.
    Probe* postproc = proxy.GetProbe("Postproc");
    EXPECT_EQ(proxy.GetCount(), 2);
    EXPECT_EQ(postproc->GetIndex(), 1);
    ASSERT_EQ(postproc->GetChildren().GetCount(), 1);
    EXPECT_EQ(postproc->GetChildren()[0], glow);
    ASSERT_EQ(proxy.GetRoot()->GetChildren().GetCount(), 1);
    EXPECT_EQ(proxy.GetRoot()->GetChildren()[0], postproc);

    // The same probe with or without the leading dot; another case is another probe.
    EXPECT_EQ(proxy.GetIndex("Postproc.Glow"), 0);
    EXPECT_EQ(proxy.GetIndex(".Postproc.Glow"), 0);
    EXPECT_EQ(proxy.GetProbe(".Postproc"), postproc);
    EXPECT_EQ(proxy.GetIndex("postproc.glow"), 2);
    EXPECT_EQ(proxy.GetCount(), 3);

    EXPECT_STREQ(proxy.GetName(0).GetCString(), "Postproc.Glow");
    EXPECT_STREQ(proxy.GetName(1).GetCString(), "Postproc");
    EXPECT_STREQ(proxy.GetName(2).GetCString(), "postproc.glow");
    EXPECT_STREQ(glow->GetName().GetCString(), "Glow");
}

TEST(ProbeProxyTest, FullNamesAndPaths)
{
    ProbeProxy proxy;
    Probe* b = proxy.GetProbe("A.B");
    Probe* d = proxy.GetProbe("A.C.D");
    EXPECT_STREQ(b->GetFullName().GetCString(), ".A.B");
    EXPECT_STREQ(d->GetFullName().GetCString(), ".A.C.D");
    EXPECT_STREQ(proxy.GetName(b->GetIndex()).GetCString(), "A.B");
    EXPECT_EQ(proxy.GetProbe(d->GetFullName()), d);
    Probe* a = proxy.GetRoot()->GetChildren()[0];
    EXPECT_STREQ(a->GetPath(d).GetCString(), "A.C.D");
    EXPECT_STREQ(b->GetPath(d).GetCString(), "");
}

// A node of many children, more than it scans for a name, still makes each name once, keeps its children
// in their order of creation and finds each by its name, whatever the order they come in and however alike
// their names (these differ in a digit or two, as the tracks of one group do; "ab" and "ca" have the same
// string hash).
TEST(ProbeProxyTest, ANodeOfManyChildrenKeepsThemInOrderAndFindsEachByItsName)
{
    ProbeProxy proxy;
    proxy.SetGlobal();
    Probe* deep = proxy.GetProbe("P.c25.deep");
    std::vector<std::string> order;
    for (int i = 0; i < 40; ++i)
        order.push_back("c" + std::to_string(i * 17 % 40));
    order.push_back("ab");
    order.push_back("ca");
    std::vector<Probe*> made;
    for (const std::string& name : order)
        made.push_back(proxy.GetProbe(("P." + name).c_str()));
    ASSERT_EQ(proxy.GetCount(), 43);

    Probe* parent = proxy.GetRoot()->GetChildren()[0];
    ASSERT_STREQ(parent->GetName().GetCString(), "P");
    // The intermediate node that deep made comes first and got its own index when it was named.
    const Array<Probe*>& children = parent->GetChildren();
    ASSERT_EQ(children.GetCount(), 42);
    EXPECT_STREQ(children[0]->GetName().GetCString(), "c25");
    int next = 1;
    for (size_t i = 0; i < order.size(); ++i)
    {
        const std::string name = order[i];
        SCOPED_TRACE(name);
        EXPECT_EQ(made[i]->GetIndex(), int(i) + 1);
        EXPECT_EQ(proxy.GetProbe(("P." + name).c_str()), made[i]);
        EXPECT_EQ(proxy.GetProbe((".P." + name).c_str()), made[i]);
        EXPECT_EQ(parent->FindChild(name.c_str()), made[i]);
        EXPECT_EQ(made[i]->GetFullName(), String((".P." + name).c_str()));
        if (name == "c25")
            continue;
        EXPECT_EQ(children[next++], made[i]);
    }
    EXPECT_EQ(proxy.GetCount(), 43);
    EXPECT_EQ(children[0], proxy.GetProbe("P.c25"));
    ASSERT_EQ(children[0]->GetChildren().GetCount(), 1);
    EXPECT_EQ(children[0]->GetChildren()[0], deep);
    EXPECT_EQ(deep->GetFullName(), String(".P.c25.deep"));
    for (const char* absent : {"c40", "c", "", "C1", "ba"})
        EXPECT_EQ(parent->FindChild(absent), nullptr) << absent;
    EXPECT_NE(proxy.GetProbe("P.ab"), proxy.GetProbe("P.ca"));
}

// A full name is the path from the global proxy's root: empty parts give their dots, a node whose own name
// is empty has none (the path search takes its empty name for no path), and so has a node of another
// proxy.
TEST(ProbeProxyTest, FullNamesAreThePathsFromTheGlobalRoot)
{
    ProbeProxy proxy;
    proxy.SetGlobal();
    const struct
    {
        const char* name;
        const char* full;
    } cases[] = {
        {"A", ".A"}, {".A.B", ".A.B"}, {"..A", "..A"}, {"A..B", ".A..B"},
        {"A.", ""},  {"", ""},         {"A.B.", ""},   {"x.y.z.w", ".x.y.z.w"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(proxy.GetProbe(c.name)->GetFullName().GetCString(), c.full) << c.name;
    EXPECT_STREQ(proxy.GetRoot()->GetFullName().GetCString(), "");
    {
        ProbeProxy other;
        EXPECT_STREQ(other.GetProbe("A.B")->GetFullName().GetCString(), "");
        EXPECT_STREQ(other.GetRoot()->GetFullName().GetCString(), "");
    }
    for (const auto& c : cases)
        EXPECT_EQ(proxy.GetProbe(c.name)->GetFullName(), proxy.GetRoot()->GetPath(proxy.GetProbe(c.name)))
            << c.name;
}

// A name of very many parts makes a node a part. Its full name, the paths down to its end and freeing the
// tree go no call deeper for each part, which would run off the stack.
TEST(ProbeProxyTest, ANameOfVeryManyPartsIsNamedWalkedAndFreed)
{
    const int parts = 300000;
    std::string name;
    for (int i = 0; i < parts; ++i)
        name += ".a";
    auto text = [](const String& s) { return std::string(s.GetCString(), s.GetLength()); };
    ProbeProxy proxy;
    proxy.SetGlobal();
    Probe* deep = proxy.GetProbe(name.c_str());
    EXPECT_EQ(text(deep->GetFullName()), name);
    EXPECT_EQ(proxy.GetProbe(deep->GetFullName()), deep);
    EXPECT_EQ(text(proxy.GetRoot()->GetPath(deep)), name);
    Probe* middle = proxy.GetRoot();
    for (int i = 0; i < parts / 2; ++i)
    {
        ASSERT_EQ(middle->GetChildren().GetCount(), 1);
        middle = middle->GetChildren()[0];
    }
    EXPECT_EQ(text(middle->GetPath(deep)), name.substr(parts - 1));
    EXPECT_EQ(text(deep->GetPath(middle)), "");
    EXPECT_EQ(text(middle->GetPath(middle)), "a");
    EXPECT_EQ(proxy.GetCount(), 1);
}

TEST(ProbeProxyTest, PrefixSearchFollowsTheFirstChildStartingWithEachPart)
{
    ProbeProxy proxy;
    proxy.GetProbe("Camera.x");
    Probe* glow = proxy.GetProbe("Postproc.Glow");
    Probe* gloss = proxy.GetProbe("Postproc.Gloss");
    Probe* postproc = proxy.GetProbe("Postproc");
    const struct
    {
        const char* prefix;
        Probe* found;
    } cases[] = {
        {"Po.Gl", glow},    {"Postproc.Glos", gloss},
        {"Post", postproc}, {"", proxy.GetRoot()->GetChildren()[0]},
        {"Po.X", nullptr},  {"Postproc.Glowing", nullptr},
        {"po", nullptr},    {"Po.Gl.x", nullptr},
    };
    for (const auto& c : cases)
    {
        Array<Probe*> found;
        proxy.GetRoot()->FindByPrefix(c.prefix, &found);
        if (c.found)
        {
            ASSERT_EQ(found.GetCount(), 1) << c.prefix;
            EXPECT_EQ(found[0], c.found) << c.prefix;
        }
        else
        {
            EXPECT_EQ(found.GetCount(), 0) << c.prefix;
        }
    }
}

TEST(ProbeProxyTest, HandlesReadAndWriteByIndexAndReadZeroAfterReset)
{
    ProbeProxy proxy;
    ProbeValue<float> glow(&proxy, "Postproc.Glow");
    ProbeValue<int> part(&proxy, "Part");
    ProbeVector<Math::Vector3t<float>, 3> camera("Camera");
    ProbeVector<Math::Vector4t<float>, 4> clear("ClearColor");
    EXPECT_EQ(proxy.GetCount(), 9);
    const char* const created[] = {"Postproc.Glow", "Part",         "Camera.x",     "Camera.y",    "Camera.z",
                                   "ClearColor.x",  "ClearColor.y", "ClearColor.z", "ClearColor.w"};
    for (int i = 0; i < 9; ++i)
        EXPECT_STREQ(proxy.GetName(i).GetCString(), created[i]);

    // One frame: the studio resets every probe, the sync data writes, the demo reads.
    for (int frame = 1; frame <= 2; ++frame)
    {
        proxy.Reset();
        EXPECT_FLOAT_EQ(glow.GetValue(), 0.0f);
        EXPECT_EQ(part.Get(), 0);
        EXPECT_FLOAT_EQ(camera.GetValue().y, 0.0f);
        glow.SetValue(0.25f * frame);
        part.SetValue(frame + 3);
        proxy.SetValue(proxy.GetIndex("Camera.y"), 2.5f * frame);
        proxy.SetValue(proxy.GetIndex("ClearColor.w"), 0.5f);
        EXPECT_FLOAT_EQ(proxy.GetValue(0), 0.25f * frame);
        EXPECT_EQ(part.GetValue(), frame + 3);
        Math::Vector3t<float> position = camera.Get();
        EXPECT_FLOAT_EQ(position.x, 0.0f);
        EXPECT_FLOAT_EQ(position.y, 2.5f * frame);
        EXPECT_FLOAT_EQ(clear.GetValue().w, 0.5f);
    }
}

TEST(ProbeProxyTest, IntHandlesTruncateTowardZero)
{
    ProbeProxy proxy;
    ProbeValue<int> value("Part");
    ProbeValue<float> raw("Part");
    const struct
    {
        float stored;
        int read;
    } cases[] = {{2.9f, 2}, {-2.9f, -2}, {0.5f, 0}, {-0.5f, 0}, {7.0f, 7}};
    for (const auto& c : cases)
    {
        raw.SetValue(c.stored);
        EXPECT_EQ(value.GetValue(), c.read) << c.stored;
    }
}

TEST(ProbeProxyTest, HandlesHoldTheirProxy)
{
    ProbeProxy* proxy = new ProbeProxy();
    {
        ProbeValue<float> a("x");
        ProbeValue<float> b(a);
        ProbeValue<float> c;
        c = a;
        c = c;
        ProbeVector<Math::Vector3t<float>, 3> v("v");
        ProbeVector<Math::Vector3t<float>, 3> w(v);
        EXPECT_EQ(proxy->GetReferenceCount(), 6);
        // The proxy outlives its creator's reference while handles hold it.
        proxy->Release();
        c.SetValue(4.0f);
        EXPECT_FLOAT_EQ(b.GetValue(), 4.0f);
    }
    EXPECT_EQ(MessageOf([] { ProbeProxy::GetGlobal(); }), "No Global ProbeProxy");
}

TEST(ProbeProxyTest, IndicesAndHandlesAreChecked)
{
    ProbeProxy proxy;
    proxy.GetProbe("a");
    EXPECT_EQ(MessageOf([&] { proxy.GetValue(1); }), "ProbeProxy: No probe with index 1");
    EXPECT_EQ(MessageOf([&] { proxy.SetValue(-1, 1.0f); }), "ProbeProxy: No probe with index -1");
    EXPECT_EQ(MessageOf([&] { proxy.GetName(5); }), "ProbeProxy: No probe with index 5");
    EXPECT_EQ(proxy.GetCount(), 1);

    ProbeValue<float> unbound;
    ProbeVector<Math::Vector4t<float>, 4> unboundVector;
    EXPECT_EQ(MessageOf([&] { unbound.GetValue(); }), "PValue::GetValue: Uninitalized Probe");
    EXPECT_EQ(MessageOf([&] { unbound.SetValue(1.0f); }), "PValue::GetValue: Uninitalized Probe");
    EXPECT_EQ(MessageOf([&] { unboundVector.GetValue(); }), "PVector::GetValue: Uninitalized Probe");
}

TEST(ProbeProxyTest, TheFirstProxyIsTheGlobalOne)
{
    EXPECT_EQ(MessageOf([] { ProbeValue<float> orphan("x"); }), "No Global ProbeProxy");
    EXPECT_EQ(MessageOf([] { ProbeVector<Math::Vector3t<float>, 3> orphan("x"); }), "No Global ProbeProxy");
    ProbeProxy first;
    {
        ProbeProxy second;
        EXPECT_EQ(ProbeProxy::GetGlobal(), &first);
        second.SetGlobal();
        EXPECT_EQ(ProbeProxy::GetGlobal(), &second);
    }
    EXPECT_EQ(MessageOf([] { ProbeProxy::GetGlobal(); }), "No Global ProbeProxy");
    first.SetGlobal();
    EXPECT_EQ(ProbeProxy::GetGlobal(), &first);
}

} // namespace
