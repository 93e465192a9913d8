// Copy-on-write strings: storage management, comparison, pieces, number forms and their parsers.
#include "korvan/core/String.h"

#include "korvan/core/Array.h"
#include "korvan/core/Exception.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace Korvan
{

namespace
{

// Keeps each string as a handle on a Storage block, so copying a string shares the block and
// raises its count. Operations that build text fill a fresh block from NewStorage, and the private
// constructor takes over its single reference. SetChar alone writes into existing text, after
// moving to a block of its own if the text is shared. ReleaseStorage drops a reference and frees
// the block at zero, while the static empty storage stays outside the counting. The number parsers
// go through ScanInteger or ScanFloat and throw an Exception on failure; list parsing splits the
// text and converts each piece.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Narrower than IsBlank: Trim() keeps vertical tabs and form feeds, which the number scanners
// skip.
bool IsTrimBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Anything but a hexadecimal digit, the closing NUL included, gives 99. That is above every base
// used here, so a loop testing for a value below the base also stops at the end of the text.
int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

// Reads an integer the way the C library's scan does (leading blanks, a sign, then digits of the base;
// base 0 picks 16 for a 0x prefix, 8 for a leading zero, else 10), but fails on a magnitude above the
// limit instead of wrapping. Whatever follows the number is ignored.
bool ScanInteger(const char* text, int base, uint64_t positiveLimit, uint64_t negativeLimit, bool& negative,
                 uint64_t& magnitude)
{
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // The prefix counts only with a hexadecimal digit behind it. In base 0, "0x1F" is read as 31,
    // but "0xg" falls to base 8, reads the 0 and stops at the x.
    bool hexPrefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16;
    if (base == 0)
        base = hexPrefix ? 16 : (p[0] == '0' ? 8 : 10);
    if (base == 16 && hexPrefix)
        p += 2;
    uint64_t limit = negative ? negativeLimit : positiveLimit;
    magnitude = 0;
    int digits = 0;
    for (; DigitValue(*p) < base; ++p, ++digits)
    {
        // Both callers pass limits of at most 32 bits, so one more multiplication by the base
        // cannot overflow 64 bits before the check below rejects the value.
        magnitude = magnitude * base + DigitValue(*p);
        if (magnitude > limit)
            return false;
    }
    // Text without a digit, such as an empty string or a lone sign, fails.
    return digits > 0;
}

// Reads a decimal floating-point number (leading blanks, a sign, digits with an optional point, an optional
// exponent) into a float. Only decimal text is read: "nan", "inf" and hexadecimal forms are not numbers here,
// and a value beyond the float range fails instead of becoming infinite.
bool ScanFloat(const char* text, float& value)
{
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // The sign is handled here because from_chars accepts no leading plus; it is given the text
    // from the first digit or point onwards.
    const char* start = p;
    // These counts serve only the out-of-range case below, where they locate the first non-zero
    // digit: either its place in the integer part or the zeros between the point and it.
    int integerDigits = 0, significantInteger = 0, leadingFractionZeros = 0, fractionDigits = 0;
    bool seenSignificant = false;
    for (; *p >= '0' && *p <= '9'; ++p, ++integerDigits)
    {
        if (*p != '0')
            seenSignificant = true;
        if (seenSignificant)
            ++significantInteger;
    }
    if (*p == '.')
    {
        ++p;
        for (; *p >= '0' && *p <= '9'; ++p, ++fractionDigits)
        {
            if (*p != '0')
                seenSignificant = true;
            else if (!seenSignificant)
                ++leadingFractionZeros;
        }
    }
    if (integerDigits + fractionDigits == 0)
        return false;
    long exponent = 0;
    if (*p == 'e' || *p == 'E')
    {
        // The exponent joins the number only if it has a digit. In "1e+" p stays at the e, so the
        // text reads as 1.
        const char* e = p + 1;
        bool negativeExponent = false;
        if (*e == '+' || *e == '-')
            negativeExponent = *e++ == '-';
        if (*e >= '0' && *e <= '9')
        {
            // Growth stops once the value reaches 100000, so it never passes 999999 and a long run
            // of exponent digits cannot overflow.
            for (; *e >= '0' && *e <= '9'; ++e)
                if (exponent < 100000)
                    exponent = exponent * 10 + (*e - '0');
            if (negativeExponent)
                exponent = -exponent;
            p = e;
        }
    }
    float magnitude = 0;
    std::from_chars_result result = std::from_chars(start, p, magnitude, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
    {
        // Out of range is either too large or too small; the decimal exponent of the first significant
        // digit tells which. Too small reads as zero, as the C library reads it.
        if (!seenSignificant)
            magnitude = 0;
        else
        {
            // "12e50" has two significant integer digits, giving 1 + 50 = 51: too large, so the
            // scan fails. "0.002e-60" has two leading fraction zeros, giving -3 - 60 = -63: too
            // small, so it reads as zero.
            long firstDigitExponent = significantInteger > 0 ? significantInteger - 1 + exponent
                                                             : -(leadingFractionZeros + 1) + exponent;
            if (firstDigitExponent >= 0)
                return false;
            magnitude = 0;
        }
    }
    else if (result.ec != std::errc() || std::isinf(magnitude))
        return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

// The "%f" form with six decimals, independent of the C locale.
int FormatFloat(float value, char* buffer, int size)
{
    // NaN is written without a sign. As with to_chars, no NUL is added, so callers must use the
    // returned count. The callers' 64 bytes are enough: the longest value takes a sign, 39 digits,
    // the point and six decimals, 47 characters.
    if (std::isnan(value))
    {
        std::memcpy(buffer, "nan", 3);
        return 3;
    }
    std::to_chars_result result = std::to_chars(buffer, buffer + size, value, std::chars_format::fixed, 6);
    return int(result.ptr - buffer);
}

int FormatInt(int value, char* buffer, int size)
{
    std::to_chars_result result = std::to_chars(buffer, buffer + size, value);
    return int(result.ptr - buffer);
}

// NaN fails both comparisons and goes through the plain cast, staying NaN.
float NarrowToFloat(double value)
{
    // Beyond the float range the conversion is not defined by the language; IEEE gives infinity.
    if (value > FLT_MAX)
        return HUGE_VALF;
    if (value < -FLT_MAX)
        return -HUGE_VALF;
    return float(value);
}

// Gives "(1, 2)" for the values 1 and 2, and an empty string rather than "()" for an empty array.
// The form writes at most 64 characters into item and returns how many; it need not add a NUL.
template <class T, class Form> String ListText(const Array<T>& values, Form form)
{
    int count = values.GetCount();
    if (count == 0)
        return String();
    Array<char> text;
    text.Reserve(count * 16 + 2);
    char item[64];
    text.Add('(');
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
        {
            text.Add(',');
            text.Add(' ');
        }
        int n = form(values[i], item);
        for (int k = 0; k < n; ++k)
            text.Add(item[k]);
    }
    text.Add(')');
    return String(text.GetData(), text.GetCount());
}

// "(1, 2, 3)" becomes "1,2,3" and then three pieces. Values are appended to what the array already
// holds, and if a piece fails to convert, the exception leaves the earlier ones in place.
template <class T, class Convert> void ParseList(const String& source, Array<T>& values, Convert convert)
{
    String text = source.Remove(' ').Trim('(').Trim(')');
    Array<String> pieces;
    text.Split(',', pieces);
    for (int i = 0; i < pieces.GetCount(); ++i)
        values.Add(convert(pieces[i]));
}

} // namespace

// Header and characters share one allocation, with the text starting right behind the header. The
// caller gets the only reference and must fill the length bytes, as only the closing NUL is set
// here.
String::Storage* String::NewStorage(int length)
{
    void* memory = ::operator new(sizeof(Storage) + size_t(length) + 1);
    Storage* s = static_cast<Storage*>(memory);
    s->hash = -1;
    s->referenceCount = 1;
    s->text = reinterpret_cast<char*>(s + 1);
    s->length = length;
    s->text[length] = 0;
    return s;
}

namespace
{
char emptyText[1] = {0};
}

// Hash 0 is already what GetHash computes for no characters, so the -1 that would trigger a write
// never appears here.
String::Storage String::emptyStorage = {0, 1, emptyText, 0};

// The pointer may be dangling after this call, so callers read what they need from the block
// first.
void String::ReleaseStorage(Storage* s)
{
    if (s == &emptyStorage)
        return;
    if (--s->referenceCount == 0)
    {
        // Text that does not start right behind the header came in through AdoptText as a new[]
        // block and is freed separately.
        if (s->text != reinterpret_cast<char*>(s + 1))
            delete[] s->text;
        ::operator delete(s);
    }
}

// Takes over the reference that NewStorage counted, so the count is not raised.
String::String(Storage* adopted) : storage(adopted) {}

// The text must not be null, since its length is measured first.
String::String(const char* text)
{
    int length = int(std::strlen(text));
    storage = NewStorage(length);
    std::memcpy(storage->text, text, size_t(length));
}

// Copies exactly length bytes, so NULs inside are kept and count towards the length. With length 0
// the pointer is not read.
String::String(const char* text, int length) : storage(NewStorage(length))
{
    if (length > 0)
        std::memcpy(storage->text, text, size_t(length));
}

String::String(int value)
{
    char buffer[32];
    int n = FormatInt(value, buffer, sizeof buffer);
    storage = NewStorage(n);
    std::memcpy(storage->text, buffer, size_t(n));
}

String::String(float value)
{
    char buffer[64];
    int n = FormatFloat(value, buffer, sizeof buffer);
    storage = NewStorage(n);
    std::memcpy(storage->text, buffer, size_t(n));
}

// The text carries float precision and range: 1e300 becomes infinity and prints as "inf".
String::String(double value) : String(NarrowToFloat(value)) {}

String::String(bool value) : String(value ? "true" : "false") {}

String::String(const Array<float>& values)
    : String(ListText(values, [](float v, char* out) { return FormatFloat(v, out, 64); }))
{
}

String::String(const Array<int>& values)
    : String(ListText(values, [](int v, char* out) { return FormatInt(v, out, 64); }))
{
}

String::String(const Array<bool>& values)
    : String(ListText(values,
                      [](bool v, char* out)
                      {
                          std::memcpy(out, v ? "true" : "false", v ? 4 : 5);
                          return v ? 4 : 5;
                      }))
{
}

String::~String()
{
    ReleaseStorage(storage);
}

// Strings that already share a block are left alone, which covers self-assignment. The result is
// returned by value, as another handle on the same block.
String String::operator=(const String& other)
{
    if (storage != other.storage)
    {
        if (other.storage != &emptyStorage)
            ++other.storage->referenceCount;
        ReleaseStorage(storage);
        storage = other.storage;
    }
    return *this;
}

// The temporary copies the characters before the old block is released, so the text may point into
// this very string.
String String::operator=(const char* text)
{
    return *this = String(text);
}

String String::operator+(const String& other) const
{
    int a = storage->length, b = other.storage->length;
    Storage* s = NewStorage(a + b);
    std::memcpy(s->text, storage->text, size_t(a));
    std::memcpy(s->text + a, other.storage->text, size_t(b));
    return String(s);
}

String operator+(const char* left, const String& right)
{
    return String(left) + right;
}

// Both parts are copied before the old block is released, so appending a string to itself works.
String String::operator+=(const String& other)
{
    int a = storage->length, b = other.storage->length;
    Storage* s = NewStorage(a + b);
    std::memcpy(s->text, storage->text, size_t(a));
    std::memcpy(s->text + a, other.storage->text, size_t(b));
    ReleaseStorage(storage);
    storage = s;
    return *this;
}

// The whole length is copied with its closing NUL, including any NULs inside the text.
char* String::CopyCString() const
{
    char* copy = new char[size_t(storage->length) + 1];
    std::memcpy(copy, storage->text, size_t(storage->length) + 1);
    return copy;
}

void String::SetChar(int index, char c)
{
    // The empty storage needs its own test because its count stays at 1 and would look unshared.
    if (storage->referenceCount > 1 || storage == &emptyStorage)
    {
        Storage* own = NewStorage(storage->length);
        std::memcpy(own->text, storage->text, size_t(storage->length));
        ReleaseStorage(storage);
        storage = own;
    }
    storage->text[index] = c;
    // The cached hash belongs to the old characters; left in place, GetHash would keep returning
    // it.
    storage->hash = -1;
}

void String::AdoptText(char* text)
{
    // One spare byte keeps the header's end inside its own allocation, so an adopted block can never
    // sit exactly where inline text would start.
    Storage* s = static_cast<Storage*>(::operator new(sizeof(Storage) + 1));
    s->hash = -1;
    s->referenceCount = 1;
    s->text = text;
    s->length = int(std::strlen(text));
    ReleaseStorage(storage);
    storage = s;
}

bool String::operator==(const String& other) const
{
    if (storage == other.storage)
        return true;
    return storage->length == other.storage->length &&
           std::memcmp(storage->text, other.storage->text, size_t(storage->length)) == 0;
}

// At the end of its own text the string yields NUL, so the loop stops there at the latest. A NUL
// inside the string ends the comparison early and gives false, as the index is then below the
// length.
bool String::operator==(const char* text) const
{
    const char* own = storage->text;
    for (int i = 0;; ++i)
    {
        if (own[i] != text[i])
            return false;
        if (text[i] == 0)
            return i == storage->length;
    }
}

// Bytes compare as signed on every platform, so those from 128 up sort before ASCII: 0xE9 counts
// as -23, below 'a' at 97. When one text is a prefix of the other, the shorter comes first.
bool String::operator<(const String& other) const
{
    int n = storage->length < other.storage->length ? storage->length : other.storage->length;
    const signed char* a = reinterpret_cast<const signed char*>(storage->text);
    const signed char* b = reinterpret_cast<const signed char*>(other.storage->text);
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i];
    return storage->length < other.storage->length;
}

bool String::StartsWith(const String& prefix) const
{
    int n = prefix.storage->length;
    return n <= storage->length && std::memcmp(storage->text, prefix.storage->text, size_t(n)) == 0;
}

bool String::EndsWith(const String& suffix) const
{
    int n = suffix.storage->length;
    return n <= storage->length &&
           std::memcmp(storage->text + storage->length - n, suffix.storage->text, size_t(n)) == 0;
}

// The result counts from the start of the text, not from the start argument; a start at or past
// the end gives -1.
int String::IndexOf(char c, int start) const
{
    if (start >= storage->length)
        return -1;
    const void* found = std::memchr(storage->text + start, c, size_t(storage->length - start));
    return found ? int(static_cast<const char*>(found) - storage->text) : -1;
}

String String::SubString(int start, int length) const
{
    // The sum is taken in 64 bits, so a start of 2147483647 with length 1 throws instead of
    // wrapping to a negative end.
    if (int64_t(start) + int64_t(length) > storage->length)
        throw Exception("SubString Overflow");
    return String(storage->text + start, length);
}

// "a,,b" gives "a", "" and "b", and an empty text gives one empty part. Parts are appended to the
// array, and strnlen cuts a part at a NUL inside it.
void String::Split(char separator, Array<String>& parts) const
{
    const char* text = storage->text;
    int length = storage->length, start = 0;
    for (int i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == separator)
        {
            parts.Add(String(text + start, int(strnlen(text + start, size_t(i - start)))));
            start = i + 1;
        }
    }
}

