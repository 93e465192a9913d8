// The stand-in's file calls on faults that no disk here shows on demand (tests/SystemCallFaults.h): a move
// that may not replace, on a file system that cannot rename without replacing, made by a second name and
// the first removed, or by a plain rename where there are no second names.
#include "compat/win32/windows.h"
#include "tests/SystemCallFaults.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace
{
namespace fs = std::filesystem;
using KorvanTest::Fault;
using KorvanTest::PathsLike;
using KorvanTest::SystemCall;

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> NamesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A move without replacing where renameat2 knows no RENAME_NOREPLACE (EINVAL, as FAT through FUSE
// answers): only a refused second name (EPERM, "not supported") means a file system without them, where a
// plain rename is made once nothing has the name. A first name that cannot be removed after the second
// was made fails the move with its reason, the second name taken off again.
TEST(FileCallFaultsTest, AMoveBySecondNameFailsWithTheReasonItsFirstNameStaysAndOnlyARefusedSecondNameRenames)
{
    struct Case
    {
        const char* name;
        // The faults of the second name and of the first's removal, 0 for none.
        int link, unlink;
        // Whether something already has the new name.
        bool taken;
        // What the move answers: ERROR_SUCCESS where it is made.
        DWORD error;
    };
    const Case cases[] = {
        {"second name, first removed", 0, 0, false, ERROR_SUCCESS},
        {"first name not removable", 0, EPERM, false, ERROR_PRIVILEGE_NOT_HELD},
        {"first name not removable for an I/O error", 0, EIO, false, APPLICATION_ERROR_MASK | EIO},
        {"no second names", EPERM, 0, false, ERROR_SUCCESS},
        {"second names not supported", EOPNOTSUPP, 0, false, ERROR_SUCCESS},
        {"no second names, the name taken", EPERM, 0, true, ERROR_ALREADY_EXISTS},
        {"second name refused for another reason", EIO, 0, false, APPLICATION_ERROR_MASK | EIO},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        char name[] = "/tmp/korvan-movefaults-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        const fs::path folder = name, from = folder / "from", to = folder / "to";
        std::ofstream(from, std::ios::binary) << "moved bytes";
        if (test.taken)
            std::ofstream(to, std::ios::binary) << "someone's";
        BOOL moved;
        DWORD error;
        {
            Fault noReplace(SystemCall::Renameat2, PathsLike(from.string()), EINVAL);
            Fault link(SystemCall::Linkat, PathsLike(from.string()), test.link, test.link ? 1 : 0);
            Fault unlink(SystemCall::Unlink, PathsLike(from.string()), test.unlink, test.unlink ? 1 : 0);
            moved = MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
            error = GetLastError();
            EXPECT_EQ(noReplace.Taken(), 1);
            EXPECT_EQ(link.Taken(), test.link ? 1 : 0);
            EXPECT_EQ(unlink.Taken(), test.unlink ? 1 : 0);
        }
        if (test.error == ERROR_SUCCESS)
        {
            EXPECT_TRUE(moved) << error;
            EXPECT_EQ(NamesIn(folder), std::set<std::string>{"to"});
            EXPECT_EQ(Read(to), "moved bytes");
        }
        else
        {
            EXPECT_FALSE(moved);
            EXPECT_EQ(error, test.error);
            EXPECT_EQ(Read(from), "moved bytes");
            EXPECT_EQ(NamesIn(folder),
                      test.taken ? (std::set<std::string>{"from", "to"}) : std::set<std::string>{"from"});
            if (test.taken)
            {
                EXPECT_EQ(Read(to), "someone's");
            }
        }
        fs::remove_all(folder);
    }
}

} // namespace
