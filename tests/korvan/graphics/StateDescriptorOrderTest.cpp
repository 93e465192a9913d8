// The key orders of the four graphics state descriptors, alone and as keys of the ordered map.
#include "korvan/core/Map.h"
#include "korvan/graphics/BlendStateDescriptor.h"
#include "korvan/graphics/DepthStencilStateDescriptor.h"
#include "korvan/graphics/RasterizerStateDescriptor.h"
#include "korvan/graphics/SamplerStateDescriptor.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Korvan;
using namespace Korvan::Graphics;

namespace
{

// Each step raises one field of a copy of the previous descriptor, after lowering every field that
// the order reads later: so each descriptor must order after the one before it, and the earlier field
// must decide over every later one.
template <typename D> struct Step
{
    // Names the step in a failure message; it plays no part in the comparison.
    const char* field;
    std::function<void(D&)> raise;
    // Called on each step without a test for emptiness, so a step with nothing to lower passes a
    // lambda that does nothing. An empty std::function would throw here.
    std::function<void(D&)> lowerLater;
};

// Walks one chain of descriptors that starts at the default value. D needs a default constructor,
// copying and the operators <, == and !=. The steps build on each other, so inserting, removing or
// moving one changes the values that the later ones start from.
template <typename D> void ExpectLexicographic(const std::vector<Step<D>>& steps)
{
    D previous;
    for (const Step<D>& step : steps)
    {
        SCOPED_TRACE(step.field);
        // Raising and lowering both act on a copy, so previous stays intact for the comparison. If
        // the order read a lowered field before the raised one, next would come out below previous
        // and the first expectation would fail.
        D next = previous;
        step.raise(next);
        step.lowerLater(next);
        EXPECT_TRUE(previous < next);
        // Both directions are asked because a map takes two keys as equal when neither is less
        // than the other.
        EXPECT_FALSE(next < previous);
        EXPECT_FALSE(previous == next);
        EXPECT_TRUE(previous != next);
        D copy = next;
        EXPECT_TRUE(copy == next);
        EXPECT_FALSE(copy < next);
        // Hands on the lowered fields too. That is what lets a later step raise a field from its
        // low value rather than from its default.
        previous = next;
    }
}

} // namespace

TEST(StateDescriptorOrderTest, SamplerFieldsDecideInTheirOrder)
{
    typedef SamplerStateDescriptor D;
    // The first step lifts magFilter from its default Linear to Anisotropic while minFilter and
    // mipFilter fall from Linear to None. The third step can then raise mipFilter with no more
    // than Point.
    ExpectLexicographic<D>({
        {"magFilter", [](D& d) { d.magFilter = FilterModeAnisotropic; },
         [](D& d) { d.minFilter = d.mipFilter = FilterModeNone; }},
        {"minFilter", [](D& d) { d.minFilter = FilterModeAnisotropic; },
         [](D& d)
         {
             d.mipFilter = FilterModeNone;
             d.addressU = d.addressV = d.addressW = AddressModeWrap;
         }},
        {"mipFilter", [](D& d) { d.mipFilter = FilterModePoint; },
         [](D& d) { d.addressU = AddressModeWrap; }},
        {"addressU", [](D& d) { d.addressU = AddressModeClamp; }, [](D& d) { d.addressV = AddressModeWrap; }},
        {"addressV", [](D& d) { d.addressV = AddressModeClamp; }, [](D& d) { d.addressW = AddressModeWrap; }},
        {"addressW", [](D& d) { d.addressW = AddressModeClamp; },
         [](D& d)
         {
             // These three fall below their defaults of 1, 0 and 0, which leaves room for the last
             // three steps: maxAnisotropy goes from 0 to 0x80000000, mipLODBias from -8 to -0.5
             // and maxMipLevel from -1 to 3.
             d.maxAnisotropy = 0;
             d.mipLODBias = -8.0f;
             d.maxMipLevel = -1.0f;
         }},
        {"maxAnisotropy", [](D& d) { d.maxAnisotropy = 0x80000000u; },
         [](D& d)
         {
             // The raised 0x80000000 is above the previous 0 as an unsigned number and would be
             // the lowest value as a signed one, so this step holds maxAnisotropy to an unsigned
             // comparison.
             d.mipLODBias = -8.0f;
             d.maxMipLevel = -1.0f;
         }},
        {"mipLODBias", [](D& d) { d.mipLODBias = -0.5f; }, [](D& d) { d.maxMipLevel = -1.0f; }},
        {"maxMipLevel", [](D& d) { d.maxMipLevel = 3.0f; }, [](D&) {}},
    });
}

