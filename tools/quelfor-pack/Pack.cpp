// Checking, reading and packing the demo's files.
#include "tools/quelfor-pack/Pack.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace QuelforPack
{

namespace
{

// Checks a list of sources, reads their files into archive entries and hands them to the zip
// writer; separately, turns a text of costs into its binary form. Pack runs the steps in the order
// they need: CheckSources refuses bad or clashing names before a file is opened and fixes the
// order, then ReadEntries keeps that order. Problems found here are thrown as PackError, and no
// state is kept between calls.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Walks the name part by part, so that \"a//b\" is refused for the empty part between its slashes
// and \"a/../b\" for its middle one.
void CheckName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.back() == '/')
        throw PackError("'" + name + "' is not an entry name");
    if (name.find('\\') != std::string::npos)
        throw PackError("'" + name + "' holds '\\': entry names are separated by '/'");
    size_t from = 0;
    for (;;)
    {
        size_t slash = name.find('/', from);
        std::string part = name.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        if (part.empty() || part == "." || part == "..")
            throw PackError("'" + name + "' has an empty, '.' or '..' part");
        if (slash == std::string::npos)
            break;
        from = slash + 1;
    }
}

std::string BareName(const std::string& name)
{
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

} // namespace

Source ParseSource(const std::string& argument)
{
    // The first '=' divides, so a path may hold further ones but a name cannot. An empty name
    // passes here and is refused by CheckName.
    size_t equals = argument.find('=');
    if (equals == std::string::npos)
        throw PackError("'" + argument + "' is not NAME=PATH");
    return {argument.substr(0, equals), argument.substr(equals + 1)};
}

std::vector<Source> CheckSources(std::vector<Source> sources)
{
    std::map<std::string, std::string> bare;
    for (const Source& source : sources)
    {
        CheckName(source.name);
        // Keyed by the bare name in lower case, with the full name kept for the message:
        // \"ui/Logo.png\" and \"menu/logo.PNG\" both become \"logo.png\" and clash.
        auto [at, added] = bare.emplace(Lower(BareName(source.name)), source.name);
        if (!added)
            throw PackError("'" + source.name + "' and '" + at->second +
                            "' have the same bare name (case is ignored)");
    }
    // No two names are equal by now, since their bare names would have clashed, so the order does
    // not depend on how the sources were given.
    std::sort(sources.begin(), sources.end(),
              [](const Source& a, const Source& b) { return a.name < b.name; });
    return sources;
}

std::vector<KorvanRun::ArchiveEntry> ReadEntries(const std::vector<Source>& sources)
{
    std::vector<KorvanRun::ArchiveEntry> entries;
    for (const Source& source : sources)
    {
        std::ifstream in(source.path, std::ios::binary);
        if (!in)
            throw PackError("cannot read " + source.path + " for '" + source.name + "'");
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Reaching the end of the file does not set this; a read that broke off does, and would
        // otherwise pack a shortened file.
        if (in.bad())
            throw PackError("cannot read " + source.path + " for '" + source.name + "'");
        entries.push_back({source.name, std::move(bytes)});
    }
    return entries;
}

void Pack(const std::string& path, const std::vector<Source>& sources)
{
    KorvanRun::WriteArchive(path, ReadEntries(CheckSources(sources)));
}

std::string CostFile(const std::string& text)
{
    std::vector<double> costs;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word, extra;
        // Blank lines and pure comments add no cost but are counted, so that the number in a
        // message matches the text.
        if (!(words >> word))
            continue;
        char* end = nullptr;
        double cost = std::strtod(word.c_str(), &end);
        // The word must be used up by strtod and stand alone: \"3.5x\" stops at the x and \"1 2\"
        // leaves an extra word. The finite test is needed because strtod also accepts \"inf\" and
        // \"nan\".
        if (*end != '\0' || (words >> extra) || !std::isfinite(cost) || cost < 0)
            throw PackError("line " + std::to_string(number) + ": '" + line + "' is not a cost");
        costs.push_back(cost);
    }
    std::string out;
    auto append = [&out](uint64_t bits, int bytes)
    {
        // Lowest byte first whatever the machine's own order: a cost of 1.0 becomes 00 00 00 00 00
        // 00 F0 3F.
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>(bits >> (8 * i) & 0xFF));
    };
    // Three costs give 4 + 3 * 8 = 28 bytes; a text without costs gives just the four bytes of a
    // zero count.
    append(static_cast<uint32_t>(costs.size()), 4);
    for (double cost : costs)
    {
        uint64_t bits;
        std::memcpy(&bits, &cost, sizeof bits);
        append(bits, 8);
    }
    return out;
}

} // namespace QuelforPack
