#pragma once

// Keeps the font of a text object that draws straight to the screen begun while it lives, so that
// the texts the object draws meanwhile (a menu's info texts and lines) share one pass of the font's
// effect: one begin and end, and the glyphs of neighbouring texts in one colour drawn together. Only
// that object's texts may be drawn while it lives. Nothing for an object drawn through the shared
// target, showing a picture or a clip, or without a font.

class CFontRenderer;
class CTextObject;

class CDirectTextPass
{
public:
    explicit CDirectTextPass(const CTextObject& text);
    ~CDirectTextPass();
    CDirectTextPass(const CDirectTextPass&) = delete;
    CDirectTextPass& operator=(const CDirectTextPass&) = delete;

    bool IsOpen() const { return m_pFont != nullptr; }

private:
    CFontRenderer* m_pFont = nullptr;
};
