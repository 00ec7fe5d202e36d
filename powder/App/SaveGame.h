#pragma once

#include <cstddef>

class CMemoryStream;

// "savegame.dat": packed little-endian records behind an 83-byte header, protected by a CRC-32 of
// bytes 4 .. length-1. A version-4 to version-6 file is always 1000 bytes, its image followed by
// 0x0D filler; an image longer than 1000 bytes is written as version 7, whose file is exactly the
// image (at most 65,535 bytes, the length field's limit).
inline constexpr char kSaveGameName[] = "savegame.dat";
// A file whose shape did not match the installed content, kept for a look before it is overwritten.
inline constexpr char kRejectedSaveGameName[] = "savegame.dat.rejected";
inline constexpr std::size_t kSaveHeaderSize = 83;
inline constexpr std::size_t kSaveFileSize = 1000;
inline constexpr std::size_t kSaveImageLimit = 65535;
inline constexpr unsigned char kSaveFiller = 0x0D;
inline constexpr std::size_t kSaveThemeRecordSize = 8;
inline constexpr std::size_t kSaveStageRecordSize = 2;
// Records of each kind a file can count (one byte each).
inline constexpr std::size_t kSaveRecordCountLimit = 255;

// The file is kept in generations: "savegame.dat" the newest, then ".1" and ".2".
inline constexpr int kSaveGenerations = 3;
// "savegame.dat", "savegame.dat.1", "savegame.dat.2".
const char* SaveGenerationName(int nGeneration);

// Whether the bytes are a sound image (size, version, length, CRC and every record inside the
// length); the content's shape is not looked at.
bool IsSoundSaveImage(const unsigned char* data, std::size_t size);

// Writes the image as the newest generation: the sound older ones move one generation on (the
// oldest drops out), and a damaged one is never moved over a sound one; renames and write happen
// together or not at all. An image equal to the newest file is not written again. 1 on success.
int WriteSaveGenerations(CMemoryStream& image);
