/*
 * Plays a text script of player input into the game. Parse checks the whole text and turns it into
 * m_Commands, so a mistake is reported before the first command runs. Step, called once per
 * update, ends the holds that are due and executes commands until one has to wait. Input leaves
 * through the sink as key, mouse, wheel and pad states; other effects use the handlers, and marks
 * posted by the game let an "until" go on. The free functions keep one script for the process:
 * without a started script, stepping and marks do nothing.
 */
#include "platform/win32/InputScript.h"

#include "platform/win32/DebugOutput.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageBoxScript.h"
#include "platform/win32/ProcessExit.h"
#include "platform/win32/VirtualKeys.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
enum class ECommand
{
    Wait,
    Key,
    Mouse,
    MouseAt,
    Wheel,
    Click,
    Plug,
    Unplug,
    Pad,
    Stick,
    Until,
    Signal,
    Answer,
    Shot,
    Quit,
};

struct TNamedKey
{
    const char* pszName;
    int nVirtualKey;
};

constexpr TNamedKey kNamedKeys[] = {
    {"escape", VK_ESCAPE}, {"return", VK_RETURN},   {"enter", VK_RETURN},  {"space", VK_SPACE},
    {"tab", VK_TAB},       {"backspace", VK_BACK},  {"insert", VK_INSERT}, {"delete", VK_DELETE},
    {"left", VK_LEFT},     {"right", VK_RIGHT},     {"up", VK_UP},         {"down", VK_DOWN},
    {"shift", VK_SHIFT},   {"control", VK_CONTROL}, {"alt", VK_MENU},
};

struct TNamedButton
{
    const char* pszName;
    unsigned nBit;
};

constexpr TNamedButton kPadButtons[] = {
    {"A", SCRIPT_PAD_A},         {"B", SCRIPT_PAD_B},         {"X", SCRIPT_PAD_X},
    {"Y", SCRIPT_PAD_Y},         {"START", SCRIPT_PAD_START}, {"BACK", SCRIPT_PAD_BACK},
    {"UP", SCRIPT_PAD_UP},       {"DOWN", SCRIPT_PAD_DOWN},   {"LEFT", SCRIPT_PAD_LEFT},
    {"RIGHT", SCRIPT_PAD_RIGHT}, {"LB", SCRIPT_PAD_LB},       {"RB", SCRIPT_PAD_RB},
    {"LS", SCRIPT_PAD_LS},       {"RS", SCRIPT_PAD_RS},
};

// The position in this list is the button's index in m_abMouse: 0 left, 1 right, 2 middle.
// Reordering it would press the wrong button.
constexpr const char* kMouseButtons[3] = {"left", "right", "middle"};
constexpr int kMostUpdates = 1000000;
constexpr int kMostPixel = 100000;
constexpr int kMostNotches = 100;
constexpr float kMostWorldUnit = 1.0e6f;

struct TNamedAnswer
{
    const char* pszName;
    int nAnswer;
};

