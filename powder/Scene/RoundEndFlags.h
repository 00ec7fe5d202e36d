#pragma once

// Places of the scene's round-end flags 2 to 5 in its round state's m_abEndFlags (flag 1 is the
// scene's round-over flag). A failed try sets flag 3 when the round's targets (the clouds) were missed
// and flag 4 when coin pickups (the gold bags) were left; the retry's start copies them, and the
// sensei's hint explains the failure by them.
inline constexpr int kEndFlag2 = 0;
inline constexpr int kEndTargetsMissed = 1;
inline constexpr int kEndPickupsLeft = 2;
inline constexpr int kEndFlag5 = 3;
