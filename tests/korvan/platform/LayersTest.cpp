// The layers of the source tree include only from below them: tools and demos, then korvan2utils, then
// korvan, then compat, the one place of the platform's headers. Above korvan, the platform is reached
// through korvan/platform alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{

TEST(LayersTest, EveryLayerIncludesOnlyFromTheLayersBelowIt)
{
    const std::filesystem::path source = KORVAN_SOURCE_DIR;
    // Per layer, the folders it may not include from.
    const std::map<std::string, std::vector<std::string>> refused = {
        {"compat", {"korvan/", "korvan2utils/", "demos/", "tools/"}},
        {"korvan", {"korvan2utils/", "demos/", "tools/"}},
        {"korvan2utils", {"compat/", "demos/", "tools/"}},
    };
    int files = 0;
    for (const auto& layer : refused)
        for (const auto& entry : std::filesystem::recursive_directory_iterator(source / layer.first))
        {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
                continue;
            ++files;
            std::ifstream in(entry.path());
            int number = 0;
            for (std::string line; std::getline(in, line);)
            {
                ++number;
                if (line.rfind("#include \"", 0) != 0)
                    continue;
                const std::string included = line.substr(10);
                for (const std::string& folder : layer.second)
                    EXPECT_NE(0u, included.rfind(folder, 0))
                        << std::filesystem::relative(entry.path(), source).string() << ":" << number << ": "
                        << line;
            }
        }
    EXPECT_GT(files, 100);
}

} // namespace
