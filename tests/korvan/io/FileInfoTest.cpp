// The name, directory and extension rules that every directory entry derives from its path.
#include "korvan/io/FileInfo.h"

#include <gtest/gtest.h>

using namespace Korvan;
using namespace Korvan::IO;

namespace
{
// An entry with nothing but a path: the overrides answer constants apart from GetPath, so the
// name, directory and extension checked below, which it leaves to FileInfo, can differ between
// rows only through the path.
class PathOnly : public FileInfo
{
public:
    explicit PathOnly(const char* path) : path(path) {}
    bool IsReadOnly() override { return false; }
    bool IsDirectory() override { return false; }
    String GetPath() override { return path; }
    uint64_t GetCreationTime() override { return 0; }
    uint64_t GetLastAccessTime() override { return 0; }
    uint64_t GetLastWriteTime() override { return 0; }
    String path;
};
} // namespace

TEST(FileInfoTest, NameDirectoryAndExtension)
{
    struct Case
    {
        const char* path;
        const char* name;
        const char* directory;
        const char* extension;
    };
    // In each row directory + name gives the path back, as "a//" + "b" does. A dot in the
    // directory makes no extension, nor does one that opens the whole path (".profile"), but one
    // that opens only the name does ("x/.y" gives ".y").
    const Case cases[] = {
        {"a/b.c", "b.c", "a/", ".c"},
        {"a.b/c", "c", "a.b/", ""},
        {".profile", ".profile", "", ""},
        {"file.", "file.", "", "."},
        // The last character is never the separator.
        {"data/sub/", "sub/", "data/", ""},
        {"a/b/c.tar.gz", "c.tar.gz", "a/b/", ".gz"},
        {"a", "a", "", ""},
        {"", "", "", ""},
        {"/a", "a", "/", ""},
        {"/", "/", "", ""},
        {"a//b", "b", "a//", ""},
        {"x.y", "x.y", "", ".y"},
        {"x/.y", ".y", "x/", ".y"},
    };
    for (const Case& c : cases)
    {
        PathOnly info(c.path);
        // A failed EXPECT lets the remaining rows run, so the path is printed to tell which row
        // failed.
        EXPECT_EQ(info.GetName(), c.name) << c.path;
        EXPECT_EQ(info.GetDirectory(), c.directory) << c.path;
        EXPECT_EQ(info.GetExtension(), c.extension) << c.path;
    }
}
