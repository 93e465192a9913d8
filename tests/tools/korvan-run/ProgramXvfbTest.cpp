// The built korvan-run as a process in a real window: Escape or the window manager's close request to its
// window, once its frames are shown, ends it long before its seconds with exit code 0 and nothing on
// standard error.
#include "tests/compat/win32/XTestInput.h"
#include "tests/korvan2utils/resources/ZipFixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <string>

namespace
{
TEST(ProgramXvfbTest, EscapeOrTheCloseRequestEndsItWithZero)
{
    // Kept open for the whole test: the X server resets when its last client goes.
    Display* keep = XOpenDisplay(nullptr);
    ASSERT_NE(nullptr, keep) << "no X display";
    for (const testing_xinput::EndingInput& c : testing_xinput::EndingInputs())
    {
        SCOPED_TRACE(c.what);
        KorvanTest::ScratchFolder scratch("korvan-run-xvfb");
        const std::string log = scratch.File("presents.txt");
        const std::string command = "exec env SDL_VIDEODRIVER=x11 KORVAN_TEST_PRESENT_LOG='" + log + "' '" +
                                    KORVAN_RUN_PROGRAM + "' --seconds 600 --archive '" + KORVAN_RUN_ARCHIVE +
                                    "' >'" + scratch.File("out") + "' 2>'" + scratch.File("err") + "'";
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            execl("/bin/sh", "sh", "-c", command.c_str(), (char*)nullptr);
            _exit(127);
        }

        // The input once a frame is shown; the program gone is an answer too.
        std::string problem;
        int status = 0;
        bool ended = false;
        for (testing_xinput::Deadline deadline(300); !ended && problem.empty();)
        {
            ended = waitpid(child, &status, WNOHANG) == child;
            if (!ended && std::ifstream(log).peek() != std::char_traits<char>::eof())
                break;
            if (deadline.Passed())
                problem = "no frame shown";
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        testing_xinput::XTestInput x;
        if (ended)
            problem = "the program ended before the input";
        else if (problem.empty())
        {
            testing::AssertionResult found = x.AttachToTopLevel("korvan-run");
            problem = found ? c.act(x) : std::string(found.message());
            x.Sync();
        }
        // Once the input is done the program ends by itself, well within a generous deadline.
        for (testing_xinput::Deadline deadline(120); !ended && problem.empty();)
        {
            ended = waitpid(child, &status, WNOHANG) == child;
            if (!ended && deadline.Passed())
                problem = "the program still ran 120 seconds after the input";
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended)
        {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        EXPECT_EQ("", problem);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_EQ("", KorvanTest::ReadFile(scratch.File("err")));
    }
    XCloseDisplay(keep);
}

} // namespace
