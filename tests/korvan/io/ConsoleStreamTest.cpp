// The console streams, run in a child process whose standard input and output are pipes.
#include "korvan/core/Managed.h"
#include "korvan/io/StdInStream.h"
#include "korvan/io/StdOutStream.h"
#include "tests/DeviceNode.h"
#include "tests/korvan/io/TestStreams.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace Korvan;
using namespace Korvan::IO;
using KorvanTest::MessageOf;

namespace
{
// What a child left behind: all it wrote to standard output and its exit code, or -1 if it didn't
// exit normally or the pipes couldn't be set up.
struct ChildRun
{
    std::string output;
    int exitCode;
};

// Runs body in a child whose standard input holds `input` and whose standard output is collected.
ChildRun RunWithPipes(const std::string& input, const std::function<int()>& body)
{
    // In each pair, index 0 is the end to read from and index 1 the end to write to.
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0)
        return {"(no pipe)", -1};
    // The child inherits a copy of whatever is still buffered. Unflushed text of the test run
    // would end up in the collected output.
    fflush(stdout);
    pid_t child = fork();
    if (child == 0)
    {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        // Descriptors 0 and 1 now refer to the pipes, so the originals can go. The write end of
        // the input pipe has to: while the child held it open, its own standard input would never
        // reach the end.
        close(toChild[0]);
        close(toChild[1]);
        close(fromChild[0]);
        close(fromChild[1]);
        int code = body();
        // _exit doesn't flush stdio buffers, so this is done by hand. _exit is used to keep the
        // exit handlers of the copied test program from running in the child.
        fflush(stdout);
        _exit(code);
    }
    close(toChild[0]);
    // With a write end still open here, the read loop below would never see the end of the output.
    close(fromChild[1]);
    // The whole input is written before any output is read, so inputs should be small enough for
    // the pipe to hold.
    if (!input.empty() && write(toChild[1], input.data(), input.size()) != (ssize_t)input.size())
        return {"(short write)", -1};
    // Closing the last write end is what gives the child its end of file.
    close(toChild[1]);
    ChildRun run;
    char bytes[4096];
    ssize_t n;
    // The output is drained before waiting: a child blocked on a full pipe would never exit.
    while ((n = read(fromChild[0], bytes, sizeof bytes)) > 0)
        run.output.append(bytes, (size_t)n);
    close(fromChild[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit code and is reported as -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
} // namespace

TEST(ConsoleStreamTest, StandardInputStopsAtEndOfFile)
{
    ChildRun run = RunWithPipes("ab\r\ncd\nxyz",
                                []
                                {
                                    Managed<StdInStream> in(StdInStream::Create());
                                    Managed<StdOutStream> out(StdOutStream::Create());
                                    // Only the line feed ends the line and is dropped. The
                                    // carriage return stays in the text, which is why the output
                                    // begins with "ab\r\n".
                                    String first = in->ReadLine();
                                    // Zero-filled, so the six bytes read below form a terminated
                                    // string.
                                    char rest[100] = {};
                                    // Asks for 100 bytes and gets the 6 of "cd\nxyz", line feed
                                    // included. The next read finds the end and returns 0.
                                    int n = in->Read(rest, 1, 100);
                                    int after = in->Read(rest + 50, 4, 2);
                                    out->WriteLine(first);
                                    out->WriteLine(String(n));
                                    out->WriteLine(String(rest));
                                    out->WriteLine(String(after));
                                    out->WriteLine(MessageOf([&] { in->ReadInt32(); }).c_str());
                                    out->WriteLine(MessageOf([&] { in->ReadLine(); }).c_str());
                                    return 0;
                                });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "ab\r\n6\ncd\nxyz\n0\nUnable to read data from stream\n"
                          "Reached end of stream before string was terminated\n");
}

TEST(ConsoleStreamTest, TypedValuesThroughThePipes)
{
    // The length is given because the text contains zero bytes: 4 for the number 1, 4 for the
    // string length 3, 3 letters and 4 for the float 1.0 make 15. The literal is split before
    // "abc" because those letters are hexadecimal digits and would otherwise extend the escape in
    // front of them.
    std::string input("\x01\x00\x00\x00\x03\x00\x00\x00"
                      "abc\x00\x00\x80\x3F",
                      15);
    ChildRun run = RunWithPipes(input,
                                []
                                {
                                    Managed<StdInStream> in(StdInStream::Create());
                                    Managed<StdOutStream> out(StdOutStream::Create());
                                    int32_t one = in->ReadInt32();
                                    String text = in->ReadString();
                                    float f = in->ReadFloat();
                                    out->WriteInt32(one);
                                    out->WriteString(text);
                                    out->WriteFloat(f);
                                    // 3 elements of 2 bytes are 6 characters.
                                    int written = out->Write("uvwxyz", 2, 3);
                                    // A failed check in the child wouldn't reach the parent's
                                    // test, so the result travels as the exit code.
                                    return written == 6 ? 0 : 1;
                                });
    EXPECT_EQ(run.exitCode, 0);
    // The values are written in the layout they were read in, so the input comes back byte for
    // byte.
    EXPECT_EQ(run.output, input + "uvwxyz");
}

TEST(ConsoleStreamTest, EmptyInput)
{
    ChildRun run = RunWithPipes("",
                                []
                                {
                                    Managed<StdInStream> in(StdInStream::Create());
                                    char byte;
                                    // The end of input is lasting: a second read also returns 0
                                    // and doesn't throw.
                                    return in->Read(&byte, 1, 1) == 0 && in->Read(&byte, 1, 1) == 0 ? 0 : 1;
                                });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "");
}

