#pragma once

// The trophies whose names and tips the trophy text files hold, addressed by trophy type (0 .. 24) and
// named in the files by their TT_ names ("TT_SLIDE").
inline constexpr int kTrophyTextCount = 25;
// The one trophy whose first three values have fixed texts of their own.
inline constexpr int kTrophyMammoth = 21;

// The TT_ name of a trophy type, or null outside 0 .. 24.
const char* GetTrophyTextIdName(int trophy);

// The trophy type whose TT_ name equals the counted UTF-16 text without regard to ASCII case, or -1.
int FindTrophyTextId(const char16_t* name, int length);
