/*
 * Hands out the manager's loaded stunt clips and icons by index, with null for an index outside
 * the table.
 */
#include "powder/App/GameManager.h"

namespace
{
template <typename T> T* EntryOrNull(const DynArray<T*>& table, int i)
{
    // Both ends are checked, so -1 or an index equal to the size gives null; an entry may itself
    // be null.
    return i >= 0 && i < table.GetSize() ? table[i] : nullptr;
}
} // namespace

CVideoWrapper* CGameManager::GetComboClip(int i) const
{
    return EntryOrNull(m_StuntMedia.aComboClips, i);
}

CVideoWrapper* CGameManager::GetStuntCountClip(int i) const
{
    return EntryOrNull(m_StuntMedia.aStuntCountClips, i);
}

CVideoWrapper* CGameManager::GetTargetClip(int i) const
{
    return EntryOrNull(m_StuntMedia.aTargetClips, i);
}

CTextureHandle* CGameManager::GetStuntIcon(int i) const
{
    return EntryOrNull(m_StuntMedia.aFloatingStuntIcons, i);
}

CVideoWrapper* CGameManager::GetClipVideo() const
{
    return m_StuntMedia.pClipVideo;
}

CVideoWrapper* CGameManager::NextFloatingStuntVideo(int)
{
    // The floating stunt videos were never given clips: icons float instead.
    return nullptr;
}
