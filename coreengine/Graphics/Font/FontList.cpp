/*
 * Keeps the owning list of font renderers: a font enters it only after its Initialize succeeded,
 * and device loss and reset are passed on in list order.
 */
#include "coreengine/Graphics/Font/FontList.h"

#include "coreengine/Graphics/Font/FontRenderer.h"

namespace
{
DynArray<CFontRenderer*> gFontList;
} // namespace

int AddFont(const String& name, int size, int charWidth, float spacing)
{
    auto* font = new CCrossFontRenderer();
    if (!font->Initialize(name, size, charWidth, spacing))
    {
        delete font;
        return -1;
    }
    const int index = gFontList.Add(font);
    // A negative index means the list did not take the font, so nothing else would delete it.
    if (index < 0)
        delete font;
    return index;
}

DynArray<CFontRenderer*>& GetFontList()
{
    return gFontList;
}

CFontRenderer* GetFontByIndex(int index)
{
    return index >= 0 && index < gFontList.GetSize() ? gFontList[index] : nullptr;
}

void RemoveFont(int) {}

void DeleteAllFonts()
{
    for (int i = 0; i < gFontList.GetSize(); ++i)
        delete gFontList[i];
    // The pointers dangle after the loop, so the list must be emptied before it is indexed again.
    gFontList.RemoveAll();
}

void FontsOnLostDevice()
{
    for (int i = 0; i < gFontList.GetSize(); ++i)
        gFontList[i]->OnLostDevice();
}

void FontsOnResetDevice()
{
    for (int i = 0; i < gFontList.GetSize(); ++i)
        gFontList[i]->OnResetDevice();
}
