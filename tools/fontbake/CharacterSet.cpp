/*
 * Builds the list of code points a font must draw. Callers append the base ranges and the text
 * files to one shared vector, in whatever order, and then call NormaliseCharacters; until then the
 * list is unsorted and may hold duplicates. Each file is decoded whole into a temporary vector
 * first, so a file that fails adds nothing to the caller's list.
 */
#include "tools/fontbake/CharacterSet.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace fontbake
{
namespace
{
bool IsPrintable(std::uint32_t c)
{
    // Leaves out the C0 controls, DEL with the C1 controls (0x7F to 0x9F) and U+FEFF, so line
    // breaks and a leading byte order mark in a text file do not become glyph requests.
    return c >= 0x20 && (c < 0x7F || c > 0x9F) && c != 0xFEFF;
}
} // namespace

bool DecodeUtf8(const std::string& text, std::vector<std::uint32_t>* pOut)
{
    std::size_t i = 0;
    while (i < text.size())
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        int count = 0;
        std::uint32_t value = 0;
        if (lead < 0x80)
        {
            count = 1;
            value = lead;
        }
        else if (lead >= 0xC2 && lead <= 0xDF)
        {
            count = 2;
            value = lead & 0x1Fu;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            count = 3;
            value = lead & 0x0Fu;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            count = 4;
            value = lead & 0x07u;
        }
        else
        {
            return false;
        }
        // Checked before the loop below, which would otherwise read past the end of a sequence cut
        // short by the end of the text.
        if (text.size() - i < static_cast<std::size_t>(count))
            return false;
        for (int k = 1; k < count; ++k)
        {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 95 A2 goes from 0x2 to 0x95 to 0x2562.
            value = (value << 6) | (next & 0x3Fu);
        }
        pOut->push_back(value);
        i += static_cast<std::size_t>(count);
    }
    return true;
}

bool AddCharactersOfFile(const std::string& path, std::vector<std::uint32_t>* pCharacters,
                         std::string* pError)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        *pError = "cannot read " + path;
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::uint32_t> decoded;
    if (!DecodeUtf8(text, &decoded))
    {
        *pError = path + " is not UTF-8";
        return false;
    }
    for (std::uint32_t c : decoded)
    {
        if (IsPrintable(c))
            pCharacters->push_back(c);
    }
    return true;
}

void AddBaseCharacters(std::vector<std::uint32_t>* pCharacters)
{
    for (std::uint32_t c = 0x20; c <= 0xFF; ++c)
    {
        if (IsPrintable(c))
            pCharacters->push_back(c);
    }
    for (std::uint32_t c = 0x2562; c <= 0x256D; ++c)
        pCharacters->push_back(c);
}

void NormaliseCharacters(std::vector<std::uint32_t>* pCharacters)
{
    std::sort(pCharacters->begin(), pCharacters->end());
    pCharacters->erase(std::unique(pCharacters->begin(), pCharacters->end()), pCharacters->end());
}

} // namespace fontbake
