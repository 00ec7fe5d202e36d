#pragma once

class CBombDetonationGroup;
class CGameScene;

// The crowd's and the game's answer to a chain of bombs about to detonate: from eight bombs a tier
// (sound, combo video, trophies, score, crowd) outside game mode 40, else from five bombs a cheer.
void PlayBombChainTier(const CBombDetonationGroup& record, CGameScene& scene);