// Output that the system refuses (a full device, made in the test's own folder) comes back as a short
// count, not as bytes written.
TEST(ConsoleStreamTest, RefusedOutputIsAShortCount)
{
    KorvanTest::ScratchFolder scratch;
    const std::string device = scratch.Root() + "full";
    const std::string noDevice = KorvanTest::MakeDeviceNode(device, KorvanTest::Device::Full);
    // Where the device node can't be made, the test is skipped with the reason instead of failing.
    if (!noDevice.empty())
        GTEST_SKIP() << noDevice;
    ChildRun run = RunWithPipes("",
                                [&]
                                {
                                    // Done in the child, so the parent's standard output is
                                    // unaffected. Exit code 2 tells a failed reopening from a
                                    // wrong count, which gives 1.
                                    FILE* full = freopen(device.c_str(), "w", stdout);
                                    if (!full)
                                        return 2;
                                    Managed<StdOutStream> out(StdOutStream::Create());
                                    // Larger than a usual stdio buffer, so the device refuses
                                    // bytes during the write itself and not only at a later flush.
                                    std::string bytes(100000, 'x');
                                    int written = out->Write(bytes.data(), 1, (int)bytes.size());
                                    return written < (int)bytes.size() ? 0 : 1;
                                });
    EXPECT_EQ(run.exitCode, 0);
}

// Runs in the test process itself, on its real standard streams. The refused calls throw, so no
// input is consumed and nothing is printed.
TEST(ConsoleStreamTest, OneDirectionEach)
{
    Managed<StdInStream> in(StdInStream::Create());
    Managed<StdOutStream> out(StdOutStream::Create());
    EXPECT_TRUE(in->CanRead());
    EXPECT_FALSE(in->CanWrite());
    EXPECT_FALSE(in->CanSeek());
    EXPECT_FALSE(out->CanRead());
    EXPECT_TRUE(out->CanWrite());
    EXPECT_FALSE(out->CanSeek());
    char byte;
    EXPECT_EQ(MessageOf([&] { out->Read(&byte, 1, 1); }), "Stream not readable");
    EXPECT_EQ(MessageOf([&] { in->Write("x", 1, 1); }), "Stream not writeable");
    EXPECT_EQ(MessageOf([&] { in->Seek(SeekOriginBegin, 0); }), "Stream not seekable");
    EXPECT_EQ(MessageOf([&] { out->Seek(SeekOriginBegin, 0); }), "Stream not seekable");
    // Unlike Seek, asking for the length or the position doesn't throw; both are simply 0.
    EXPECT_EQ(in->GetLength(), 0);
    EXPECT_EQ(out->GetPosition(), 0);
}
