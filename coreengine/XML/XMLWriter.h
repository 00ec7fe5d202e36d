#pragma once

#include "coreengine/Templates/String.h"
#include "coreengine/XML/XMLOutput.h"

#include <cstddef>

// The streaming XML writer every saved XML file goes through. It knows elements and attributes only
// (no text content, no comments); see CXMLOutput for the format and the safe replacement of files.
//
//   CXMLWriter writer("Data/Events/E01/Round1.XML");
//   writer.StartElement("Round");
//   writer.AddAttribute("Seconds", "30");
//   writer.Close();
class CXMLWriter
{
public:
    CXMLWriter() = default;
    explicit CXMLWriter(const char* path);
    // Closes an open document as Close() does.
    ~CXMLWriter();
    CXMLWriter(const CXMLWriter&) = delete;
    CXMLWriter& operator=(const CXMLWriter&) = delete;

    // 1, or 0 when the file cannot be created (the writer then stays closed and every later
    // operation returns 0 and writes nothing).
    int Open(const char* path);
    // A 256 KB memory buffer named "InMemoryWrite"; read it with GetBuffer after Close.
    int OpenInMemory();

    // Each returns 0 when the writer is not open (or its output failed), else 1.
    int StartElement(const char* name);
    // Adds an attribute to the start tag just written; the value is escaped.
    int AddAttribute(const char* name, const char* value);
    int AddAttribute(const char* name, const String& value);
    int EndElement();
    // Ends every open element and closes the file. 0 when the writer was not open or the document
    // could not be written completely (the previous file is then kept).
    int Close();

    bool IsOpen() const { return m_pOutput != nullptr; }
    const String& GetName() const { return m_name; }
    void GetBuffer(const char** data, std::size_t* size) const;

private:
    void DestroyOutput();

    String m_name;
    CXMLOutput* m_pOutput = nullptr;
};