constexpr TNamedAnswer kAnswers[] = {{"yes", IDYES}, {"no", IDNO}, {"cancel", IDCANCEL}, {"ok", IDOK}};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Takes the word only when all of it is a decimal number within lowest..highest, and leaves value
// alone otherwise: "12x" stops at the x and is refused.
bool ParseInt(const std::string& word, int lowest, int highest, int& value)
{
    // strtol reads an empty word as 0 with end at the terminator, which the later test would
    // accept.
    if (word.empty())
        return false;
    // strtol sets errno on overflow but never clears it, so an older error would spoil the test
    // below.
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < lowest || parsed > highest)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// A finite number within -fMost .. fMost.
bool ParseFloatWithin(const std::string& word, float fMost, float& value)
{
    if (word.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const float parsed = std::strtof(word.c_str(), &end);
    // strtof accepts "inf" and "nan" without an error, and a NaN would pass the size test because
    // comparisons with it are false; isfinite stops both.
    if (errno != 0 || *end != '\0' || !std::isfinite(parsed) || std::fabs(parsed) > fMost)
        return false;
    value = parsed;
    return true;
}

bool ParseUnit(const std::string& word, float& value)
{
    return ParseFloatWithin(word, 1.0f, value);
}

bool ParseWorldUnit(const std::string& word, float& value)
{
    return ParseFloatWithin(word, kMostWorldUnit, value);
}

// Looks up the named keys first, then f1 to f12, then single letters and digits, whose key codes
// are their upper-case characters. "f5" gives VK_F1 + 4; a lone "f" is too short for the
// function-key test and gives 'F'; "f13" matches nothing and gives 0.
int VirtualKeyOfName(const std::string& name)
{
    const std::string lower = Lower(name);
    for (const TNamedKey& key : kNamedKeys)
    {
        if (lower == key.pszName)
            return key.nVirtualKey;
    }
    if (lower.size() >= 2 && lower[0] == 'f')
    {
        int number = 0;
        if (ParseInt(lower.substr(1), 1, 12, number))
            return VK_F1 + number - 1;
    }
    if (lower.size() == 1 && std::isalnum(static_cast<unsigned char>(lower[0])))
        return std::toupper(static_cast<unsigned char>(lower[0]));
    return 0;
}

// "A+DOWN" as button bits; 0 for a name that is not a button.
unsigned PadButtonsOf(const std::string& words)
{
    unsigned bits = 0;
    std::stringstream parts(words);
    std::string part;
    while (std::getline(parts, part, '+'))
    {
        unsigned bit = 0;
        for (const TNamedButton& button : kPadButtons)
        {
            if (Upper(part) == button.pszName)
                bit = button.nBit;
        }
        if (bit == 0)
            return 0;
        bits |= bit;
    }
    return bits;
}

// Cuts the line at the first '#' and splits the rest at white space, so "wait 5 # pause" gives
// "wait" and "5". A carriage return counts as white space, so lines ending in CR LF read the same.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line.substr(0, line.find('#')));
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// The optional "for N" at words[at]; false when something else stands there.
bool ParseFor(const std::vector<std::string>& words, std::size_t at, int& updates)
{
    updates = 1;
    if (words.size() == at)
        return true;
    // For "key a for 3" at is 2 and the line has 4 words, so exactly "for" and the number may
    // follow.
    return words.size() == at + 2 && Lower(words[at]) == "for" &&
           ParseInt(words[at + 1], 1, kMostUpdates, updates);
}
} // namespace

// One parsed line. The fields in use depend on eKind; the others keep their defaults.
struct CInputScript::TCommand
{
    ECommand eKind = ECommand::Wait;
    int nLine = 0;
    // Updates to wait or hold, or the longest wait of an "until"; for "wheel" the signed notches,
    // for "answer" the message box's result code.
    int nCount = 0;
    int nKey = 0;
    int nButton = 0;
    int x = 0;
    int y = 0;
    bool bMove = false;
    unsigned nPadButtons = 0;
    float fX = 0.0f;
    float fY = 0.0f;
    std::string text;
};

// Defaulted here because the container of commands needs the complete TCommand to be built and
// destroyed.
CInputScript::CInputScript() = default;
CInputScript::~CInputScript() = default;

bool CInputScript::Load(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = path + ": the input script cannot be read";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    return Parse(text.str(), path, error);
}

