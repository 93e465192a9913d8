// Runs a piece of a test as another user of the machine, in a child process that takes the user's ids
// and groups, as a member of a project's group or a stranger would. Taking them needs root, as CI runs
// the tests: Allowed() tells. A piece that might wait for ever runs in a child process too.
#pragma once

#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace KorvanTest
{

// Gives what stands at the path to the user and group, with the mode, as their own: false where it cannot.
inline bool GiveTo(const std::string& path, uid_t user, gid_t group, mode_t mode)
{
    return chown(path.c_str(), user, group) == 0 && chmod(path.c_str(), mode) == 0;
}

struct OtherUser
{
    uid_t user;
    gid_t group;
    // Groups the user is a member of besides its own.
    std::vector<gid_t> groups;

    static bool Allowed() { return geteuid() == 0; }

    // What the piece answers (a message, or empty), or why it could not run as the user.
    std::string Run(const std::function<std::string()>& piece) const
    {
        return InChildProcess(
            [&]
            {
                return setgroups(groups.size(), groups.data()) == 0 && setresgid(group, group, group) == 0 &&
                       setresuid(user, user, user) == 0;
            },
            piece);
    }

    // What the piece answers in a child process once become() made it what it should be, or why it could
    // not run. An alarm ends a piece that waits for longer than a minute, which is told.
    static std::string InChildProcess(const std::function<bool()>& become,
                                      const std::function<std::string()>& piece)
    {
        int channel[2];
        if (pipe(channel) != 0)
            return "no pipe";
        const pid_t child = fork();
        if (child < 0)
            return "no child process";
        if (child == 0)
        {
            close(channel[0]);
            alarm(60);
            std::string answer;
            if (!become())
                answer = "the user's ids could not be taken";
            else
            {
                try
                {
                    answer = piece();
                }
                catch (...)
                {
                    answer = "the piece threw";
                }
            }
            const char* at = answer.data();
            size_t left = answer.size();
            while (left > 0)
            {
                const ssize_t done = write(channel[1], at, left);
                if (done <= 0)
                    break;
                at += done;
                left -= (size_t)done;
            }
            _exit(0);
        }
        close(channel[1]);
        std::string answer;
        char block[256];
        ssize_t got;
        while ((got = read(channel[0], block, sizeof block)) > 0)
            answer.append(block, (size_t)got);
        close(channel[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
            return "the piece waited for more than a minute";
        if (!WIFEXITED(status))
            return "the child process ended without an answer";
        return answer;
    }
};

} // namespace KorvanTest
