/*
 * Turns the player's profile into the byte image of a save game and back. For writing, the record
 * sizes are added up first, then each theme, stage and level writes itself and returns its byte
 * count, which moves the offset on. Reading goes down the same chain into a temporary, so the
 * profile changes only once the whole image has passed; the soundness check runs that same parse
 * and drops the result. Each GetSavedSize must agree with its Write, because the buffer is sized
 * from the one and filled by the other.
 */
#include "coreengine/Checksum/Crc32.h"
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Templates/MemoryStream.h"
#include "powder/App/SaveGame.h"
#include "powder/App/UserInfo.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace
{

// Header offsets.
constexpr std::size_t kCrcAt = 0;
// The checksum covers the image from this offset on, which keeps its own four bytes out of the
// sum.
constexpr std::size_t kLengthAt = 4;
constexpr std::size_t kThemeCountAt = 6;
constexpr std::size_t kVersionAt = 9;
constexpr std::size_t kMammothAt = 13;
// Twelve 32-bit counts take 48 bytes, so the next field starts at 21 + 48 = 69.
constexpr std::size_t kStuntCountsAt = 21;
constexpr int kSavedStuntCounts = 12;
constexpr std::size_t kTotalStuntsAt = 69;
constexpr std::size_t kTotalBombsAt = 73;
constexpr std::size_t kTotalScoreAt = 77;
// Two bytes, so the header ends at 83, which is kSaveHeaderSize.
constexpr std::size_t kBestComboAt = 81;
// Level flags.
constexpr std::uint16_t kFlagStar1 = 1u << 0;
constexpr std::uint16_t kFlagStar2 = 1u << 1;
constexpr std::uint16_t kFlagStar3 = 1u << 2;
// A bit number, not a mask: trophy k has bit 3 + k. Bits 3 to 7 hold five trophies; a sixth would
// share bit 8 with kFlagComplete.
constexpr int kFlagFirstTrophy = 3;
constexpr std::uint16_t kFlagComplete = 1u << 8;

// Low byte first on every machine. Bits above the sixteenth are dropped: 0x12345 is stored as 45
// 23, which is why the records are saturated before they come here.
void Put16(unsigned char* out, std::uint32_t value)
{
    out[0] = static_cast<unsigned char>(value);
    out[1] = static_cast<unsigned char>(value >> 8);
}

void Put32(unsigned char* out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t Get16(const unsigned char* in)
{
    return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8;
}

std::uint32_t Get32(const unsigned char* in)
{
    return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
           static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

// Records larger than their fields saturate rather than wrap, so a stored best never goes down.
std::uint32_t Saturate16(std::uint32_t value)
{
    // 70000 becomes 65535; cut to 16 bits it would come back as 4464.
    return std::min<std::uint32_t>(value, std::numeric_limits<std::uint16_t>::max());
}

std::uint32_t Saturate8(std::uint32_t value)
{
    return std::min<std::uint32_t>(value, std::numeric_limits<std::uint8_t>::max());
}

// An image taken apart before anything of the profile changes.
struct TParsedImage
{
    std::uint32_t dwVersion = 0;
    std::uint32_t dwMammothCount = 0;
    std::uint32_t adwStuntCount[kSavedStuntCounts] = {};
    std::uint32_t dwTotalStunts = 0;
    std::uint32_t dwTotalBombs = 0;
    std::uint32_t dwTotalScore = 0;
    std::uint32_t dwBestAllTimeCombo = 0;
    std::vector<std::unique_ptr<CUserThemePerformance>> themes;
};

// The file's size, version and length agree, the CRC holds and the records fill the length exactly.
bool ParseImage(const unsigned char* data, std::size_t size, TParsedImage& out)
{
    if (!data || size < kSaveHeaderSize)
        return false;
    const std::size_t length = Get16(data + kLengthAt);
    const std::uint32_t version = Get32(data + kVersionAt);
    const bool padded =
        version >= CUserInformation::kSaveVersion4 && version <= CUserInformation::kSaveVersion6;
    const bool sized = version == CUserInformation::kSaveVersion7;
    // Versions 4 to 6 need a file of exactly 1000 bytes and a length from 83 to 1000; version 7
    // needs a length above 1000 that equals the size; every other version fails. This also keeps
    // the length within the data, so the checksum and the record reads below stay inside it.
    if (padded ? size != kSaveFileSize || length < kSaveHeaderSize || length > kSaveFileSize
               : !sized || size != length || length <= kSaveFileSize)
        return false;
    // The filler after the length is not summed, so a change there goes unnoticed.
    if (ComputeCRC32(data + kLengthAt, length - kLengthAt) != Get32(data + kCrcAt))
        return false;

    out.dwVersion = version;
    // Version 5 and older have no mammoth count, version 4 no total score.
    out.dwMammothCount = version >= CUserInformation::kSaveVersion6 ? Get32(data + kMammothAt) : 0;
    out.dwTotalScore = version >= CUserInformation::kSaveVersion5 ? Get32(data + kTotalScoreAt) : 0;
    for (int i = 0; i < kSavedStuntCounts; ++i)
        out.adwStuntCount[i] = Get32(data + kStuntCountsAt + 4 * static_cast<std::size_t>(i));
    out.dwTotalStunts = Get32(data + kTotalStuntsAt);
    out.dwTotalBombs = Get32(data + kTotalBombsAt);
    out.dwBestAllTimeCombo = Get16(data + kBestComboAt);
    std::size_t offset = kSaveHeaderSize;
    for (unsigned t = 0; t < data[kThemeCountAt]; ++t)
    {
        auto theme = std::make_unique<CUserThemePerformance>();
        const std::size_t used = theme->Read(data + offset, length - offset);
        // Zero can only mean failure, since a theme without stages still takes 8 bytes.
        if (used == 0)
            return false;
        offset += used;
        out.themes.push_back(std::move(theme));
    }
    // Bytes left over are refused too: with no themes, the length must be exactly 83.
    return offset == length;
}

} // namespace

std::size_t CUserLevelPerformance::Write(unsigned char* out) const
{
    // The record is flags at 0, combo at 2, stunts at 4 and score at 6. Star1, the first trophy
    // and Complete together give 1 + 8 + 256 = 265.
    std::uint32_t flags = (Star1 ? kFlagStar1 : 0u) | (Star2 ? kFlagStar2 : 0u) | (Star3 ? kFlagStar3 : 0u) |
                          (Complete ? kFlagComplete : 0u);
    for (int k = 0; k < kTrophyFlags; ++k)
        flags |= Trophy[k] ? 1u << (kFlagFirstTrophy + k) : 0u;
    Put16(out, flags);
    Put16(out + 2, Saturate16(BestComboEver));
    Put16(out + 4, Saturate16(BestStunts));
    Put32(out + 6, BestScore);
    return kSavedSize;
}

// Does not check for room; the stage's Read has already made sure that all its levels fit.
std::size_t CUserLevelPerformance::Read(const unsigned char* in)
{
    const std::uint32_t flags = Get16(in);
    Star1 = (flags & kFlagStar1) ? 1 : 0;
    Star2 = (flags & kFlagStar2) ? 1 : 0;
    Star3 = (flags & kFlagStar3) ? 1 : 0;
    for (int k = 0; k < kTrophyFlags; ++k)
        Trophy[k] = (flags >> (kFlagFirstTrophy + k)) & 1u;
    Complete = (flags & kFlagComplete) ? 1 : 0;
    BestComboEver = Get16(in + 2);
    BestStunts = Get16(in + 4);
    BestScore = Get32(in + 6);
    return kSavedSize;
}

std::size_t CUserStagePerformance::GetSavedSize() const
{
    return kSaveStageRecordSize + CUserLevelPerformance::kSavedSize * m_Levels.size();
}

std::size_t CUserStagePerformance::Write(unsigned char* out) const
{
    // WriteSaveGame has refused more than 255 levels before this runs, so the count fits its byte.
    out[0] = static_cast<unsigned char>(m_Levels.size());
    out[1] = static_cast<unsigned char>(Complete);
    std::size_t used = kSaveStageRecordSize;
    for (const auto& level : m_Levels)
        used += level->Write(out + used);
    return used;
}

std::size_t CUserStagePerformance::Read(const unsigned char* in, std::size_t available)
{
    if (available < kSaveStageRecordSize)
        return 0;
    const std::size_t count = in[0];
    const std::size_t size = kSaveStageRecordSize + CUserLevelPerformance::kSavedSize * count;
    // Tested before anything is assigned, so a stage that does not fit keeps its old contents.
    if (size > available)
        return 0;
    Complete = in[1];
    // The file holds no star counts for a stage, so old ones are cleared rather than left beside
    // the new levels.
    NumLevelsWith1Star = NumLevelsWith2Star = NumLevelsWith3Star = 0;
    m_Levels.resize(count);
    std::size_t used = kSaveStageRecordSize;
    for (auto& level : m_Levels)
    {
        if (!level)
            level = std::make_unique<CUserLevelPerformance>();
        used += level->Read(in + used);
    }
    return used;
}

std::size_t CUserThemePerformance::GetSavedSize() const
{
    std::size_t size = kSaveThemeRecordSize;
    for (const auto& stage : m_Stages)
        size += stage->GetSavedSize();
    return size;
}

std::size_t CUserThemePerformance::Write(unsigned char* out) const
{
    out[0] = static_cast<unsigned char>(m_Stages.size());
    // Four bytes here, against one in a stage record, which puts the star counts at 5 to 7.
    Put32(out + 1, Complete);
    out[5] = static_cast<unsigned char>(Saturate8(NumLevelsWith1Star));
    out[6] = static_cast<unsigned char>(Saturate8(NumLevelsWith2Star));
    out[7] = static_cast<unsigned char>(Saturate8(NumLevelsWith3Star));
    std::size_t used = kSaveThemeRecordSize;
    for (const auto& stage : m_Stages)
        used += stage->Write(out + used);
    return used;
}

std::size_t CUserThemePerformance::Read(const unsigned char* in, std::size_t available)
{
    if (available < kSaveThemeRecordSize)
        return 0;
    // Gathered aside and moved in at the end, so a stage that fails leaves this theme as it was.
    std::vector<std::unique_ptr<CUserStagePerformance>> stages;
    std::size_t used = kSaveThemeRecordSize;
    for (unsigned s = 0; s < in[0]; ++s)
    {
        auto stage = std::make_unique<CUserStagePerformance>();
        const std::size_t size = stage->Read(in + used, available - used);
        if (size == 0)
            return 0;
        used += size;
        stages.push_back(std::move(stage));
    }
    Complete = Get32(in + 1);
    NumLevelsWith1Star = in[5];
    NumLevelsWith2Star = in[6];
    NumLevelsWith3Star = in[7];
    m_Stages = std::move(stages);
    return used;
}

// Returns 0 when a count or the length is over its limit or the stream cannot be sized; the
// profile's Version is then unchanged.
int CUserInformation::WriteSaveGame(CMemoryStream& stream)
{
    stream.Free();
    std::size_t length = kSaveHeaderSize;
    bool countsFit = Themes.size() <= kSaveRecordCountLimit;
    for (const auto& theme : Themes)
    {
        length += theme->GetSavedSize();
        countsFit = countsFit && theme->m_Stages.size() <= kSaveRecordCountLimit;
        for (const auto& stage : theme->m_Stages)
            countsFit = countsFit && stage->m_Levels.size() <= kSaveRecordCountLimit;
    }
    if (!countsFit || length > kSaveImageLimit)
    {
        DEBUG_LOG_AT("*** The profile does not fit in a save game (%u bytes)", static_cast<unsigned>(length));
        return 0;
    }
    // A length of 640 gives version 6 and a 1000-byte file with 360 bytes of filler; 1001 gives
    // version 7 and a file of 1001 bytes.
    const std::uint32_t version = length <= kSaveFileSize ? kSaveVersion6 : kSaveVersion7;
    const std::size_t fileSize = version == kSaveVersion6 ? kSaveFileSize : length;
    if (!stream.SetSize(fileSize))
        return 0;
    unsigned char* data = stream.GetData();
    std::memset(data, kSaveFiller, fileSize);
    // Header bytes that no field uses (7, 8 and 17 to 20) thus have a fixed value, and equal
    // profiles give equal images, which lets WriteSaveGenerations recognise an unchanged one.
    std::memset(data, 0, length);
    Version = version;
    Put32(data + kVersionAt, version);
    data[kThemeCountAt] = static_cast<unsigned char>(Themes.size());
    Put32(data + kMammothAt, MammothCount);
    Put16(data + kBestComboAt, Saturate16(BestAllTimeCombo));
    Put32(data + kTotalStuntsAt, TotalStunts);
    Put32(data + kTotalBombsAt, TotalBombs);
    Put32(data + kTotalScoreAt, TotalScore);
    for (int i = 0; i < kSavedStuntCounts; ++i)
        Put32(data + kStuntCountsAt + 4 * static_cast<std::size_t>(i), StuntCount[i]);
    std::size_t offset = kSaveHeaderSize;
    for (const auto& theme : Themes)
        offset += theme->Write(data + offset);
    Put16(data + kLengthAt, static_cast<std::uint32_t>(length));
    // Must come last: it covers the length and every record written above.
    Put32(data + kCrcAt, ComputeCRC32(data + kLengthAt, length - kLengthAt));
    return 1;
}

int CUserInformation::ReadSaveGame(CMemoryStream& stream)
{
    TParsedImage image;
    if (!ParseImage(stream.GetData(), stream.GetSize(), image))
        return 0;
    // Versions 4 and 5 become 6, the lowest version that is written.
    Version = image.dwVersion == kSaveVersion7 ? kSaveVersion7 : kSaveVersion6;
    Themes = std::move(image.themes);
    // The assignment above destroyed the old themes, so a pointer or index into them must not
    // outlive it.
    CurrentThemeIndex = CurrentStageIndex = CurrentLevelIndex = -1;
    CurrentThemeRecord = nullptr;
    CurrentStageRecord = nullptr;
    CurrentLevelRecord = nullptr;
    MammothCount = image.dwMammothCount;
    BestAllTimeCombo = image.dwBestAllTimeCombo;
    TotalStunts = image.dwTotalStunts;
    TotalBombs = image.dwTotalBombs;
    TotalScore = image.dwTotalScore;
    std::copy(std::begin(image.adwStuntCount), std::end(image.adwStuntCount), StuntCount);
    return 1;
}

bool IsSoundSaveImage(const unsigned char* data, std::size_t size)
{
    TParsedImage image;
    return ParseImage(data, size, image);
}