// Reads the text in two passes. The first takes out "pad-only" and "limit", which hold for the
// whole script wherever they stand; the second turns the remaining lines into commands. The first
// mistake ends it with "file:line: reason" in error and no commands left.
bool CInputScript::Parse(const std::string& text, const std::string& fileName, std::string& error)
{
    m_Commands.clear();
    m_FileName = fileName;
    m_bPadOnly = false;
    m_nLimit = 0;
    m_nLimitLine = 0;
    std::vector<std::pair<int, std::vector<std::string>>> lines;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
    {
        std::vector<std::string> words = Words(line);
        if (words.empty())
            continue;
        if (Lower(words[0]) == "pad-only" && words.size() == 1)
            m_bPadOnly = true;
        else if (Lower(words[0]) == "limit")
        {
            if (words.size() != 2 || !ParseInt(words[1], 1, kMostUpdates, m_nLimit))
            {
                error = fileName + ":" + std::to_string(number) + ": \"limit\" takes a number of updates";
                m_Commands.clear();
                return false;
            }
            m_nLimitLine = number;
        }
        else
            lines.emplace_back(number, std::move(words));
    }
    // Follows "plug" and "unplug" in file order, which is also the order of execution, so using a
    // pad that is not plugged in is found while parsing.
    bool plugged = false;
    for (const auto& [number, words] : lines)
    {
        // Returns false so that each check below can report its mistake and leave in one
        // statement.
        const auto bad = [&, number = number](const std::string& reason)
        {
            error = fileName + ":" + std::to_string(number) + ": " + reason;
            m_Commands.clear();
            return false;
        };
        TCommand command;
        command.nLine = number;
        const std::string verb = Lower(words[0]);
        const std::size_t n = words.size();
        if (verb == "wait")
        {
            command.eKind = ECommand::Wait;
            if (n != 2 || !ParseInt(words[1], 0, kMostUpdates, command.nCount))
                return bad("\"wait\" takes a number of updates");
        }
        else if (verb == "key")
        {
            command.eKind = ECommand::Key;
            if (n < 2 || (command.nKey = VirtualKeyOfName(words[1])) == 0)
                return bad("\"key\" takes a key name");
            if (!ParseFor(words, 2, command.nCount))
                return bad("after the key only \"for N\" may follow");
        }
        else if (verb == "mouse")
        {
            command.eKind = ECommand::Mouse;
            if (n != 3 || !ParseInt(words[1], 0, kMostPixel, command.x) ||
                !ParseInt(words[2], 0, kMostPixel, command.y))
                return bad("\"mouse\" takes a pixel position X Y");
        }
        else if (verb == "mouse-at")
        {
            command.eKind = ECommand::MouseAt;
            if (n != 3 || !ParseWorldUnit(words[1], command.fX) || !ParseWorldUnit(words[2], command.fY))
                return bad("\"mouse-at\" takes a point X Y of the level");
        }
        else if (verb == "wheel")
        {
            command.eKind = ECommand::Wheel;
            if (n != 2 || !ParseInt(words[1], -kMostNotches, kMostNotches, command.nCount) ||
                command.nCount == 0)
                return bad("\"wheel\" takes a number of notches, -100 .. 100 and not 0");
        }
        else if (verb == "answer")
        {
            command.eKind = ECommand::Answer;
            const TNamedAnswer* found = nullptr;
            for (const TNamedAnswer& answer : kAnswers)
            {
                if (n == 2 && Lower(words[1]) == answer.pszName)
                    found = &answer;
            }
            if (!found)
                return bad("\"answer\" takes yes, no, cancel or ok");
            command.nCount = found->nAnswer;
        }
        else if (verb == "click")
        {
            command.eKind = ECommand::Click;
            std::size_t at = 1;
            // A word that does not begin with a digit is the button; without one the left button
            // stays. In "click right 40 60 for 3" at moves from 1 to 2 past the name and to 4 past
            // the position, and ParseFor reads the rest.
            if (at < n && !std::isdigit(static_cast<unsigned char>(words[at][0])))
            {
                const std::string name = Lower(words[at]);
                const auto* found = std::find(std::begin(kMouseButtons), std::end(kMouseButtons), name);
                if (found == std::end(kMouseButtons))
                    return bad("\"click\" takes left, right or middle");
                command.nButton = static_cast<int>(found - std::begin(kMouseButtons));
                ++at;
            }
            if (at < n && Lower(words[at]) != "for")
            {
                command.bMove = true;
                if (n < at + 2 || !ParseInt(words[at], 0, kMostPixel, command.x) ||
                    !ParseInt(words[at + 1], 0, kMostPixel, command.y))
                    return bad("\"click\" takes a button and a pixel position X Y");
                at += 2;
            }
            // Held for N updates: a frame of the game may take in several updates at once, and a
            // button pressed and released within one frame is never seen down.
            if (!ParseFor(words, at, command.nCount))
                return bad("after the click only \"for N\" may follow");
        }
        else if (verb == "plug" || verb == "unplug")
        {
            command.eKind = verb == "plug" ? ECommand::Plug : ECommand::Unplug;
            if (n != 1)
                return bad("\"" + verb + "\" takes nothing more");
            plugged = verb == "plug";
        }
        else if (verb == "pad")
        {
            command.eKind = ECommand::Pad;
            if (n < 2 || (command.nPadButtons = PadButtonsOf(words[1])) == 0)
                return bad("\"pad\" takes buttons such as A, START or A+DOWN");
            if (!ParseFor(words, 2, command.nCount))
                return bad("after the buttons only \"for N\" may follow");
            if (!plugged)
                return bad("no pad is plugged in");
        }
        else if (verb == "stick")
        {
            command.eKind = ECommand::Stick;
            if (n < 3 || !ParseUnit(words[1], command.fX) || !ParseUnit(words[2], command.fY))
                return bad("\"stick\" takes X and Y between -1 and 1");
            if (!ParseFor(words, 3, command.nCount))
                return bad("after the stick only \"for N\" may follow");
            if (!plugged)
                return bad("no pad is plugged in");
        }
        else if (verb == "until")
        {
            command.eKind = ECommand::Until;
            command.nCount = kDefaultMarkWait;
            if (n != 2 && !(n == 4 && Lower(words[2]) == "within" &&
                            ParseInt(words[3], 1, kMostUpdates, command.nCount)))
                return bad("\"until\" takes a mark and may end with \"within N\"");
            command.text = words[1];
        }
        else if (verb == "signal" || verb == "shot")
        {
            command.eKind = verb == "signal" ? ECommand::Signal : ECommand::Shot;
            if (n != 2)
                return bad("\"" + verb + "\" takes one name");
            command.text = words[1];
        }
        else if (verb == "quit")
        {
            command.eKind = ECommand::Quit;
            if (n != 1)
                return bad("\"quit\" takes nothing more");
        }
        else
            return bad("\"" + words[0] + "\" is not a command");
        const bool keyboardOrMouse = command.eKind == ECommand::Key || command.eKind == ECommand::Mouse ||
                                     command.eKind == ECommand::MouseAt || command.eKind == ECommand::Wheel ||
                                     command.eKind == ECommand::Click;
        if (m_bPadOnly && keyboardOrMouse)
            return bad("a pad-only script may not use the keyboard or the mouse");
        m_Commands.push_back(command);
    }
    return true;
}

