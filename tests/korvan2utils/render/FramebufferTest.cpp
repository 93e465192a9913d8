// Framebuffers and their pool: instance reuse, the GPU resources of each descriptor, the lock and bind
// states with their messages, the multisample resolve and what a failing device leaves behind.
#include "FakeDevice.h"

#include "korvan/core/Exception.h"
#include "korvan2utils/render/Framebuffer.h"
#include "korvan2utils/render/FramebufferProxy.h"
#include "tests/MessageOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Korvan;
using Testing::FakeDevice;
using Utils::Framebuffer;
using Utils::FramebufferProxy;
using Calls = std::vector<std::string>;

namespace
{
using KorvanTest::MessageOf;
using KorvanTest::NoException;

// Each test gets its own recording device and a pool on it. The device writes its calls down as
// text, and Take hands them over and starts a new list, so a bare Take() discards what the
// preparation caused. Textures and surfaces share one numbering in order of creation, as in t1,
// s2, s3.
class FramebufferTest : public ::testing::Test
{
protected:
    FramebufferTest() : proxy(new FramebufferProxy(&device)) {}

    // Runs after the test body, when the framebuffers made there are already destroyed. Releasing
    // the proxy must empty the device and clear the global pointer, or the next test would start
    // with a pool that no longer exists.
    ~FramebufferTest() override
    {
        proxy->Release();
        // The pool gives back every texture and surface it made.
        EXPECT_EQ(device.liveResources, 0);
        EXPECT_THROW(FramebufferProxy::GetGlobal(), Exception);
    }

    // Returns the framebuffer unlocked. It has no instance yet: textures and surfaces are
    // requested from the device by Lock, not by the constructor.
    std::unique_ptr<Framebuffer> Make(int multisample = 0, bool depth = false, bool mips = false)
    {
        return std::make_unique<Framebuffer>(64, 32, multisample, Graphics::PixelFormatRGBA8, depth, mips);
    }

