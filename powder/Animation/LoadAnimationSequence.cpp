#include "powder/Animation/LoadAnimationSequence.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/FileExists.h"
#include "coreengine/FileIO/PathResolver.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

namespace
{

std::optional<std::filesystem::file_time_type> DiskWriteTime(const char* path)
{
    std::error_code error;
    const auto time = std::filesystem::last_write_time(ResolveDiskPath(path), error);
    if (error)
        return std::nullopt;
    return time;
}

// True when the source should win over the XML made from it: it exists and the XML does not, or
// both are on disk and the source was written later. Files only in the packages have no dates, and
// there a source that is not on disk never wins.
bool IsSourceNewer(const char* source, const char* xml)
{
    if (FileExists(source) == 0)
        return false;
    if (FileExists(xml) == 0)
        return true;
    const auto sourceTime = DiskWriteTime(source);
    const auto xmlTime = DiskWriteTime(xml);
    if (!sourceTime)
        return false;
    return !xmlTime || *sourceTime > *xmlTime;
}

// Only a '.' in the file's own name starts an extension, not one in a folder such as "../".
String XMLPathFor(const String& name, const TAnimationFolders& folders)
{
    const int nDot = name.ReverseFind('.');
    const int nFolderEnd = std::max(name.ReverseFind('/'), name.ReverseFind('\\'));
    const String base = nDot > nFolderEnd ? name.Left(nDot) : name;
    return folders.m_mapFolder + base + ".XML";
}

String SourcePathFor(const String& name, const TAnimationFolders& folders)
{
    String source = folders.m_mapFolder + name;
    if (FileExists(source) == 0)
        source = folders.m_texturesFolder + name;
    return source;
}

} // namespace

std::unique_ptr<CAnimationSequence> LoadAnimationSequence(const String& name,
                                                          const TAnimationFolders& folders)
{
    if (name.IsEmpty())
        return nullptr;
    const String xml = XMLPathFor(name, folders);
    const String source = SourcePathFor(name, folders);
    if (IsSourceNewer(source, xml))
    {
        DEBUG_LOG_AT("Animation \"%s\" is newer than \"%s\"; convert it to load it", source.c_str(),
                     xml.c_str());
        return nullptr;
    }
    auto sequence = std::make_unique<CAnimationSequence>();
    if (sequence->LoadXML(xml) == 0)
        return nullptr;
    return sequence;
}