void String::Split(const Array<char>& separators, Array<String>& parts) const
{
    // The table is indexed through unsigned char, because a plain char may be negative from 128
    // up.
    bool isSeparator[256] = {};
    for (int i = 0; i < separators.GetCount(); ++i)
        isSeparator[static_cast<unsigned char>(separators[i])] = true;
    const char* text = storage->text;
    int length = storage->length, found = 0;
    for (int i = 0; i < length; ++i)
        found += isSeparator[static_cast<unsigned char>(text[i])];
    // Every separator closes one part and the end of the text closes the last, hence found + 1.
    parts.Reserve(parts.GetCount() + found + 1);
    int start = 0;
    for (int i = 0; i <= length; ++i)
    {
        if (i == length || isSeparator[static_cast<unsigned char>(text[i])])
        {
            parts.Add(String(text + start, int(strnlen(text + start, size_t(i - start)))));
            start = i + 1;
        }
    }
}

String String::Trim() const
{
    const char* text = storage->text;
    int length = storage->length, j = 0;
    while (j < length && IsTrimBlank(text[j]))
        ++j;
    if (j == length)
        return String();
    int i = length - 1;
    // The character at j is known not to be blank, so the scan from the end can stop there and at
    // least one character remains.
    while (i > j && IsTrimBlank(text[i]))
        --i;
    return String(text + j, i - j + 1);
}

