/*
 * Reads an event's description from the attributes of one XML element and writes it back in the
 * same form. Load parses into a copy, whose OnElementBegin hands the attributes to the Read
 * methods; the copy replaces the object only when the parse succeeds, and the rounds are then
 * counted from the files in the same folder. Absent strings keep their old value, while absent
 * numbers take a default. A setting that flips the checksum's lowest bit is applied on both
 * reading and writing, so the two cancel out.
 */
#include "powder/App/GameLevelData.h"

#include "coreengine/FileIO/BaseFolder.h"
#include "coreengine/FileIO/FileOverlay.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/FileIO/PathText.h"
#include "coreengine/XML/XMLParser.h"
#include "coreengine/XML/XMLText.h"
#include "coreengine/XML/XMLWriter.h"
#include "powder/App/GameSettings.h"
#include "powder/App/NumberedFolders.h"

#include <set>
#include <string>
#include <vector>

namespace
{

constexpr int kLongestElementName = 129;
constexpr int kDefaultASTimeLimit = 60;
constexpr int kDefaultRankEarned = 5;
constexpr char kDefaultFolder[] = "Uninitialized Level";
constexpr char kDefaultMapName[] = "No Map Defined";
constexpr char kDefaultBackground[] = "back.dds";

const char* const kScoreTargetNames[] = {"ScoreTarget_1Stars", "ScoreTarget_2Stars", "ScoreTarget_3Stars"};
const char* const kRankEarnedNames[] = {"RankEarned_1Stars", "RankEarned_2Stars", "RankEarned_3Stars"};
const char* const kTrophyTypeNames[] = {"TrophyType_1", "TrophyType_2", "TrophyType_3"};
const char* const kTrophyValueNames[] = {"TrophyValue_1", "TrophyValue_2", "TrophyValue_3"};

// A string attribute: an absent one keeps the field as it is, an empty one gives the default.
void ReadString(const char* attributeName, const TXMLAttribute* attributes, int count, String& field,
                const char* defaultValue)
{
    // Absent and empty differ: without MapName the field stays as it was, while MapName="" gives
    // "No Map Defined".
    const TXMLAttribute* attribute = FindXMLAttribute(attributeName, attributes, count);
    if (!attribute)
        return;
    if (attribute->m_nValueLength == 0)
        field = defaultValue;
    else
        XMLTextToString(attribute->m_pValue, attribute->m_nValueLength, field);
}

int ReadInt(const char* attributeName, const TXMLAttribute* attributes, int count, int defaultValue)
{
    const TXMLAttribute* attribute = FindXMLAttribute(attributeName, attributes, count);
    return attribute ? attribute->GetInt(defaultValue) : defaultValue;
}

float ReadFloat(const char* attributeName, const TXMLAttribute* attributes, int count)
{
    const TXMLAttribute* attribute = FindXMLAttribute(attributeName, attributes, count);
    // An absent attribute gives 1, not the field's earlier value.
    return attribute ? attribute->GetFloat(1.0f) : 1.0f;
}

// A trophy type outside 1..24 names no trophy: it reads as none rather than as some other trophy.
int ReadTrophyType(const char* attributeName, const TXMLAttribute* attributes, int count)
{
    const int type = ReadInt(attributeName, attributes, count, 0);
    // With 24 as the last type, 24 is kept, while 25 and -1 both become 0.
    return type >= 0 && type <= CGameLevelData::kLastTrophyType ? type : 0;
}

// Scale and Speed are written with two decimals.
String FormatDecimal(float value)
{
    String text;
    // Rounding loses the rest for good: 1.256 is saved as 1.26, and 0.004 as 0.00.
    text.Format("%.2f", static_cast<double>(value));
    return text;
}

String FormatNumber(int value)
{
    String text;
    text.Format("%d", value);
    return text;
}

} // namespace

// The strings need their defaults here because ReadString leaves a field alone when its attribute
// is absent.
CGameLevelData::CGameLevelData()
    : m_strFolder(kDefaultFolder), m_strMapName(kDefaultMapName), m_strBackground(kDefaultBackground)
{
}

void CGameLevelData::Load(const String& path)
{
    // The file is read into a copy, so a file that breaks off half-way changes nothing.
    CGameLevelData read(*this);
    CXMLParser parser;
    parser.SetCallback(&read);
    // The callbacks have filled the copy by now. As it began as this object, strings the file does
    // not mention come back unchanged.
    if (parser.ParseFile(path.c_str()) == S_OK)
        *this = read;
    // The rounds lie beside the description: the path up to its last separator.
    m_nRoundCount = CountRounds(path.Left(path.Length() - path.GetFileName().Length()));
}

