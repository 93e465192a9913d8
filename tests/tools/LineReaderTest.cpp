// The tools' one line reader, met through every text that the built tools read with it (syncdata's
// timeline; quelfor-timeline's table of sections, staging and rest; quelfor-music's table), each run as a
// process: the same line
// ends, byte order mark, NUL bytes, long lines and quoted words, told on the same lines in the same words.
#include "tests/FolderContents.h"
#include "tests/korvan2utils/resources/ZipFixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{

// A text of the tools: how to run a tool on it, a line that it takes, and a line that it refuses by
// quoting a word.
struct Text
{
    const char* name;
    // The tool and its operands, the text's path in place of "@".
    std::vector<std::string> command;
    std::string good;
    std::function<std::string(const std::string& word)> bad;
    std::function<std::string(const std::string& shown)> said;
};

const std::string Sections = "0 135 1 intro\n";

std::vector<Text> Texts()
{
    const auto unknown = [](const std::string& shown) { return "unknown statement " + shown; };
    const auto word = [](const std::string& w) { return w; };
    return {
        {"timeline", {SYNCDATA_TOOL, "@", "out"}, "group g g.a", word, unknown},
        {"sections",
         {QUELFOR_TIMELINE_TOOL, "@", "staging.txt", "rest.txt", "out"},
         "0 135 1 intro",
         [](const std::string& w) { return "135 1 2 " + w; },
         [](const std::string& shown) { return "unknown music " + shown; }},
        {"sections of the music",
         {QUELFOR_MUSIC_TOOL, "@", "out"},
         "0 135 1 intro",
         [](const std::string& w) { return "135 1 2 " + w; },
         [](const std::string& shown) { return "unknown music " + shown; }},
        {"staging",
         {QUELFOR_TIMELINE_TOOL, "sections.txt", "@", "rest.txt", "out"},
         "camera C",
         word,
         unknown},
        {"rest",
         {QUELFOR_TIMELINE_TOOL, "sections.txt", "staging.txt", "@", "out"},
         "group g g.a",
         word,
         unknown},
    };
}

std::string ToolName(const Text& text)
{
    return text.command[0] == SYNCDATA_TOOL        ? "syncdata"
           : text.command[0] == QUELFOR_MUSIC_TOOL ? "quelfor-music"
                                                   : "quelfor-timeline";
}

// The command line of the text's tool on the file at the path, in the scratch folder.
std::string CommandOf(const KorvanTest::ScratchFolder& scratch, const Text& text, const std::string& path)
{
    std::string command;
    for (size_t i = 0; i < text.command.size(); ++i)
    {
        const std::string& word = text.command[i];
        command += " '" + (word == "@" ? path : i == 0 ? word : scratch.File(word)) + "'";
    }
    return command;
}

// A folder with the texts that quelfor-timeline takes besides the one under test.
void MakeOthers(const KorvanTest::ScratchFolder& scratch)
{
    KorvanTest::WriteFile(scratch.File("sections.txt"), Sections);
    KorvanTest::WriteFile(scratch.File("staging.txt"), "# nothing staged\n");
    KorvanTest::WriteFile(scratch.File("rest.txt"), "# nothing more\n");
}

std::string Repeated(const std::string& text, size_t times)
{
    std::string all;
    for (size_t i = 0; i < times; ++i)
        all += text;
    return all;
}

// Each row is a text made of the text's good line (G) and its bad line around a word (B), and the line and
// the word as the message shows them; or, where the row gives its bytes whole, the message itself.
struct Row
{
    const char* what;
    std::string bytes; // G and B stand for the lines; W is the word
    std::string word;
    int line;
    std::string shown;     // the word as quoted
    std::string message{}; // in place of the bad line's, where not empty
};

std::string Made(const Text& text, const Row& row)
{
    std::string made;
    for (char c : row.bytes)
        made += c == 'G' ? text.good : c == 'B' ? text.bad(row.word) : std::string(1, c);
    return made;
}

