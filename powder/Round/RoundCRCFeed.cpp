#include "powder/Round/RoundCRCFeed.h"

#include "coreengine/Checksum/Crc32.h"
#include "powder/Round/GameRound.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
void PutFloat(float fValue, unsigned char* pBytes)
{
    std::uint32_t dwBits = 0;
    std::memcpy(&dwBits, &fValue, sizeof(dwBits));
    for (int i = 0; i < 4; ++i)
        pBytes[i] = static_cast<unsigned char>(dwBits >> (8 * i));
}

// The bytes of a feed gather here and go to the CRC in pieces of 64 KiB: the stream is the same,
// but long pieces take the CRC's fast path and a small powder costs no call of its own.
class CCRCFeedBuffer
{
public:
    CCRCFeedBuffer() : m_pBytes(new unsigned char[kPiece]) {}
    ~CCRCFeedBuffer() { Flush(); }
    CCRCFeedBuffer(const CCRCFeedBuffer&) = delete;
    CCRCFeedBuffer& operator=(const CCRCFeedBuffer&) = delete;

    // The bytes, nCount times in a row. Copies already in the buffer are doubled, so a block fed many
    // times takes few copies.
    void AppendRepeated(const unsigned char* pBytes, std::size_t nSize, std::size_t nCount)
    {
        if (nSize > kPiece)
        {
            Flush();
            for (std::size_t i = 0; i < nCount; ++i)
                CRC32Update(pBytes, nSize);
            return;
        }
        while (nCount > 0)
        {
            if (kPiece - m_nUsed < nSize)
                Flush();
            const std::size_t nStart = m_nUsed;
            std::memcpy(m_pBytes.get() + m_nUsed, pBytes, nSize);
            m_nUsed += nSize;
            std::size_t nCopies = 1;
            --nCount;
            while (nCount > 0)
            {
                const std::size_t nMore = std::min({nCopies, nCount, (kPiece - m_nUsed) / nSize});
                if (nMore == 0)
                    break;
                std::memcpy(m_pBytes.get() + m_nUsed, m_pBytes.get() + nStart, nMore * nSize);
                m_nUsed += nMore * nSize;
                nCopies += nMore;
                nCount -= nMore;
            }
        }
    }
    void Flush()
    {
        CRC32Update(m_pBytes.get(), m_nUsed);
        m_nUsed = 0;
    }

private:
    static constexpr std::size_t kPiece = 1u << 16;
    std::unique_ptr<unsigned char[]> m_pBytes;
    std::size_t m_nUsed = 0;
};

// The stored level CRC of the level files depends on feeding the whole position array once per
// ball, so this is kept although it looks redundant. A position is fed as the little-endian bytes of
// its two floats, which is how they lie in memory here.
static_assert(std::endian::native == std::endian::little, "positions are fed as they lie in memory");
static_assert(sizeof(D3DXVECTOR2) == 2 * sizeof(float), "a position is two floats");

void FeedPositions(const PowderLoadInfo& powder, CCRCFeedBuffer& feed)
{
    // Records always hold one position per ball; an edited record that does not is fed as far as it goes.
    const int nBalls = std::min(powder.m_nBallCount, powder.m_Positions.GetSize());
    if (nBalls <= 0)
        return;
    feed.AppendRepeated(reinterpret_cast<const unsigned char*>(powder.m_Positions.GetData()),
                        static_cast<std::size_t>(nBalls) * sizeof(D3DXVECTOR2),
                        static_cast<std::size_t>(powder.m_nBallCount));
}
} // namespace

void FeedFloatToCRC(float fValue)
{
    unsigned char abBytes[4];
    PutFloat(fValue, abBytes);
    CRC32Update(abBytes, sizeof(abBytes));
}

void FeedRoundPositionsToCRC(const CGameRound& round)
{
    CCRCFeedBuffer feed;
    for (const PowderLoadInfo& powder : round.m_Powders)
        FeedPositions(powder, feed);
}
