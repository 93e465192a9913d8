// Strings: shared storage, comparison, pieces, number forms and their parsers with the exact failures.
#include "korvan/core/String.h"
#include "korvan/core/Array.h"
#include "korvan/core/Exception.h"
#include "tests/MessageOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Korvan;

namespace
{
using KorvanTest::MessageOf;

std::string Text(const String& s)
{
    // The length is passed along so that bytes after an embedded NUL are compared too; the pointer
    // alone would end the text at the first NUL.
    return std::string(s.GetCString(), s.GetLength());
}

} // namespace

TEST(StringTest, Construction)
{
    EXPECT_EQ(String().GetLength(), 0);
    EXPECT_STREQ(String().GetCString(), "");
    EXPECT_EQ(Text(String("hello")), "hello");

    // With an explicit length the constructor reads past the NUL: the three bytes are a, NUL and
    // b, and a terminator still follows at index 3.
    String withNul("a\0b", 3);
    EXPECT_EQ(withNul.GetLength(), 3);
    EXPECT_EQ(withNul.GetChar(1), '\0');
    EXPECT_EQ(withNul.GetCString()[3], '\0');
    // The given length also cuts a longer text: two of the six letters are kept.
    EXPECT_EQ(String("abcdef", 2), "ab");

    EXPECT_EQ(String(true), "true");
    EXPECT_EQ(String(false), "false");
}

TEST(StringTest, NumberForms)
{
    // Each row picks a constructor by the type of its argument. Fractions print with six decimals,
    // so 0.0000004 becomes 0.000000. A double is narrowed to float first, which turns 1e300 into
    // inf. A NaN prints without a sign.
    struct Case
    {
        String value;
        const char* text;
    } cases[] = {
        {String(3), "3"},
        {String(-42), "-42"},
        {String(std::numeric_limits<int>::min()), "-2147483648"},
        {String(1.5f), "1.500000"},
        {String(-0.25f), "-0.250000"},
        {String(0.0000004f), "0.000000"},
        {String(0.1), "0.100000"},
        {String(123456789.0), "123456792.000000"}, // float precision
        {String(std::numeric_limits<float>::max()), "340282346638528859811704183484516925440.000000"},
        {String(1e300), "inf"},
        {String(-1e300), "-inf"},
        {String(std::numeric_limits<float>::quiet_NaN()), "nan"},
        {String(-std::numeric_limits<float>::quiet_NaN()), "nan"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.value), c.text);
}

TEST(StringTest, ListForms)
{
    Array<float> floats;
    // An empty list gives empty text, not a pair of brackets.
    EXPECT_EQ(Text(String(floats)), "");
    floats.Add(1);
    floats.Add(2.5f);
    EXPECT_EQ(Text(String(floats)), "(1.000000, 2.500000)");

    Array<int> ints;
    EXPECT_EQ(Text(String(ints)), "");
    ints.Add(-1);
    EXPECT_EQ(Text(String(ints)), "(-1)");
    ints.Add(20);
    EXPECT_EQ(Text(String(ints)), "(-1, 20)");

    Array<bool> bools;
    EXPECT_EQ(Text(String(bools)), "");
    bools.Add(true);
    bools.Add(false);
    EXPECT_EQ(Text(String(bools)), "(true, false)");
}

TEST(StringTest, CopiesShareStorageAndSetCharCopiesOnWrite)
{
    String a("abc");
    // The hash is read before the copies are made, so the later checks can show that writing to b
    // leaves the hash of a alone.
    int hash = a.GetHash();
    String b = a;
    String c;
    c = a;
    // These compare addresses, not letters: equal pointers prove that the three strings hold one
    // buffer.
    EXPECT_EQ(a.GetCString(), b.GetCString());
    EXPECT_EQ(a.GetCString(), c.GetCString());

    // Two other strings hold the buffer at this point, so b must move to its own copy before the
    // write, or a and c would change as well.
    b.SetChar(0, 'x');
    EXPECT_EQ(Text(b), "xbc");
    EXPECT_EQ(Text(a), "abc");
    EXPECT_EQ(Text(c), "abc");
    EXPECT_NE(a.GetCString(), b.GetCString());
    EXPECT_EQ(a.GetHash(), hash);
    EXPECT_EQ(b.GetHash(), String("xbc").GetHash());
    EXPECT_NE(b.GetHash(), hash);

    // A sole owner writes in place.
    const char* before = b.GetCString();
    // The buffer stays in place here, yet the hash must follow the new text; one kept from "xbc"
    // would be stale.
    b.SetChar(1, 'y');
    EXPECT_EQ(b.GetCString(), before);
    EXPECT_EQ(Text(b), "xyc");
    EXPECT_EQ(b.GetHash(), String("xyc").GetHash());
}

