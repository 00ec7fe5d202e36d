#pragma once

// Asks the editor's user whether a round whose CRC changed may be saved (recorded clips of the round
// stop matching it). The game installs the asker that shows the message box; with none installed
// (headless tools and tests) the answer is the message box's default button, Yes.
class IRoundSaveQuestion
{
public:
    virtual ~IRoundSaveQuestion() = default;
    // True for Yes. The game's asker first releases the held Ctrl and S keys of its key table (the
    // editor's save shortcut), which the modal box would otherwise leave held.
    virtual bool AskSaveChangedRound(const char* pszCaption, const char* pszText) = 0;
};

inline constexpr char kRoundCRCChangedCaption[] = "Round CRC Has changed";
inline constexpr char kRoundCRCChangedText[] =
    "Round CRC Has changed - are you sure you want to save those changes?\r\n( Any recorded playbacks of "
    "this round/level will be invalid )";

// Not owned; null removes the asker.
void SetRoundSaveQuestion(IRoundSaveQuestion* pAsker);
IRoundSaveQuestion* GetRoundSaveQuestion();
