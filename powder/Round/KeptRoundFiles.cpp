#include "powder/Round/KeptRoundFiles.h"

#include "coreengine/XML/SAXCallback.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundFileIO.h"
#include "powder/Round/RoundTutorialElements.h"

#include <algorithm>
#include <string>
#include <utility>

namespace
{
// One start tag's attributes as the parser handed them out, held past the parse.
class CStoredTag
{
public:
    CStoredTag(const TXMLAttribute* pAttributes, int nCount)
    {
        for (int i = 0; i < nCount; ++i)
        {
            m_Names.emplace_back(pAttributes[i].m_pName,
                                 static_cast<std::size_t>(pAttributes[i].m_nNameLength));
            m_Values.emplace_back(pAttributes[i].m_pValue,
                                  static_cast<std::size_t>(pAttributes[i].m_nValueLength));
        }
    }

    // The attributes again, pointing into this tag.
    std::vector<TXMLAttribute> Attributes() const
    {
        std::vector<TXMLAttribute> attributes;
        for (std::size_t i = 0; i < m_Names.size(); ++i)
            attributes.push_back(TXMLAttribute{m_Names[i].data(), static_cast<int>(m_Names[i].size()),
                                               m_Values[i].data(), static_cast<int>(m_Values[i].size())});
        return attributes;
    }

private:
    std::vector<std::u16string> m_Names;
    std::vector<std::u16string> m_Values;
};

// A round read from its file that also keeps the tag of every tutorial element the reader made.
class CTaggedRound final : public CGameRound
{
public:
    int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                       int count) override
    {
        // Whatever the round reads as an element is recorded, wherever the file holds it.
        const int nElementsBefore = m_TutorialElements.GetSize();
        const int nResult = CGameRound::OnElementBegin(name, nameLength, attributes, count);
        if (m_TutorialElements.GetSize() > nElementsBefore)
            m_Tags.emplace_back(attributes, count);
        return nResult;
    }

    std::vector<CStoredTag> m_Tags;
};

std::string FolderOf(const String& path)
{
    const std::string text = path.c_str();
    const std::size_t nSlash = text.find_last_of("/\\");
    return nSlash == std::string::npos ? std::string() : text.substr(0, nSlash + 1);
}
} // namespace

struct CKeptRoundFiles::TEntry
{
    std::string path;
    std::vector<std::uint8_t> file;
    std::unique_ptr<CTaggedRound> pRound;

    // A kept round is never shown, so its targets have no sprites to hide: the round goes without
    // asking the game for its target sprites, which may be gone when the process ends.
    ~TEntry()
    {
        if (pRound)
            pRound->m_Targets.RemoveAll();
    }

    bool Holds(const String& other, std::span<const std::uint8_t> bytes) const
    {
        return path == other.c_str() && file.size() == bytes.size() &&
               std::equal(file.begin(), file.end(), bytes.begin());
    }

    // A round of its own with the kept records and elements read again from their tags; null when an
    // element no longer reads.
    std::unique_ptr<CGameRound> Copy() const
    {
        auto pCopy = std::make_unique<CGameRound>();
        pCopy->CopyFrom(*pRound);
        std::string reason;
        for (const CStoredTag& tag : pRound->m_Tags)
        {
            const std::vector<TXMLAttribute> attributes = tag.Attributes();
            if (!ReadTutorialElementOfRound(*pCopy, attributes.data(), static_cast<int>(attributes.size()),
                                            reason))
                return nullptr;
        }
        return pCopy;
    }
};

CKeptRoundFiles::CKeptRoundFiles() = default;

CKeptRoundFiles::~CKeptRoundFiles() = default;

std::unique_ptr<CGameRound> CKeptRoundFiles::Read(const String& path, std::span<const std::uint8_t> file,
                                                  const char* pszName, TRoundFileProblem& problem)
{
    {
        std::lock_guard<std::mutex> held(m_Lock);
        if (const TEntry* pKept = Find(path, file))
        {
            if (std::unique_ptr<CGameRound> pCopy = pKept->Copy())
                return pCopy;
        }
    }
    auto pEntry = std::make_unique<TEntry>();
    pEntry->path = path.c_str();
    pEntry->file.assign(file.begin(), file.end());
    pEntry->pRound = std::make_unique<CTaggedRound>();
    problem = ReadRoundBuffer(*pEntry->pRound, file.data(), file.size(), pszName);
    if (problem.IsSet())
        return nullptr;
    // The first load takes a copy too, so that it gets exactly what later loads get.
    std::unique_ptr<CGameRound> pCopy = pEntry->Copy();
    if (!pCopy)
        return std::move(pEntry->pRound);
    // The kept round holds no elements: its tags make them for each copy.
    pEntry->pRound->ReleaseTutorialElements();
    Keep(std::move(pEntry));
    return pCopy;
}

const CKeptRoundFiles::TEntry* CKeptRoundFiles::Find(const String& path,
                                                     std::span<const std::uint8_t> file) const
{
    for (const std::unique_ptr<TEntry>& pEntry : m_Entries)
    {
        if (pEntry->Holds(path, file))
            return pEntry.get();
    }
    return nullptr;
}

void CKeptRoundFiles::Keep(std::unique_ptr<TEntry> pEntry)
{
    std::vector<std::unique_ptr<TEntry>> released;
    {
        std::lock_guard<std::mutex> held(m_Lock);
        const std::string folder = FolderOf(String(pEntry->path.c_str()));
        const auto firstReleased = std::stable_partition(
            m_Entries.begin(), m_Entries.end(),
            [&](const std::unique_ptr<TEntry>& pKept)
            { return pKept->path != pEntry->path && FolderOf(String(pKept->path.c_str())) == folder; });
        released.assign(std::make_move_iterator(firstReleased), std::make_move_iterator(m_Entries.end()));
        m_Entries.erase(firstReleased, m_Entries.end());
        m_Entries.push_back(std::move(pEntry));
    }
}

void CKeptRoundFiles::ReleaseAll()
{
    std::vector<std::unique_ptr<TEntry>> released;
    {
        std::lock_guard<std::mutex> held(m_Lock);
        released.swap(m_Entries);
    }
}

std::size_t CKeptRoundFiles::Count()
{
    std::lock_guard<std::mutex> held(m_Lock);
    return m_Entries.size();
}

CKeptRoundFiles& GetKeptRoundFiles()
{
    static CKeptRoundFiles kept;
    return kept;
}
