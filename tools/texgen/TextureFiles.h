#pragma once

// Turns recipe rows into DDS files, rows whose name ends in ".JPG" (any case) into JPEG pictures and
// rows whose name ends in ".png" into PNG pictures.

#include "tools/texgen/TextureRecipe.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace texgen
{

// A row of that name makes a JPEG picture.
bool IsJpegName(const std::string& name);
bool IsPngName(const std::string& name);
// The DDS file of a row (one level, the row's format), or its JPEG or PNG picture; false with the reason when
// it cannot be made.
bool MakeTextureFile(const TTextureRow& row, std::vector<std::uint8_t>* pFile, std::string* pError);

// Writes every row's file under the data folder, making folders as needed; false with the reason at
// the first that fails.
bool WriteTextureFiles(const std::vector<TTextureRow>& rows, const std::filesystem::path& dataFolder,
                       std::string* pError);

} // namespace texgen
