#pragma once

// The three text encodings fonts read, one character at a time, and the encoders back into them.
// Texts are byte ranges with their length: nothing reads at or past the length, so a sequence cut
// short by the end of the range is invalid rather than read beyond it.

#include <cstddef>
#include <cstdint>

enum ETextEncoding : int
{
    kTextEncodingBytes = 0, // one byte per character, taken as an unsigned code point
    kTextEncodingUTF8 = 1,
    kTextEncodingUTF16 = 2, // little-endian 16-bit units
};

// What an invalid sequence decodes to.
inline constexpr int kInvalidCodePoint = -1;

// Decodes the character at *pPosition (which must be below length) and moves the position past it.
// An invalid sequence gives kInvalidCodePoint and moves one byte (UTF-16: one unit, or the last odd
// byte). A UTF-8 lead byte needs all its continuation bytes inside the range; a UTF-16 high surrogate
// needs its low surrogate inside the range.
int DecodeTextCharacter(int encoding, const std::uint8_t* pText, std::size_t length, std::size_t* pPosition);

// The UTF-8 bytes of a code point into out (1 to 4 of them): the count, or -1 for a surrogate, a
// negative value or one above 0x10FFFF (nothing written).
int EncodeUTF8(int codePoint, std::uint8_t out[4]);

// The UTF-16 bytes of a code point (one unit, or a surrogate pair above 0xFFFF) in little- or
// big-endian order: the count of bytes, 2 or 4, or -1 for the values EncodeUTF8 refuses.
int EncodeUTF16(int codePoint, bool bigEndian, std::uint8_t out[4]);

// The byte position of the first character equal to codePoint that starts in [from, to), decoding
// from `from`; -1 when there is none. `to` is clamped to the length.
std::ptrdiff_t FindTextCharacter(int encoding, const std::uint8_t* pText, std::size_t length,
                                 std::size_t from, std::size_t to, int codePoint);

// The byte length of a zero-terminated text in the encoding (a zero byte, or a zero 16-bit unit).
std::size_t TerminatedTextBytes(int encoding, const void* pText);
