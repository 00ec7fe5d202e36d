/*
 * Implements a narrow string over length-prefixed heap blocks, with one static block standing for
 * every empty text. Operations that change the length build a finished block with CopyBlock,
 * JoinBlock, NarrowBlock or AllocBuffer, then hand it to TakeBuffer, which swaps it in and
 * releases the old one, or to Adopt, which wraps it in a new String. The static block is also what
 * a failed allocation yields, so code that fills a block first checks that it did not get that
 * one. Trimming and token splitting share a process-wide delimiter set, and wide conversions
 * depend on the current C locale.
 */
#include "coreengine/Templates/String.h"

#include "coreengine/Templates/AlignedMemory.h"
#include "coreengine/Templates/TemplatesCheck.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <utility>

namespace
{
constexpr std::size_t kLengthBytes = sizeof(std::uint32_t);
// Lengths are handed out as int; the block's 32-bit length field is never allowed past this.
constexpr std::size_t kMaxLength = INT_MAX - 16;

// The block every empty String points into: a zero length, then a NUL that operations may rewrite.
alignas(kEngineAlignment) unsigned char gEmptyBlock[16] = {};
// This address is the marker for "nothing to free", and FreeBuffer recognises it by pointer
// comparison alone.
char* const gEmptyText = reinterpret_cast<char*>(gEmptyBlock + kLengthBytes);

constexpr char kDefaultWhitespace[16] = " \n\t\r";
// The last byte has to stay NUL, because SplitFirstToken passes this array to FindOneOf as a
// terminated string.
char gWhitespace[16] = " \n\t\r";

// Valid only for the start of a text block, since it reads the 4 bytes in front of the pointer. A
// pointer into the middle of a text would yield characters as a length.
std::uint32_t StoredLength(const char* text)
{
    std::uint32_t len = 0;
    std::memcpy(&len, text - kLengthBytes, kLengthBytes);
    return len;
}

// The NUL that ends the set counts as a member, which stops Trim's forward scan at the terminator.
bool IsDelimiter(char ch)
{
    return std::memchr(gWhitespace, ch, sizeof(gWhitespace)) != nullptr;
}

// Only A to Z change, so the bytes of multi-byte UTF-8 characters pass through intact and the
// result does not depend on the locale.
char LowerAscii(char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// A new text block holding n characters of src (which may point into the caller's own text).
char* CopyBlock(const char* src, std::size_t n)
{
    if (!TEMPLATES_CHECK(n <= kMaxLength, "m_pStr"))
        return gEmptyText;
    char* text = String::AllocBuffer(static_cast<unsigned>(n));
    // A failed allocation comes back as the shared empty text, which must not be written to. The
    // terminator needs no copying because AllocBuffer zeroes the block.
    if (n != 0 && text != gEmptyText)
        std::memcpy(text, src, n);
    return text;
}

char* JoinBlock(const char* a, std::size_t na, const char* b, std::size_t nb)
{
    // Testing na first keeps kMaxLength - na from wrapping, and comparing nb with that remainder
    // avoids a sum that could overflow.
    if (!TEMPLATES_CHECK(na <= kMaxLength && nb <= kMaxLength - na, "m_pStr"))
        return gEmptyText;
    char* text = String::AllocBuffer(static_cast<unsigned>(na + nb));
    if (text == gEmptyText)
        return text;
    if (na != 0)
        std::memcpy(text, a, na);
    if (nb != 0)
        std::memcpy(text + na, b, nb);
    return text;
}

// Converts one wide character with the current locale; characters the locale cannot express become
// '?', so the result is always a complete text.
std::size_t NarrowChar(wchar_t wc, std::mbstate_t& state, char* out)
{
    const std::size_t n = std::wcrtomb(out, wc, &state);
    if (n != static_cast<std::size_t>(-1))
        return n;
    // After a failed conversion the state is unspecified, so it is reset before the next character
    // uses it.
    state = std::mbstate_t{};
    out[0] = '?';
    return 1;
}

// A new text block with the narrow form of count wide characters.
char* NarrowBlock(const wchar_t* text, std::size_t count)
{
    // The conversion runs twice, once to measure and once to write, because one wide character may
    // need several bytes. In a UTF-8 locale, 'a' followed by U+00E9 measures 1 + 2 = 3 bytes.
    char scratch[MB_LEN_MAX];
    std::mbstate_t state{};
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < count; ++i)
        bytes += NarrowChar(text[i], state, scratch);
    if (!TEMPLATES_CHECK(bytes <= kMaxLength, "m_pStr"))
        return gEmptyText;
    char* block = String::AllocBuffer(static_cast<unsigned>(bytes));
    if (block == gEmptyText)
        return block;
    // The second pass must start from the same initial state as the first, or its byte counts
    // could differ from the size that was allocated.
    state = std::mbstate_t{};
    std::size_t written = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::size_t n = NarrowChar(text[i], state, scratch);
        std::memcpy(block + written, scratch, n);
        written += n;
    }
    return block;
}