String String::Trim(char c) const
{
    const char* text = storage->text;
    int length = storage->length, j = 0;
    while (j < length && text[j] == c)
        ++j;
    if (j == length)
        return String();
    int i = length - 1;
    while (i > j && text[i] == c)
        --i;
    return String(text + j, i - j + 1);
}

// Counts the kept characters first so that the block has the exact size. Working from strlen, it
// drops whatever follows a NUL inside the text.
String String::Remove(char c) const
{
    const char* text = storage->text;
    int end = int(std::strlen(text)), kept = 0;
    for (int i = 0; i < end; ++i)
        kept += text[i] != c;
    Storage* s = NewStorage(kept);
    char* out = s->text;
    for (int i = 0; i < end; ++i)
        if (text[i] != c)
            *out++ = text[i];
    return String(s);
}

// Only ASCII letters change, whatever the locale; other bytes are copied as they are.
String String::ToLower() const
{
    const char* text = storage->text;
    int end = int(std::strlen(text));
    Storage* s = NewStorage(end);
    for (int i = 0; i < end; ++i)
        s->text[i] = (text[i] >= 'A' && text[i] <= 'Z') ? char(text[i] - 'A' + 'a') : text[i];
    return String(s);
}

String String::ToUpper() const
{
    const char* text = storage->text;
    int end = int(std::strlen(text));
    Storage* s = NewStorage(end);
    for (int i = 0; i < end; ++i)
        s->text[i] = (text[i] >= 'a' && text[i] <= 'z') ? char(text[i] - 'a' + 'A') : text[i];
    return String(s);
}

