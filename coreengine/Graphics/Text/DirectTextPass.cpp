#include "coreengine/Graphics/Text/DirectTextPass.h"

#include "coreengine/Graphics/Font/FontRenderer.h"
#include "coreengine/Graphics/Text/TextObject.h"

CDirectTextPass::CDirectTextPass(const CTextObject& text)
{
    if (!text.IsDirectDraw() || text.GetVideo() || !text.GetFont())
        return;
    m_pFont = text.GetFont();
    // The pass opens with the object's mask, so that its texts go into it without a switch.
    m_pFont->SetMaskTexture(text.GetMaskTexture());
    m_pFont->Begin();
}

CDirectTextPass::~CDirectTextPass()
{
    if (m_pFont)
        m_pFont->End();
}
