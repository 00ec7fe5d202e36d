#include "coreengine/Graphics/Text/DirectTextPass.h"

#include "coreengine/Graphics/Font/FontRenderer.h"
#include "coreengine/Graphics/Text/TextObject.h"

CDirectTextPass::CDirectTextPass(const CTextObject& text)
{
    if (!text.IsDirectDraw() || text.GetVideo() || !text.GetFont())
        return;
    m_pFont = text.GetFont();
    m_pFont->Begin();
}

CDirectTextPass::~CDirectTextPass()
{
    if (m_pFont)
        m_pFont->End();
}
