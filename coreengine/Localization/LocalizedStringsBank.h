#pragma once

#include "coreengine/Localization/LocalizedStringIds.h"
#include "coreengine/Localization/LocalizedTables.h"
#include "coreengine/Templates/String.h"

#include <string>

// Every interface text by id, and the names and tips of the trophies, in the language chosen at
// start-up. Texts are UTF-16 with button glyphs in place of the files' brace codes.
//
// Two files of the XML folder hold a language: "Strings" and "TrophyText" with the language suffix
// and ".XML" ("Data/XML/Strings_en.XML"). Before the first load every text reads
// "**Placeholder String**", except four built-in English messages about storage and data problems;
// after a load, texts the files do not define read "**MISSING_STRING**" (LS_EMPTY_STRING reads the
// empty text).
//
// A load is all or nothing: when a file of the new language is damaged (unreadable, rejected by the
// parser, or truncated), the bank keeps every text and the language it had, so the built-in messages
// stay available to report the problem. A missing file is not damage: its texts read
// "**MISSING_STRING**".
//
// Loaded on the main thread before other threads start; read-only afterwards.
class CLocalizedStringsBank
{
public:
    enum EFileKind
    {
        kStringsFile = 0,
        kTrophyTextFile = 1
    };
    // Languages 0 .. 5: English, French, Italian, German, Spanish, Japanese. kNoLanguage means that
    // none was chosen and loads English.
    static constexpr int kLanguageCount = 6;
    static constexpr int kNoLanguage = 6;
    static constexpr int kTrophyNameLength = 256;
    static constexpr int kTrophyTipLength = 1024;

    CLocalizedStringsBank();
    CLocalizedStringsBank(const CLocalizedStringsBank&) = delete;
    CLocalizedStringsBank& operator=(const CLocalizedStringsBank&) = delete;

    // Load with kNoLanguage taken as English.
    int LoadLanguage(int language);
    // Replaces every text by those of the language's two files. 1 when both files were read; 0 when
    // one is missing (its texts read "**MISSING_STRING**") or damaged (nothing changed). The reason
    // is logged and kept in GetLoadError().
    int Load(int language);
    const std::string& GetLoadError() const { return m_loadError; }

    // The folder the files are read from and exported to, "Data/XML/" until the engine sets its own.
    void SetXMLFolder(const char* folder);
    const String& GetXMLFolder() const { return m_sXMLFolder; }
    // The path of the current language's file of the given kind.
    String BuildFileName(int kind) const;

    // The text of an id; "**Placeholder String**" for an empty slot or an id outside the table.
    const char16_t* GetString(int id) const;
    int GetLanguage() const { return m_nLanguage; }
    // "_en", "_fr", "_it", "_de", "_es" or "_jp"; "_en" for a language outside 0 .. 5.
    const String& GetLanguageSuffix() const;

    // The trophy's name or tip with the value in place of "%d". Trophy 21's first three values have
    // fixed English texts of their own. The text stays in the bank's buffer until the next call; a
    // trophy outside 0 .. 24 gives the empty text.
    const char16_t* GetTrophyName(int trophy, int value);
    const char16_t* GetTrophyTip(int trophy, int value);
    static const char* GetTrophyIdName(int trophy);

    // Forgets every text: all slots read "**Placeholder String**" until the next load.
    void FreeAll();

    // Development exports: write the current texts back as the current language's files (UTF-16
    // little-endian without byte-order mark, lines ending in CR LF). 1 on success; on failure the
    // old file is left as it was.
    int ExportStrings() const;
    int ExportTrophyText() const;

private:
    String FileNameFor(int kind, int language) const;
    void SetBuiltInTexts();
    const char16_t* FormatTrophy(const CLocalizedTextTable& table, int trophy, int value,
                                 const char16_t* const* mammothTexts, char16_t* buffer, int capacity) const;
    int WriteExport(int kind, const std::u16string& document) const;

    int m_nLanguage = kNoLanguage;
    TLocalizedTables m_tables;
    char16_t m_szTrophyName[kTrophyNameLength] = {};
    char16_t m_szTrophyTip[kTrophyTipLength] = {};
    String m_aSuffixes[kLanguageCount];
    String m_sXMLFolder;
    std::string m_loadError;
};

// The process's one bank.
CLocalizedStringsBank& GetLocalizedStringsBank();