    FakeDevice device;
    // A plain pointer rather than a member object, because one test releases the pool and puts a
    // new one in its place.
    FramebufferProxy* proxy;
};

TEST(FramebufferProxyTest, TheLatestProxyIsTheGlobalOneAndAFramebufferNeedsOne)
{
    // Holds only while no other proxy is alive, so it relies on the other tests releasing theirs.
    // The constructor of Framebuffer already needs the pool and throws the same message.
    EXPECT_EQ(MessageOf([] { FramebufferProxy::GetGlobal(); }),
              "FramebufferProxy::GetGlobal(): No global framebuffer proxy set");
    EXPECT_EQ(MessageOf([] { Framebuffer(4, 4, 0, Graphics::PixelFormatRGBA8, false, false); }),
              "FramebufferProxy::GetGlobal(): No global framebuffer proxy set");

    FakeDevice device;
    FramebufferProxy* first = new FramebufferProxy(&device);
    EXPECT_EQ(FramebufferProxy::GetGlobal(), first);
    FramebufferProxy* second = new FramebufferProxy(&device);
    EXPECT_EQ(FramebufferProxy::GetGlobal(), second);
    EXPECT_EQ(second->GetGraphicsDevice(), &device);
    EXPECT_EQ(second->GetInstanceCount(), 0);
    // Destroying a proxy that is no longer global leaves the global one in place.
    first->Release();
    EXPECT_EQ(FramebufferProxy::GetGlobal(), second);
    // Releasing the global proxy leaves none; there is no return to an earlier one.
    second->Release();
    EXPECT_THROW(FramebufferProxy::GetGlobal(), Exception);
}

TEST_F(FramebufferTest, EqualDescriptorsLockedTogetherGetTwoInstancesAndTheFirstIsTakenAgain)
{
    auto a = Make();
    auto b = Make();
    a->Lock();
    b->Lock();
    // Fatal, since the instance with index 1 is asked for below.
    ASSERT_EQ(proxy->GetInstanceCount(), 2);
    EXPECT_EQ(a->BindAsTexture(), proxy->GetInstanceTexture(0));
    EXPECT_EQ(b->BindAsTexture(), proxy->GetInstanceTexture(1));
    a->UnbindAsTexture();
    b->UnbindAsTexture();
    a->Unlock();
    b->Unlock();
    device.Take();

    // Instances belong to the pool, not to a framebuffer. b had instance 1 before and now gets 0,
    // the first free one that fits, so what was drawn into a framebuffer must be used before it is
    // unlocked.
    b->Lock();
    EXPECT_EQ(b->BindAsTexture(), proxy->GetInstanceTexture(0));
    b->UnbindAsTexture();
    b->Unlock();
    // Taken from the pool without a device call.
    EXPECT_EQ(device.Take(), Calls());
    EXPECT_EQ(proxy->GetInstanceCount(), 2);
}

TEST_F(FramebufferTest, FramebuffersDifferingOnlyInMipsShareAnInstanceAndOnlyOneRegeneratesMips)
{
    // The pool compares size, format, samples and depth but not the mip flag, so both find the
    // same instance. The flag takes effect when the framebuffer is bound as a texture.
    auto plain = Make(0, false, false);
    auto mipped = Make(0, false, true);
    plain->Lock();
    plain->Unlock();
    mipped->Lock();
    EXPECT_EQ(proxy->GetInstanceCount(), 1);
    device.Take();
    Graphics::Texture2D* texture = mipped->BindAsTexture();
    EXPECT_EQ(texture, proxy->GetInstanceTexture(0));
    // The mips are regenerated on the bind itself, although nothing was rendered into the texture
    // since the lock.
    EXPECT_EQ(device.Take(), Calls({"GenerateMips(t1)"}));
    mipped->UnbindAsTexture();
    mipped->Unlock();

    // The same texture again, now through the framebuffer without mips: binding it makes no device
    // call.
    plain->Lock();
    plain->BindAsTexture();
    EXPECT_EQ(device.Take(), Calls());
    plain->UnbindAsTexture();
    plain->Unlock();
}

TEST_F(FramebufferTest, EachDescriptorGetsItsTargetsAndBindsThem)
{
    struct Case
    {
        int multisample;
        bool depth;
        Calls created;
        std::string bind;
    };
    // Without multisampling, which a count of -1 also means, the framebuffer renders straight into
    // its texture (t1.0). With 4 samples it renders into a surface of its own, s2, and the texture
    // is there to receive the resolved picture. The depth surface has the same number of samples
    // as the colour target.
    const Case cases[] = {
        {0,
         false,
         {"CreateTexture2D(64x32, format 0, renderable) t1"},
         "SetRenderTargets(1, t1.0, depth null)"},
        {0,
         true,
         {"CreateTexture2D(64x32, format 0, renderable) t1", "CreateSurface(64x32, format 6, samples 0) s2"},
         "SetRenderTargets(1, t1.0, depth s2)"},
        {-1,
         false,
         {"CreateTexture2D(64x32, format 0, renderable) t1"},
         "SetRenderTargets(1, t1.0, depth null)"},
        {4,
         false,
         {"CreateTexture2D(64x32, format 0, renderable) t1", "CreateSurface(64x32, format 0, samples 4) s2"},
         "SetRenderTargets(1, s2, depth null)"},
        {4,
         true,
         {"CreateTexture2D(64x32, format 0, renderable) t1", "CreateSurface(64x32, format 0, samples 4) s2",
          "CreateSurface(64x32, format 6, samples 4) s3"},
         "SetRenderTargets(1, s2, depth s3)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("multisample " + std::to_string(c.multisample) + " depth " + std::to_string(c.depth));
        // A device of its own for each row starts the numbering at 1 again, so the expected texts
        // do not depend on the rows before.
        FakeDevice local;
        FramebufferProxy* pool = new FramebufferProxy(&local);
        {
            // The inner block destroys the framebuffer before its pool is released.
            Framebuffer framebuffer(64, 32, c.multisample, Graphics::PixelFormatRGBA8, c.depth, false);
            framebuffer.Lock();
            EXPECT_EQ(local.Take(), c.created);
            framebuffer.BindAsFramebuffer();
            framebuffer.UnbindAsFramebuffer();
            // Unbinding sets zero render targets, which puts the device back to drawing into the
            // window.
            EXPECT_EQ(local.Take(), Calls({c.bind, "SetRenderTargets(0)"}));
            framebuffer.Unlock();
        }
        pool->Release();
        EXPECT_EQ(local.liveResources, 0);
    }
    // The fixture's proxy was replaced as global; make it global again for the fixture's own check.
    FramebufferProxy::SetGlobal(proxy);
}

// Each row brings a framebuffer into a state, tries one operation and expects its message; the failed
// operation makes no device call and leaves the state as it was, which the row's last step shows.
TEST_F(FramebufferTest, MisuseThrowsItsMessageAndChangesNothing)
{
    using Step = std::function<void(Framebuffer&)>;
    const Step lock = [](Framebuffer& f) { f.Lock(); };
    // The setups for bound states lock first, since both binds demand it. The single operations
    // further down do not, and so can be tried on an unlocked framebuffer.
    const Step asTarget = [](Framebuffer& f)
    {
        f.Lock();
        f.BindAsFramebuffer();
    };
    const Step asTexture = [](Framebuffer& f)
    {
        f.Lock();
        f.BindAsTexture();
    };
    const Step none = [](Framebuffer&) {};
    const Step unlock = [](Framebuffer& f) { f.Unlock(); };
    const Step bindTarget = [](Framebuffer& f) { f.BindAsFramebuffer(); };
    const Step unbindTarget = [](Framebuffer& f) { f.UnbindAsFramebuffer(); };
    const Step bindTexture = [](Framebuffer& f) { f.BindAsTexture(); };
    const Step unbindTexture = [](Framebuffer& f) { f.UnbindAsTexture(); };
    // In the row "target over texture" the setup locks and binds as a texture, the action tries to
    // bind as a target and throws, and the last step unbinds the texture. That step succeeds only
    // if the framebuffer is still bound as a texture, which proves that the failed call changed
    // nothing.
    struct Case
    {
        const char* name;
        Step setup;
        Step action;
        std::string message;
        // Succeeds in the state the setup left.
        Step still;
    };
    const Case cases[] = {
        {"lock twice", lock, lock, "Framebuffer::Lock(): Allready locked", unlock},
        {"unlock unlocked", none, unlock, "Framebuffer::Unlock(): Not locked", lock},
        {"unlock bound as texture", asTexture, unlock, "Framebuffer::Unlock(): Can not unlock while bound",
         unbindTexture},
        {"unlock bound as target", asTarget, unlock, "Framebuffer::Unlock(): Can not unlock while bound",
         unbindTarget},
        {"target unlocked", none, bindTarget, "Framebuffer::BindAsFramebuffer(): Must be locked first", lock},
        {"target over texture", asTexture, bindTarget,
         "Framebuffer::BindAsFramebuffer(): Allready bound as texture", unbindTexture},
        {"target twice", asTarget, bindTarget,
         "Framebuffer::BindAsFramebuffer(): Allready bound as framebuffer", unbindTarget},
        {"unbind target unbound", lock, unbindTarget, "Framebuffer::UnbindAsFramebuffer(): Not bound",
         bindTarget},
        {"unbind target as texture", asTexture, unbindTarget, "Framebuffer::UnbindAsFramebuffer(): Not bound",
         unbindTexture},
        {"texture unlocked", none, bindTexture, "Framebuffer::BindAsTexture(): Must be locked first", lock},
        {"texture over target", asTarget, bindTexture,
         "Framebuffer::BindAsTexture(): Can not bind as texture while bound as framebuffer", unbindTarget},
        {"texture twice", asTexture, bindTexture, "Framebuffer::BindAsTexture(): Already bound as texture",
         unbindTexture},
        {"unbind texture unlocked", none, unbindTexture,
         "Framebuffer::UnbindAsTexture(): Must be locked first", lock},
        {"unbind texture as target", asTarget, unbindTexture,
         "Framebuffer::UnbindAsTexture(): Not locked as texture", unbindTarget},
        {"unbind texture unbound", lock, unbindTexture,
         "Framebuffer::UnbindAsTexture(): Not locked as texture", bindTexture},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // With samples, depth and mips a bind that slipped past its check would leave a trace on
        // the device, such as GenerateMips. The framebuffer may still be locked or bound at the
        // end of a row; its destructor gives the instance back.
        auto framebuffer = Make(4, true, true);
        c.setup(*framebuffer);
        // Drops the calls of the setup, so the empty list expected below speaks for the failed
        // action alone.
        device.Take();
        EXPECT_EQ(MessageOf([&] { c.action(*framebuffer); }), c.message);
        EXPECT_EQ(device.Take(), Calls());
        EXPECT_EQ(MessageOf([&] { c.still(*framebuffer); }), NoException);
    }
}

TEST_F(FramebufferTest, OnlyOneFramebufferIsTheRenderTargetAtATime)
{
    auto first = Make();
    auto second = Make();
    first->Lock();
    second->Lock();
    first->BindAsFramebuffer();
    device.Take();
    EXPECT_EQ(MessageOf([&] { second->BindAsFramebuffer(); }),
              "Framebuffer::BindAsFramebuffer(): Another framebuffer is currently bound");
    // Clear binds the framebuffer as the render target itself and so meets the same refusal. It
    // must not be used on one framebuffer while another is bound.
    EXPECT_EQ(MessageOf([&] { second->Clear(1, 0, 0, 0, 1, 1, 0); }),
              "Framebuffer::BindAsFramebuffer(): Another framebuffer is currently bound");
    // Both refusals come before the device is touched, so the first framebuffer is still its
    // render target.
    EXPECT_EQ(device.Take(), Calls());
    first->UnbindAsFramebuffer();
    second->BindAsFramebuffer();
    second->UnbindAsFramebuffer();
    first->Unlock();
    second->Unlock();
}

TEST_F(FramebufferTest, ClearBindsClearsAndUnbindsOnlyWhenLocked)
{
    auto framebuffer = Make(0, true);
    // Clearing an unlocked framebuffer is ignored without an exception, as there is no instance to
    // clear.
    framebuffer->Clear(7, 0.25f, 0.5f, 0.75f, 1, 1, 3);
    EXPECT_EQ(device.Take(), Calls());
    framebuffer->Lock();
    device.Take();
    framebuffer->Clear(7, 0.25f, 0.5f, 0.75f, 1, 1, 3);
    EXPECT_EQ(device.Take(), Calls({"SetRenderTargets(1, t1.0, depth s2)", "Clear(7, 0.25 0.5 0.75 1, 1, 3)",
                                    "SetRenderTargets(0)"}));

    // A device failure while clearing leaves the framebuffer unbound.
    device.failNext = "Clear";
    EXPECT_EQ(MessageOf([&] { framebuffer->Clear(1, 0, 0, 0, 0, 1, 0); }), "Clear failed");
    // This bind would throw "Allready bound as framebuffer" if the failed Clear had left its own
    // bind behind.
    framebuffer->BindAsFramebuffer();
    framebuffer->UnbindAsFramebuffer();
    framebuffer->Unlock();
}

TEST_F(FramebufferTest, AMultisampledTargetIsResolvedOnEveryTextureBindAfterItsFirstRender)
{
    auto framebuffer = Make(4);
    framebuffer->Lock();
    device.Take();
    // Nothing has been rendered since the lock, so there is nothing to resolve and the bind makes
    // no copy.
    framebuffer->BindAsTexture();
    framebuffer->UnbindAsTexture();
    EXPECT_EQ(device.Take(), Calls());

    framebuffer->BindAsFramebuffer();
    framebuffer->UnbindAsFramebuffer();
    device.Take();
    // The whole area of the multisampled surface s2 goes into the texture's surface t1.0, with
    // equal rectangles for source and destination.
    const std::string resolve = "Copy(t1.0 <- s2, 0 0 64 32, 0 0 64 32, 1)";
    // The second round copies again although nothing was rendered in between: a resolve does not
    // clear the mark that the first render sets. Binding such a framebuffer as a texture
    // repeatedly costs a copy each time.
    for (int i = 0; i < 2; i++)
    {
        framebuffer->BindAsTexture();
        framebuffer->UnbindAsTexture();
        EXPECT_EQ(device.Take(), Calls({resolve}));
    }
    framebuffer->Unlock();

    // A plain target is never copied.
    auto plain = Make();
    plain->Lock();
    plain->BindAsFramebuffer();
    plain->UnbindAsFramebuffer();
    device.Take();
    // The render went directly into this texture, so it already holds the result.
    plain->BindAsTexture();
    EXPECT_EQ(device.Take(), Calls());
    plain->UnbindAsTexture();
    plain->Unlock();
}

TEST_F(FramebufferTest, ADeviceFailureWhileLockingAddsNothingToThePool)
{
    struct Case
    {
        int multisample;
        const char* failing;
    };
    // The texture fails; the multisampled colour target fails after the texture; the depth surface fails
    // after the texture.
    const Case cases[] = {{4, "CreateTexture2D"}, {4, "CreateSurface"}, {0, "CreateSurface"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.failing) + " multisample " + std::to_string(c.multisample));
        auto framebuffer = Make(c.multisample, true);
        // Makes the next call of that name fail, once. The second Lock below therefore succeeds
        // without any reset.
        device.failNext = c.failing;
        EXPECT_EQ(MessageOf([&] { framebuffer->Lock(); }), std::string(c.failing) + " failed");
        // A half-built instance is not entered in the pool, and what was already created for it is
        // released.
        EXPECT_EQ(proxy->GetInstanceCount(), 0);
        EXPECT_EQ(device.liveResources, 0);
        // The framebuffer still counts as unlocked after the failed Lock, and so it can simply be
        // locked again.
        EXPECT_EQ(MessageOf([&] { framebuffer->BindAsFramebuffer(); }),
                  "Framebuffer::BindAsFramebuffer(): Must be locked first");
        framebuffer->Lock();
        EXPECT_EQ(proxy->GetInstanceCount(), 1);
        framebuffer->Unlock();
        // A new pool lets the next row start with no instances and no live resources. The
        // framebuffer of this row outlives the old pool for a moment, which is allowed once the
        // pool has taken its instances back.
        proxy->Release();
        proxy = new FramebufferProxy(&device);
    }
}

TEST_F(FramebufferTest, AFramebufferDestroyedWhileLockedAndBoundGivesItsInstanceAndTheTargetBack)
{
    auto doomed = Make();
    doomed->Lock();
    doomed->BindAsFramebuffer();
    device.Take();
    // The destructor does what unbinding and unlocking would have done. Without it the device
    // would keep drawing into an instance that the pool hands to someone else.
    doomed.reset();
    EXPECT_EQ(device.Take(), Calls({"SetRenderTargets(0)"}));
    EXPECT_EQ(device.renderTargetCount, 0);

    auto next = Make();
    next->Lock();
    next->BindAsFramebuffer();
    // No creation appears before the bind: the lock found the instance of the destroyed
    // framebuffer, which is t1 again.
    EXPECT_EQ(device.Take(), Calls({"SetRenderTargets(1, t1.0, depth null)"}));
    EXPECT_EQ(proxy->GetInstanceCount(), 1);
    next->UnbindAsFramebuffer();
    next->Unlock();

    // Destroyed while bound as texture: no device call, the instance is free again.
    auto reader = Make();
    reader->Lock();
    reader->BindAsTexture();
    device.Take();
    reader.reset();
    EXPECT_EQ(device.Take(), Calls());
    // Had the destroyed reader kept its lock, this one would have needed a second instance.
    next->Lock();
    EXPECT_EQ(proxy->GetInstanceCount(), 1);
    next->Unlock();
}

} // namespace