bool CInputScript::AnswersQuestions() const
{
    return std::any_of(m_Commands.begin(), m_Commands.end(),
                       [](const TCommand& command) { return command.eKind == ECommand::Answer; });
}

// Pending releases count as work left: after a last "key a for 3" the script is unfinished until
// the key is up again. A failed script is finished at once.
bool CInputScript::IsFinished() const
{
    return m_bFailed || (m_nNext >= m_Commands.size() && m_Releases.empty());
}

// Only the first failure is kept and reported. With a fail handler control comes back, and
// m_bFailed stops Step; without one the process ends here.
void CInputScript::Fail(const TCommand& command, const std::string& reason)
{
    if (m_bFailed)
        return;
    m_bFailed = true;
    m_Failure = m_FileName + ":" + std::to_string(command.nLine) + ": " + reason;
    if (m_Handlers.fail)
    {
        m_Handlers.fail(m_Failure);
        return;
    }
    std::fprintf(stderr, "%s\n", m_Failure.c_str());
    ExitProcess(kFailedExitCode);
}

void CInputScript::SendMouse()
{
    if (m_pSink)
        m_pSink->Mouse(m_nMouseX, m_nMouseY, m_abMouse);
}

void CInputScript::SendPad()
{
    if (m_pSink)
        m_pSink->Pad(m_Pad);
}

// Ends the holds whose update has come. A hold of 3 begun at update 10 is stored for update 13 and
// is let go there, before any command of that update. Holds not yet due stay in the list.
void CInputScript::ApplyReleases()
{
    for (auto it = m_Releases.begin(); it != m_Releases.end();)
    {
        if (it->nUpdate > m_nUpdate)
        {
            ++it;
            continue;
        }
        // In a release, key 0, mouse button -1, no pad bits and bStick false mean there is nothing
        // of that kind to let go.
        if (it->nKey && m_pSink)
            m_pSink->Key(it->nKey, false);
        if (it->nMouseButton >= 0)
        {
            m_abMouse[it->nMouseButton] = false;
            SendMouse();
        }
        if (it->nPadButtons || it->bStick)
        {
            m_Pad.nButtons &= ~it->nPadButtons;
            if (it->bStick)
                m_Pad.fStickX = m_Pad.fStickY = 0.0f;
            // After an "unplug" the pad was already reset and sent, so a late release has nothing
            // to tell the sink.
            if (m_Pad.bPlugged)
                SendPad();
        }
        it = m_Releases.erase(it);
    }
}

