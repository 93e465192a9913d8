// The archive is made from the repository alone and the same sources give the same bytes: each tool that
// makes a file of the archive, run again into a folder of its own, writes the bytes the build made, and the
// build's packing list packed again gives the archive the build made.
#include "tests/korvan2utils/resources/ZipFixture.h"
#include "tools/quelfor-pack/Pack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

namespace
{

int RunTool(const std::string& command)
{
    return std::system(command.c_str());
}

std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}

TEST(RebuildTest, EveryToolMakesTheSameBytesAgain)
{
    KorvanTest::ScratchFolder scratch("quelfor-rebuild");
    const std::string made = QUELFOR_MADE;
    ASSERT_EQ(0, RunTool(Quote(QUELFOR_PICTURES_TOOL) + " " + Quote(scratch.Root())));
    ASSERT_EQ(0, RunTool(Quote(QUELFOR_MUSIC_TOOL) + " " + Quote(QUELFOR_SECTIONS) + " " +
                         Quote(scratch.File("music.ogg"))));
    ASSERT_EQ(0, RunTool(Quote(QUELFOR_TIMELINE_TOOL) + " " + Quote(QUELFOR_SECTIONS) + " " +
                         Quote(QUELFOR_STAGING) + " " + Quote(QUELFOR_TIMELINE) + " " +
                         Quote(scratch.File("timeline.txt"))));
    ASSERT_EQ(0, RunTool(Quote(QUELFOR_SYNCDATA_TOOL) + " " + Quote(scratch.File("timeline.txt")) + " " +
                         Quote(scratch.File("syncdata.bin"))));
    ASSERT_EQ(0, RunTool(Quote(QUELFOR_COSTS_TOOL) + " " + Quote(QUELFOR_COSTS) + " " +
                         Quote(scratch.File("progressbar.bin"))));
    ASSERT_EQ(0, RunTool(Quote(QUELFOR_SLIME_TOOL) + " " + Quote(scratch.Root())));
    // The scene tool writes into a folder of its own, so that every file in it is one the tool made.
    ASSERT_EQ(0, RunTool(Quote(QUELFOR_SCENES_TOOL) + " " + Quote(scratch.File("scenes"))));
    const char* const names[] = {"lines.png",
                                 "white.png",
                                 "mooooo.jpg",
                                 "dock.hdr",
                                 "dock-diffuse.hdr",
                                 "tgroom/oakfloor.jpg",
                                 "tgroom/walnut.jpg",
                                 "tgroom/wall.jpg",
                                 "tgroom/ceiling.jpg",
                                 "tgroom/board.png",
                                 "tgroom/details.png",
                                 "cuberoom/terrazzo.jpg",
                                 "cuberoom/concrete.jpg",
                                 "music.ogg",
                                 "timeline.txt",
                                 "syncdata.bin",
                                 "progressbar.bin",
                                 "slime_me.dae",
                                 "slime/slimehall.wyn",
                                 "slime/slimehall.wynml"};
    for (const char* name : names)
    {
        const std::string again = KorvanTest::ReadFile(scratch.File(name));
        EXPECT_FALSE(again.empty()) << name;
        EXPECT_TRUE(again == KorvanTest::ReadFile(made + "/" + name)) << name << " differs from the build's";
    }
    // The scene tool makes the files the build has it make, no fewer and no more, each as the build made it.
    const std::filesystem::path scenes = scratch.File("scenes");
    std::set<std::string> sceneFiles, built;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scenes))
    {
        if (!entry.is_regular_file())
            continue;
        const std::string name = std::filesystem::relative(entry.path(), scenes).string();
        const std::string again = KorvanTest::ReadFile(entry.path().string());
        EXPECT_FALSE(again.empty()) << name;
        EXPECT_TRUE(again == KorvanTest::ReadFile(made + "/" + name)) << name << " differs from the build's";
        sceneFiles.insert(name);
    }
    std::istringstream list(QUELFOR_SCENE_FILES);
    for (std::string name; std::getline(list, name, ',');)
        built.insert(name);
    EXPECT_GT(built.size(), 10u);
    EXPECT_EQ(built, sceneFiles);
}

TEST(RebuildTest, ThePackingListGivesTheSameArchiveAgain)
{
    std::istringstream list(KorvanTest::ReadFile(QUELFOR_PACK_LIST));
    std::vector<QuelforPack::Source> sources;
    std::string line;
    while (std::getline(list, line))
        if (!line.empty())
            sources.push_back(QuelforPack::ParseSource(line));
    ASSERT_GT(sources.size(), 15u);
    // Every source lives in the repository or is made in the build, but the fonts and their notice, which
    // the build copies from the system's fonts-dejavu-core.
    for (const QuelforPack::Source& source : sources)
    {
        const bool repository = source.path.rfind(QUELFOR_SOURCE_DIR, 0) == 0;
        const bool build = source.path.rfind(QUELFOR_MADE, 0) == 0;
        const bool dejavu = source.path.find("dejavu") != std::string::npos;
        EXPECT_TRUE(repository || build || dejavu) << source.name << " from " << source.path;
    }
    KorvanTest::ScratchFolder scratch("quelfor-repack");
    QuelforPack::Pack(scratch.File("quelfor.vxq"), sources);
    EXPECT_TRUE(KorvanTest::ReadFile(scratch.File("quelfor.vxq")) == KorvanTest::ReadFile(QUELFOR_ARCHIVE));
}

} // namespace