// Accepts a range that ends exactly at nLength, including an empty one there. Subtracting nStart
// instead of adding nCount keeps large arguments from overflowing: with start 2, count INT_MAX and
// length 5, the test is INT_MAX <= 3.
bool InRange(int nStart, int nCount, int nLength)
{
    return nStart >= 0 && nCount >= 0 && nStart <= nLength && nCount <= nLength - nStart;
}
} // namespace

// ---- buffers --------------------------------------------------------------------------------------

char* String::AllocBuffer(unsigned len)
{
    if (len == 0)
        return gEmptyText;
    if (!TEMPLATES_CHECK(len <= kMaxLength, "m_pStr"))
        return gEmptyText;
    // A length of 5 takes 10 bytes: 4 for the stored length, 5 for the characters and 1 for the
    // NUL.
    auto* block = static_cast<unsigned char*>(AlignedAlloc(kLengthBytes + len + 1));
    if (!TEMPLATES_CHECK(block, "m_pStr"))
        return gEmptyText;
    const std::uint32_t stored = len;
    std::memcpy(block, &stored, kLengthBytes);
    std::memset(block + kLengthBytes, 0, len + 1);
    return reinterpret_cast<char*>(block + kLengthBytes);
}

void String::FreeBuffer(char* text)
{
    if (text == nullptr || text == gEmptyText)
        return;
    // The allocation begins at the length field, so that address, not the text pointer, has to be
    // freed.
    AlignedFree(text - kLengthBytes);
}

// Takes ownership of a finished block. The local String starts on the shared empty text, so
// overwriting its pointer leaks nothing.
String String::Adopt(char* text)
{
    String str;
    str.m_pStr = text;
    return str;
}

// Takes ownership of text, which must be a block of its own: passing the current non-empty m_pStr
// would free the text just installed. Callers may build the new block from the old text, because
// the old one is released last.
void String::TakeBuffer(char* text)
{
    char* old = m_pStr;
    m_pStr = text;
    FreeBuffer(old);
}

// ---- construction and assignment --------------------------------------------------------------------

String::String() : m_pStr(gEmptyText) {}

// The text is all zeros, so Length() reports 0 until the characters are filled in, even though the
// block has room for n.
String::String(unsigned n) : m_pStr(AllocBuffer(n)) {}

String::String(const char* text) : m_pStr(text ? CopyBlock(text, std::strlen(text)) : gEmptyText) {}

String::String(const String& str) : m_pStr(gEmptyText)
{
    if (TEMPLATES_CHECK(str.m_pStr, "str.m_pStr"))
        m_pStr = CopyBlock(str.m_pStr, static_cast<std::size_t>(str.Length()));
}

String::String(String&& str) noexcept : m_pStr(str.m_pStr)
{
    // The source gets the shared empty text rather than null, so it stays a usable empty String.
    str.m_pStr = gEmptyText;
}

String::~String()
{
    FreeBuffer(m_pStr);
    // A use after destruction then meets the null text every operation checks instead of a freed
    // block. The store is volatile because a plain store to an object whose lifetime is ending is
    // dead to the optimiser, which drops it.
    *static_cast<char* volatile*>(&m_pStr) = nullptr;
}