// The disk folder is listed once for every number (a missing name would otherwise be searched for
// without regard to case, component by component); a package's rounds are asked for by name. A file
// overlay, when one is installed, answers first: an event folder it holds counts its rounds alone.
int CGameLevelData::CountRounds(const String& folder)
{
    const std::vector<std::string> listed = ListDiskEntries(folder, false);
    // The set compares without regard to case, so "round1.xml" on disk counts as Round1.XML.
    const std::set<std::string, NoCaseLess> onDisk(listed.begin(), listed.end());
    const std::string inPackages(StripBaseFolder(NormalizePath(folder.c_str())));
    int count = 0;
    // Rounds are numbered from 1 without gaps, and the first missing number ends the count: with
    // rounds 1, 2 and 4 present the result is 2. At each test count is the number of rounds
    // already found.
    for (;; ++count)
    {
        const std::string name = "Round" + std::to_string(count + 1) + ".XML";
        std::string overlayPath;
        switch (FindInFileOverlay((folder + name.c_str()).c_str(), overlayPath))
        {
        case IFileOverlay::EAnswer::kHeld:
            // This continues the for loop, so the round is counted without looking at the disk or
            // packages.
            continue;
        case IFileOverlay::EAnswer::kWithheld:
            // A withheld round ends the count even if the disk or a package has the file.
            return count;
        case IFileOverlay::EAnswer::kNotHeld:
            // This leaves only the switch; the disk and then the packages decide.
            break;
        }
        // The packages are asked only when the disk lacks the name, and an answer other than 1
        // counts as missing.
        if (onDisk.count(name) == 0 && ExistsInPackages((inPackages + name).c_str()) != 1)
            return count;
    }
}

int CGameLevelData::OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                                   int count)
{
    // Other elements are passed over without touching a field. The length is tested before the
    // name is compared.
    if (nameLength > kLongestElementName || !MatchXMLName("LevelInfo", name, nameLength))
        return 0;
    ReadStrings(attributes, count);
    ReadNumbers(attributes, count);
    ReadTrophies(attributes, count);
    m_nTrainingType = ReadInt("TrainingType", attributes, count, 0);
    // The unsigned comparison catches both ends at once: -1 becomes 4294967295, so negative types
    // as well as too large ones end up as kLastTrainingType.
    if (static_cast<unsigned>(m_nTrainingType) > static_cast<unsigned>(kLastTrainingType))
        m_nTrainingType = kLastTrainingType;
    m_dwUnlockingFlags = static_cast<std::uint32_t>(ReadInt("UnlockingFlags", attributes, count, 0));
    // The absent case needs its own constant, because the default of 0 used for other numbers need
    // not mean "no unlock" here.
    m_nAbilityUnlock = ReadInt("AbilityUnlock", attributes, count, kNoAbilityUnlock);
    return 0;
}

void CGameLevelData::ReadStrings(const TXMLAttribute* attributes, int count)
{
    ReadString("DisplayName", attributes, count, m_strDisplayName, "");
    ReadString("MapName", attributes, count, m_strMapName, kDefaultMapName);
    ReadString("Background", attributes, count, m_strBackground, kDefaultBackground);
    ReadString("Music", attributes, count, m_strMusic, "");
    m_fScale = ReadFloat("Scale", attributes, count);
    m_fSpeed = ReadFloat("Speed", attributes, count);
    ReadString("LEDScreenCMF", attributes, count, m_strLEDScreenCMF, "");
    ReadString("LEDContent", attributes, count, m_strLEDContent, "");
}

void CGameLevelData::ReadNumbers(const TXMLAttribute* attributes, int count)
{
    m_nASTimeLimit = ReadInt("AS_TimeLimit", attributes, count, kDefaultASTimeLimit);
    // Only an exact 2 makes a two-player event; 0, 3 or an absent attribute gives 1.
    m_nNumPlayers = ReadInt("NumPlayers", attributes, count, 1) == 2 ? 2 : 1;
    m_nDifficulty = ReadInt("Difficulty", attributes, count, 0);
    // The field holds the flipped value, not the file's: with the flip at 1, a stored 16 becomes
    // 17. Write flips it again and gets 16 back, provided the setting has not changed in between.
    m_dwLevelCRC32 = static_cast<std::uint32_t>(ReadInt("LevelCRC32", attributes, count, 0)) ^
                     LevelChecksumProcessorFlip();
    for (int k = 0; k < kTrophySlots; ++k)
        m_nScoreTarget[k] = ReadInt(kScoreTargetNames[k], attributes, count, 0);
    for (int k = 0; k < kTrophySlots; ++k)
        m_nRankEarned[k] = ReadInt(kRankEarnedNames[k], attributes, count, kDefaultRankEarned);
    m_nTargetType = ReadInt("TargetType", attributes, count, 0);
}

