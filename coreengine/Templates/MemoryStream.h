#pragma once

#include <cstddef>

// A whole file in memory with bounded sequential reads and writes. The data is either a 16-byte
// aligned block the stream owns, or the engine's shared loader block, which the stream uses but never
// frees. Reads and writes are clamped at the end of the data; writing never grows the stream, so
// writers call SetSize first.
class CMemoryStream
{
public:
    CMemoryStream() = default;
    ~CMemoryStream();
    CMemoryStream(const CMemoryStream&) = delete;
    CMemoryStream& operator=(const CMemoryStream&) = delete;
    // Moves hand the data over and leave the source empty.
    CMemoryStream(CMemoryStream&& other) noexcept;
    CMemoryStream& operator=(CMemoryStream&& other) noexcept;

    // Frees owned data; the stream becomes empty.
    void Free();
    // Takes a buffer from AlignedAlloc (which the stream then owns and frees) or the shared loader
    // block (which it only uses), positioned at 0.
    void Attach(void* pData, std::size_t nSize);
    // Resizes to n bytes keeping the leading bytes of owned data, position 0; 1, or 0 with the stream
    // emptied when memory runs out.
    int SetSize(std::size_t nSize);
    // Makes this stream a copy of the source's bytes; 1, or 0 when memory runs out.
    int CopyFrom(const CMemoryStream& source);

    // Copy up to n bytes from / to the position and advance; return the number of bytes copied.
    std::size_t Read(void* pDst, std::size_t n);
    std::size_t Write(const void* pSrc, std::size_t n);

    unsigned char* GetData() const { return m_pData; }
    std::size_t GetSize() const { return m_nSize; }
    std::size_t GetPosition() const { return m_nPos; }
    // Moves the position, clamped to the size.
    void SetPosition(std::size_t nPos) { m_nPos = nPos < m_nSize ? nPos : m_nSize; }

    // The file loader's shared block, if it has one (null otherwise): streams never free it.
    static void SetSharedLoaderBlock(const void* pBlock);
    static const void* GetSharedLoaderBlock();

private:
    bool HoldsSharedBlock() const;

    unsigned char* m_pData = nullptr;
    std::size_t m_nSize = 0;
    std::size_t m_nPos = 0;
};
