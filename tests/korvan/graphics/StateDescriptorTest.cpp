// Defaults of the four graphics state descriptors.
#include "korvan/graphics/BlendStateDescriptor.h"
#include "korvan/graphics/DepthStencilStateDescriptor.h"
#include "korvan/graphics/RasterizerStateDescriptor.h"
#include "korvan/graphics/SamplerStateDescriptor.h"

#include <gtest/gtest.h>

#include <type_traits>

using namespace Korvan::Graphics;

// The device copies descriptors into its caches and the render state pushes them on stacks by value.
static_assert(std::is_trivially_copyable<SamplerStateDescriptor>::value, "plain value");
// A pointer to owned memory or a user-written copy constructor added to one of these types would
// stop the build here.
static_assert(std::is_trivially_copyable<BlendStateDescriptor>::value, "plain value");
static_assert(std::is_trivially_copyable<DepthStencilStateDescriptor>::value, "plain value");
static_assert(std::is_trivially_copyable<RasterizerStateDescriptor>::value, "plain value");
// Callers pass the enumerations as 32-bit numbers.
static_assert(sizeof(FilterMode) == 4 && sizeof(CompareFunction) == 4, "32-bit enumerations");

TEST(StateDescriptorTest, SamplerDefaultsFilterLinearlyAndWrap)
{
    SamplerStateDescriptor d;
    EXPECT_EQ(FilterModeLinear, d.magFilter);
    EXPECT_EQ(FilterModeLinear, d.minFilter);
    EXPECT_EQ(FilterModeLinear, d.mipFilter);
    EXPECT_EQ(AddressModeWrap, d.addressU);
    EXPECT_EQ(AddressModeWrap, d.addressV);
    EXPECT_EQ(AddressModeWrap, d.addressW);
    // 1 is also the lowest value the Direct3D 9 device accepts; it refuses 0 when a sampler state
    // is created.
    EXPECT_EQ(1u, d.maxAnisotropy);
    EXPECT_EQ(0.0f, d.mipLODBias);
    EXPECT_EQ(0.0f, d.maxMipLevel);
}

TEST(StateDescriptorTest, BlendDefaultsAreOffWithAlphaOperandsAndAllChannelsWritten)
{
    BlendStateDescriptor d;
    EXPECT_FALSE(d.enabled);
    // These operands already describe ordinary alpha blending, so a caller has only to set
    // enabled: a source alpha of 0.25 weighs the source by 0.25 and the destination by 0.75.
    EXPECT_EQ(BlendOperandSrcAlpha, d.srcOperand);
    EXPECT_EQ(BlendOperandOneMinusSrcAlpha, d.dstOperand);
    EXPECT_EQ(BlendOperandSrcAlpha, d.srcAlphaOperand);
    EXPECT_EQ(BlendOperandOneMinusSrcAlpha, d.dstAlphaOperand);
    EXPECT_TRUE(d.writeRed);
    EXPECT_TRUE(d.writeGreen);
    EXPECT_TRUE(d.writeBlue);
    EXPECT_TRUE(d.writeAlpha);
}

TEST(StateDescriptorTest, DepthStencilDefaultsTestNothingButWriteDepth)
{
    DepthStencilStateDescriptor d;
    EXPECT_FALSE(d.depthTest);
    EXPECT_EQ(CompareFunctionLess, d.depthFunction);
    EXPECT_TRUE(d.depthWrite);
    EXPECT_FALSE(d.stencilEnabled);
    EXPECT_EQ(CompareFunctionLess, d.stencilFunction);
    EXPECT_EQ(0, d.stencilReference);
    // With every bit set, neither mask hides a stencil bit until a caller narrows it.
    EXPECT_EQ(0xFFFFFFFFu, d.stencilReadMask);
    EXPECT_EQ(0xFFFFFFFFu, d.stencilWriteMask);
    // Keep in all three places means that enabling the stencil test alone leaves the stencil
    // buffer's contents as they are.
    EXPECT_EQ(StencilOperationKeep, d.stencilFailOperation);
    EXPECT_EQ(StencilOperationKeep, d.stencilDepthFailOperation);
    EXPECT_EQ(StencilOperationKeep, d.stencilPassOperation);
}

TEST(StateDescriptorTest, RasterizerDefaultsDrawEverythingCounterClockwiseFront)
{
    RasterizerStateDescriptor d;
    EXPECT_EQ(1.0f, d.pointSize);
    EXPECT_EQ(1.0f, d.secondSize);
    // Compared with 1 because the field is an integer; the order test also gives it 0 and -3.
    EXPECT_EQ(1, d.frontFaceCounterClockwise);
    // The descriptor's default differs from the device's start state, which uses CullFaceBack.
    // Setting a default rasterizer state on a new device therefore turns culling off.
    EXPECT_EQ(CullFaceNone, d.cullFace);
    EXPECT_FALSE(d.scissorTest);
}
