// Runs tests of this test executable again in a child process: for a test that needs a process of its own,
// where the program sets some state once a process, and for tests of what the executable itself prints.
#pragma once

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace KorvanTest
{

// The variable that names the one test a child process runs for its parent.
inline const char* const ChildTestVariable = "KORVAN_TEST_CHILD";

// How a child process ended, as a person reads it.
inline std::string EndOf(int status)
{
    if (status == -1)
        return "it could not be started";
    if (WIFEXITED(status))
        return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// Runs this executable with the tests of the filter alone, its environment this one's with the variables
// (NAME=VALUE) added, and answers the status waitpid gives. Its standard output and error go to *output when
// given (both, in the order written), else to this process's own; -1 when it could not be started.
inline int RunThisExecutable(const std::string& filter, const std::vector<std::string>& variables,
                             std::string* output = nullptr)
{
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string filterFlag = "--gtest_filter=" + filter;
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(filterFlag.c_str()),
                               nullptr};
    std::vector<std::string> own(variables);
    std::vector<char*> envp;
    for (char** v = environ; *v; ++v)
        envp.push_back(*v);
    for (std::string& v : own)
        envp.push_back(&v[0]);
    envp.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output)
    {
        if (pipe(pipeEnds) != 0)
            return -1;
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    }
    // What this process has written so far comes before the child's.
    std::fflush(nullptr);
    pid_t child = -1;
    const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (output)
    {
        close(pipeEnds[1]);
        char block[4096];
        ssize_t got;
        while (!failed && ((got = read(pipeEnds[0], block, sizeof block)) > 0 || (got < 0 && errno == EINTR)))
            if (got > 0)
                output->append(block, static_cast<size_t>(got));
        close(pipeEnds[0]);
    }
    if (failed)
        return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return status;
}

// For a test that needs a process of its own. In the test's own process: runs the test alone in a child,
// expects it to pass, and answers false. In that child: answers true, and the test's body runs there.
inline bool InProcessOfItsOwn()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    const char* running = std::getenv(ChildTestVariable);
    if (running && name == running)
        return true;
    const int status = RunThisExecutable(name, {std::string(ChildTestVariable) + "=" + name});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << name << " failed in its own process (" << EndOf(status) << "): its output is above";
    return false;
}

} // namespace KorvanTest
