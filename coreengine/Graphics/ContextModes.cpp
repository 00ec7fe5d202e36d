/*
 * Builds the list of display modes the adapter offers and picks one from it. PopulateResolutions
 * fills m_Resolutions from Direct3D, RemoveDuplicateModes thins it to one 59 or 60 Hz mode per
 * size, and FindDisplayMode writes its choice to both the window description and m_CurrentMode.
 * The steps meet only in that list, and a position found before a thinning may not hold after it.
 */
#include "coreengine/Graphics/Context.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/GraphicsLog.h"

namespace
{
bool IsPreferredRate(UINT refreshRate)
{
    return refreshRate == 59 || refreshRate == 60;
}

// Whether mode j gives way to mode i of the same size: 59 Hz beats everything, 60 Hz all but 59 Hz.
bool GivesWay(const TGraphicsResolution& i, const TGraphicsResolution& j)
{
    return i.nRefreshRate == 59 || (i.nRefreshRate == 60 && j.nRefreshRate != 59);
}

bool SameSize(const TGraphicsResolution& a, const TGraphicsResolution& b)
{
    return a.nWidth == b.nWidth && a.nHeight == b.nHeight;
}

// The first mode of exactly that size, else the closest not larger in either direction (first of
// equal scores), else -1.
int ChooseMode(const DynArray<TGraphicsResolution>& modes, UINT width, UINT height)
{
    for (int i = 0; i < modes.GetSize(); ++i)
    {
        if (modes[i].nWidth == width && modes[i].nHeight == height)
            return i;
    }
    int best = -1;
    UINT bestScore = 0;
    for (int i = 0; i < modes.GetSize(); ++i)
    {
        if (modes[i].nWidth > width || modes[i].nHeight > height)
            continue;
        // Neither subtraction can wrap, because larger modes were skipped above. For a request of
        // 1300 x 800, 1280 x 720 scores 20 + 80 = 100 and beats 1024 x 768 with 276 + 32 = 308.
        const UINT score = (width - modes[i].nWidth) + (height - modes[i].nHeight);
        if (best < 0 || score < bestScore)
        {
            best = i;
            bestScore = score;
        }
    }
    return best;
}
} // namespace

void CGraphicsContextDX9::PopulateResolutions()
{
    m_Resolutions.RemoveAll();
    if (!m_pD3D)
        return;
    const UINT count = m_pD3D->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8);
    for (UINT i = 0; i < count; ++i)
    {
        D3DDISPLAYMODE mode{};
        if (m_pD3D->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, i, &mode) != S_OK)
            continue;
        // The adapter's index i is kept because it differs from the list position once a mode is
        // skipped or removed.
        m_Resolutions.Add(TGraphicsResolution{mode.Width, mode.Height, mode.RefreshRate, i});
        DebugLogAt("CGraphicsContextDX9::PopulateResolutions", kContextLogSource, __LINE__,
                   "%d): %dx%d (%d ref)", static_cast<int>(i), static_cast<int>(mode.Width),
                   static_cast<int>(mode.Height), static_cast<int>(mode.RefreshRate));
    }
}

// Each mode i first removes those that give way to it, then stays only at 59 or 60 Hz. With one
// size at 60, 59 and 75 Hz, the 60 removes the 75, then the 59 removes the 60.
void CGraphicsContextDX9::RemoveDuplicateModes()
{
    int i = 0;
    while (i < m_Resolutions.GetSize())
    {
        int j = 0;
        while (j < m_Resolutions.GetSize())
        {
            if (j != i && SameSize(m_Resolutions[i], m_Resolutions[j]) &&
                GivesWay(m_Resolutions[i], m_Resolutions[j]))
            {
                m_Resolutions.RemoveAt(j);
                // Mode i itself moved down one place, so i follows it.
                if (j < i)
                    --i;
                // The next mode slid into place j, so j must not advance.
                continue;
            }
            ++j;
        }
        if (IsPreferredRate(m_Resolutions[i].nRefreshRate))
            ++i;
        else
            m_Resolutions.RemoveAt(i);
    }
}

void CGraphicsContextDX9::FindDisplayMode(TWindowDesc* pDesc)
{
    if (m_Resolutions.IsEmpty())
    {
        pDesc->nWidth = 640;
        pDesc->nHeight = 360;
        pDesc->nRefreshRate = 0;
        m_CurrentMode = TDisplayMode{640, 360, 0, -1};
        return;
    }
    int chosen = ChooseMode(m_Resolutions, pDesc->nWidth, pDesc->nHeight);
    if (chosen < 0)
        chosen = 0;
    const TGraphicsResolution& mode = m_Resolutions[chosen];
    pDesc->nWidth = mode.nWidth;
    pDesc->nHeight = mode.nHeight;
    // Zero means a window and has to stay zero; any other rate gives way to the one the mode
    // really has.
    if (pDesc->nRefreshRate != 0)
        pDesc->nRefreshRate = mode.nRefreshRate;
    m_CurrentMode = TDisplayMode{pDesc->nWidth, pDesc->nHeight, pDesc->nRefreshRate, chosen};
}