// Base 0 lets the text choose: "0x1F" is 31 and "010" is 8. Trailing text is ignored, so "12px"
// gives 12.
int String::ToInt() const
{
    bool negative;
    uint64_t magnitude;
    if (!ScanInteger(storage->text, 0, 0x7fffffffu, 0x80000000u, negative, magnitude))
        throw Exception("Unable to convert string to integer");
    // Negating in 64 bits keeps -2147483648 valid, whose magnitude does not fit an int.
    return negative ? int(-int64_t(magnitude)) : int(magnitude);
}

int String::ToHexInt() const
{
    // The hexadecimal scan reads an unsigned 32-bit value; its bits become the int.
    bool negative;
    uint64_t magnitude;
    if (!ScanInteger(storage->text, 16, 0xffffffffu, 0xffffffffu, negative, magnitude))
        throw Exception("Unable to convert string to hexadecimal integer");
    uint32_t bits = uint32_t(magnitude);
    if (negative)
        bits = 0u - bits;
    // "FFFFFFFF" gives 4294967295 - 4294967296 = -1, without converting an out-of-range value to
    // int.
    return int(int64_t(bits) - (bits > 0x7fffffffu ? int64_t(0x100000000) : 0));
}

float String::ToFloat() const
{
    float value;
    if (!ScanFloat(storage->text, value))
        throw Exception("Unable to convert string to float");
    return value;
}

