#pragma once

// The shared textures' slots in CGameManager::m_apSharedTextures (the loader fills them).
inline constexpr int kSharedMissingTexture = 0;
inline constexpr int kSharedBlackTexture = 1;
inline constexpr int kSharedWhiteTexture = 2;
inline constexpr int kSharedDigitsTexture = 3;
inline constexpr int kSharedStarFlareTexture = 4;
inline constexpr int kSharedTargetGlowTexture = 5;
