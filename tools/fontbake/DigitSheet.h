#pragma once

// The digit sheet of the floating numbers: the digit font's fourteen characters, one per 128-pixel
// row from the top, each fitted to its row's width from x = 0 (white with a dark outline).

#include <cstdint>
#include <string>
#include <vector>

namespace fontbake
{

// kDigitSheetWidth x kDigitSheetHeight pixels 0xAARRGGBB, top row first; false with the reason.
bool MakeDigitSheet(const std::string& faceFile, std::vector<std::uint32_t>* pPixels, std::string* pError);

} // namespace fontbake
