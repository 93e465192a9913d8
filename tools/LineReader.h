// The one reader of the tools' texts (a timeline, a table of sections, a staging): bytes come in pieces as
// they are read, and each line goes to its parser once its end has come. A line ends at LF, CRLF or a lone
// CR; a UTF-8 byte order mark at the very start is skipped; '#' starts a comment, which the parser never
// sees. A NUL byte before the comment is refused as soon as it arrives, so that an endless input such as
// /dev/zero ends at its first byte, and a line too long for the memory is refused by its number. And the
// words of the input as messages show them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <new>
#include <string>

namespace QuelforTools
{

// A word of the input as a message shows it, without quotes: cut after its first ShownBytes bytes (at the
// start of a character, so that no character is shown in part), which "..." then follows, since a message
// of a word of megabytes would otherwise hold all of it; a byte that is no part of a UTF-8 character is
// shown as \xHH, so that a message is text whatever the input.
const size_t ShownBytes = 60;

// The bytes of the UTF-8 character at the start of the text, or 0 where none starts there.
inline size_t CharacterBytes(const unsigned char* at, size_t left)
{
    const unsigned char lead = at[0];
    if (lead < 0x80)
        return 1;
    size_t bytes;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        bytes = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        bytes = 3;
        // No overlong forms, no surrogates.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        bytes = 4;
        // No overlong forms, nothing past U+10FFFF.
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    }
    else
        return 0;
    if (left < bytes || at[1] < low || at[1] > high)
        return 0;
    for (size_t i = 2; i < bytes; ++i)
        if ((at[i] & 0xC0) != 0x80)
            return 0;
    return bytes;
}

inline std::string Shown(const std::string& word)
{
    const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(word.data());
    std::string shown;
    size_t at = 0;
    while (at < word.size())
    {
        const size_t character = CharacterBytes(bytes + at, word.size() - at);
        const size_t taken = character ? character : 1;
        if (at + taken > ShownBytes)
            return shown + "...";
        if (character)
            shown.append(word, at, character);
        else
        {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", bytes[at]);
            shown += escaped;
        }
        at += taken;
    }
    return shown;
}

// A word as a message quotes it: Shown, in single quotes.
inline std::string Quote(const std::string& word)
{
    return "'" + Shown(word) + "'";
}

// Splits bytes into lines for a parser; Error is the text's own error, made from "line N: what is wrong".
template <class Error> class LineReader
{
public:
    // Takes each line, without its end and its comment, and its number from 1.
    using Taker = std::function<void(int64_t number, const std::string& line)>;

    explicit LineReader(Taker take) : take(std::move(take)) {}

    // The next bytes of the text.
    void Read(const char* bytes, size_t size)
    {
        const char* at = bytes;
        const char* const end = bytes + size;
        at = SkipMark(at, end);
        while (at < end)
        {
            // The LF of a CRLF, which the CR has ended already; it may come in the next piece.
            if (afterCr)
            {
                afterCr = false;
                if (*at == '\n')
                {
                    ++at;
                    continue;
                }
            }
            const char* stop = at;
            while (stop < end && *stop != '\n' && *stop != '\r' && *stop != '#' && *stop != '\0')
                ++stop;
            if (!inComment)
                Hold(at, stop);
            if (stop == end)
                break;
            if (*stop == '\n' || *stop == '\r')
            {
                EndLine();
                afterCr = *stop == '\r';
            }
            else if (*stop == '#')
                inComment = true;
            // The engine's names end at a NUL byte, so that a<NUL>b would become a, and a<NUL>b and a<NUL>c
            // one name; in a comment it harms nothing.
            else if (!inComment)
                Fail("a NUL byte at column " + std::to_string(line.size() + 1));
            at = stop + 1;
        }
    }

    // The end of the text, which ends its last line.
    void Finish()
    {
        // A text of nothing but the first bytes of a mark: they are text.
        if (markBytes < sizeof Mark)
            Hold(Mark, Mark + markBytes);
        markBytes = sizeof Mark;
        if (!line.empty())
            take(number, line);
        line.clear();
    }

private:
    // The UTF-8 byte order mark, which editors write at the start of a file; it may come a byte at a time.
    static constexpr char Mark[3] = {'\xEF', '\xBB', '\xBF'};

    [[noreturn]] void Fail(const std::string& what) const
    {
        throw Error("line " + std::to_string(number) + ": " + what);
    }

    // Past the bytes of a mark at the very start of the text.
    const char* SkipMark(const char* at, const char* end)
    {
        while (markBytes < sizeof Mark && at < end)
        {
            if (*at != Mark[markBytes])
            {
                // No mark: what looked like its start is the first line's.
                Hold(Mark, Mark + markBytes);
                markBytes = sizeof Mark;
                break;
            }
            ++markBytes;
            ++at;
        }
        return at;
    }

    void Hold(const char* from, const char* to)
    {
        try
        {
            line.append(from, to);
        }
        catch (const std::bad_alloc&)
        {
            // Freed first, so that the message can be made.
            const size_t held = line.size();
            std::string().swap(line);
            Fail("not enough memory to hold the line (" + std::to_string(held) + " bytes so far)");
        }
    }

    void EndLine()
    {
        take(number, line);
        line.clear();
        inComment = false;
        ++number;
    }

    Taker take;
    std::string line;
    int64_t number = 1;
    bool inComment = false;
    bool afterCr = false;
    size_t markBytes = 0;
};

// Gives the text the whole file as it is read, or returns false with errno saying why. A folder opens as a
// file would, and only reading it fails: a stream that took the failed read for the end would give an empty
// text.
template <class Reader> bool ReadInto(std::FILE* file, Reader& reader)
{
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        reader.Read(chunk, got);
    return !std::ferror(file);
}

} // namespace QuelforTools
