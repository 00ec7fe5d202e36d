#pragma once

#include "coreengine/FileIO/ReplacingFile.h"
#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"

#include <cstddef>
#include <string>

// The back end of the XML writer: formats elements and attributes into a file or into one memory
// buffer. Output is UTF-8 bytes without byte-order mark, lines end in CR LF, nested elements are
// indented by two spaces per level, and an element without children is written on one line.
//
// A file is written to "<path>.tmp" and renamed over the path only when everything reached the disk,
// so a failed save never destroys the previous file. The memory buffer holds up to kMemorySize bytes
// (it grows as the document does, so a short document costs a small buffer); a write that does not
// fit is refused, and so is everything after it.
class CXMLOutput
{
public:
    static constexpr std::size_t kMemorySize = 0x40000;
    static constexpr std::size_t kFirstMemorySize = 0x1000;

    CXMLOutput() = default;
    // Finishes a document left open as Close() does.
    ~CXMLOutput();
    CXMLOutput(const CXMLOutput&) = delete;
    CXMLOutput& operator=(const CXMLOutput&) = delete;

    // Each opens the target and writes the header line; 1, or 0 when the file cannot be created.
    int OpenFile(const char* path);
    int OpenMemory();

    // Each returns 0 when nothing is open or the output has failed, else 1.
    int StartElement(const char* name);
    int AddAttribute(const char* name, const char* value);
    // Closes the innermost open element; nothing when none is open.
    int EndElement();
    // Ends every open element, innermost first, and closes the file (the memory buffer stays).
    // 0 when nothing was open or any part of the document could not be written.
    int Close();

    void WriteBytes(const void* data, std::size_t length);
    void FreeMemory();

    bool IsOpen() const { return m_bOpen; }
    bool HasFailed() const { return m_bFailed; }
    const char* GetMemory() const { return m_pMemory; }
    std::size_t GetMemorySize() const { return m_nMemoryUsed; }

private:
    void WritePiece(const std::string& piece);
    // Makes room for `length` more bytes in the memory buffer, within kMemorySize; false when it cannot.
    bool GrowMemory(std::size_t length);
    void WriteHeader();
    int CommitFile();

    CReplacingFile m_file;
    char* m_pMemory = nullptr;
    std::size_t m_nMemoryUsed = 0;
    std::size_t m_nMemoryCapacity = 0;
    DynArray<String> m_elementStack;
    bool m_bOpen = false;
    bool m_bStartTagPending = false;
    bool m_bFailed = false;
};
