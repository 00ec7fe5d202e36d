/*
 * Manages the buffer behind an in-memory file and copies bytes through a moving position. Every
 * release goes through Free, which compares the pointer with the process-wide loader block: a
 * match is only dropped, other data is freed. The comparison happens at release time, so the
 * loader block must stay registered for as long as a stream points at it.
 */
#include "coreengine/Templates/MemoryStream.h"

#include "coreengine/Templates/AlignedMemory.h"

#include <atomic>
#include <cstring>

namespace
{
// Set by the file loader when it owns a preallocated block; read by any thread that frees a stream.
std::atomic<const void*> gSharedLoaderBlock{nullptr};

std::size_t Clamp(std::size_t n, std::size_t nAvailable)
{
    return n < nAvailable ? n : nAvailable;
}
} // namespace

void CMemoryStream::SetSharedLoaderBlock(const void* pBlock)
{
    gSharedLoaderBlock.store(pBlock);
}

const void* CMemoryStream::GetSharedLoaderBlock()
{
    return gSharedLoaderBlock.load();
}

CMemoryStream::CMemoryStream(CMemoryStream&& other) noexcept
    : m_pData(other.m_pData), m_nSize(other.m_nSize), m_nPos(other.m_nPos)
{
    // Clearing the source keeps two destructors from releasing the same block.
    other.m_pData = nullptr;
    other.m_nSize = 0;
    other.m_nPos = 0;
}

CMemoryStream& CMemoryStream::operator=(CMemoryStream&& other) noexcept
{
    if (this != &other)
    {
        Free();
        m_pData = other.m_pData;
        m_nSize = other.m_nSize;
        m_nPos = other.m_nPos;
        other.m_pData = nullptr;
        other.m_nSize = 0;
        other.m_nPos = 0;
    }
    return *this;
}

CMemoryStream::~CMemoryStream()
{
    Free();
}

bool CMemoryStream::HoldsSharedBlock() const
{
    return m_pData != nullptr && m_pData == GetSharedLoaderBlock();
}

void CMemoryStream::Free()
{
    if (!HoldsSharedBlock())
        AlignedFree(m_pData);
    m_pData = nullptr;
    m_nSize = 0;
    m_nPos = 0;
}

void CMemoryStream::Attach(void* pData, std::size_t nSize)
{
    Free();
    m_pData = static_cast<unsigned char*>(pData);
    m_nSize = pData ? nSize : 0;
}

int CMemoryStream::SetSize(std::size_t nSize)
{
    m_nPos = 0;
    // Dropping the shared block first keeps it away from AlignedRealloc. The zeroed size also
    // defeats the same-size shortcut below, so SetSize(100) on a 100-byte shared block still gives
    // the stream a block of its own.
    if (HoldsSharedBlock())
    {
        m_pData = nullptr;
        m_nSize = 0;
    }
    if (nSize == m_nSize && (m_pData != nullptr || nSize == 0))
        return 1;
    if (nSize == 0)
    {
        Free();
        return 1;
    }
    void* pNew = AlignedRealloc(m_pData, nSize);
    if (!pNew)
    {
        Free();
        return 0;
    }
    m_pData = static_cast<unsigned char*>(pNew);
    m_nSize = nSize;
    return 1;
}

int CMemoryStream::CopyFrom(const CMemoryStream& source)
{
    if (&source == this)
    {
        m_nPos = 0;
        return 1;
    }
    if (source.m_nSize == 0 || source.m_pData == nullptr)
    {
        Free();
        return 1;
    }
    if (!SetSize(source.m_nSize))
        return 0;
    std::memcpy(m_pData, source.m_pData, source.m_nSize);
    return 1;
}

std::size_t CMemoryStream::Read(void* pDst, std::size_t n)
{
    // The position never passes the size, so the subtraction cannot wrap. With size 10 and
    // position 8, a request for 5 bytes copies 2.
    const std::size_t nCopy = Clamp(n, m_nSize - m_nPos);
    if (nCopy == 0 || pDst == nullptr)
        return 0;
    std::memcpy(pDst, m_pData + m_nPos, nCopy);
    m_nPos += nCopy;
    return nCopy;
}

std::size_t CMemoryStream::Write(const void* pSrc, std::size_t n)
{
    const std::size_t nCopy = Clamp(n, m_nSize - m_nPos);
    if (nCopy == 0 || pSrc == nullptr)
        return 0;
    std::memcpy(m_pData + m_nPos, pSrc, nCopy);
    m_nPos += nCopy;
    return nCopy;
}