String& String::operator=(const String& str)
{
    if (this != &str)
        TakeBuffer(str.m_pStr ? CopyBlock(str.m_pStr, static_cast<std::size_t>(str.Length())) : gEmptyText);
    return *this;
}

String& String::operator=(String&& str) noexcept
{
    if (this != &str)
    {
        FreeBuffer(m_pStr);
        m_pStr = str.m_pStr;
        str.m_pStr = gEmptyText;
    }
    return *this;
}

String& String::operator=(const char* text)
{
    // Assigning a string its own text is skipped. A pointer further into the same text works too,
    // since the copy is complete before the old block goes.
    if (text != m_pStr)
        TakeBuffer(text ? CopyBlock(text, std::strlen(text)) : gEmptyText);
    return *this;
}

String& String::operator=(const wchar_t* text)
{
    TakeBuffer(text ? NarrowBlock(text, std::wcslen(text)) : gEmptyText);
    return *this;
}

int String::AssignWide(const wchar_t* text)
{
    *this = text;
    return 1;
}

int WideToString(const wchar_t* text, std::size_t count, String& out)
{
    // The text is counted, not terminated; like a terminated copy, it ends at an embedded NUL.
    std::size_t n = 0;
    // The count is tested before the character is read, so nothing beyond the counted text is
    // touched.
    while (text != nullptr && n < count && text[n] != L'\0')
        ++n;
    out.TakeBuffer(n != 0 ? NarrowBlock(text, n) : gEmptyText);
    return 1;
}

void String::Clear()
{
    TakeBuffer(gEmptyText);
}

void String::Allocate(unsigned n)
{
    // The old text is discarded, not carried over into the new block.
    TakeBuffer(AllocBuffer(n));
}

void String::Format(const char* fmt, ...)
{
    if (!TEMPLATES_CHECK(fmt, "fmt"))
        return;
    va_list args;
    va_start(args, fmt);
    va_list measure;
    // Measuring consumes an argument list, so it works on a copy and leaves args for the real
    // formatting. A formatting error or an empty result gives n <= 0 and leaves the string empty.
    va_copy(measure, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, measure);
    va_end(measure);
    char* text = gEmptyText;
    if (n > 0 && TEMPLATES_CHECK(static_cast<std::size_t>(n) <= kMaxLength, "m_pStr"))
    {
        text = AllocBuffer(static_cast<unsigned>(n));
        if (text != gEmptyText)
            std::vsnprintf(text, static_cast<std::size_t>(n) + 1, fmt, args);
    }
    va_end(args);
    // The arguments may point into the old text, so it goes only now.
    TakeBuffer(text);
}

void String::SetNumberWithCommas(std::uint64_t v)
{
    // Digits are produced lowest first and reversed afterwards: 1234567 is collected as
    // "765,432,1". The largest 64-bit value needs 20 digits and 6 commas, which fits in 32.
    char scratch[32];
    int count = 0;
    int digits = 0;
    do
    {
        scratch[count++] = static_cast<char>('0' + v % 10);
        v /= 10;
        // The v != 0 test prevents a leading comma, so 999 does not become ",999".
        if (++digits % 3 == 0 && v != 0)
            scratch[count++] = ',';
    } while (v != 0);
    char* text = AllocBuffer(static_cast<unsigned>(count));
    if (text != gEmptyText)
    {
        for (int i = 0; i < count; ++i)
            text[i] = scratch[count - 1 - i];
    }
    TakeBuffer(text);
}

// ---- concatenation ---------------------------------------------------------------------------------

String String::operator+(const String& str) const
{
    if (!TEMPLATES_CHECK(m_pStr, "m_pStr"))
        return String();
    const char* other = str.m_pStr ? str.m_pStr : gEmptyText;
    return Adopt(
        JoinBlock(m_pStr, static_cast<std::size_t>(Length()), other, static_cast<std::size_t>(str.Length())));
}

