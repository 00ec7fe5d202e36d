/*
 * Keeps the live texts in one set of tables and replaces them as a whole: a load fills a separate
 * set from two files, closes its gaps and then moves it into place. File paths come from the
 * folder, a base name and a suffix chosen by language number. String lookups return pointers into
 * the tables, while trophy lookups format into one of two buffers in the bank. Both turn to the
 * placeholder when a slot in the table is empty.
 */
#include "coreengine/Localization/LocalizedStringsBank.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Localization/LocalizedTextReader.h"
#include "coreengine/Localization/TrophyTextFormat.h"

#include <utility>

namespace
{

constexpr char kSourceFile[] = "Localization\\LocalizedStringsBank";
constexpr char kDefaultXMLFolder[] = "Data/XML/";
constexpr const char* kSuffixes[CLocalizedStringsBank::kLanguageCount] = {"_en", "_fr", "_it",
                                                                          "_de", "_es", "_jp"};
constexpr const char* kFileBaseNames[] = {"Strings", "TrophyText"};

constexpr char16_t kPlaceholderText[] = u"**Placeholder String**";
constexpr char16_t kMissingText[] = u"**MISSING_STRING**";

// Trophy 21 names its first three values with texts of its own, in every language.
constexpr const char16_t* kMammothNames[] = {u"The\r\nMammoth", u"Double\r\nMammoth", u"Triple\r\nMammoth"};
constexpr const char16_t* kMammothTips[] = {u"Get A single\r\nMammoth pod\r\nExplosion",
                                            u"Get Two\r\nMammoth pod\r\nExplosions",
                                            u"Get Three\r\nMammoth pod\r\nExplosions"};

// kNoLanguage is 6, equal to the count, so it fails this test and callers use suffix 0.
bool IsLanguage(int language)
{
    return language >= 0 && language < CLocalizedStringsBank::kLanguageCount;
}

// Slots no file filled read the missing text; LS_EMPTY_STRING always has a text, the empty one.
void FillUndefinedTexts(TLocalizedTables& tables)
{
    // This must come before FillEmpty, which would otherwise put the missing text in the slot.
    if (tables.strings.IsEmpty(LS_EMPTY_STRING))
        tables.strings.Set(LS_EMPTY_STRING, std::u16string());
    tables.strings.FillEmpty(kMissingText);
    tables.trophyNames.FillEmpty(kMissingText);
    tables.trophyTips.FillEmpty(kMissingText);
}

void LogLoadProblem(const std::string& problem)
{
    DebugLogAt("CLocalizedStringsBank::Load", kSourceFile, __LINE__, "%s", problem.c_str());
}

} // namespace

CLocalizedStringsBank::CLocalizedStringsBank() : m_sXMLFolder(kDefaultXMLFolder)
{
    for (int i = 0; i < kLanguageCount; ++i)
        m_aSuffixes[i] = kSuffixes[i];
    SetBuiltInTexts();
}

// The messages go into the live tables, so the first load that is not damaged drops them with
// everything else, even if its files were missing.
void CLocalizedStringsBank::SetBuiltInTexts()
{
    m_tables.strings.Set(
        LS_PROBLEM_READ_SAVE_CORRUPT,
        u"Save file is corrupt and cannot be loaded.\nDo you want to create a new save file and "
        u"overwrite the existing one?");
    m_tables.strings.Set(LS_PROBLEM_READ_GENERIC,
                         u"There was problem reading game data, the game will now close.\n\nIf the problem "
                         u"persists, try re-downloading the game.");
    m_tables.strings.Set(LS_PROBLEM_WRITE_GENERIC,
                         u"A problem has occurred while trying to write save file.\nGame "
                         u"progress will not be saved.");
    m_tables.strings.Set(LS_STORAGE_DEVICE_REMOVED,
                         u"The active storage device has been removed, please select a new storage device.");
}

int CLocalizedStringsBank::LoadLanguage(int language)
{
    // Mapping here makes the bank record language 0 after the load, where Load(kNoLanguage) would
    // read the same files but record 6.
    return Load(language == kNoLanguage ? 0 : language);
}

