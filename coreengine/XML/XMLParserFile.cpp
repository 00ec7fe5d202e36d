// Kept apart from the parser so that it builds and is tested without the package file system.

#include "coreengine/FileIO/Packages.h"
#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/XML/XMLParser.h"

HRESULT CXMLParser::ParseFile(const char* path)
{
    if (m_pCallback == nullptr)
    {
        return E_NOINTERFACE;
    }
    CMemoryStream stream;
    if (!LoadGameFile(path, stream, 0))
    {
        return ParseNamedBuffer(nullptr, 0, path);
    }
    return ParseNamedBuffer(stream.GetData(), stream.GetSize(), path);
}