String String::operator+(const char* str) const
{
    if (!TEMPLATES_CHECK(m_pStr, "m_pStr") || !TEMPLATES_CHECK(str, "str"))
        return String();
    return Adopt(JoinBlock(m_pStr, static_cast<std::size_t>(Length()), str, std::strlen(str)));
}

String& String::operator+=(const String& str)
{
    if (!TEMPLATES_CHECK(m_pStr, "m_pStr"))
        return *this;
    const char* other = str.m_pStr ? str.m_pStr : gEmptyText;
    // The join reads both operands before the old block is released, which makes appending a
    // string to itself work.
    TakeBuffer(
        JoinBlock(m_pStr, static_cast<std::size_t>(Length()), other, static_cast<std::size_t>(str.Length())));
    return *this;
}

// ---- substrings ------------------------------------------------------------------------------------

String String::Left(int nCount) const
{
    if (!TEMPLATES_CHECK(m_pStr, "m_pStr") ||
        !TEMPLATES_CHECK(InRange(0, nCount, Length()), "nCount <= Length()"))
        return String();
    return Adopt(CopyBlock(m_pStr, static_cast<std::size_t>(nCount)));
}

String String::Right(int nCount) const
{
    if (!TEMPLATES_CHECK(m_pStr, "m_pStr") ||
        !TEMPLATES_CHECK(InRange(0, nCount, Length()), "nCount <= Length()"))
        return String();
    // The copy starts nCount characters before the end: Right(2) of "abcd" starts at index 2 and
    // gives "cd".
    return Adopt(CopyBlock(m_pStr + (Length() - nCount), static_cast<std::size_t>(nCount)));
}

String String::Mid(int nStart, int nCount) const
{
    if (!TEMPLATES_CHECK(m_pStr, "m_pStr") ||
        !TEMPLATES_CHECK(InRange(nStart, nCount, Length()), "nStart + nCount <= Length()"))
        return String();
    return Adopt(CopyBlock(m_pStr + nStart, static_cast<std::size_t>(nCount)));
}

void String::Delete(int nStart, int nCount)
{
    const int nLength = Length();
    if (!TEMPLATES_CHECK(InRange(nStart, nCount, nLength), "(nStart + nCount) <= Length()") || nCount == 0)
        return;
    // Joins the part before the range to the part after it. Delete(1, 2) on "abcd" joins 1
    // character from index 0 with 1 character from index 3, giving "ad".
    TakeBuffer(JoinBlock(m_pStr, static_cast<std::size_t>(nStart), m_pStr + nStart + nCount,
                         static_cast<std::size_t>(nLength - nStart - nCount)));
}

void String::RemoveExtension()
{
    const int nDot = ReverseFind('.');
    if (nDot >= 0)
        TakeBuffer(CopyBlock(m_pStr, static_cast<std::size_t>(nDot)));
}

int String::Trim()
{
    const int n = Length();
    if (n == 0)
        return 0;
    int i = 0;
    while (i < n && IsDelimiter(m_pStr[i]))
        ++i;
    int j = n;
    // Stepping back before testing starts the scan on the last character. For "  ab " i is 2, j
    // stops at 3 and 2 characters are kept. For text made only of delimiters i reaches n, j stops
    // at n - 1 and nKeep becomes 0.
    do
    {
        --j;
    } while (j > i && IsDelimiter(m_pStr[j]));
    const int nKeep = j >= i ? j - i + 1 : 0;
    if (nKeep != n)
        TakeBuffer(CopyBlock(m_pStr + i, static_cast<std::size_t>(nKeep)));
    return 1;
}

String String::SplitFirstToken()
{
    if (!m_pStr)
        return String();
    // Trimming removes the delimiter left in front by the previous call; without it the search
    // would stop at index 0 and return an empty token.
    Trim();
    const int p = FindOneOf(gWhitespace, 0);
    if (p < 0)
    {
        // With no delimiter left, the whole text is the last token. Moving it out leaves this
        // string empty, so a caller can loop until IsEmpty().
        String token(std::move(*this));
        return token;
    }
    String token = Left(p);
    // Successive calls on "ab cd" return "ab", leaving " cd", and then "cd", leaving nothing.
    Delete(0, p);
    return token;
}

