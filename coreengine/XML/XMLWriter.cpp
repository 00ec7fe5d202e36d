/*
 * Forwards each call to a CXMLOutput that the writer owns, and returns 0 while there is none.
 * Opening again destroys the previous output first, so one writer can serve several documents in
 * turn.
 */
#include "coreengine/XML/XMLWriter.h"

CXMLWriter::CXMLWriter(const char* path)
{
    Open(path);
}

CXMLWriter::~CXMLWriter()
{
    DestroyOutput();
}

int CXMLWriter::Open(const char* path)
{
    DestroyOutput();
    m_name = path;
    m_pOutput = new CXMLOutput;
    if (m_pOutput->OpenFile(path) == 0)
    {
        // Dropping the failed output makes IsOpen return false; m_name keeps the path that was
        // tried.
        DestroyOutput();
        return 0;
    }
    return 1;
}

int CXMLWriter::OpenInMemory()
{
    DestroyOutput();
    m_name = "InMemoryWrite";
    m_pOutput = new CXMLOutput;
    if (m_pOutput->OpenMemory() == 0)
    {
        DestroyOutput();
        return 0;
    }
    return 1;
}

int CXMLWriter::StartElement(const char* name)
{
    return m_pOutput == nullptr ? 0 : m_pOutput->StartElement(name);
}

int CXMLWriter::AddAttribute(const char* name, const char* value)
{
    return m_pOutput == nullptr ? 0 : m_pOutput->AddAttribute(name, value);
}

int CXMLWriter::AddAttribute(const char* name, const String& value)
{
    return AddAttribute(name, value.c_str());
}

int CXMLWriter::EndElement()
{
    return m_pOutput == nullptr ? 0 : m_pOutput->EndElement();
}

int CXMLWriter::Close()
{
    // The output object is kept after closing, so GetBuffer can still reach its memory until the
    // next open or the destructor.
    return m_pOutput == nullptr ? 0 : m_pOutput->Close();
}

void CXMLWriter::GetBuffer(const char** data, std::size_t* size) const
{
    if (data != nullptr)
    {
        *data = m_pOutput == nullptr ? nullptr : m_pOutput->GetMemory();
    }
    if (size != nullptr)
    {
        *size = m_pOutput == nullptr ? 0 : m_pOutput->GetMemorySize();
    }
}

void CXMLWriter::DestroyOutput()
{
    delete m_pOutput;
    m_pOutput = nullptr;
}
