// An engine window with its input context, the message pump as the graphics device runs it, and the
// events the window procedure posted, drained as the application drains them.
#pragma once

#include "korvan/input/Context.h"
#include "korvan/platform/Window.h"
#include "tests/compat/win32/WindowFixture.h"

#include <vector>

namespace testing_engine_window
{
using Korvan::Input::KeyEvent;
using Korvan::Input::MouseEvent;

class EngineWindowTest : public testing_window::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window = Korvan::Window::Create(320, 200, "Korvan Engine Window", true);
        context = Korvan::Input::Context::Create(window);
        handle = window->GetHandle();
        testing_window::Pump();
        Keys();
        Mice();
    }

    void TearDown() override
    {
        if (context)
            context->Release();
        if (window)
            window->Release();
        WindowTest::TearDown();
    }

    // Every key event queued so far, oldest first.
    std::vector<KeyEvent> Keys()
    {
        std::vector<KeyEvent> events;
        Korvan::Input::Keyboard* keyboard = context->GetKeyboard();
        while (keyboard->HasNextEvent())
            events.push_back(keyboard->GetNextEvent());
        return events;
    }

    std::vector<MouseEvent> Mice()
    {
        std::vector<MouseEvent> events;
        Korvan::Input::Mouse* mouse = context->GetMouse();
        while (mouse->HasNextEvent())
            events.push_back(mouse->GetNextEvent());
        return events;
    }

    Korvan::Window* window = nullptr;
    Korvan::Input::Context* context = nullptr;
    HWND handle = nullptr;
};

// Keys as (key, kind) pairs, which read better in expectations than the records.
inline std::vector<std::pair<int, int>> Pairs(const std::vector<KeyEvent>& events)
{
    std::vector<std::pair<int, int>> pairs;
    for (const KeyEvent& event : events)
        pairs.emplace_back(event.key, (int)event.kind);
    return pairs;
}
} // namespace testing_engine_window
