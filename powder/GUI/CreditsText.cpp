// The text of the game's credits: who made the game (the project itself) and the free software it is
// built on, each with its licence. Headings come from the string bank; everything else stands here.
#include "coreengine/Localization/LocalizedStringsBank.h"
#include "powder/GUI/CreditsRoll.h"

namespace
{

constexpr DWORD kLineFlags = 0x400;
constexpr DWORD kPageFlags = 0x1400;
// Headings and names are 1.3 times the size of the small lines.
constexpr float kLarge = 0.000975f;
constexpr float kSmall = 0.00075f;
constexpr D3DCOLOR kOrange = 0xFFFF8000u;
constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;

// One row of the thanks section, which becomes four scrolling lines: name, use, licence and a
// spacer.
struct TLibrary
{
    const char16_t* pszName;
    const char16_t* pszUse;
    const char16_t* pszLicence;
};
constexpr TLibrary kLibraries[] = {
    {u"SDL2", u"windows, input and sound output", u"zlib licence"},
    {u"Mesa", u"OpenGL rendering", u"MIT licence"},
    {u"SQLite", u"local online-service stand-in", u"public domain"},
    {u"FreeType", u"font rasterising", u"FreeType licence"},
    {u"zlib and minizip", u"packages and compression", u"zlib licence"},
    {u"libogg and libvorbis", u"music and sound", u"BSD licence"},
    {u"libtheora", u"clip encoding", u"BSD licence"},
    {u"libjpeg-turbo", u"pictures", u"IJG and BSD licences"},
    {u"OpenAL Soft", u"sound mixing", u"LGPL 2"},
    {u"CGAL", u"outline meshing", u"GPL 3 and LGPL 3"},
    {u"Boost", u"geometry support", u"Boost licence"},
    {u"Expat and pugixml", u"tool XML", u"MIT licence"},
    {u"stb", u"image tools", u"public domain or MIT"},
    {u"GoogleTest and Google Benchmark", u"tests and measurements", u"BSD and Apache 2 licences"},
};

void Heading(CCreditsRoll& roll, int nString)
{
    // The roll keeps the bank's pointer, not a copy, so the bank must not release the string while
    // the roll still holds it. The unplaced y leaves the position to the roll, which sets the line
    // under the one before.
    roll.AddString(GetLocalizedStringsBank().GetString(nString), kLarge, kOrange, kLineFlags, 0.0f,
                   TCreditsString::kUnplaced, 0);
}

void Line(CCreditsRoll& roll, const char16_t* pszText, float fScale = kSmall)
{
    roll.AddString(pszText, fScale, kWhite, kLineFlags, 0.0f, TCreditsString::kUnplaced, 0);
}

void Spacer(CCreditsRoll& roll)
{
    // The gap is the height measured for a drawn space at the heading scale, so changing kLarge
    // changes the spacing too.
    roll.AddString(u" ", kLarge, kOrange, kLineFlags, 0.0f, TCreditsString::kUnplaced, 0);
}

void Page(CCreditsRoll& roll, const char16_t* pszText, float x, float y, float fScale, D3DCOLOR dwColor)
{
    // Page texts go to the other list and are never placed by the scrolling, so they need a real
    // y.
    roll.AddString(pszText, fScale, dwColor, kPageFlags, x, y, 1);
}

void AddPages(CCreditsRoll& roll)
{
    // Gives the index of the first of the last n page texts, so a fade step has to be added right
    // after its own texts. After the second page there are 3 texts: covered(2) is 1 and the step
    // shows texts 1 and 2. The number passed must match the number of Page calls just made.
    const auto covered = [&roll](int n) { return roll.GetPageStrings().GetSize() - n; };
    Page(roll, u"Rozar Ezadeviz", 0.0f, -0.1195f, kSmall, kOrange);
    // Fade in, hold and fade out add up to 7 s here. The four pages take 7, 7, 6.5 and 6.5 s, so
    // the list starts to move after about 27 s.
    roll.AddFadeStep(covered(1), roll.GetPageStrings().GetSize(), 1.0f, 5.0f, 1.0f);
    Page(roll, u"A soft-body arcade game", 0.0f, -0.05f, kLarge, kOrange);
    Page(roll, u"made in the open", 0.0f, -0.12f, kSmall, kWhite);
    roll.AddFadeStep(covered(2), roll.GetPageStrings().GetSize(), 1.0f, 5.0f, 1.0f);
    // Two columns, at x -0.3 and 0.3, each with its heading above a small line; the four texts
    // share one fade.
    Page(roll, u"Physics", -0.3f, 0.0f, kLarge, kOrange);
    Page(roll, u"Front end", 0.3f, 0.0f, kLarge, kOrange);
    Page(roll, u"balls, springs, areas", -0.3f, -0.25f, kSmall, kWhite);
    Page(roll, u"menus, clips, texts", 0.3f, -0.25f, kSmall, kWhite);
    roll.AddFadeStep(covered(4), roll.GetPageStrings().GetSize(), 1.0f, 4.5f, 1.0f);
    Page(roll, u"Sound", -0.3f, 0.0f, kLarge, kOrange);
    Page(roll, u"Content", 0.3f, 0.0f, kLarge, kOrange);
    Page(roll, u"made by its tools", -0.3f, -0.2f, kSmall, kWhite);
    Page(roll, u"drawn by its tools", 0.3f, -0.2f, kSmall, kWhite);
    roll.AddFadeStep(covered(4), roll.GetPageStrings().GetSize(), 1.0f, 4.5f, 1.0f);
}

} // namespace

void BuildGameCredits(CCreditsRoll& roll)
{
    // The order of these calls is the order on the screen, since the roll puts each line under the
    // one added before it.
    Heading(roll, LS_CREDITS_DEVELOPED_BY);
    Line(roll, u"The Rozar Ezadeviz project", kLarge);
    Spacer(roll);
    Heading(roll, LS_CREDITS_GAME_DESIGN);
    Line(roll, u"The project's design notes");
    Spacer(roll);
    Heading(roll, LS_CREDITS_PROGRAMMING);
    Line(roll, u"The project's developers");
    Spacer(roll);
    Heading(roll, LS_CREDITS_LEVEL_DESIGN);
    Line(roll, u"Sample levels made by the project's tools");
    Spacer(roll);
    Heading(roll, LS_CREDITS_ART_AND_GRAPHICS);
    Line(roll, u"Pictures and clips made by the project's tools");
    Spacer(roll);
    Heading(roll, LS_CREDITS_SOUND_EFFECTS_DESIGN_BY);
    Line(roll, u"Sounds made by the project's synthesiser");
    Spacer(roll);
    Heading(roll, LS_CREDITS_THANKS_TO);
    for (const TLibrary& library : kLibraries)
    {
        Line(roll, library.pszName, kLarge);
        Line(roll, library.pszUse);
        Line(roll, library.pszLicence);
        Spacer(roll);
    }
    // The roll counts as finished when three lines are left, and the three spacers are those
    // lines. So it ends once this heading has left the top: of 79 lines, 76 are gone by then. With
    // fewer spacers it would end while the heading is still showing.
    Heading(roll, LS_CREDITS_THANK_YOU);
    Spacer(roll);
    Spacer(roll);
    Spacer(roll);
    // Added last but shown first: pages have their own list, which Draw finishes before it
    // scrolls.
    AddPages(roll);
}