// Releases come before commands: with "key a", "wait 1", "key a" the sink sees the key go up
// before it goes down again. Commands that need no wait run one after another within the same
// update.
void CInputScript::Step()
{
    if (m_bFailed)
        return;
    ++m_nUpdate;
    // With a limit of 100, update 101 fails if commands are left; holds still running do not
    // count.
    if (m_nLimit > 0 && m_nUpdate > m_nLimit && m_nNext < m_Commands.size())
    {
        TCommand limit;
        limit.nLine = m_nLimitLine;
        Fail(limit, "the script did not finish within " + std::to_string(m_nLimit) + " updates");
        return;
    }
    ApplyReleases();
    while (!m_bFailed && m_nNext < m_Commands.size())
    {
        if (!Execute(m_Commands[m_nNext]))
            return;
        ++m_nNext;
        // A picture shows this update: what follows the shot waits for the next one.
        if (m_Commands[m_nNext - 1].eKind == ECommand::Shot)
            return;
    }
}

// Runs the command; false while it still waits (it runs again at the next update).
bool CInputScript::Execute(const TCommand& command)
{
    switch (command.eKind)
    {
    case ECommand::Wait:
        // 0 means no wait is running. "wait 3" reached at update 10 stores 13 and ends at 13;
        // "wait 0" ends at once.
        if (m_nWaitUntil == 0)
            m_nWaitUntil = m_nUpdate + command.nCount;
        if (m_nUpdate < m_nWaitUntil)
            return false;
        m_nWaitUntil = 0;
        return true;
    case ECommand::Key:
        if (m_pSink)
            m_pSink->Key(command.nKey, true);
        m_Releases.push_back({m_nUpdate + command.nCount, command.nKey, -1, 0, false});
        return true;
    case ECommand::Mouse:
        m_nMouseX = command.x;
        m_nMouseY = command.y;
        SendMouse();
        return true;
    case ECommand::MouseAt:
        // The handler turns the level's point into a pixel and writes it straight into the stored
        // pointer position; a missing handler fails like a point that is not shown.
        if (!m_Handlers.pixelOfWorldPoint ||
            !m_Handlers.pixelOfWorldPoint(command.fX, command.fY, m_nMouseX, m_nMouseY))
        {
            Fail(command, "no level in play shows the point");
            return true;
        }
        SendMouse();
        return true;
    case ECommand::Wheel:
        if (m_pSink)
            m_pSink->Wheel(command.nCount);
        return true;
    case ECommand::Answer:
        if (!m_Handlers.answer)
            Fail(command, "the game takes no answers");
        else
            m_Handlers.answer(command.nCount);
        return true;
    case ECommand::Click:
        if (command.bMove)
        {
            m_nMouseX = command.x;
            m_nMouseY = command.y;
            SendMouse();
        }
        m_abMouse[command.nButton] = true;
        SendMouse();
        m_Releases.push_back({m_nUpdate + command.nCount, 0, command.nButton, 0, false});
        return true;
    case ECommand::Plug:
    case ECommand::Unplug:
        // Both start from a neutral pad, so no button or stick position outlives a plug or unplug.
        m_Pad = TScriptPad{};
        m_Pad.bPlugged = command.eKind == ECommand::Plug;
        SendPad();
        return true;
    case ECommand::Pad:
        // Adds to the buttons already held, so "pad A for 10" followed by "pad DOWN for 2" holds
        // both for two updates; each release clears just its own bits.
        m_Pad.nButtons |= command.nPadButtons;
        SendPad();
        m_Releases.push_back({m_nUpdate + command.nCount, 0, -1, command.nPadButtons, false});
        return true;
    case ECommand::Stick:
        m_Pad.fStickX = command.fX;
        m_Pad.fStickY = command.fY;
        SendPad();
        m_Releases.push_back({m_nUpdate + command.nCount, 0, -1, 0, true});
        return true;
    case ECommand::Until:
    {
        // An empty m_Awaited means this "until" is met for the first time, so its deadline is set
        // once and not pushed on at every retry. It is emptied again when the mark arrives.
        if (m_Awaited.empty())
        {
            m_Awaited = command.text;
            m_nMarkDeadline = m_nUpdate + command.nCount;
        }
        int& taken = m_Taken[command.text];
        // Marks are counted, not flagged: each "until" uses up one posting, and a mark posted
        // before its "until" was reached still counts. Two postings satisfy two of them.
        if (m_Posted[command.text] > taken)
        {
            ++taken;
            m_Awaited.clear();
            return true;
        }
        // Tested after the mark, so one that has arrived by the deadline update still passes.
        // Reached at update 10 with "within 5", the command fails at 15.
        if (m_nUpdate >= m_nMarkDeadline)
            Fail(command, "the mark \"" + command.text + "\" did not come within " +
                              std::to_string(command.nCount) + " updates");
        return false;
    }
    case ECommand::Signal:
        if (!m_Handlers.signal || !m_Handlers.signal(command.text))
            Fail(command, "the game takes no signal \"" + command.text + "\"");
        return true;
    case ECommand::Shot:
        m_Shots.push_back(command.text);
        return true;
    case ECommand::Quit:
        if (m_Handlers.quit)
            m_Handlers.quit();
        return true;
    }
    return true;
}

