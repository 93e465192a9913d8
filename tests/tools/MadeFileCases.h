// What every data tool's writer of a made file is held to, tried as a hostile user would: whatever stands
// beside the output (a link, another program's file) is neither followed nor removed; what stands at the
// output keeps what it is (a link stays a link, a pipe or a device is written in place, a file keeps its
// permissions, one that may not be written is refused); a failure says which file and why; and nothing
// new stays beside the output. The tools save through the engine's one save, so the cases are the same
// for each; every test of a writer runs them through its own way of running it.
#pragma once

#include "tests/FolderContents.h"
#include "tests/korvan/io/RefusingDisks.h"
#include "tests/korvan2utils/resources/ZipFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace KorvanTest
{

// What a writer's run came to: whether it succeeded and, where not, what it said.
struct WriterOutcome
{
    bool succeeded;
    std::string said;
};

// Runs the writer under test with its output at the path.
using Writer = std::function<WriterOutcome(const std::string& output)>;

// Reads what a writer puts into the pipe at the path. Opened for reading before the writer starts, so that
// the writer's open finds a reader; read on its own thread while the writer runs, so that a writer of more
// than the pipe holds is not stopped; Finish, once the writer is done, gives what came through.
class PipeReader
{
public:
    explicit PipeReader(const std::string& path)
        : pipe(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), done(eventfd(0, EFD_CLOEXEC))
    {
        if (pipe >= 0 && done >= 0)
            reader = std::thread([this] { Run(); });
    }
    ~PipeReader()
    {
        Finish();
        if (pipe >= 0)
            close(pipe);
        if (done >= 0)
            close(done);
    }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    bool Opened() const { return reader.joinable(); }

    std::string Finish()
    {
        if (reader.joinable())
        {
            const uint64_t one = 1;
            if (write(done, &one, sizeof one) != (ssize_t)sizeof one)
                ADD_FAILURE() << "the pipe's reader could not be told to finish";
            reader.join();
        }
        return bytes;
    }

private:
    void Run()
    {
        pollfd waits[2] = {{pipe, POLLIN, 0}, {done, POLLIN, 0}};
        while (true)
        {
            if (poll(waits, 2, -1) < 0)
            {
                if (errno == EINTR)
                    continue;
                return;
            }
            // A pipe tells of its end only once a writer has come and gone.
            if ((waits[0].revents & (POLLIN | POLLHUP)) && !ReadWhatIsThere())
                return;
            if (waits[1].revents & POLLIN)
            {
                ReadWhatIsThere();
                return;
            }
        }
    }

    // False at the pipe's end.
    bool ReadWhatIsThere()
    {
        char block[65536];
        while (true)
        {
            const ssize_t got = read(pipe, block, sizeof block);
            if (got > 0)
                bytes.append(block, (size_t)got);
            else if (got < 0 && errno == EINTR)
                continue;
            else
                return got < 0;
        }
    }

    int pipe;
    int done;
    std::thread reader;
    std::string bytes;
};

namespace MadeFile
{

namespace fs = std::filesystem;

// The permission bits of what stands at the path (not followed).
inline unsigned Mode(const fs::path& at)
{
    struct stat status;
    return lstat(at.c_str(), &status) == 0 ? (unsigned)(status.st_mode & 07777) : 0u;
}

// Where a case runs: the output's folder, the output in it, and a folder elsewhere that links lead to.
struct Place
{
    fs::path folder, output, elsewhere;
};

// What a case holds for the run (a reader, a binding); kept until its checks are done.
using Held = std::vector<std::shared_ptr<void>>;

struct Case
{
    const char* what;
    // Makes what stands at and beside the output; false where the machine cannot make the case.
    std::function<bool(const Place&, Held&)> prepare;
    // What the run must have come to.
    std::function<void(const Place&, const WriterOutcome&, Held&)> check;
};

// The names at which the tools wrote their outputs before they were moved into place, before the engine's
// save did it for them: planted there by someone else, what stands at them must stay.
inline const char* const OldNamesBeside[] = {".part", ".partial"};

} // namespace MadeFile

// Runs every case on a writer that writes the bytes at its output, named `name` in a folder of its own.
inline void ExpectWhatStandsAtAndBesideTheOutputToStay(const Writer& write, const std::string& name,
                                                       const std::string& bytes)
{
    using namespace MadeFile;
    const std::string old = "the old output", victim = "the victim's bytes";
    // Compared whole, told apart by their sizes and beginnings: the bytes may be a whole archive.
    const auto expectNewBytes = [&](const std::string& got, const char* where)
    {
        EXPECT_TRUE(bytes == got) << where << " holds " << got.size() << " bytes beginning \""
                                  << got.substr(0, 20) << "\", not the " << bytes.size() << " new ones";
    };
    const auto succeeded = [&](const Place& at, const WriterOutcome& outcome)
    {
        EXPECT_TRUE(outcome.succeeded) << outcome.said;
        expectNewBytes(ReadFile(at.output.string()), "the output");
    };
    const auto refused = [&](const Place& at, const WriterOutcome& outcome, const std::string& reason)
    {
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_NE(std::string::npos,
                  outcome.said.find("Could not save " + at.output.string() + ": " + reason))
            << outcome.said;
    };
    const auto plainOutput = [&](const Place& at, Held&)
    {
        WriteFile(at.output.string(), old);
        return true;
    };

    const Case cases[] = {
        {"a new file", [](const Place&, Held&) { return true; },
         [&](const Place& at, const WriterOutcome& outcome, Held&)
         {
             succeeded(at, outcome);
             EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at.output)));
         }},
        {"links at the old names beside the output, to a file elsewhere",
         [&](const Place& at, Held& held)
         {
             plainOutput(at, held);
             WriteFile((at.elsewhere / "victim").string(), victim);
             for (const char* beside : OldNamesBeside)
                 fs::create_symlink(at.elsewhere / "victim", at.output.string() + beside);
             return true;
         },
         [&](const Place& at, const WriterOutcome& outcome, Held&)
         {
             succeeded(at, outcome);
             EXPECT_FALSE(fs::is_symlink(at.output)) << "the output is no link to the victim";
             for (const char* beside : OldNamesBeside)
             {
                 EXPECT_TRUE(fs::is_symlink(at.output.string() + beside)) << beside;
                 if (fs::is_symlink(at.output.string() + beside))
                 {
                     EXPECT_EQ(at.elsewhere / "victim", fs::read_symlink(at.output.string() + beside));
                 }
             }
             EXPECT_TRUE(victim == ReadFile((at.elsewhere / "victim").string()))
                 << "the link is not followed";
         }},
        {"another program's files at the old names beside the output",
         [&](const Place& at, Held& held)
         {
             plainOutput(at, held);
             for (const char* beside : OldNamesBeside)
                 WriteFile(at.output.string() + beside, std::string("another program's ") + beside);
             return true;
         },
         [&](const Place& at, const WriterOutcome& outcome, Held&)
         {
             succeeded(at, outcome);
             for (const char* beside : OldNamesBeside)
                 EXPECT_EQ(std::string("another program's ") + beside, ReadFile(at.output.string() + beside));
         }},
        {"a link at the output, to a file elsewhere",
         [&](const Place& at, Held&)
         {
             WriteFile((at.elsewhere / "target").string(), old);
             fs::create_symlink(at.elsewhere / "target", at.output);
             return true;
         },
         [&](const Place& at, const WriterOutcome& outcome, Held&)
         {
             EXPECT_TRUE(outcome.succeeded) << outcome.said;
             EXPECT_TRUE(fs::is_symlink(at.output)) << "the link stays a link";
             if (fs::is_symlink(at.output))
             {
                 EXPECT_EQ(at.elsewhere / "target", fs::read_symlink(at.output));
             }
             expectNewBytes(ReadFile((at.elsewhere / "target").string()), "the file the link leads to");
         }},
        // Root may write what its permissions forbid, and the engine's save then replaces it, keeping its
        // permissions; anyone else is refused and the file stays.
        {"a file of mode 0444 at the output",
         [&](const Place& at, Held& held)
         {
             plainOutput(at, held);
             fs::permissions(at.output, fs::perms(0444));
             return true;
         },
         [&](const Place& at, const WriterOutcome& outcome, Held&)
         {
             if (geteuid() == 0)
                 succeeded(at, outcome);
             else
             {
                 refused(at, outcome, "Permission denied");
                 EXPECT_EQ(old, ReadFile(at.output.string()));
             }
             EXPECT_EQ(0444u, Mode(at.output));
         }},
        {"a file at the output that this process may not write",
         [&](const Place& at, Held& held)
         {
             plainOutput(at, held);
             auto unwritable = std::make_shared<Unwritable>(at.output);
             held.push_back(unwritable);
             return !unwritable->Reason().empty();
         },
         [&](const Place& at, const WriterOutcome& outcome, Held& held)
         {
             refused(at, outcome, static_cast<Unwritable*>(held[0].get())->Reason());
             EXPECT_EQ(old, ReadFile(at.output.string()));
         }},
        {"a folder at the output",
         [](const Place& at, Held&) { return fs::create_directories(at.output / "inside"); },
         [&](const Place& at, const WriterOutcome& outcome, Held&)
         {
             refused(at, outcome, "Is a directory");
             EXPECT_TRUE(fs::is_directory(at.output / "inside"));
         }},
        {"a pipe at the output, with a reader",
         [](const Place& at, Held& held)
         {
             if (mkfifo(at.output.c_str(), 0644) != 0)
                 return false;
             auto reader = std::make_shared<PipeReader>(at.output.string());
             held.push_back(reader);
             return reader->Opened();
         },
         [&](const Place& at, const WriterOutcome& outcome, Held& held)
         {
             const std::string read = static_cast<PipeReader*>(held[0].get())->Finish();
             EXPECT_TRUE(outcome.succeeded) << outcome.said;
             EXPECT_TRUE(fs::is_fifo(fs::symlink_status(at.output))) << "the pipe stays a pipe";
             expectNewBytes(read, "the pipe");
         }},
        // Another save of the folder, stuck: the writer is told after a few seconds, not left waiting.
        {"the output's folder held by another save",
         [&](const Place& at, Held& held)
         {
             plainOutput(at, held);
             held.push_back(std::make_shared<HeldFolder>(at.folder));
             return true;
         },
         [&](const Place& at, const WriterOutcome& outcome, Held&)
         {
             refused(at, outcome,
                     "its folder " + at.folder.string() +
                         " is locked by another save or another program; nothing was written");
             EXPECT_EQ(old, ReadFile(at.output.string()));
         }},
        // A program reading the output that quits after a byte: more than its pipe holds fails the write,
        // and the writer lives to say so.
        {"a pipe at the output, whose reader takes a byte and leaves",
         [](const Place& at, Held& held)
         {
             if (mkfifo(at.output.c_str(), 0644) != 0)
                 return false;
             auto reader = std::make_shared<LeavingReader>(at.output.string());
             held.push_back(reader);
             return reader->Opened();
         },
         [&](const Place& at, const WriterOutcome& outcome, Held& held)
         {
             // Bytes the pipe holds whole would never meet the reader's leaving.
             const size_t holds = static_cast<LeavingReader*>(held[0].get())->Holds();
             EXPECT_GT(bytes.size(), holds + 1) << "the writer's bytes fit the pipe: the case tries nothing";
             refused(at, outcome, "Broken pipe");
             EXPECT_TRUE(fs::is_fifo(fs::symlink_status(at.output))) << "the pipe stays a pipe";
         }},
        // A limit of the size of files the writer may write (ulimit -f), below the output's size: the
        // write past it fails with the reason, and the writer lives to say so.
        {"a file size limit below the output's size",
         [&](const Place& at, Held& held)
         {
             plainOutput(at, held);
             // The signal at its default, as a program that never asked for anything else has it.
             auto limit = std::make_shared<FileSizeLimit>(bytes.size() / 2, false);
             held.push_back(limit);
             return limit->Made();
         },
         [&](const Place& at, const WriterOutcome& outcome, Held& held)
         {
             held.clear();
             refused(at, outcome, "File too large");
             EXPECT_EQ(old, ReadFile(at.output.string()));
         }},
        // A node of the device that takes everything, made in the test's own folder.
        {"a device at the output",
         [](const Place& at, Held&)
         {
             if (mknod(at.output.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                 return false;
             const int device = open(at.output.c_str(), O_WRONLY | O_CLOEXEC);
             if (device >= 0)
                 close(device);
             return device >= 0;
         },
         [&](const Place& at, const WriterOutcome& outcome, Held&)
         {
             EXPECT_TRUE(outcome.succeeded) << outcome.said;
             EXPECT_TRUE(fs::is_character_file(fs::symlink_status(at.output))) << "the device stays";
         }},
    };

    std::string skipped;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch("made-file");
        const Place at = {scratch.path / "out", scratch.path / "out" / name, scratch.path / "elsewhere"};
        fs::create_directories(at.folder);
        fs::create_directories(at.elsewhere);
        Held held;
        if (!c.prepare(at, held))
        {
            skipped += std::string(skipped.empty() ? "" : "; ") + c.what;
            continue;
        }
        std::set<std::string> before = NamesIn(at.folder);
        const std::set<std::string> beforeElsewhere = NamesIn(at.elsewhere);
        const WriterOutcome outcome = write(at.output.string());
        c.check(at, outcome, held);
        if (outcome.succeeded)
            before.insert(name);
        EXPECT_EQ(before, NamesIn(at.folder)) << "nothing new beside the output, and what stood there stays";
        EXPECT_EQ(beforeElsewhere, NamesIn(at.elsewhere)) << "nothing new beside the file a link leads to";
    }
    if (!skipped.empty())
        GTEST_SKIP() << "not made on this machine (a device node and a read-only binding need root): "
                     << skipped;
}

} // namespace KorvanTest