TEST(StateDescriptorOrderTest, BlendComparesTheSourceAlphaOperandBeforeTheDestinationOperand)
{
    typedef BlendStateDescriptor D;
    // The write flags are true by default and could not be raised from there, so the srcOperand
    // step drops all four to false. The operands likewise fall to Zero in the first step and are
    // raised one after another from it.
    ExpectLexicographic<D>({
        {"enabled", [](D& d) { d.enabled = true; },
         [](D& d)
         { d.srcOperand = d.srcAlphaOperand = d.dstOperand = d.dstAlphaOperand = BlendOperandZero; }},
        {"srcOperand", [](D& d) { d.srcOperand = BlendOperandOne; },
         [](D& d) { d.writeRed = d.writeGreen = d.writeBlue = d.writeAlpha = false; }},
        {"srcAlphaOperand", [](D& d) { d.srcAlphaOperand = BlendOperandDstColor; },
         [](D& d) { d.dstOperand = BlendOperandZero; }},
        {"dstOperand", [](D& d) { d.dstOperand = BlendOperandOne; },
         [](D& d) { d.dstAlphaOperand = BlendOperandZero; }},
        {"dstAlphaOperand", [](D& d) { d.dstAlphaOperand = BlendOperandOne; }, [](D&) {}},
        {"writeRed", [](D& d) { d.writeRed = true; }, [](D& d) { d.writeGreen = d.writeBlue = false; }},
        {"writeGreen", [](D& d) { d.writeGreen = true; }, [](D&) {}},
        {"writeBlue", [](D& d) { d.writeBlue = true; }, [](D&) {}},
        {"writeAlpha", [](D& d) { d.writeAlpha = true; }, [](D&) {}},
    });

    // Differing in the destination operand and in the source alpha operand: the latter decides.
    D a;
    D b;
    // enabled and srcOperand keep equal defaults, so the comparison gets as far as these two
    // fields. They pull in opposite directions: reading dstOperand first would put b below a.
    a.srcAlphaOperand = BlendOperandZero;
    a.dstOperand = BlendOperandOneMinusDstColor;
    b.srcAlphaOperand = BlendOperandOne;
    b.dstOperand = BlendOperandZero;
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
}

TEST(StateDescriptorOrderTest, DepthStencilFieldsDecideInFieldOrderWithSignedMasks)
{
    typedef DepthStencilStateDescriptor D;
    // The two masks are raised from 0x80000000, the lowest signed value. Setting stencilReadMask
    // to 0 and stencilWriteMask to 7 raises them as signed numbers and would lower them as
    // unsigned ones.
    ExpectLexicographic<D>({
        {"depthTest", [](D& d) { d.depthTest = true; },
         [](D& d)
         {
             // CompareFunctionAlways serves as the low value here: the next step raises
             // depthFunction from it to CompareFunctionNever, and stencilFunction later goes from
             // it to CompareFunctionEqual.
             d.depthFunction = CompareFunctionAlways;
             d.depthWrite = false;
         }},
        {"depthFunction", [](D& d) { d.depthFunction = CompareFunctionNever; },
         [](D& d) { d.depthWrite = false; }},
        {"depthWrite", [](D& d) { d.depthWrite = true; }, [](D&) {}},
        {"stencilEnabled", [](D& d) { d.stencilEnabled = true; },
         [](D& d)
         {
             d.stencilFunction = CompareFunctionAlways;
             // The reference is raised from -5 to 2 two steps later, which is a rise as a signed
             // comparison; as an unsigned number -5 would be far above 2.
             d.stencilReference = -5;
         }},
        {"stencilFunction", [](D& d) { d.stencilFunction = CompareFunctionEqual; },
         [](D& d) { d.stencilReference = -5; }},
        {"stencilReference", [](D& d) { d.stencilReference = 2; },
         [](D& d) { d.stencilReadMask = 0x80000000u; }},
        // 0xFFFFFFFF is -1 as a signed number: above 0x80000000, below 0.
        {"stencilReadMask", [](D& d) { d.stencilReadMask = 0xFFFFFFFFu; },
         [](D& d) { d.stencilWriteMask = 0x80000000u; }},
        {"stencilReadMask again", [](D& d) { d.stencilReadMask = 0; },
         [](D& d) { d.stencilWriteMask = 0x80000000u; }},
        {"stencilWriteMask", [](D& d) { d.stencilWriteMask = 7; },
         [](D& d) {
             // The last step sets stencilPassOperation to Keep, which is also its default. Without
             // this lowering to Zero that step would change nothing and previous < next would
             // fail.
             d.stencilFailOperation = d.stencilDepthFailOperation = d.stencilPassOperation =
                 StencilOperationZero;
         }},
        {"stencilFailOperation", [](D& d) { d.stencilFailOperation = StencilOperationInvert; }, [](D&) {}},
        {"stencilDepthFailOperation", [](D& d) { d.stencilDepthFailOperation = StencilOperationReplace; },
         [](D&) {}},
        {"stencilPassOperation", [](D& d) { d.stencilPassOperation = StencilOperationKeep; }, [](D&) {}},
    });
}