TEST(StringTest, AssignmentAndConcatenation)
{
    String a("left");
    String shared = a;
    // Appending to a shared string gives a new buffer and leaves the other holder with "left".
    a += String("+right");
    EXPECT_EQ(Text(a), "left+right");
    EXPECT_EQ(Text(shared), "left");

    String result = (a = "plain");
    EXPECT_EQ(Text(a), "plain");
    EXPECT_EQ(Text(result), "plain");
    a = a; // self-assignment keeps the text
    EXPECT_EQ(Text(a), "plain");

    EXPECT_EQ(Text(String("ab") + String("cd")), "abcd");
    EXPECT_EQ(Text("ab" + String("cd")), "abcd");
    EXPECT_EQ(Text(String("ab") + "cd"), "abcd");
    EXPECT_EQ(Text(String() + String()), "");
    // The lengths are added, 3 + 1 = 4, so joining does not stop at the embedded NUL.
    EXPECT_EQ((String("a\0b", 3) + String("c")).GetLength(), 4);
    String returned = (shared += String("!"));
    EXPECT_EQ(Text(returned), "left!");
}

TEST(StringTest, CopyAndAdoptText)
{
    String s("copy me");
    // The caller owns this copy and must free it with delete[].
    char* copy = s.CopyCString();
    EXPECT_STREQ(copy, "copy me");
    EXPECT_NE(copy, s.GetCString());
    delete[] copy;

    // AdoptText takes over a block made with new[], so the test does not delete it. The six bytes
    // are five letters and the terminator, from which the length 5 follows.
    char* block = new char[6];
    std::memcpy(block, "owned", 6);
    // This shares the old buffer with s, so adopting a new block may give up only the share of s
    // and must not free the text.
    String other = s;
    s.AdoptText(block);
    EXPECT_EQ(s.GetCString(), block);
    EXPECT_EQ(s.GetLength(), 5);
    EXPECT_EQ(Text(other), "copy me");
    String sharer = s; // the adopted block is freed with its last holder
}

TEST(StringTest, Equality)
{
    EXPECT_TRUE(String("abc") == String("abc"));
    EXPECT_FALSE(String("abc") == String("abd"));
    EXPECT_FALSE(String("abc") == String("ab"));
    EXPECT_TRUE(String("abc") != String("ab"));
    EXPECT_TRUE(String("abc") == "abc");
    EXPECT_FALSE(String("abc") == "ab");
    EXPECT_FALSE(String("ab") == "abc");
    EXPECT_TRUE(String("ab") != "abc");
    EXPECT_TRUE(String() == "");
    // Text after an embedded NUL is part of the string, so it is not equal to the plain text before it.
    EXPECT_FALSE(String("a\0b", 3) == "a");
    // Both texts agree up to the NUL and differ after it, so a comparison that ends at the
    // terminator would wrongly call them equal.
    EXPECT_FALSE(String("a\0b", 3) == String("a\0c", 3));
}

TEST(StringTest, OrderingIsSignedBytewise)
{
    // As a signed byte 200 is -56, which sorts before 'a' at 97. An unsigned comparison would put
    // it after.
    const char high[] = {char(200), 0};
    struct Case
    {
        String left, right;
        bool less;
    } cases[] = {
        {"ab", "abc", true},  {"abc", "ab", false}, {"abc", "abc", false},
        {"abc", "abd", true}, {"b", "abc", false},  {"", "a", true},
        {"", "", false},      {high, "a", true},    {"a", high, false},
    };
    for (const Case& c : cases)
    {
        // Each row is checked from both sides, so the two operators must agree; for equal texts
        // both are false.
        EXPECT_EQ(c.left < c.right, c.less) << Text(c.left) << " < " << Text(c.right);
        EXPECT_EQ(c.right > c.left, c.less) << Text(c.right) << " > " << Text(c.left);
    }
    EXPECT_TRUE(String("b") > "a");
    EXPECT_FALSE(String("a") > "a");
}

