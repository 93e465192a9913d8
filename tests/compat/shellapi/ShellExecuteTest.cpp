// ShellExecuteA "open" through GIO: a viewer registered as the default application for text (in the
// XDG folders of this process, read once, so set before anything starts) gets the absolute path of a
// file named relative to the working directory; a missing file or one nobody opens launches nothing.
#include "compat/win32/windows.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace
{
namespace fs = std::filesystem;

// A home of its own for the viewer: XDG_DATA_HOME holds its desktop entry, XDG_CONFIG_HOME makes it
// the default for text. The record is where the viewer writes its argument.
struct ViewerHome
{
    ViewerHome()
    {
        root = fs::temp_directory_path() / ("korvan_shell_" + std::to_string(getpid()));
        fs::create_directories(root / "data/applications");
        fs::create_directories(root / "config");
        fs::create_directories(root / "work");
        record = (root / "record").string();
        std::string viewer = (root / "viewer.sh").string();
        std::ofstream(viewer) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record << ".tmp' && mv '" << record
                              << ".tmp' '" << record << "'\n";
        fs::permissions(viewer, fs::perms::owner_all);
        std::ofstream(root / "data/applications/korvan-viewer.desktop")
            << "[Desktop Entry]\nType=Application\nName=Korvan viewer\nExec=" << viewer
            << " %f\nMimeType=text/plain;\nNoDisplay=true\n";
        std::ofstream(root / "config/mimeapps.list")
            << "[Default Applications]\ntext/plain=korvan-viewer.desktop\n";
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    }
    ~ViewerHome()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // The viewer's argument, once it has run (bounded wait); empty if it never did.
    std::string WaitForRecord() const
    {
        for (int i = 0; i < 1000 && !fs::exists(record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(record);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path root;
    std::string record;
};

ViewerHome home;

class ShellExecuteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = fs::current_path();
        fs::current_path(home.root / "work");
        fs::remove(home.record);
    }
    void TearDown() override { fs::current_path(previous); }

    fs::path previous;
};

TEST_F(ShellExecuteTest, TheDefaultViewerGetsTheAbsolutePathOfARelativeFile)
{
    std::ofstream("file_id.diz") << "quelfor: some words about the demo\n";
    HINSTANCE result = ShellExecuteA(nullptr, "open", "file_id.diz", nullptr, nullptr, SW_SHOW);
    EXPECT_GT((intptr_t)result, 32);
    EXPECT_EQ((home.root / "work/file_id.diz").string(), home.WaitForRecord());
}

TEST_F(ShellExecuteTest, AMissingFileOrOneNobodyOpensLaunchesNothing)
{
    EXPECT_EQ(SE_ERR_FNF, (intptr_t)ShellExecuteA(nullptr, "open", "absent.diz", nullptr, nullptr, SW_SHOW));
    // Bytes no application claims.
    std::ofstream("data.bin", std::ios::binary) << std::string("\x00\x01\x02\xff\xfe", 5);
    EXPECT_EQ(SE_ERR_NOASSOC,
              (intptr_t)ShellExecuteA(nullptr, "open", "data.bin", nullptr, nullptr, SW_SHOW));
    EXPECT_EQ(SE_ERR_NOASSOC,
              (intptr_t)ShellExecuteA(nullptr, "print", "data.bin", nullptr, nullptr, SW_SHOW));
    EXPECT_FALSE(fs::exists(home.record));
}
} // namespace
