// The importer's indexed map against the linear map it stands for: the same operations give the same
// entries, positions, lookups and errors.
#include "korvan/core/Exception.h"
#include "korvan/core/LinearMap.h"
#include "korvan/core/String.h"
#include "korvan2utils/importers/collada/IndexedMap.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace Korvan;
using Utils::Loaders::COLLADA::IndexedMap;

// Every observable answer of the map, as text.
std::string Answers(const LinearMap<String, String>& map, const std::string& keys)
{
    std::string out;
    for (int i = 0; i < map.GetCount(); i++)
        out += std::string(map.GetKeyAt(i).GetCString()) + "=" + map.GetValueAt(i).GetCString() + " ";
    out += "|";
    // A key that is present gives + and its value, a missing one gives -?, so both lookups are
    // recorded for each key.
    for (char k : keys)
    {
        const String key(std::string(1, k).c_str());
        String value;
        out += map.ContainsKey(key) ? "+" : "-";
        out += map.TryGetValue(key, value) ? value.GetCString() : "?";
    }
    return out;
}

template <class Map> std::string Exercise(Map& map)
{
    std::string log;
    // Errors go into the log as well, so the maps must fail at the same steps with the same text.
    auto attempt = [&](auto step)
    {
        try
        {
            step();
        }
        catch (Exception& e)
        {
            log += std::string(e.GetMessage().GetCString()) + ";";
        }
    };
    for (int i = 0; i < 200; i++)
    {
        // As 7 and 23 have no common factor, the letters a to w all come up within 23 steps. Later
        // steps repeat them and run into duplicates.
        const String key(std::string(1, char('a' + i * 7 % 23)).c_str());
        // Only five values, so IndexOfValue must choose among equal ones.
        const String value(std::to_string(i % 5).c_str());
        attempt([&] { map.Add(key, value); });
        if (i % 9 == 4)
            attempt([&] { map.Remove(String(std::string(1, char('a' + i % 23)).c_str())); });
        // Removing from the middle shifts all later positions.
        if (i % 13 == 6 && map.GetCount() > 2)
            map.RemoveAt(1);
        // At i = 8 there is no q yet, so this must insert it.
        if (i % 17 == 8)
            map[String("q")] = String(std::to_string(i).c_str());
        if (i % 31 == 30)
            map.Clear();
        // No step stores 9, so this lookup fails each time.
        for (const char* v : {"0", "1", "2", "3", "4", "9"})
            log += std::to_string(map.IndexOfValue(String(v))) + ",";
        log += Answers(map, "abcdefghijklmnopqrstuvw") + "\n";
    }
    return log;
}

TEST(COLLADAIndexedMap, AnswersAsTheLinearMapDoes)
{
    LinearMap<String, String> linear;
    IndexedMap<String, String> indexed;
    const std::string expected = Exercise(linear);
    // Makes sure that the steps really provoke both errors.
    EXPECT_NE(expected.find("Map::Add(): Can't add element. Map allready contains the given key"),
              std::string::npos);
    EXPECT_NE(expected.find("Map::Remove(): Can't remove element. No such key."), std::string::npos);
    EXPECT_EQ(Exercise(indexed), expected);
}

} // namespace
