#pragma once

#include <cstddef>
#include <cstdint>

// Turns the bytes of an XML document into UTF-16 code units, a window at a time. The document is
// UTF-16 (little- or big-endian, with or without byte-order mark) or UTF-8 (with or without
// byte-order mark); anything that is not valid in its encoding stops the decoding with an error
// rather than reaching the parser as made-up characters.
class CXMLDecoder
{
public:
    enum EEncoding
    {
        ENCODING_NONE,
        ENCODING_UTF8,
        ENCODING_UTF16LE,
        ENCODING_UTF16BE
    };

    // Starts over on a new document (the bytes stay the caller's).
    void SetSource(const void* data, std::size_t size);

    // Recognises the encoding from the first bytes and steps over a byte-order mark. False when the
    // document starts in a way the parser does not know (an empty document among them).
    bool DetectEncoding();

    // Decodes whole characters into dst, at most `capacity` units (at least 2, so a surrogate pair
    // always fits), and returns how many were written: 0 at the end of the document or after an
    // error. A pair is never split between two calls.
    std::size_t Decode(char16_t* dst, std::size_t capacity);

    // The message of the error that stopped the decoding, or null.
    const char* GetError() const { return m_pszError; }
    // Bytes taken so far; the whole document once the decoding has reached its end, trailing
    // padding included.
    std::size_t GetConsumed() const
    {
        return m_pNext == m_pEnd ? m_nTotal : static_cast<std::size_t>(m_pNext - m_pStart);
    }
    std::size_t GetTotal() const { return m_nTotal; }
    EEncoding GetEncoding() const { return m_eEncoding; }

private:
    void SkipBytes(std::size_t count);
    void DropTrailingPadding();
    std::size_t DecodeUtf8(char16_t* dst, std::size_t capacity);
    std::size_t DecodeUtf16(char16_t* dst, std::size_t capacity);
    const std::uint8_t* DecodeUtf8Sequence(const std::uint8_t* src, char16_t*& dst, const char16_t* dstEnd);
    std::size_t Fail(const char* message, std::size_t written);

    const std::uint8_t* m_pStart = nullptr;
    const std::uint8_t* m_pNext = nullptr;
    const std::uint8_t* m_pEnd = nullptr;
    std::size_t m_nTotal = 0;
    EEncoding m_eEncoding = ENCODING_NONE;
    const char* m_pszError = nullptr;
};