// ---- search ----------------------------------------------------------------------------------------

int String::Find(char ch, int nStart) const
{
    const int n = Length();
    if (!TEMPLATES_CHECK(nStart >= 0 && nStart <= n, "nStart <= Length()") || n == 0)
        return -1;
    const void* hit = std::memchr(m_pStr + nStart, ch, static_cast<std::size_t>(n - nStart));
    return hit ? static_cast<int>(static_cast<const char*>(hit) - m_pStr) : -1;
}

int String::Find(const char* sub, int nStart) const
{
    const int n = Length();
    if (!TEMPLATES_CHECK(nStart >= 0 && nStart <= n, "nStart <= Length()") || !sub || !m_pStr)
        return -1;
    const std::size_t nSub = std::strlen(sub);
    // This test must precede the computation of nLast, as it guarantees that sub fits after nStart
    // and that its length fits an int. An empty sub passes and matches at nStart.
    if (nSub > static_cast<std::size_t>(n - nStart))
        return -1;
    const int nLast = n - static_cast<int>(nSub);
    for (int i = nStart; i <= nLast; ++i)
    {
        if (std::memcmp(m_pStr + i, sub, nSub) == 0)
            return i;
    }
    return -1;
}

int String::FindNoCase(const char* sub, int nStart) const
{
    if (!TEMPLATES_CHECK(nStart >= 0 && nStart <= Length(), "nStart <= Length()") || !sub || !m_pStr)
        return -1;
    // Searches lowered copies. Lowering keeps the length, so an index found in the copy is valid
    // in the original text.
    String text(*this);
    String pattern(sub);
    text.MakeLower();
    pattern.MakeLower();
    return text.Find(pattern.m_pStr, nStart);
}

int String::FindOneOf(const char* set, int nStart) const
{
    const int n = Length();
    if (!TEMPLATES_CHECK(nStart >= 0 && nStart <= n, "nStart <= Length()") || !set)
        return -1;
    const std::size_t nSet = std::strlen(set);
    for (int i = nStart; i < n; ++i)
    {
        if (std::memchr(set, m_pStr[i], nSet))
            return i;
    }
    return -1;
}

int String::ReverseFind(char ch) const
{
    // A null or empty text has length 0, so the loop starts at -1 and never reads a character.
    for (int i = Length() - 1; i >= 0; --i)
    {
        if (m_pStr[i] == ch)
            return i;
    }
    return -1;
}

// ---- comparison and case ---------------------------------------------------------------------------

bool String::EqualsNoCase(const String& str) const
{
    if (!TEMPLATES_CHECK(m_pStr, "m_pStr"))
        return false;
    const int n = Length();
    // Equal lengths make the indexing below valid for both texts. A null str counts as length 0
    // and is never dereferenced.
    if (str.Length() != n)
        return false;
    for (int i = 0; i < n; ++i)
    {
        if (LowerAscii(m_pStr[i]) != LowerAscii(str.m_pStr[i]))
            return false;
    }
    return true;
}

bool String::EqualsNoCase(const char* str) const
{
    if (!TEMPLATES_CHECK(m_pStr, "m_pStr") || !TEMPLATES_CHECK(str, "str"))
        return false;
    const int n = Length();
    for (int i = 0; i < n; ++i)
    {
        // Checking for the terminator first stops the scan when str is shorter. The final test of
        // str[n] rejects a longer one, such as "abc" against "ab".
        if (str[i] == '\0' || LowerAscii(m_pStr[i]) != LowerAscii(str[i]))
            return false;
    }
    return str[n] == '\0';
}

bool String::IsEmpty() const
{
    return Length() == 0;
}

void String::MakeLower()
{
    if (!TEMPLATES_CHECK(m_pStr, "m_pStr"))
        return;
    // Rewrites in place, since the length cannot change. An empty string runs no iterations and so
    // leaves the shared block alone.
    const int n = Length();
    for (int i = 0; i < n; ++i)
        m_pStr[i] = LowerAscii(m_pStr[i]);
}

