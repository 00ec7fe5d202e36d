#pragma once

#include "powder/Player/ProfileTalents.h"

#include <initializer_list>
#include <vector>

// Unlocks the listed talents (9, 10, 11) for the life of the object; the previous query comes back
// afterwards. One at a time.
class CScopedTalents
{
public:
    explicit CScopedTalents(std::initializer_list<int> talents);
    explicit CScopedTalents(const std::vector<int>& talents);
    ~CScopedTalents();
    CScopedTalents(const CScopedTalents&) = delete;
    CScopedTalents& operator=(const CScopedTalents&) = delete;

private:
    TTalentQuery m_pfnPrevious = nullptr;
};