// Each trophy type after the first is read only while the one before it names a trophy.
void CGameLevelData::ReadTrophies(const TXMLAttribute* attributes, int count)
{
    for (int k = 0; k < kTrophySlots; ++k)
    {
        // A type that ReadTrophyType rejects also stops the chain: 30 in the first slot reads as
        // 0, so the second and third attributes are not looked up.
        if (k > 0 && m_nTrophyType[k - 1] == 0)
            break;
        m_nTrophyType[k] = ReadTrophyType(kTrophyTypeNames[k], attributes, count);
    }
    // The values are read for each slot whatever its type; Write later leaves out those of slots
    // without a trophy.
    for (int k = 0; k < kTrophySlots; ++k)
        m_nTrophyValue[k] = ReadInt(kTrophyValueNames[k], attributes, count, 0);
}

int CGameLevelData::Save(const String& path) const
{
    CXMLWriter writer(path.c_str());
    return Write(writer);
}

int CGameLevelData::Write(CXMLWriter& writer) const
{
    // The attributes must follow this call and come before Close. The folder and the round count
    // are not written, as OnElementBegin does not read them and the count is derived from the
    // files.
    writer.StartElement("LevelInfo");
    writer.AddAttribute("MapName", m_strMapName);
    writer.AddAttribute("Background", m_strBackground);
    writer.AddAttribute("Music", m_strMusic);
    writer.AddAttribute("DisplayName", m_strDisplayName);
    writer.AddAttribute("Scale", FormatDecimal(m_fScale));
    writer.AddAttribute("Speed", FormatDecimal(m_fSpeed));
    writer.AddAttribute("LEDScreenCMF", m_strLEDScreenCMF);
    writer.AddAttribute("LEDContent", m_strLEDContent);
    writer.AddAttribute("AS_TimeLimit", FormatNumber(m_nASTimeLimit));
    writer.AddAttribute("Difficulty", FormatNumber(m_nDifficulty));
    for (int k = 0; k < kTrophySlots; ++k)
        writer.AddAttribute(kScoreTargetNames[k], FormatNumber(m_nScoreTarget[k]));
    for (int k = 0; k < kTrophySlots; ++k)
        writer.AddAttribute(kRankEarnedNames[k], FormatNumber(m_nRankEarned[k]));
    writer.AddAttribute("TargetType", FormatNumber(m_nTargetType));
    writer.AddAttribute("TrainingType", FormatNumber(m_nTrainingType));
    writer.AddAttribute("AbilityUnlock", FormatNumber(m_nAbilityUnlock));
    // The flags pass through a signed int, so a set top bit gives a negative number: 0xFFFFFFFF is
    // written as -1, and the cast in OnElementBegin restores the bits.
    writer.AddAttribute("UnlockingFlags", FormatNumber(static_cast<int>(m_dwUnlockingFlags)));
    // A two-player event keeps its player count through an editor's save; one player is the default.
    if (m_nNumPlayers == 2)
        writer.AddAttribute("NumPlayers", FormatNumber(m_nNumPlayers));
    for (int k = 0; k < kTrophySlots; ++k)
    {
        // An absent type reads back as 0, so an empty slot needs no attribute.
        if (m_nTrophyType[k] == 0)
            continue;
        writer.AddAttribute(kTrophyTypeNames[k], FormatNumber(m_nTrophyType[k]));
        writer.AddAttribute(kTrophyValueNames[k], FormatNumber(m_nTrophyValue[k]));
    }
    writer.AddAttribute("LevelCRC32",
                        FormatNumber(static_cast<int>(m_dwLevelCRC32 ^ LevelChecksumProcessorFlip())));
    // The result of closing the writer is the result of the whole write, and Save passes it on.
    return writer.Close();
}

int CGameLevelData::GetTrophyCount() const
{
    int count = 0;
    for (int type : m_nTrophyType)
        count += type != 0 ? 1 : 0;
    return count;
}

std::uint32_t LevelChecksumProcessorFlip()
{
    // Only bit 0 can change, and applying the same flip twice restores the number, which is why
    // reading and writing share this function.
    return gGameSettings.NonIntelProcessor ? 1u : 0u;
}
