// Light records: defaults, controller references and dispatch to the effect.
#include "RecordingEffect.h"

#include "korvan/core/Managed.h"
#include "korvan2utils/scenegraph/ConstantController.h"
#include "korvan2utils/scenegraph/Light.h"

#include <gtest/gtest.h>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace Korvan::Utils::SceneGraph;

namespace
{

// The light is built with no arguments, so the values checked here are what a loader starts from:
// type 1 and null controllers. SetType keeps the number it is given, as 7 is read back unchanged.
TEST(LightTest, ANewLightIsAnOmniLightTargetWithoutControllers)
{
    Managed<Light> light(new Light);
    EXPECT_EQ(light->GetTargetType(), TargetLight);
    EXPECT_EQ(light->GetType(), 1);
    EXPECT_EQ(light->GetColor(), nullptr);
    EXPECT_EQ(light->GetFalloffExponent(), nullptr);
    light->SetType(7);
    EXPECT_EQ(light->GetType(), 7);
}

// Follows reference counts through each controller field. Setting `first` twice gives 2, the
// handle's reference plus the field's, so setting the same pointer again must not add a third.
TEST(LightTest, SettersHoldOneReferenceAndReleaseThePreviousController)
{
    Managed<ConstantController> first(new ConstantController(1));
    Managed<ConstantController> second(new ConstantController(2));
    {
        // The inner scope makes the light die while `second` is still held, which lets the last
        // check see what its destruction gives back.
        Managed<Light> light(new Light);
        using Setter = void (Light::*)(Controller*);
        using Getter = Controller* (Light::*)() const;
        // Each row pairs a setter with the getter of the same field, so one loop body serves them
        // all.
        const std::pair<Setter, Getter> fields[] = {
            {&Light::SetColor, &Light::GetColor},
            {&Light::SetConstantAttenuation, &Light::GetConstantAttenuation},
            {&Light::SetLinearAttenuation, &Light::GetLinearAttenuation},
            {&Light::SetQuadraticAttenuation, &Light::GetQuadraticAttenuation},
            {&Light::SetNearAttenuationStart, &Light::GetNearAttenuationStart},
            {&Light::SetFarAttenuationStart, &Light::GetFarAttenuationStart},
            {&Light::SetNearAttenuationEnd, &Light::GetNearAttenuationEnd},
            {&Light::SetFarAttenuationEnd, &Light::GetFarAttenuationEnd},
            {&Light::SetFalloffAngle, &Light::GetFalloffAngle},
            {&Light::SetFalloffExponent, &Light::GetFalloffExponent}};
        int i = 0;
        for (const auto& f : fields)
        {
            SCOPED_TRACE(i);
            (light.Get()->*f.first)(first.Get());
            (light.Get()->*f.first)(first.Get());
            EXPECT_EQ(first->GetReferenceCount(), 2);
            (light.Get()->*f.first)(second.Get());
            // Replacing the controller drops the old one at once, which leaves the test's own
            // reference.
            EXPECT_EQ(first->GetReferenceCount(), 1);
            EXPECT_EQ((light.Get()->*f.second)(), second.Get());
            (light.Get()->*f.first)(nullptr);
            EXPECT_EQ((light.Get()->*f.second)(), nullptr);
            // The fields before this one still hold it.
            EXPECT_EQ(second->GetReferenceCount(), 1 + i);
            (light.Get()->*f.first)(second.Get());
            // Each finished field keeps `second`, so at the start of round 3 its count is 1 + 3 =
            // 4.
            i++;
        }
        EXPECT_EQ(second->GetReferenceCount(), 11);
    }
    // The light's destruction released all ten.
    EXPECT_EQ(second->GetReferenceCount(), 1);
}

// The exact comparison of Kinds fails on a second call as well as on a wrong one. It is an ASSERT
// because calls[0] is read next.
TEST(LightTest, EffectApplyReachesApplyToLightOnly)
{
    Managed<Light> light(new Light);
    Managed<Testing::RecordingEffect> effect(new Testing::RecordingEffect);
    State state;
    effect->Apply(light.Get(), &state);
    ASSERT_EQ(effect->Kinds(), (std::vector<std::string>{"light"}));
    EXPECT_EQ(effect->calls[0].target, light.Get());
}

} // namespace
