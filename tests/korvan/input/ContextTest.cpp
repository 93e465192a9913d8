// The input context: its keyboard and mouse queues (order, wrap-around, overflow, the empty-queue
// errors), its registry entry and the cursor operations of its mouse.
#include "korvan/core/Exception.h"
#include "korvan/platform/StaticTables.h"
#include "tests/MessageOf.h"
#include "tests/korvan/platform/EngineWindowFixture.h"

#include <string>

namespace
{
using KorvanTest::MessageOf;
using KorvanTest::NoException;

using namespace Korvan::Input;
using testing_engine_window::Pairs;
// Expected key events as (key, kind) pairs in reading order, so one comparison checks count, order
// and contents.
typedef std::vector<std::pair<int, int>> KeyList;

class ContextTest : public testing_engine_window::EngineWindowTest
{
protected:
    // Builds the event by position, so it depends on the order of the fields in MouseEvent. The
    // fourth and fifth fields stay zero.
    static MouseEvent Event(int buttons, int x, int y, int wheel, MouseEventKind kind)
    {
        return MouseEvent{buttons, x, y, 0, 0, wheel, kind};
    }
};

TEST_F(ContextTest, HasKeyboardMouseNoJoysticksAndIsRegistered)
{
    EXPECT_NE(context->GetKeyboard(), nullptr);
    EXPECT_NE(context->GetMouse(), nullptr);
    EXPECT_EQ(context->GetJoystickCount(), 0);
    Context* registered = nullptr;
    ASSERT_TRUE(Korvan::InputContextRegistry.TryGetValue(handle, registered));
    EXPECT_EQ(registered, context);

    context->Release();
    // The reference was just given back, so the fixture's pointer must not be used again.
    context = nullptr;
    // Release keeps the handle's entry and sets its value to null. A successful lookup alone
    // therefore doesn't prove that a context is alive; the value has to be checked too.
    ASSERT_TRUE(Korvan::InputContextRegistry.TryGetValue(handle, registered));
    EXPECT_EQ(registered, nullptr);
}

TEST_F(ContextTest, KeyEventsDrainInOrderThenTheEmptyQueueThrows)
{
    // Key and character events share one queue, so the character has to come out between the press
    // and the release.
    context->PostKeyEvent(65, KeyEventDown);
    context->PostKeyEvent(97, KeyEventCharacter);
    context->PostKeyEvent(65, KeyEventUp);
    EXPECT_EQ(Pairs(Keys()), (KeyList{{65, KeyEventDown}, {97, KeyEventCharacter}, {65, KeyEventUp}}));

    Keyboard* keyboard = context->GetKeyboard();
    EXPECT_EQ(MessageOf([&] { keyboard->GetNextEvent(); }),
              "GetNextEvent(): No events in queue for keyboard (Use HasNextEvent() to check if events are "
              "available)");
    // The failed read changed nothing: the next event posted is the next one read.
    EXPECT_FALSE(keyboard->HasNextEvent());
    // 257 doesn't fit in a byte: a queue that narrowed keys to 8 bits would give back 1.
    context->PostKeyEvent(257, KeyEventDown);
    EXPECT_EQ(Pairs(Keys()), (KeyList{{257, KeyEventDown}}));
}

TEST_F(ContextTest, MouseEventsKeepEveryFieldThenTheEmptyQueueThrows)
{
    // The negative position here and the negative wheel step below must come back with their
    // signs.
    context->PostMouseEvent(Event(5, -3, 700, 0, MouseEventMove));
    context->PostMouseEvent(Event(0, 10, 20, -240, MouseEventWheel));
    const auto events = Mice();
    // A fatal check, because the lines below index both events.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].buttons, 5);
    EXPECT_EQ(events[0].x, -3);
    EXPECT_EQ(events[0].y, 700);
    EXPECT_EQ(events[0].kind, MouseEventMove);
    EXPECT_EQ(events[1].wheel, -240);
    EXPECT_EQ(events[1].kind, MouseEventWheel);

    Mouse* mouse = context->GetMouse();
    EXPECT_EQ(MessageOf([&] { mouse->GetNextEvent(); }),
              "GetNextEvent(): No events in queue for mouse (Use HasNextEvent() to check if events are "
              "available)");
    EXPECT_FALSE(mouse->HasNextEvent());
}

TEST_F(ContextTest, QueuesWrapAroundTheirRing)
{
    Keyboard* keyboard = context->GetKeyboard();
    Mouse* mouse = context->GetMouse();
    // Each queue holds at most one event at a time. The 70000 rounds exceed the 65535 events a
    // ring keeps, so the positions pass its end while it is almost empty, without any overflow.
    for (int i = 0; i < 70000; ++i)
    {
        context->PostKeyEvent(i, KeyEventDown);
        context->PostMouseEvent(Event(0, i, -i, 0, MouseEventMove));
        ASSERT_TRUE(keyboard->HasNextEvent()) << i;
        ASSERT_EQ(keyboard->GetNextEvent().key, i);
        ASSERT_TRUE(mouse->HasNextEvent()) << i;
        ASSERT_EQ(mouse->GetNextEvent().x, i);
        // Both queues must be empty again after every round, also in the round where the position
        // wraps.
        ASSERT_FALSE(keyboard->HasNextEvent());
        ASSERT_FALSE(mouse->HasNextEvent());
    }
}

TEST_F(ContextTest, FullRingKeepsTheLatestEventsInOrder)
{
    // More events than the ring holds between two drains: the oldest make room, nothing reads as empty.
    const int posted = 70000, kept = 65535;
    // Nothing is read inside this loop, so the last 4465 posts arrive at a ring that is already
    // full.
    for (int i = 0; i < posted; ++i)
    {
        context->PostKeyEvent(i, KeyEventDown);
        context->PostMouseEvent(Event(0, i, 0, 0, MouseEventMove));
    }
    const auto keys = Keys();
    const auto mice = Mice();
    // The counts are checked before the loop indexes both lists. A full ring mistaken for an empty
    // one would give 0 here.
    ASSERT_EQ((int)keys.size(), kept);
    ASSERT_EQ((int)mice.size(), kept);
    for (int i = 0; i < kept; ++i)
    {
        // The oldest 70000 - 65535 = 4465 events are gone: i = 0 expects 4465 and i = 65534
        // expects 69999.
        ASSERT_EQ(keys[i].key, posted - kept + i);
        ASSERT_EQ(mice[i].x, posted - kept + i);
    }
    // Exactly full, drained, filled again: still every event.
    for (int i = 0; i < kept; ++i)
        context->PostKeyEvent(i, KeyEventUp);
    EXPECT_EQ((int)Keys().size(), kept);
}

TEST_F(ContextTest, CursorHideAndShowCountLikeThePlatform)
{
    Mouse* mouse = context->GetMouse();
    // The starting count isn't known, so the later results are compared with this first one. Two
    // hides and two shows also leave the count where it began, at hidden + 1.
    const int hidden = mouse->HideCursor();
    EXPECT_EQ(mouse->HideCursor(), hidden - 1);
    EXPECT_EQ(mouse->ShowCursor(), hidden);
    EXPECT_EQ(mouse->ShowCursor(), hidden + 1);
}

TEST_F(ContextTest, SetPositionIsInClientCoordinates)
{
    // A bordered window away from the origin: client (0, 0) is neither the screen's nor the frame's corner.
    ASSERT_TRUE(window->SetPosition(100, 50));
    // Moving the window can queue mouse events of its own. They are pumped and then drained, so
    // that only the two cursor moves below are counted.
    testing_window::Pump();
    Mice();
    Mouse* mouse = context->GetMouse();
    EXPECT_TRUE(mouse->SetPosition(0, 0));
    EXPECT_TRUE(mouse->SetPosition(25, 17));
    testing_window::Pump();
    const auto events = Mice();
    // Two moves without a pump between them must still arrive as two events, not merged into the
    // last position.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].x, 0);
    EXPECT_EQ(events[0].y, 0);
    EXPECT_EQ(events[1].x, 25);
    EXPECT_EQ(events[1].y, 17);
    EXPECT_EQ(events[1].kind, MouseEventMove);
}
} // namespace
