// A root widget with the test font on a recording blitter and the default skin, run one frame at a time
// (Begin, Render, End, the collection) with events handed to the root. Every test ends with the registry
// empty.
#pragma once

#include "korvan/platform/StaticTables.h"
#include "korvan2utils/gui/DefaultSkin.h"
#include "tests/korvan2utils/gui/RecordingBlitter.h"
#include "tests/korvan2utils/gui/TestFont.h"
#include "tests/korvan2utils/gui/WidgetHost.h"

#include <gtest/gtest.h>

namespace GuiTesting
{

class RecordingHost : public ::testing::Test
{
public:
    void SetUp() override
    {
        blitter = new RecordingBlitter;
        skin = new GUI::DefaultSkin(blitter);
        root = new GUI::Widget(blitter);
        root->SetSize(400, 300);
        root->SetFont(MakeTestFont());
    }

    void TearDown() override
    {
        root->Release();
        GUI::Widget::CollectGarbage();
        EXPECT_EQ(0, GlobalWidgets.GetCount());
        skin->Release();
        EXPECT_TRUE(blitter->live.empty()) << "every group freed";
        blitter->Release();
    }

    template <class W> W* Attach(W* widget, int x, int y)
    {
        widget->SetPosition(x, y);
        root->AddChild(widget);
        return widget;
    }

    void Frame()
    {
        blitter->Begin();
        root->Render();
        blitter->End();
        GUI::Widget::CollectGarbage();
    }

    void Mouse(Input::MouseEventKind kind, int buttons, int x, int y, int wheel = 0)
    {
        root->HandleMouseEvent(Math::Vector2t<int>(x, y), MouseEvent(kind, buttons, x, y, wheel));
    }
    void Move(int x, int y) { Mouse(Input::MouseEventMove, 0, x, y); }
    void Click(int x, int y, int buttons = 1)
    {
        Mouse(Input::MouseEventDown, buttons, x, y);
        Mouse(Input::MouseEventUp, buttons, x, y);
    }
    void Drag(int x, int y, int toX, int toY)
    {
        Mouse(Input::MouseEventDown, 1, x, y);
        Move(toX, toY);
        Mouse(Input::MouseEventUp, 1, toX, toY);
    }
    void Key(int code, int kind) { root->HandleKeyEvent(code, kind); }

    RecordingBlitter* blitter = nullptr;
    GUI::DefaultSkin* skin = nullptr;
    GUI::Widget* root = nullptr;
};

} // namespace GuiTesting
