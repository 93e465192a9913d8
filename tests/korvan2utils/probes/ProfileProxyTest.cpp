// Tests of the profile proxy: nested section names, plain and accumulating sections, the handle End
// returns, and the failures without sections or proxies.
#include "korvan2utils/probes/ProfileProxy.h"

#include "korvan/core/Exception.h"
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

std::vector<std::string> Names(ProbeProxy& probes)
{
    std::vector<std::string> names;
    for (int i = 0; i < probes.GetCount(); ++i)
        names.push_back(probes.GetName(i).GetCString());
    return names;
}

TEST(ProfileProxyTest, NestedSectionsAreNamedAfterTheOpenOnes)
{
    ProbeProxy probes;
    ProfileProxy profiles(&probes);
    profiles.Begin("Frame");
    profiles.Begin("Draw");
    profiles.End();
    profiles.Begin("Post");
    profiles.BeginAccumulate("Blur");
    profiles.End();
    profiles.End();
    profiles.End();
    // Probes come into being as their sections close: the inner ones first.
    EXPECT_EQ(Names(probes),
              (std::vector<std::string>{"Frame.Draw", "Frame.Post.Blur", "Frame.Post", "Frame"}));
    for (int i = 0; i < probes.GetCount(); ++i)
        EXPECT_GE(probes.GetValue(i), 0.0f) << probes.GetName(i).GetCString();
    EXPECT_EQ(MessageOf([&] { profiles.End(); }), "The array doesn't contain any elements");
}

TEST(ProfileProxyTest, PlainSectionsOverwriteAndAccumulatingSectionsAdd)
{
    ProbeProxy probes;
    ProfileProxy profiles(&probes);
    // Far more than any section here can take, so what is left of it shows whether it was replaced.
    const float preset = 1000.0f;
    ProbeValue<float> plain(&probes, "Plain");
    ProbeValue<float> summed(&probes, "Summed");
    plain.SetValue(preset);
    summed.SetValue(preset);

    profiles.Begin("Plain");
    ProbeValue<float> plainResult = profiles.End();
    EXPECT_LT(plain.GetValue(), preset);
    EXPECT_GE(plain.GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(plainResult.GetValue(), plain.GetValue());

    profiles.BeginAccumulate("Summed");
    float afterFirst = profiles.End().GetValue();
    EXPECT_GE(afterFirst, preset);
    profiles.BeginAccumulate("Summed");
    ProbeValue<float> summedResult = profiles.End();
    EXPECT_GE(summedResult.GetValue(), afterFirst);
    EXPECT_FLOAT_EQ(summedResult.GetValue(), summed.GetValue());

    // A new frame resets the probes; the sum starts again from zero.
    probes.Reset();
    profiles.BeginAccumulate("Summed");
    EXPECT_LT(profiles.End().GetValue(), preset);
}

TEST(ProfileProxyTest, TheSectionConstructorBeginsAtOnce)
{
    ProbeProxy probes;
    ProfileProxy profiles(&probes, "Load");
    profiles.Begin("Textures");
    profiles.End();
    profiles.End();
    EXPECT_EQ(Names(probes), (std::vector<std::string>{"Load.Textures", "Load"}));
}

TEST(ProfileProxyTest, GlobalsAndTheirFailures)
{
    EXPECT_EQ(MessageOf([] { ProfileProxy::GetGlobal(); }), "No Global ProfileProxy Set");
    EXPECT_EQ(MessageOf([] { ProfileProxy orphan; }), "No Global ProbeProxy");
    ProbeProxy* probes = new ProbeProxy();
    {
        ProfileProxy first;
        EXPECT_EQ(ProfileProxy::GetGlobal(), &first);
        EXPECT_EQ(probes->GetReferenceCount(), 2);
        ProfileProxy second(probes);
        EXPECT_EQ(ProfileProxy::GetGlobal(), &first);
        second.SetGlobal();
        EXPECT_EQ(ProfileProxy::GetGlobal(), &second);
        // Sections left open are dropped without being written.
        second.Begin("Unfinished");
    }
    EXPECT_EQ(MessageOf([] { ProfileProxy::GetGlobal(); }), "No Global ProfileProxy Set");
    EXPECT_EQ(probes->GetCount(), 0);
    EXPECT_EQ(probes->GetReferenceCount(), 1);
    probes->Release();
}

} // namespace