void CInputScript::PostMark(const std::string& mark)
{
    ++m_Posted[mark];
}

// Swapping empties the stored list, so each name is handed out once.
std::vector<std::string> CInputScript::TakeShots()
{
    std::vector<std::string> shots;
    shots.swap(m_Shots);
    return shots;
}

namespace
{
struct TGameScript
{
    // Declared before pScript so that it is destroyed after it: the script keeps a plain pointer
    // to the sink.
    std::unique_ptr<IInputScriptSink> pSink;
    std::unique_ptr<CInputScript> pScript;
    // The script's answers to the game's message boxes (none on the screen while it lives).
    std::unique_ptr<MessageBoxScript> pBoxes;
    // StopInputScript leaves it alone, so the result can be read after the script is gone.
    int nExitCode = 0;
};

TGameScript& GameScript()
{
    static TGameScript script;
    return script;
}
} // namespace

// Returns true when the environment names a script, even if it fails to load, and false when there
// is none to play. The handlers are completed before the script gets them, so its failures also
// set the exit code.
bool StartInputScriptFromEnvironment(std::unique_ptr<IInputScriptSink> pSink, TInputScriptHandlers handlers)
{
    const char* path = std::getenv("RE_INPUT_SCRIPT");
    if (!path || !*path)
        return false;
    TGameScript& game = GameScript();
    game.pSink = std::move(pSink);
    game.pScript = std::make_unique<CInputScript>();
    game.pScript->SetSink(game.pSink.get());
    // Every failure leaves exit code 3, whatever the game's handler does besides.
    std::function<void(const std::string&)> fail = handlers.fail;
    // The lambda holds its own copy of the game's handler, because handlers.fail is being replaced
    // by it.
    handlers.fail = [fail](const std::string& message)
    {
        GameScript().nExitCode = CInputScript::kFailedExitCode;
        OutputDebugStringA((message + "\n").c_str());
        if (fail)
            fail(message);
        else
        {
            std::fprintf(stderr, "%s\n", message.c_str());
            ExitProcess(CInputScript::kFailedExitCode);
        }
    };
    std::string error;
    if (!game.pScript->Load(path, error))
    {
        // A bad file fails before the first update.
        handlers.fail(error);
        game.pScript.reset();
        return true;
    }
    // A handler of the game's own wins. The message boxes are taken over only when the script has
    // answers to give.
    if (!handlers.answer && game.pScript->AnswersQuestions())
    {
        game.pBoxes = std::make_unique<MessageBoxScript>();
        handlers.answer = [](int answer) { GameScript().pBoxes->Answer(answer); };
    }
    game.pScript->SetHandlers(handlers);
    return true;
}

CInputScript* GetInputScript()
{
    return GameScript().pScript.get();
}

// The script goes first because it still points to the sink and its answer handler reaches pBoxes.
void StopInputScript()
{
    TGameScript& game = GameScript();
    game.pScript.reset();
    game.pSink.reset();
    game.pBoxes.reset();
}

void StepInputScript()
{
    if (CInputScript* pScript = GetInputScript())
        pScript->Step();
}

// A null pointer is replaced by an empty text because a std::string cannot be built from null.
void PostInputScriptMark(const char* pszMark)
{
    if (CInputScript* pScript = GetInputScript())
        pScript->PostMark(pszMark ? pszMark : "");
}

std::vector<std::string> TakeInputScriptShots()
{
    CInputScript* pScript = GetInputScript();
    return pScript ? pScript->TakeShots() : std::vector<std::string>();
}

// 0 until a failure sets it to kFailedExitCode.
int GetInputScriptExitCode()
{
    return GameScript().nExitCode;
}
