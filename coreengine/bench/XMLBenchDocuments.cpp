/*
 * Builds XML text in memory from fixed random seeds, so repeated calls in one build give the same
 * bytes. Both makers write the declaration and an opening root tag, append whole elements until
 * the requested size is reached, then close the root. ToUtf16LittleEndian re-encodes a finished
 * document but leaves its declaration alone, so the caller has to change the encoding name there
 * first.
 */
#include "coreengine/bench/XMLBenchDocuments.h"

#include "platform/win32/TextConversion.h"

#include <cstdio>
#include <random>

namespace xmlbench
{

namespace
{

std::string Fixed(double value, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.*f", decimals, value);
    return buffer;
}

void AppendPowder(std::string& doc, int index, std::mt19937& random)
{
    std::uniform_real_distribution<double> position(-900.0, 900.0);
    doc += "  <Powder Index=\"" + std::to_string(index) + "\" Color=\"4291304960\" ColorID=\"" +
           std::to_string(index % 3) + "\" Group=\"" + std::to_string(index / 4) + "\" JellyType=\"1\">\r\n";
    for (int ball = 0; ball < 20; ++ball)
    {
        doc += "    <Ball Index=\"" + std::to_string(ball) + "\"" + " PosX=\"" + Fixed(position(random), 3) +
               "\" PosY=\"" + Fixed(position(random), 3) + "\" Rad=\"2.50\"" + "></Ball>\r\n";
    }
    // The modulo closes the ring: spring 18 joins balls 18 and 1. Springs 20 to 39 join the same
    // pairs as 0 to 19.
    for (int spring = 0; spring < 40; ++spring)
    {
        doc += "    <Spring Ball0=\"" + std::to_string(spring % 20) + "\" Ball1=\"" +
               std::to_string((spring + 3) % 20) + "\"" + " RestLen=\"" + Fixed(position(random) / 50.0, 4) +
               "\" SpringK=\"400000\" SpringD=\"2500\"" + "></Spring>\r\n";
    }
    // Stops at 18 because element 17 uses balls 17, 18 and 19, the last three that exist.
    for (int element = 0; element < 18; ++element)
    {
        doc += "    <Element Ball0=\"" + std::to_string(element) + "\" Ball1=\"" +
               std::to_string(element + 1) + "\" Ball2=\"" + std::to_string(element + 2) + "\"" +
               " RestArea=\"" + Fixed(position(random) / 10.0, 3) + "\" AreaK=\"400000\" AreaD=\"2500\"" +
               "></Element>\r\n";
    }
    doc += "  </Powder>\r\n";
}

} // namespace

std::string MakeAttributeHeavyLevel(std::size_t bytes)
{
    std::mt19937 random(7);
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Round Seconds=\"30\">\r\n";
    // The size is tested before each powder, so the result overshoots by up to one powder plus the
    // closing tag; 0 bytes gives an empty root.
    for (int powder = 0; doc.size() < bytes; ++powder)
    {
        AppendPowder(doc, powder, random);
    }
    doc += "</Round>\r\n";
    return doc;
}

std::string MakeTextHeavyStringBank(std::size_t bytes)
{
    // Appended as they stand, so markup characters must already be escaped here, and the literals
    // must be UTF-8 as the declaration says.
    static const char* const kPhrases[] = {
        "Press {A} to launch the Drobble and keep it extended while it flies across the stage. ",
        "Les Drobbles rebondissent sur les plates-formes ; réussissez trois cascades à la suite ! ",
        "ドロブルを発射して、ステージの向こうまで飛ばしましょう。 ",
        "Combo &amp; bonus: chain the bombs before the timer runs out &lt;quickly&gt;. ",
        "Die Bälle müssen über die Rampe gleiten, bevor die Runde endet. ",
    };
    std::mt19937 random(11);
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Strings>\r\n";
    for (int id = 0; doc.size() < bytes; ++id)
    {
        doc += "  <String _locID=\"LS_STRING_" + std::to_string(id) + "\">";
        const int phrases = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < phrases; ++i)
        {
            doc += kPhrases[random() % std::size(kPhrases)];
        }
        doc += "</String>\r\n";
    }
    doc += "</Strings>\r\n";
    return doc;
}

std::string ToUtf16LittleEndian(const std::string& utf8)
{
    std::string out = "\xFF\xFE";
    auto put = [&out](char32_t unit)
    {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    };
    for (const wchar_t wide : Utf8ToWide(utf8))
    {
        // A 16-bit wchar_t already arrives as surrogate halves and takes the else branch; a 32-bit
        // one is split here. U+1F600 leaves 0xF600 after the subtraction, giving 0xD83D and
        // 0xDE00.
        const auto cp = static_cast<char32_t>(wide);
        if (cp >= 0x10000)
        {
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        else
        {
            put(cp);
        }
    }
    return out;
}

} // namespace xmlbench
