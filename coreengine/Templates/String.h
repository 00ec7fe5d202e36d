#pragma once

#include <cstddef>
#include <cstdint>

// The engine's narrow string. It holds one pointer: m_pStr points 4 bytes into a 16-byte aligned
// block that starts with the 32-bit length the block was made for, then the characters and a NUL.
// All empty strings share one static block, so an empty String never allocates. Copies are deep and
// exact-size; every change of length builds a new block before the old one is released, so an
// argument may safely point into the string's own text.
//
// The length of a String is the smaller of the block's stored length and strlen of the text: a
// block made by Allocate(n) may be filled only in part (by a file read or a conversion).
//
// Only a destroyed String has a null m_pStr; Length() and IsEmpty() treat null as empty, the other
// operations check "m_pStr".
class String
{
public:
    String();
    explicit String(unsigned n);
    String(const char* text);
    String(const String& str);
    String(String&& str) noexcept;
    ~String();

    String& operator=(const String& str);
    String& operator=(String&& str) noexcept;
    String& operator=(const char* text);
    String& operator=(const wchar_t* text);

    // Buffer primitives: AllocBuffer(0) is the shared empty text; FreeBuffer ignores null and the
    // shared empty text.
    static char* AllocBuffer(unsigned len);
    static void FreeBuffer(char* text);

    // Converts a wide text with the current locale; returns 1.
    int AssignWide(const wchar_t* text);
    void Clear();
    // Replaces the text with n zero characters, to be filled by the caller through m_pStr.
    void Allocate(unsigned n);
    void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // Writes v in decimal with a ',' between groups of three digits ("1,234,567").
    void SetNumberWithCommas(std::uint64_t v);

    String operator+(const String& str) const;
    String operator+(const char* str) const;
    String& operator+=(const String& str);

    String Left(int nCount) const;
    String Right(int nCount) const;
    String Mid(int nStart, int nCount) const;
    void Delete(int nStart, int nCount);
    // Cuts the text before its last '.'.
    void RemoveExtension();
    // Strips delimiters (see SetStringWhitespace) from both ends; 0 for an empty text, else 1.
    int Trim();
    // Returns the first delimiter-separated token and removes it from this string; the delimiter that
    // ended it stays in front until the next call trims it.
    String SplitFirstToken();

    // Searches return a character index, or -1 when nothing is found.
    int Find(char ch, int nStart = 0) const;
    int Find(const char* sub, int nStart = 0) const;
    int FindNoCase(const char* sub, int nStart = 0) const;
    int FindOneOf(const char* set, int nStart = 0) const;
    int ReverseFind(char ch) const;

    // Every comparison of the engine ignores ASCII case; there is deliberately no operator==, which
    // would otherwise compare pointers through the conversion to const char*.
    bool EqualsNoCase(const String& str) const;
    bool EqualsNoCase(const char* str) const;
    bool operator==(const String&) const = delete;
    bool operator==(const char*) const = delete;

    bool IsEmpty() const;
    void MakeLower();
    int Length() const;

    // Writes Length() + 1 wide characters (the text and its terminator) to dst; returns 1.
    int ToWide(wchar_t* dst) const;
    // Each stores 0, then reads one value ("%d", "%f", "%x"); true when a value was read.
    bool ParseInt(int& value) const;
    bool ParseFloat(float& value) const;
    bool ParseHex(int& value) const;

    // Path pieces; '/' and '\\' both separate folders.
    String GetFilePath() const;
    String GetFileName() const;
    String GetExtension() const;

    const char* c_str() const { return m_pStr; }
    operator const char*() const { return m_pStr; }

    char* m_pStr;

private:
    friend int WideToString(const wchar_t* text, std::size_t count, String& out);
    static String Adopt(char* text);
    void TakeBuffer(char* text);
};

// Sets the delimiter set of Trim and SplitFirstToken (process-global, not thread-safe): more than 15
// characters returns 0 and changes nothing; an empty set restores the default " \n\t\r". Returns 1.
int SetStringWhitespace(const String& set);

// Converts a counted, unterminated wide text (such as an XML attribute value); returns 1.
int WideToString(const wchar_t* text, std::size_t count, String& out);