// The value is read as a float and then widened, so it has float precision, and "1e39" throws.
double String::ToDouble() const
{
    float value;
    if (!ScanFloat(storage->text, value))
        throw Exception("Unable to convert string to double");
    return value;
}

// The match is exact: "True" or a text with blanks around it throws.
bool String::ToBool() const
{
    if (*this == "true")
        return true;
    if (*this == "false")
        return false;
    throw Exception("Unable to convert string to boolean");
}

void String::ToArray(Array<float>& values) const
{
    ParseList(*this, values, [](const String& s) { return s.ToFloat(); });
}

void String::ToArray(Array<double>& values) const
{
    ParseList(*this, values, [](const String& s) { return s.ToDouble(); });
}

void String::ToArray(Array<int>& values) const
{
    ParseList(*this, values, [](const String& s) { return s.ToInt(); });
}

void String::ToArray(Array<bool>& values) const
{
    ParseList(*this, values, [](const String& s) { return s.ToBool(); });
}

namespace
{

String FormatArguments(const char* format, va_list arguments)
{
    char buffer[2048];
    int n = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    // vsnprintf returns a negative number on an error, which becomes an empty text, and otherwise
    // the full length the result would need. A result of 3000 characters is thus clamped to the
    // 2047 that are in the buffer.
    if (n < 0)
        n = 0;
    if (n > int(sizeof buffer) - 1)
        n = int(sizeof buffer) - 1;
    return String(buffer, n);
}

} // namespace

