// The platform's error box, as the test script has it answer: its caption and text on stderr, over the
// engine's window or over none.
#include "korvan/platform/MessageBox.h"

#include "tests/korvan/platform/EngineWindowFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

using testing_engine_window::EngineWindowTest;

TEST_F(EngineWindowTest, TheErrorBoxSaysItsCaptionAndText)
{
    // Message boxes say their text on stderr instead of waiting for a click, also where a display is: a
    // test script runs (one that would close any dialog).
    setenv("KORVAN_TEST_UI", "close", 1);
    for (Korvan::Window* owner : {window, static_cast<Korvan::Window*>(nullptr)})
    {
        testing::internal::CaptureStderr();
        Korvan::ShowErrorBox(owner, "Save Project", "Could not save gui_layout.xml: Read-only file system");
        EXPECT_EQ("Save Project: Could not save gui_layout.xml: Read-only file system\n",
                  testing::internal::GetCapturedStderr());
    }
}

} // namespace