TEST(StateDescriptorOrderTest, RasterizerFieldsDecideInTheirOrder)
{
    typedef RasterizerStateDescriptor D;
    ExpectLexicographic<D>({
        {"pointSize", [](D& d) { d.pointSize = 2.0f; },
         [](D& d)
         {
             d.secondSize = -1.0f;
             // The field is compared as a number and not as a flag: its own step raises it from -3
             // to 0, whereas as truth values that would go from true to false.
             d.frontFaceCounterClockwise = -3;
             d.cullFace = CullFaceNone;
         }},
        {"secondSize", [](D& d) { d.secondSize = 0.5f; }, [](D& d) { d.frontFaceCounterClockwise = -3; }},
        {"frontFaceCounterClockwise", [](D& d) { d.frontFaceCounterClockwise = 0; },
         [](D& d) { d.cullFace = CullFaceNone; }},
        {"cullFace", [](D& d) { d.cullFace = CullFaceBack; }, [](D&) {}},
        {"scissorTest", [](D& d) { d.scissorTest = true; }, [](D&) {}},
    });
}

TEST(StateDescriptorOrderTest, SamplerKeysDifferingInTheLODBiasAreTwoEntriesButSignedZerosOne)
{
    Map<SamplerStateDescriptor, int> cache;
    SamplerStateDescriptor base;
    SamplerStateDescriptor biased;
    biased.mipLODBias = 0.25f;
    SamplerStateDescriptor negativeZero;
    // By IEEE rules -0.0f equals 0.0f and neither is less, so this key is equivalent to base
    // although its bytes differ. A bytewise comparison would make a third entry of it.
    negativeZero.mipLODBias = -0.0f;
    cache.Add(base, 1);
    cache.Add(biased, 2);
    EXPECT_EQ(2, cache.GetCount());
    // Add refuses a key that is already present, and the lookup below shows that the entry kept
    // its value 1.
    EXPECT_THROW(cache.Add(negativeZero, 3), Exception);
    int value = 0;
    EXPECT_TRUE(cache.TryGetValue(negativeZero, value));
    EXPECT_EQ(1, value);

    Map<BlendStateDescriptor, int> blends;
    BlendStateDescriptor additive;
    additive.enabled = true;
    additive.dstOperand = BlendOperandOne;
    blends[BlendStateDescriptor()] = 1;
    blends[additive] = 2;
    // The index operator finds the existing entry here. The count is read after this access, so it
    // would also show an entry inserted by mistake.
    EXPECT_EQ(2, blends[additive]);
    EXPECT_EQ(2, blends.GetCount());

    Map<DepthStencilStateDescriptor, int> depths;
    Map<RasterizerStateDescriptor, int> rasterizers;
    depths[DepthStencilStateDescriptor()] = 1;
    rasterizers[RasterizerStateDescriptor()] = 1;
    // The lookup uses a newly built descriptor, so it can succeed only through the value of the
    // key and not through its address.
    EXPECT_TRUE(depths.ContainsKey(DepthStencilStateDescriptor()));
    EXPECT_TRUE(rasterizers.ContainsKey(RasterizerStateDescriptor()));
}