int CLocalizedStringsBank::Load(int language)
{
    // A local set, so that damage in the second file cannot leave the first file's new texts mixed
    // with the old language.
    TLocalizedTables loaded;
    std::string problems;
    for (int kind : {kStringsFile, kTrophyTextFile})
    {
        const String path = FileNameFor(kind, language);
        std::string error;
        const ELocalizedFileResult result = ReadLocalizedTextFile(path.c_str(), loaded, error);
        if (result == ELocalizedFileResult::Read)
            continue;
        LogLoadProblem(error);
        if (result == ELocalizedFileResult::Damaged)
        {
            // Returning before the move is what keeps the old texts and language. A missing file
            // met earlier in the loop is not named in this message, only in the log.
            m_loadError = error + " (the texts loaded before are kept)";
            return 0;
        }
        // A missing file does not end the loop. If both are missing, the two messages are joined
        // by "; ", the tables are still replaced, and the result is 0.
        problems += problems.empty() ? error : "; " + error;
    }
    FillUndefinedTexts(loaded);
    // Ends the life of the old slots: pointers that GetString returned earlier must not be used
    // after this.
    m_tables = std::move(loaded);
    m_nLanguage = language;
    m_loadError = std::move(problems);
    return m_loadError.empty() ? 1 : 0;
}

void CLocalizedStringsBank::SetXMLFolder(const char* folder)
{
    m_sXMLFolder = folder != nullptr ? folder : "";
    const int length = m_sXMLFolder.Length();
    // "Data/XML" becomes "Data/XML/". An empty or null folder gets no separator, because
    // "/Strings_en.XML" would name the root instead of a relative path.
    if (length > 0 && m_sXMLFolder.m_pStr[length - 1] != '/' && m_sXMLFolder.m_pStr[length - 1] != '\\')
        m_sXMLFolder += String("/");
}

String CLocalizedStringsBank::BuildFileName(int kind) const
{
    return FileNameFor(kind, m_nLanguage);
}

String CLocalizedStringsBank::FileNameFor(int kind, int language) const
{
    // Any kind but kTrophyTextFile selects "Strings". With the default folder, kTrophyTextFile and
    // language 3 give "Data/XML/TrophyText_de.XML".
    const char* base = kind == kTrophyTextFile ? kFileBaseNames[1] : kFileBaseNames[0];
    const String& suffix = m_aSuffixes[IsLanguage(language) ? language : 0];
    return m_sXMLFolder + base + suffix + ".XML";
}

const char16_t* CLocalizedStringsBank::GetString(int id) const
{
    const char16_t* text = m_tables.strings.Get(id);
    return text != nullptr ? text : kPlaceholderText;
}

const String& CLocalizedStringsBank::GetLanguageSuffix() const
{
    return m_aSuffixes[IsLanguage(m_nLanguage) ? m_nLanguage : 0];
}

const char16_t* CLocalizedStringsBank::GetTrophyName(int trophy, int value)
{
    // Names and tips have separate buffers, so a caller can hold one of each; a second name
    // overwrites the first.
    return FormatTrophy(m_tables.trophyNames, trophy, value, kMammothNames, m_szTrophyName,
                        kTrophyNameLength);
}

const char16_t* CLocalizedStringsBank::GetTrophyTip(int trophy, int value)
{
    return FormatTrophy(m_tables.trophyTips, trophy, value, kMammothTips, m_szTrophyTip, kTrophyTipLength);
}

const char16_t* CLocalizedStringsBank::FormatTrophy(const CLocalizedTextTable& table, int trophy, int value,
                                                    const char16_t* const* mammothTexts, char16_t* buffer,
                                                    int capacity) const
{
    const auto room = static_cast<std::size_t>(capacity);
    // The range test comes first so that a bad trophy number gives the empty text and not the
    // placeholder. For trophy 21, value 2 takes mammothTexts[1]; value 4 falls through to the
    // table's text.
    if (trophy < 0 || trophy >= kTrophyTextCount)
        FormatTrophyText(u"", value, buffer, room);
    else if (trophy == kTrophyMammoth && value >= 1 && value <= 3)
        FormatTrophyText(mammothTexts[value - 1], value, buffer, room);
    else
    {
        const char16_t* text = table.Get(trophy);
        FormatTrophyText(text != nullptr ? text : kPlaceholderText, value, buffer, room);
    }
    return buffer;
}

const char* CLocalizedStringsBank::GetTrophyIdName(int trophy)
{
    return GetTrophyTextIdName(trophy);
}

void CLocalizedStringsBank::FreeAll()
{
    // Clears the built-in messages too and ends the life of pointers from GetString. The language,
    // folder and last load error stay.
    m_tables = TLocalizedTables();
}

CLocalizedStringsBank& GetLocalizedStringsBank()
{
    // Built by the first call, and C++ lets only one thread do it; the built-in messages can be
    // read from then on.
    static CLocalizedStringsBank bank;
    return bank;
}
