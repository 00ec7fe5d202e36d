/*
 * Turns element and attribute calls into XML text and passes it through WriteBytes to either a
 * replacing file or a growing memory buffer. The element stack supplies both the indentation and
 * the names for the end tags. The pending flag records that the last start tag still lacks its
 * '>', so attributes must be added before a child is started or the element is ended. A failed
 * write sets a flag that refuses further output until the next successful open, and Close reports
 * it.
 */
#include "coreengine/XML/XMLOutput.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Templates/AlignedMemory.h"
#include "coreengine/XML/XMLEscape.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace
{

const char kHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

} // namespace

// A document left open is finished as Close() would finish it.
CXMLOutput::~CXMLOutput()
{
    if (IsOpen())
    {
        // The result is lost here; a caller that needs to know whether the save worked must call
        // Close itself.
        Close();
    }
    FreeMemory();
}

int CXMLOutput::OpenFile(const char* path)
{
    if (IsOpen() || path == nullptr || *path == 0)
    {
        return 0;
    }
    if (!m_file.Open(path))
    {
        DEBUG_LOG_AT("Unable to create %s: %s", m_file.GetTemporaryPath().c_str(), std::strerror(errno));
        return 0;
    }
    m_bOpen = true;
    m_bFailed = false;
    WriteHeader();
    return 1;
}

int CXMLOutput::OpenMemory()
{
    if (IsOpen())
    {
        return 0;
    }
    FreeMemory();
    m_pMemory = static_cast<char*>(AlignedAlloc(kFirstMemorySize));
    if (m_pMemory == nullptr)
    {
        return 0;
    }
    m_nMemoryCapacity = kFirstMemorySize;
    m_bOpen = true;
    m_bFailed = false;
    WriteHeader();
    return 1;
}

void CXMLOutput::WriteHeader()
{
    // This runs for files too, so a memory document kept from before then reports size 0 although
    // its buffer stays allocated.
    m_nMemoryUsed = 0;
    m_elementStack.RemoveAll();
    m_bStartTagPending = false;
    // The size less one leaves out the string's terminating zero.
    WriteBytes(kHeader, sizeof(kHeader) - 1);
}

// Each piece of markup goes out in one write, so a memory buffer that runs full ends at a whole piece.
int CXMLOutput::StartElement(const char* name)
{
    if (!IsOpen() || m_bFailed)
    {
        return 0;
    }
    // The parent's '>' is written only now, because until a child or the end tag arrives more
    // attributes may follow. For a first child "b" the piece is ">", CR LF, two spaces and "<b".
    std::string piece = m_bStartTagPending ? ">\r\n" : "";
    piece.append(2 * static_cast<std::size_t>(m_elementStack.GetSize()), ' ');
    piece += '<';
    piece += name == nullptr ? "" : name;
    WritePiece(piece);
    if (m_bFailed)
    {
        return 0;
    }
    m_elementStack.Add(String(name));
    m_bStartTagPending = true;
    return 1;
}

int CXMLOutput::AddAttribute(const char* name, const char* value)
{
    if (!IsOpen() || m_bFailed)
    {
        return 0;
    }
    std::string piece = " ";
    piece += name == nullptr ? "" : name;
    piece += "=\"";
    WriteEscapedXMLText(value == nullptr ? "" : value,
                        [&piece](const char* data, std::size_t length) { piece.append(data, length); });
    piece += '"';
    WritePiece(piece);
    return m_bFailed ? 0 : 1;
}

int CXMLOutput::EndElement()
{
    if (!IsOpen() || m_bFailed)
    {
        return 0;
    }
    if (m_elementStack.GetSize() == 0)
    {
        return 1;
    }
    // Popping first leaves the number of enclosing elements, which is the depth the start tag was
    // indented by.
    const String name = m_elementStack.Pop();
    std::string piece;
    if (m_bStartTagPending)
    {
        // No child was written, so the end tag follows on the same line, as in "<a></a>".
        piece = ">";
    }
    else
    {
        piece.append(2 * static_cast<std::size_t>(m_elementStack.GetSize()), ' ');
    }
    piece += "</";
    piece += name.c_str();
    piece += ">\r\n";
    m_bStartTagPending = false;
    WritePiece(piece);
    return m_bFailed ? 0 : 1;
}

int CXMLOutput::Close()
{
    if (!IsOpen())
    {
        return 0;
    }
    // EndElement returns without popping once the output has failed, so without the second test
    // this loop would never end.
    while (m_elementStack.GetSize() > 0 && !m_bFailed)
    {
        EndElement();
    }
    m_elementStack.RemoveAll();
    m_bOpen = false;
    if (m_file.IsOpen())
    {
        return CommitFile();
    }
    return m_bFailed ? 0 : 1;
}

int CXMLOutput::CommitFile()
{
    if (m_bFailed)
    {
        m_file.Abandon();
    }
    else if (m_file.Commit())
    {
        return 1;
    }
    DEBUG_LOG_AT("Unable to write %s: %s; the previous file is kept", m_file.GetTargetPath().c_str(),
                 std::strerror(errno));
    m_bFailed = true;
    return 0;
}

void CXMLOutput::WriteBytes(const void* data, std::size_t length)
{
    if (m_bFailed || length == 0)
    {
        return;
    }
    if (m_file.IsOpen())
    {
        m_bFailed = !m_file.Write(data, length);
        return;
    }
    // The used size never exceeds kMemorySize, so the subtraction cannot wrap. Testing the limit
    // first also means that the capped capacity in GrowMemory still has room for the whole piece.
    if (m_pMemory == nullptr || length > kMemorySize - m_nMemoryUsed || !GrowMemory(length))
    {
        m_bFailed = true;
        return;
    }
    std::memcpy(m_pMemory + m_nMemoryUsed, data, length);
    m_nMemoryUsed += length;
}

bool CXMLOutput::GrowMemory(std::size_t length)
{
    if (length <= m_nMemoryCapacity - m_nMemoryUsed)
    {
        return true;
    }
    // Doubling keeps the number of copies low. With 4000 of 4096 bytes used and 200 more wanted,
    // the larger of 8192 and 4200 is taken.
    const std::size_t capacity =
        std::min(kMemorySize, std::max(m_nMemoryCapacity * 2, m_nMemoryUsed + length));
    auto* grown = static_cast<char*>(AlignedAlloc(capacity));
    if (grown == nullptr)
    {
        return false;
    }
    // The old buffer is freed only after the copy, so a failed allocation leaves the text written
    // so far intact. Growth moves the buffer, so a pointer from GetMemory does not outlast a later
    // write.
    std::memcpy(grown, m_pMemory, m_nMemoryUsed);
    AlignedFree(m_pMemory);
    m_pMemory = grown;
    m_nMemoryCapacity = capacity;
    return true;
}

void CXMLOutput::WritePiece(const std::string& piece)
{
    WriteBytes(piece.data(), piece.size());
}

void CXMLOutput::FreeMemory()
{
    AlignedFree(m_pMemory);
    m_pMemory = nullptr;
    m_nMemoryUsed = 0;
    m_nMemoryCapacity = 0;
}