// Scans the text on each call, so callers keep the result in a local for loops. The stored length
// bounds the scan.
int String::Length() const
{
    if (!m_pStr)
        return 0;
    return static_cast<int>(strnlen(m_pStr, StoredLength(m_pStr)));
}

// ---- conversion ------------------------------------------------------------------------------------

int String::ToWide(wchar_t* dst) const
{
    if (!TEMPLATES_CHECK(dst, "dst"))
        return 0;
    const int n = Length();
    std::mbstate_t state{};
    int in = 0;
    int out = 0;
    while (in < n)
    {
        // Each wide character consumes at least one byte, so out never overtakes in and a buffer
        // of Length() + 1 characters is enough.
        const std::size_t used =
            std::mbrtowc(dst + out, m_pStr + in, static_cast<std::size_t>(n - in), &state);
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2) || used == 0)
        {
            // Bytes the locale cannot read keep their value, one wide character each.
            state = std::mbstate_t{};
            dst[out] = static_cast<wchar_t>(static_cast<unsigned char>(m_pStr[in]));
            ++in;
        }
        else
        {
            in += static_cast<int>(used);
        }
        ++out;
    }
    dst[out] = L'\0';
    return 1;
}

bool String::ParseInt(int& value) const
{
    value = 0;
    if (!m_pStr)
        return false;
    char* end = nullptr;
    const long v = std::strtol(m_pStr, &end, 10);
    // No digits were consumed. Text after a number is accepted, so "12abc" reads as 12.
    if (end == m_pStr)
        return false;
    // Values outside the int range saturate: "3000000000" gives INT_MAX.
    value = v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
    return true;
}

bool String::ParseFloat(float& value) const
{
    value = 0.0f;
    if (!m_pStr)
        return false;
    char* end = nullptr;
    const float v = std::strtof(m_pStr, &end);
    if (end == m_pStr)
        return false;
    value = v;
    return true;
}

bool String::ParseHex(int& value) const
{
    value = 0;
    if (!m_pStr)
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(m_pStr, &end, 16);
    if (end == m_pStr)
        return false;
    // The full 32-bit pattern is kept, so "ffffffff" becomes -1, as does a larger positive number
    // after the clamp.
    value = static_cast<int>(static_cast<unsigned>(v > UINT_MAX ? UINT_MAX : v));
    return true;
}

// ---- paths -----------------------------------------------------------------------------------------

namespace
{
// Takes the later of the two separators, or -1 when neither occurs. In "a/b\c" the indexes are 1
// and 3, so 3 is returned.
int LastSeparator(const String& path)
{
    const int nSlash = path.ReverseFind('/');
    const int nBackslash = path.ReverseFind('\\');
    return nSlash > nBackslash ? nSlash : nBackslash;
}
} // namespace

String String::GetFilePath() const
{
    const int nSep = LastSeparator(*this);
    // The separator stays with the path: "a/b.txt" gives "a/", and GetFileName gives "b.txt".
    // Without a separator both return the whole text.
    return nSep < 0 ? String(*this) : Left(nSep + 1);
}

String String::GetFileName() const
{
    const int nSep = LastSeparator(*this);
    return nSep < 0 ? String(*this) : Right(Length() - nSep - 1);
}

String String::GetExtension() const
{
    const int nDot = ReverseFind('.');
    return nDot < 0 ? String() : Right(Length() - nDot - 1);
}

// ---- delimiters ------------------------------------------------------------------------------------

int SetStringWhitespace(const String& set)
{
    const int n = set.Length();
    // 15 is the limit because the sixteenth byte must remain the terminator.
    if (n > 15)
        return 0;
    if (n == 0)
    {
        std::memcpy(gWhitespace, kDefaultWhitespace, sizeof(gWhitespace));
        return 1;
    }
    // Clearing first removes leftovers of a longer previous set, which would otherwise still count
    // as delimiters.
    std::memset(gWhitespace, 0, sizeof(gWhitespace));
    std::memcpy(gWhitespace, set.m_pStr, static_cast<std::size_t>(n));
    return 1;
}
