// The engine's text type: 8-bit characters in shared, reference-counted, copy-on-write storage
// with a cached hash, and the text forms of numbers and number lists.
#pragma once

#include "korvan/core/Object.h"

#include <type_traits>

namespace Korvan
{

template <class T> class Array;

class String : public Object
{
public:
    struct Storage
    {
        int hash; // -1 until computed
        int referenceCount;
        char* text; // length + 1 bytes, NUL-terminated
        int length;
    };

    String() : storage(&emptyStorage) {}
    String(const char* text);
    String(const char* text, int length);
    String(const String& other) : Object(other), storage(other.storage)
    {
        if (storage != &emptyStorage)
            ++storage->referenceCount;
    }
    explicit String(int value);
    explicit String(float value);
    explicit String(double value);
    explicit String(bool value);
    explicit String(const Array<float>& values);
    explicit String(const Array<int>& values);
    explicit String(const Array<bool>& values);
    virtual ~String();

    String operator=(const String& other);
    String operator=(const char* text);
    String operator+(const String& other) const;
    String operator+=(const String& other);

    int GetLength() const { return storage->length; }
    const char* GetCString() const { return storage->text; }
    // A copy allocated with new[]; the caller frees it with delete[].
    char* CopyCString() const;
    char GetChar(int index) const { return storage->text[index]; }
    void SetChar(int index, char c);
    // Takes over a NUL-terminated block allocated with new[], without copying it.
    void AdoptText(char* text);

    bool operator==(const String& other) const;
    bool operator==(const char* text) const;
    bool operator!=(const String& other) const { return !(*this == other); }
    bool operator!=(const char* text) const { return !(*this == text); }
    bool operator<(const String& other) const;
    bool operator>(const String& other) const { return other < *this; }
    bool operator>(const char* text) const { return String(text) < *this; }
    bool StartsWith(const String& prefix) const;
    bool EndsWith(const String& suffix) const;

    int IndexOf(char c, int start = 0) const;
    String SubString(int start, int length) const;
    void Split(char separator, Array<String>& parts) const;
    void Split(const Array<char>& separators, Array<String>& parts) const;
    String Trim() const;
    String Trim(char c) const;
    String Remove(char c) const;
    String ToLower() const;
    String ToUpper() const;

    int ToInt() const;
    int ToHexInt() const;
    float ToFloat() const;
    double ToDouble() const;
    bool ToBool() const;
    void ToArray(Array<float>& values) const;
    void ToArray(Array<double>& values) const;
    void ToArray(Array<int>& values) const;
    void ToArray(Array<bool>& values) const;

    // printf-style formatting into a work buffer of 2048 bytes; longer results are cut at 2047 characters.
    static String Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
    template <class S, class... Args, std::enable_if_t<std::is_same_v<S, String>, int> = 0>
    static String Format(const S& format, Args... args)
    {
        return FormatText(format.GetCString(), args...);
    }

    int GetHash() const;
    int GetHash(int modulus) const { return GetHash() % modulus; }

private:
    static String FormatText(const char* format, ...);
    static Storage* NewStorage(int length);
    static void ReleaseStorage(Storage* storage);
    explicit String(Storage* adopted);

    // Default-constructed strings share one static empty text whose count and hash are never written,
    // so the slots of a new array of strings cost no allocation and the text is safe on every thread.
    static Storage emptyStorage;

    Storage* storage;
};

String operator+(const char* left, const String& right);

} // namespace Korvan