TEST(LineReaderTest, EveryTextReadsItsLinesAlike)
{
    const std::string mark = "\xEF\xBB\xBF";
    const std::string wide(1000000, 'w');
    const std::vector<Row> rows = {
        {"LF", "G\nB\n", "w", 2, "'w'"},
        {"CRLF", "G\r\nB\r\n", "w", 2, "'w'"},
        {"a lone CR", "G\rB\r", "w", 2, "'w'"},
        {"two CRs", "G\r\rB", "w", 3, "'w'"},
        {"LF then CR", "G\n\rB", "w", 3, "'w'"},
        {"CR then CRLF", "G\r\r\nB", "w", 3, "'w'"},
        {"a mark at the start", mark + "G\nB", "w", 2, "'w'"},
        {"a mark that is not at the start", "G\nB", mark + "w", 2, "'" + mark + "w'"},
        {"comments", "# note\nG # note\n\n  # note\nB # note", "w", 5, "'w'"},
        {"a NUL in a comment", std::string("G # a\0b\nB", 9), "w", 2, "'w'"},
        {"a NUL", std::string("G\nwo\0rd", 7), "", 2, "", "a NUL byte at column 3"},
        {"a NUL after a mark", mark + std::string("\0", 1), "", 1, "", "a NUL byte at column 1"},
        {"60 bytes", "G\nB", std::string(60, 'u'), 2, "'" + std::string(60, 'u') + "'"},
        {"61 bytes", "G\nB", std::string(61, 'u'), 2, "'" + std::string(60, 'u') + "...'"},
        {"a megabyte", "G\nB", wide, 2, "'" + std::string(60, 'w') + "...'"},
        {"a character the 60th byte cuts", "G\nB", std::string(58, 'u') + "\xE2\x82\xAC", 2,
         "'" + std::string(58, 'u') + "...'"},
        {"characters of 2, 3 and 4 bytes", "G\nB", "\xC3\xA5\xE2\x82\xAC\xF0\x9F\x8E\xB5", 2,
         "'\xC3\xA5\xE2\x82\xAC\xF0\x9F\x8E\xB5'"},
        // A byte of no UTF-8 character is shown escaped: a lone one, one that starts no character, the start
        // of a mark alone, an overlong form, a surrogate, past U+10FFFF, and such bytes past 60 counted.
        {"a byte of no character", "G\nB", "a\xE5z", 2, "'a\\xe5z'"},
        {"a continuation byte", "G\nB", "\x80", 2, "'\\x80'"},
        {"the start of a mark", "G\nB", "\xEF\xBBw", 2, "'\\xef\\xbbw'"},
        {"an overlong form", "G\nB", "\xC0\xAF\xE0\x80\xAF", 2, "'\\xc0\\xaf\\xe0\\x80\\xaf'"},
        {"a surrogate", "G\nB", "\xED\xA0\x80", 2, "'\\xed\\xa0\\x80'"},
        {"past U+10FFFF", "G\nB", "\xF4\x90\x80\x80", 2, "'\\xf4\\x90\\x80\\x80'"},
        {"100 bytes of no character", "G\nB", std::string(100, '\xFF'), 2,
         "'" + Repeated("\\xff", 60) + "...'"},
    };
    for (const Text& text : Texts())
    {
        KorvanTest::ScratchFolder scratch("line-reader");
        MakeOthers(scratch);
        for (const Row& row : rows)
        {
            KorvanTest::WriteFile(scratch.File("text"), Made(text, row));
            const std::string command =
                CommandOf(scratch, text, scratch.File("text")) + " 2>'" + scratch.File("err") + "'";
            const int status = std::system(command.c_str());
            const std::string what = std::string(text.name) + ", " + row.what;
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << what << ": " << status;
            const std::string tool = ToolName(text);
            const std::string message = row.message.empty() ? text.said(row.shown) : row.message;
            EXPECT_EQ(KorvanTest::ReadFile(scratch.File("err")), tool + ": " + scratch.File("text") +
                                                                     ": line " + std::to_string(row.line) +
                                                                     ": " + message + "\n")
                << what;
            EXPECT_EQ(KorvanTest::NamesIn(scratch.path),
                      (std::set<std::string>{"err", "rest.txt", "sections.txt", "staging.txt", "text"}))
                << what;
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define LINE_READER_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LINE_READER_TEST_UNDER_ASAN 1
#endif
#endif

// An endless input, under a limit of 100 MB that a reader holding it whole would meet: of NUL bytes, it ends
// at its first one; of one line, where the memory ends, by the line's number.
TEST(LineReaderTest, AnEndlessInputEndsAtItsFirstNulOrByItsLinesNumber)
{
#ifdef LINE_READER_TEST_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit that this test sets";
#endif
    for (const Text& text : Texts())
    {
        KorvanTest::ScratchFolder scratch("line-reader");
        MakeOthers(scratch);
        const std::string tool = ToolName(text);
        const std::string err = " 2>'" + scratch.File("err") + "'";
        const std::string zero = "ulimit -v 100000 && " + CommandOf(scratch, text, "/dev/zero") + err;
        int status = std::system(zero.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << text.name << ": " << status;
        EXPECT_EQ(KorvanTest::ReadFile(scratch.File("err")),
                  tool + ": /dev/zero: line 1: a NUL byte at column 1\n")
            << text.name;

        const std::string endless = "ulimit -v 100000 && printf '%s\\n' '" + text.good +
                                    "' | cat - /dev/zero | tr '\\0' x |" +
                                    CommandOf(scratch, text, "/dev/stdin") + err;
        status = std::system(endless.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << text.name << ": " << status;
        const std::string said = KorvanTest::ReadFile(scratch.File("err"));
        const std::string start = tool + ": /dev/stdin: line 2: not enough memory to hold the line (";
        const std::string end = " bytes so far)\n";
        EXPECT_EQ(said.substr(0, start.size()), start) << text.name << ": " << said.substr(0, 200);
        EXPECT_EQ(said.substr(said.size() - std::min(said.size(), end.size())), end) << text.name;
        EXPECT_EQ(KorvanTest::NamesIn(scratch.path),
                  (std::set<std::string>{"err", "rest.txt", "sections.txt", "staging.txt"}))
            << text.name;
    }
}

} // namespace
