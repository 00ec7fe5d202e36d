#pragma once

// Text drawn into RGBA frames with a TrueType font (stb_truetype). Texts are UTF-8.

#include <cstdint>
#include <string>
#include <vector>

// The font the sample art is drawn with unless a tool is given another.
inline constexpr char kSampleArtFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class CTextRaster
{
public:
    // Loads the font file; IsValid tells whether it could be used.
    explicit CTextRaster(const std::string& fontPath);
    ~CTextRaster();
    CTextRaster(const CTextRaster&) = delete;
    CTextRaster& operator=(const CTextRaster&) = delete;

    bool IsValid() const { return m_pFont != nullptr; }
    // The text's width in pixels at the height.
    int Measure(const std::string& text, float pixelHeight) const;
    // Blends the text in the colour (and opaque alpha) with its top left at (x, y).
    void Draw(std::vector<std::uint8_t>& rgba, int width, int height, const std::string& text, int x, int y,
              float pixelHeight, const std::uint8_t colour[3]) const;

private:
    std::vector<unsigned char> m_FontData;
    void* m_pFont = nullptr;
};