String String::Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    String result = FormatArguments(format, arguments);
    va_end(arguments);
    return result;
}

// The Format overload for String formats forwards its arguments here as C varargs, so they must be
// of types printf understands; text goes in as GetCString().
String String::FormatText(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    String result = FormatArguments(format, arguments);
    va_end(arguments);
    return result;
}

// Sums each signed byte times its position counted from 1: "ab" gives 97 * 1 + 98 * 2 = 293. The
// result is cached in the shared block, so all strings sharing it benefit. A sum that happens to
// be -1 is simply computed again on each call.
int String::GetHash() const
{
    if (storage->hash == -1)
    {
        // Unsigned arithmetic gives the wrap-around of 32-bit signed sums without overflow; four
        // partial sums let the multiplications of neighbouring bytes run side by side.
        const signed char* text = reinterpret_cast<const signed char*>(storage->text);
        const int length = storage->length;
        uint32_t h0 = 0, h1 = 0, h2 = 0, h3 = 0;
        int i = 0;
        for (; i + 4 <= length; i += 4)
        {
            h0 += uint32_t(int32_t(text[i])) * uint32_t(i + 1);
            h1 += uint32_t(int32_t(text[i + 1])) * uint32_t(i + 2);
            h2 += uint32_t(int32_t(text[i + 2])) * uint32_t(i + 3);
            h3 += uint32_t(int32_t(text[i + 3])) * uint32_t(i + 4);
        }
        // The remaining one to three bytes may go into any partial sum, since addition modulo 2^32
        // does not depend on order.
        for (; i < length; ++i)
            h0 += uint32_t(int32_t(text[i])) * uint32_t(i + 1);
        storage->hash = int32_t(h0 + h1 + h2 + h3);
    }
    return storage->hash;
}

} // namespace Korvan
