// The translation of virtual keys into engine key codes, the whole table and its neighbours.
#include "korvan/platform/TranslateVirtualKey.h"

#include <gtest/gtest.h>

namespace
{
TEST(TranslateVirtualKeyTest, NamedKeysGetTheirEngineCodes)
{
    const int table[][2] = {
        {8, 310},   {9, 9},     {13, 10},   {16, 260},  {17, 262},  {20, 264},  {27, 257},  {32, 32},
        {33, 304},  {34, 305},  {35, 307},  {36, 306},  {37, 274},  {38, 272},  {39, 275},  {40, 273},
        {45, 308},  {46, 309},  {112, 276}, {113, 277}, {114, 278}, {115, 279}, {116, 280}, {117, 281},
        {118, 288}, {119, 289}, {120, 290}, {121, 291}, {122, 292}, {123, 293}, {124, 294}, {125, 295},
        {126, 296}, {127, 297}, {164, 259}, {165, 259},
    };
    for (const auto& row : table)
        EXPECT_EQ(Korvan::TranslateVirtualKey(row[0]), row[1]) << "virtual key " << row[0];
}

TEST(TranslateVirtualKeyTest, EveryOtherValueIsKept)
{
    // Letters, digits, the plain Alt key, F17, the side-specific Shift and Control keys, numpad keys.
    const int kept[] = {0, 48, 57, 65, 90, 18, 128, 160, 161, 162, 163, 96, 186, 255, 256, 257, 310, -1};
    for (int v : kept)
        EXPECT_EQ(Korvan::TranslateVirtualKey(v), v) << "virtual key " << v;
}
} // namespace