TEST(StringTest, PrefixAndSuffix)
{
    String s("texture.png");
    EXPECT_TRUE(s.StartsWith("tex"));
    EXPECT_TRUE(s.StartsWith(""));
    EXPECT_TRUE(s.StartsWith("texture.png"));
    // A prefix longer than the text is a plain no, not a failure.
    EXPECT_FALSE(s.StartsWith("texture.png!"));
    EXPECT_FALSE(s.StartsWith("png"));
    EXPECT_TRUE(s.EndsWith(".png"));
    EXPECT_TRUE(s.EndsWith(""));
    // The suffix has 13 bytes and the text 11, so its start would lie at -2; the answer must come
    // before any such read.
    EXPECT_FALSE(s.EndsWith("x.texture.png"));
    EXPECT_FALSE(s.EndsWith(".jpg"));
}

TEST(StringTest, IndexOf)
{
    String s("a.b.c");
    EXPECT_EQ(s.IndexOf('.', 0), 1);
    // The start index itself is searched too. The dots are at 1 and 3, so a search from 2 finds 3
    // and one from 4 finds nothing.
    EXPECT_EQ(s.IndexOf('.', 2), 3);
    EXPECT_EQ(s.IndexOf('.', 4), -1);
    EXPECT_EQ(s.IndexOf('x', 0), -1);
    // A start at the length, 5, or far past it gives -1 and does not throw.
    EXPECT_EQ(s.IndexOf('a', 5), -1);
    EXPECT_EQ(s.IndexOf('a', 99), -1);
    EXPECT_EQ(String().IndexOf('a', 0), -1);
}

TEST(StringTest, SubString)
{
    String s("abcdef");
    EXPECT_EQ(Text(s.SubString(2, 3)), "cde");
    // A start equal to the length is allowed when the count is zero.
    EXPECT_EQ(Text(s.SubString(6, 0)), "");
    EXPECT_EQ(Text(s.SubString(0, 6)), "abcdef");
    // 4 + 3 = 7 lies past the length 6, so the call throws and does not shorten the piece.
    EXPECT_EQ(MessageOf([&] { s.SubString(4, 3); }, 0), "SubString Overflow");
    EXPECT_EQ(MessageOf([&] { s.SubString(0, 0x7fffffff); }, 0), "SubString Overflow");
    EXPECT_EQ(Text(s), "abcdef");
}

TEST(StringTest, SplitOnOneByte)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,,b,", {"a", "", "b", ""}},
        {"", {""}},
        {"abc", {"abc"}},
        {",", {"", ""}},
    };
    // A text with n separators gives n + 1 pieces, empty ones included: "a,,b," has three commas
    // and four pieces, and empty text gives one empty piece.
    for (const Case& c : cases)
    {
        Array<String> parts;
        // The element added first shows that Split appends and does not clear the array, hence the
        // + 1 in the count and in the index below.
        parts.Add("existing");
        String(c.text).Split(',', parts);
        ASSERT_EQ(parts.GetCount(), int(c.pieces.size()) + 1) << c.text;
        EXPECT_EQ(Text(parts[0]), "existing");
        for (size_t i = 0; i < c.pieces.size(); ++i)
            EXPECT_EQ(Text(parts[int(i) + 1]), c.pieces[i]) << c.text;
    }
}

TEST(StringTest, SplitOnASetOfBytes)
{
    Array<char> blanks;
    blanks.Add(' ');
    blanks.Add('\n');
    blanks.Add('\t');
    Array<String> parts;
    // Each separator byte ends a piece by itself, so the two tabs leave an empty piece between 3
    // and 4.
    String("1 2\n3\t\t4").Split(blanks, parts);
    const char* expected[] = {"1", "2", "3", "", "4"};
    ASSERT_EQ(parts.GetCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Text(parts[i]), expected[i]);

    Array<String> single;
    String("").Split(blanks, single);
    ASSERT_EQ(single.GetCount(), 1);
    EXPECT_EQ(Text(single[0]), "");
}

