#pragma once

#include "powder/scenes/MapStory.h"

#include <vector>

// Twelve bombs of one colour on the floor platform, lit together as a hail of matching confetti would
// light them. The story notes each bomb joining the chain with the pitch of its sound, the
// detonation with its tier and score, each bomb's pop, and at last the scene's pool counts, which
// are back where they were before the bombs were made.
class CBombChainStory final : public CMapStory
{
public:
    static constexpr int kBombs = 12;

    explicit CBombChainStory(const char* pszMapPath);

private:
    void Direct() override;
    void NoteJoins();
    void NoteDetonation();
    void NotePops();
    int CountChainedBombs();

    std::string m_StartCounts;
    std::vector<CPowderBall*> m_Bombs;
    int m_nJoinSounds = 0;
    bool m_bDetonated = false;
    int m_nPops = 0;
    // Steps since the last bomb went; the story ends once the removed records are back in their pools.
    int m_nQuietFrames = 0;
};