namespace
{

TEST(FramebufferProxyTest, FramebuffersThatOutliveTheirProxyHoldNothingAndRefuseToLock)
{
    FakeDevice device;
    FramebufferProxy* proxy = new FramebufferProxy(&device);
    auto make = []
    { return std::make_unique<Framebuffer>(8, 8, 0, Graphics::PixelFormatRGBA8, true, false); };
    // One framebuffer for each state in which the pool can vanish: bound as the render target,
    // bound as a texture, and not locked at all.
    auto target = make();
    auto texture = make();
    auto idle = make();
    target->Lock();
    target->BindAsFramebuffer();
    texture->Lock();
    texture->BindAsTexture();
    device.Take();

    // The pool goes while two framebuffers still hold instances. It has to detach them, as their
    // pointers would otherwise lead to released textures and surfaces.
    proxy->Release();
    // The pool took the render target off the device and gave back every resource it made.
    EXPECT_EQ(device.Take(), Calls({"SetRenderTargets(0)"}));
    EXPECT_EQ(device.renderTargetCount, 0);
    EXPECT_EQ(device.liveResources, 0);

    // All three now behave alike, as unlocked framebuffers without a pool. Lock fails for want of
    // a global proxy, Unlock and BindAsTexture report the missing lock, and Clear does nothing.
    for (Framebuffer* left : {target.get(), texture.get(), idle.get()})
    {
        EXPECT_EQ(MessageOf([&] { left->Lock(); }),
                  "FramebufferProxy::GetGlobal(): No global framebuffer proxy set");
        EXPECT_EQ(MessageOf([&] { left->Unlock(); }), "Framebuffer::Unlock(): Not locked");
        EXPECT_EQ(MessageOf([&] { left->BindAsTexture(); }),
                  "Framebuffer::BindAsTexture(): Must be locked first");
        EXPECT_EQ(MessageOf([&] { left->Clear(1, 0, 0, 0, 0, 1, 0); }), NoException);
    }
    // Destroyed after their proxy: nothing of the pool is touched.
    target.reset();
    texture.reset();
    idle.reset();
    EXPECT_EQ(device.Take(), Calls());
}

} // namespace