TEST(StringTest, PiecesEndAtAnEmbeddedNul)
{
    Array<String> parts;
    // The comma lies behind the NUL, at index 4, and is still found, so the search runs over the
    // whole length. The first piece spans "ab", NUL and "c", but is cut to "ab" when it becomes a
    // String.
    String("ab\0c,d", 6).Split(',', parts);
    ASSERT_EQ(parts.GetCount(), 2);
    EXPECT_EQ(Text(parts[0]), "ab");
    EXPECT_EQ(Text(parts[1]), "d");
    EXPECT_EQ(Text(String("AB\0CD", 5).ToLower()), "ab");
    EXPECT_EQ(Text(String("ab\0cd", 5).ToUpper()), "AB");
    EXPECT_EQ(Text(String("a-b\0-c", 6).Remove('-')), "ab");
}

TEST(StringTest, TrimRemoveAndCase)
{
    // Trim with a byte strips that byte from both ends only, so "..probe.name.." keeps its middle
    // dot, while Remove drops it everywhere. Case changes touch ASCII letters alone: the bytes c4
    // and e4 come back unchanged.
    struct Case
    {
        String result;
        const char* expected;
    } cases[] = {
        {String("  ab \r\n").Trim(), "ab"},
        {String("\t a b \t").Trim(), "a b"},
        {String(" \t\r\n ").Trim(), ""},
        {String("").Trim(), ""},
        {String("x").Trim(), "x"},
        {String(" \vx\v ").Trim(), "\vx\v"}, // only blank, tab, newline and carriage return are trimmed
        {String("#node").Trim('#'), "node"},
        {String("..probe.name..").Trim('.'), "probe.name"},
        {String("...").Trim('.'), ""},
        {String("a b  c ").Remove(' '), "abc"},
        {String("   ").Remove(' '), ""},
        {String("MiXeD 123 [Z]").ToLower(), "mixed 123 [z]"},
        {String("MiXeD 123 {z}").ToUpper(), "MIXED 123 {Z}"},
        {String("\xc4\xe4").ToUpper(), "\xc4\xe4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.result), c.expected);
}

TEST(StringTest, ToIntReadsSignsBasesAndIgnoresTheRest)
{
    // The prefix picks the base: 0x means 16 and a leading 0 means 8, so "010" is 8. In "08"
    // reading stops at the 8, which is no octal digit, and leaves 0. "0x" without digits also
    // gives its leading 0.
    struct Case
    {
        const char* text;
        int value;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"-17", -17},
        {"+5", 5},
        {"  \t12", 12},
        {"12abc", 12},
        {"0x1A", 26},
        {"0X1a", 26},
        {"-0x10", -16},
        {"010", 8},
        {"08", 0},
        {"0x", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"0x7fffffff", 2147483647},
        {"017777777777", 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(String(c.text).ToInt(), c.value) << c.text;
}

TEST(StringTest, ToIntFailsOnJunkAndOverflow)
{
    // These either have no digit where the number should begin or leave the range of int.
    // 0x80000000 is 2147483648, one too many, and is refused here, whereas ToHexInt wraps it to a
    // negative value.
    const char* failing[] = {"",           "abc",         " ",          "-",           "+ 1",
                             "x12",        "99999999999", "2147483648", "-2147483649", "0x80000000",
                             "0xFFFFFFFF", "040000000000"};
    for (const char* text : failing)
        EXPECT_EQ(MessageOf([&] { String(text).ToInt(); }, 0), "Unable to convert string to integer") << text;
}

TEST(StringTest, ToHexInt)
{
    // All 32 bits are accepted and taken as a signed int, so FFFFFFFF is -1 and 80000000 is the
    // smallest int.
    struct Case
    {
        const char* text;
        int value;
    } cases[] = {
        {"ff", 255},  {"0xFF", 255},    {"1A2b", 0x1a2b},
        {" 10z", 16}, {"FFFFFFFF", -1}, {"80000000", -2147483647 - 1},
        {"-1", -1},   {"0x", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(String(c.text).ToHexInt(), c.value) << c.text;
    // 100000000 needs 33 bits and fails instead of losing its top bit.
    for (const char* text : {"", "xyz", "g1", "100000000", "-100000000"})
        EXPECT_EQ(MessageOf([&] { String(text).ToHexInt(); }, 0),
                  "Unable to convert string to hexadecimal integer")
            << text;
}

TEST(StringTest, ToFloatAndToDouble)
{
    // The longest leading decimal number counts and the rest is ignored: "3e" has no exponent
    // digits and reads as 3, and "0x10" stops after the 0. A value too small for a float, such as
    // 1e-50, becomes zero and is no failure.
    struct Case
    {
        const char* text;
        float value;
    } cases[] = {
        {"2.5", 2.5f},    {" 2.5)", 2.5f},  {"-1", -1.0f},    {"+.5", 0.5f},
        {"5.", 5.0f},     {"1e3", 1000.0f}, {"1E-2x", 0.01f}, {"3e", 3.0f},
        {"0x10", 0.0f},   {"0.1", 0.1f},    {"1e-50", 0.0f},  {"3.4028234e38", 3.4028234e38f},
        {"12abc", 12.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(String(c.text).ToFloat(), c.value) << c.text;
        EXPECT_EQ(String(c.text).ToDouble(), double(c.value)) << c.text;
    }
    EXPECT_EQ(String("0.1").ToDouble(), double(0.1f)); // float precision, widened
    // -0 equals 0 in a comparison, so only the sign bit can show that the minus was kept.
    EXPECT_TRUE(std::signbit(String("-0").ToFloat()));
}

TEST(StringTest, ToFloatFailsOnJunkSpecialValuesAndOverflow)
{
    const char* failing[] = {"",    "abc", ".",         "-",    "e5",    "nan",
                             "NaN", "inf", "-infinity", "1e39", "-1e39", "1e400"};
    for (const char* text : failing)
    {
        EXPECT_EQ(MessageOf([&] { String(text).ToFloat(); }, 0), "Unable to convert string to float") << text;
        EXPECT_EQ(MessageOf([&] { String(text).ToDouble(); }, 0), "Unable to convert string to double")
            << text;
    }
}

TEST(StringTest, ToBoolIsExact)
{
    EXPECT_TRUE(String("true").ToBool());
    EXPECT_FALSE(String("false").ToBool());
    // Unlike the number parsers, ToBool skips no blank, ignores no rest and accepts no other case.
    for (const char* text : {"True", "FALSE", " true", "true ", "1", "", "truex"})
        EXPECT_EQ(MessageOf([&] { String(text).ToBool(); }, 0), "Unable to convert string to boolean")
            << text;
}

TEST(StringTest, ToArrayParsesListsAppendingBehindExistingElements)
{
    Array<float> floats;
    floats.Add(9);
    String("(1, 2, 3)").ToArray(floats);
    ASSERT_EQ(floats.GetCount(), 4);
    EXPECT_EQ(floats[0], 9.0f);
    EXPECT_EQ(floats[1], 1.0f);
    EXPECT_EQ(floats[3], 3.0f);

    Array<double> doubles;
    // The brackets are optional, and so is the blank after a comma.
    String("0.5,-2").ToArray(doubles);
    ASSERT_EQ(doubles.GetCount(), 2);
    EXPECT_EQ(doubles[0], 0.5);
    EXPECT_EQ(doubles[1], -2.0);

    Array<int> ints;
    // Each element follows the base rules of ToInt, so 0x10 is 16 and 010 is 8.
    String("( 0x10 , 010,7 )").ToArray(ints);
    ASSERT_EQ(ints.GetCount(), 3);
    EXPECT_EQ(ints[0], 16);
    EXPECT_EQ(ints[1], 8);
    EXPECT_EQ(ints[2], 7);

    Array<bool> bools;
    // ToBool refuses a leading blank, so the blank after the comma must be gone before the element
    // is parsed. A tab in that place is not removed and fails.
    String("(true, false)").ToArray(bools);
    ASSERT_EQ(bools.GetCount(), 2);
    EXPECT_TRUE(bools[0]);
    EXPECT_FALSE(bools[1]);

    // The text form reads back.
    Array<float> round;
    String(floats).ToArray(round);
    ASSERT_EQ(round.GetCount(), 4);
    EXPECT_EQ(round[1], 1.0f);
}

TEST(StringTest, ToArrayFailuresKeepWhatWasAppended)
{
    Array<float> floats;
    // Empty text counts as one empty element, so it throws; the text form of an empty list
    // therefore does not read back.
    EXPECT_EQ(MessageOf([&] { String("").ToArray(floats); }, 0), "Unable to convert string to float");
    EXPECT_EQ(floats.GetCount(), 0);
    // Elements are appended as they are parsed: 1 is in the array when x fails, and 3 is never
    // reached. A caller that needs all or nothing must restore the array itself.
    EXPECT_EQ(MessageOf([&] { String("(1, x, 3)").ToArray(floats); }, 0),
              "Unable to convert string to float");
    ASSERT_EQ(floats.GetCount(), 1);
    EXPECT_EQ(floats[0], 1.0f);

    Array<double> doubles;
    EXPECT_EQ(MessageOf([&] { String("(1,,2)").ToArray(doubles); }, 0), "Unable to convert string to double");
    Array<int> ints;
    EXPECT_EQ(MessageOf([&] { String("(1, 99999999999)").ToArray(ints); }, 0),
              "Unable to convert string to integer");
    EXPECT_EQ(ints.GetCount(), 1);
    Array<bool> bools;
    EXPECT_EQ(MessageOf([&] { String("(true,\tfalse)").ToArray(bools); }, 0),
              "Unable to convert string to boolean");
    EXPECT_EQ(bools.GetCount(), 1);
}

TEST(StringTest, Format)
{
    EXPECT_EQ(Text(String::Format("%d:%d:%d:%d", 1, 2, 3, 4)), "1:2:3:4");
    EXPECT_EQ(Text(String::Format("%.3f", 0.5)), "0.500");
    EXPECT_EQ(Text(String::Format(String("%s=%i"), "x", 7)), "x=7");

    // Longer output is cut without a failure: of 3000 letters the first 2047 remain.
    std::string longText(3000, 'y');
    String cut = String::Format("%s", longText.c_str());
    EXPECT_EQ(cut.GetLength(), 2047);
    EXPECT_EQ(Text(cut), longText.substr(0, 2047));
}

TEST(StringTest, Hash)
{
    // Each byte is multiplied by its place, counted from 1: 97 * 1 + 98 * 2 = 293.
    EXPECT_EQ(String("ab").GetHash(), 97 + 2 * 98);
    EXPECT_EQ(String("").GetHash(), 0);
    const char high[] = {char(200), 0};
    EXPECT_EQ(String(high).GetHash(), -56); // bytes count as signed
    // With an argument the hash is reduced to its remainder: 293 % 10 = 3. The remainder keeps the
    // sign, so -56 gives -6, and it cannot serve directly as an array index.
    EXPECT_EQ(String("ab").GetHash(10), 3);
    EXPECT_EQ(String(high).GetHash(10), -6);

    // Every length, so each byte position is weighted by its place whatever the text's length.
    const char mixed[] = "aZ\x80\xff 9~\x01q\xc8mn0";
    for (int length = 0; length <= 13; ++length)
    {
        int expected = 0;
        // The cast fixes the sign of bytes from 0x80 up, since plain char is unsigned on some
        // platforms.
        for (int i = 0; i < length; ++i)
            expected += static_cast<signed char>(mixed[i]) * (i + 1);
        EXPECT_EQ(String(mixed, length).GetHash(), expected) << length;
    }

    // Long texts wrap in 32 bits without trapping.
    std::string many(100000, char(0x7f));
    // The true sum is 127 * 5000050000 = 635006350000, far beyond 32 bits, so it is built in 64
    // bits and then reduced to its low 32.
    int64_t sum = 0;
    for (int64_t i = 0; i < 100000; ++i)
        sum += 0x7f * (i + 1);
    EXPECT_EQ(String(many.c_str()).GetHash(), int32_t(uint32_t(uint64_t(sum))));
}
