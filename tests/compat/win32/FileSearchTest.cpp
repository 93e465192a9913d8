// Folder listing through FindFirstFileA / FindNextFileA: order, attributes, sizes, times, patterns
// and the failures the engine tells apart.
#include "compat/win32/windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// Each test gets its own temporary folder, filled by SetUp with four small files and an empty
// subfolder, and searches it through the Win32 calls. List runs one search from FindFirstFileA to
// FindClose and Names reduces its result to file names, so most checks compare plain vectors. The
// names, sizes and modes set up here are the numbers the tests expect, so a changed entry must be
// changed in the expectations and in TearDown as well.
class FileSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/korvan-find-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        // The trailing slash lets names and patterns be appended directly.
        root = std::string(name) + "/";
        Write("b.txt", "hello");
        Write("A.dat", "");
        Write(".profile", "x");
        Write("ro", "123");
        chmod((root + "ro").c_str(), 0444);
        mkdir((root + "sub").c_str(), 0755);
    }

    void TearDown() override
    {
        // rmdir removes only empty folders, so a file missing from this list would leave the
        // temporary folder behind.
        for (const char* name : {"b.txt", "A.dat", ".profile", "ro"})
            unlink((root + name).c_str());
        rmdir((root + "sub").c_str());
        rmdir(root.c_str());
    }

    void Write(const char* name, const std::string& text)
    {
        FILE* file = std::fopen((root + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }

    // Every entry of a search, in the order returned.
    std::vector<WIN32_FIND_DATAA> List(const std::string& pattern)
    {
        std::vector<WIN32_FIND_DATAA> entries;
        WIN32_FIND_DATAA data;
        HANDLE search = FindFirstFileA(pattern.c_str(), &data);
        // A failed search and one without a match both come back empty; the error codes have a
        // test of their own.
        if (search == INVALID_HANDLE_VALUE)
            return entries;
        // FindFirstFileA has already filled data with the first entry, so it is stored before the
        // next is asked for.
        do
            entries.push_back(data);
        while (FindNextFileA(search, &data));
        // Checked before FindClose, which could change the last error.
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(search));
        return entries;
    }

    static std::vector<std::string> Names(const std::vector<WIN32_FIND_DATAA>& entries)
    {
        std::vector<std::string> names;
        for (const auto& entry : entries)
            names.push_back(entry.cFileName);
        return names;
    }

    std::string root;
};

TEST_F(FileSearchTest, ListsDotEntriesFirstThenNamesInOrder)
{
    // b.txt is made before A.dat, so creation order would not pass. By byte value '.' (0x2E)
    // precedes 'A' (0x41), which precedes 'b' (0x62).
    const std::vector<std::string> expected = {".", "..", ".profile", "A.dat", "b.txt", "ro", "sub"};
    EXPECT_EQ(Names(List(root + "*")), expected);
}

TEST_F(FileSearchTest, ReportsAttributesAndSizes)
{
    struct Case
    {
        const char* name;
        DWORD attributes;
        DWORD size;
    };
    // Rows follow the listing order. The dot in "." and ".." does not make them hidden, and
    // folders report size 0.
    const Case cases[] = {
        {".", FILE_ATTRIBUTE_DIRECTORY, 0},     {"..", FILE_ATTRIBUTE_DIRECTORY, 0},
        {".profile", FILE_ATTRIBUTE_HIDDEN, 1}, {"A.dat", FILE_ATTRIBUTE_NORMAL, 0},
        {"b.txt", FILE_ATTRIBUTE_NORMAL, 5},    {"ro", FILE_ATTRIBUTE_READONLY, 3},
        {"sub", FILE_ATTRIBUTE_DIRECTORY, 0},
    };
    const auto entries = List(root + "*");
    // Fatal, because the loop uses the same index for cases and a longer listing would read past
    // its end.
    ASSERT_EQ(entries.size(), sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(entries[i].dwFileAttributes, cases[i].attributes);
        EXPECT_EQ(entries[i].nFileSizeLow, cases[i].size);
        EXPECT_EQ(entries[i].nFileSizeHigh, 0u);
    }
}

TEST_F(FileSearchTest, ReportsTimesAsFileTimes)
{
    // 2020-01-01 00:00:00 UTC written, 2021-01-01 00:00:00 UTC read.
    struct timespec times[2] = {{1609459200, 0}, {1577836800, 500}};
    // utimensat takes the access time first and the modification time second.
    ASSERT_EQ(utimensat(AT_FDCWD, (root + "b.txt").c_str(), times, 0), 0);
    const auto entries = List(root + "b.txt");
    ASSERT_EQ(entries.size(), 1u);
    auto value = [](const FILETIME& t) { return ((uint64_t)t.dwHighDateTime << 32) | t.dwLowDateTime; };
    // FILETIME counts 100 ns steps from 1601, 11644473600 seconds before 1970: (1577836800 +
    // 11644473600) * 10000000, plus 500 ns / 100 = 5.
    EXPECT_EQ(value(entries[0].ftLastWriteTime), 132223104000000005ull);
    EXPECT_EQ(value(entries[0].ftLastAccessTime), 132539328000000000ull);
    EXPECT_NE(value(entries[0].ftCreationTime), 0u);
}

TEST_F(FileSearchTest, MatchesPatterns)
{
    struct Case
    {
        std::string pattern;
        std::vector<std::string> names;
    };
    // "?.*" takes ".." ('?' is the first dot, '*' is empty) but not ".", which is too short. "*.*"
    // also takes names without a dot, and "b.tx" must match a whole name, not a prefix.
    const Case cases[] = {
        {"*.txt", {"b.txt"}},
        {"?.*", {"..", "A.dat", "b.txt"}},
        {"*.*", {".", "..", ".profile", "A.dat", "b.txt", "ro", "sub"}},
        {"sub", {"sub"}},
        {"b.tx", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Names(List(root + c.pattern)), c.names);
    }
    // Windows separators are accepted too.
    std::string windowsPath = root + "sub\\..\\*.txt";
    EXPECT_EQ(Names(List(windowsPath)), std::vector<std::string>{"b.txt"});
}

TEST_F(FileSearchTest, FailuresGiveInvalidHandleAndLastError)
{
    struct Case
    {
        std::string pattern;
        DWORD error;
    };
    // A missing folder, or a file used as one, is a path error; an existing folder without a match
    // is a file error, also when nothing follows the last slash.
    const Case cases[] = {
        {root + "missing/*", ERROR_PATH_NOT_FOUND},
        {root + "b.txt/*", ERROR_PATH_NOT_FOUND},
        {root + "*.none", ERROR_FILE_NOT_FOUND},
        {root, ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        WIN32_FIND_DATAA data;
        // Cleared so that a code left by the row before cannot pass for this one's.
        SetLastError(0);
        EXPECT_EQ(FindFirstFileA(c.pattern.c_str(), &data), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST_F(FileSearchTest, ClosedOrForeignHandlesAreRefused)
{
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((root + "*").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // A search is not closed by CloseHandle, only by FindClose, and only once.
    EXPECT_FALSE(CloseHandle(search));
    // Succeeds only if the refused CloseHandle left the search open.
    EXPECT_TRUE(FindClose(search));
    EXPECT_FALSE(FindClose(search));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindNextFileA(search, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));

    // A live handle of another kind: both search calls must refuse it, and the final CloseHandle
    // shows that FindClose did not close it.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    EXPECT_FALSE(FindNextFileA(mutex, &data));
    EXPECT_FALSE(FindClose(mutex));
    EXPECT_TRUE(CloseHandle(mutex));
}
} // namespace
