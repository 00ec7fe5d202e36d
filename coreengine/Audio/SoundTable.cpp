/*
 * Maps effect slot numbers and music loop numbers to file names through two constant tables. A
 * row's position is its number, so a row added or removed in the middle would shift every later
 * sound; unused slots keep a row with a null name for that reason. Lookups check the range and
 * answer with an empty row or null instead of failing. The tables are fixed at compile time and
 * are only read, so the main thread, the loader thread and the worker pool can use them without a
 * lock.
 */
#include "coreengine/Audio/SoundTable.h"

#include <algorithm>
#include <iterator>

namespace
{

// Every slot in order: name, numbered, no-repeat. The names end in ".wav"; the files are Ogg Vorbis.
constexpr TSoundTableRow kSoundTable[kEffectSlotCount] = {
    {"Title_Screen.wav", 0, 0},                                 // 0
    {"gold_bag_pickup.wav", 0, 0},                              // 1
    {"GoldBag\\ingame_goldbag_land_.wav", 1, 0},                // 2
    {"NewPopup.wav", 0, 0},                                     // 3
    {"Drobbles\\ingame_drobble_whoosh-in_.wav", 1, 0},          // 4
    {nullptr, 0, 0},                                            // 5
    {"SwitchDrobble.wav", 0, 0},                                // 6
    {"Attach\\drobble_attach_.wav", 1, 0},                      // 7
    {"Attach\\drobble_rip_.wav", 1, 0},                         // 8
    {"Bounce\\drobble_bounce_tiny_.wav", 1, 0},                 // 9
    {"Bounce\\drobble_bounce_small_.wav", 1, 0},                // 10
    {"Bounce\\drobble_bounce_medium_.wav", 1, 0},               // 11
    {"Bounce\\drobble_bounce_large_.wav", 1, 0},                // 12
    {"Stick\\drobble_stick_small_.wav", 1, 0},                  // 13
    {"Stick\\drobble_stick_medium_.wav", 1, 0},                 // 14
    {"Stick\\drobble_stick_large_.wav", 1, 0},                  // 15
    {"DrobbleTV\\Like.wav", 0, 0},                              // 16
    {"DrobbleTV\\Un-Like.wav", 0, 0},                           // 17
    {"SpareDrobbleScored.wav", 0, 0},                           // 18
    {"Voices\\vfx_smile_.wav", 1, 1},                           // 19
    {"Voices\\vfx_jump_.wav", 1, 1},                            // 20
    {"Voices\\vfx_AirStrike_charge_.wav", 1, 1},                // 21
    {"Voices\\vfx_slam_impact_.wav", 1, 1},                     // 22
    {"Voices\\vfx_explode_.wav", 1, 1},                         // 23
    {"Voices\\vfx_attach_.wav", 1, 1},                          // 24
    {"Voices\\vfx_afk_.wav", 1, 1},                             // 25
    {"Voices\\vfx_offscreen_.wav", 1, 1},                       // 26
    {"Voices\\vfx_slamrelease_.wav", 1, 1},                     // 27
    {"Voices\\vfx_ballistic_.wav", 1, 1},                       // 28
    {"Voices/vfx_offscreen_wilhelm.wav", 0, 0},                 // 29
    {"Announcer/ann_3stars_.wav", 1, 1},                        // 30
    {"Announcer/ann_tryagain_.wav", 1, 1},                      // 31
    {"Announcer/ann_title_free_.wav", 1, 1},                    // 32
    {"Announcer/ann_title_combo_.wav", 1, 1},                   // 33
    {"Announcer/ann_title_final_.wav", 1, 1},                   // 34
    {"Announcer/ann_comment_.wav", 1, 1},                       // 35
    {"Intro/stage_intro_crowd_.wav", 1, 1},                     // 36
    {"Intro/stage_intro_title.wav", 0, 0},                      // 37
    {"FinalShot\\BuildUp.wav", 0, 0},                           // 38
    {"FinalShot\\1_Star.wav", 0, 0},                            // 39
    {"FinalShot\\2_Star.wav", 0, 0},                            // 40
    {"FinalShot\\3_Star.wav", 0, 0},                            // 41
    {"FinalShot\\ingame_end_1star.wav", 0, 0},                  // 42
    {"FinalShot\\ingame_end_2stars.wav", 0, 0},                 // 43
    {"FinalShot\\ingame_end_3stars.wav", 0, 0},                 // 44
    {"Whoosh\\particle_whoosh_02_fast_07.wav", 0, 0},           // 45
    {"Whoosh\\energy_whoosh_.wav", 1, 0},                       // 46
    {"Stunts\\ingame_stunt_generic.wav", 0, 0},                 // 47
    {"Stunts\\ingame_stunt_uturn.wav", 0, 0},                   // 48
    {"Stunts\\ingame_stunt_sniper.wav", 0, 0},                  // 49
    {"Stunts\\ingame_stunt_birdy.wav", 0, 0},                   // 50
    {"Stunts\\ingame_stunt_split.wav", 0, 0},                   // 51
    {"Stunts\\ingame_stunt_rainyday.wav", 0, 0},                // 52
    {"Stunts\\ingame_stunt_helpfulnudge.wav", 0, 0},            // 53
    {"StuntMeter\\ingame_stuntmeter_whoosh_.wav", 1, 0},        // 54
    {"StuntMeter\\ingame_stuntmeter_impact.wav", 0, 0},         // 55
    {"StuntMeter\\ingame_stuntmeter_comboends.wav", 0, 0},      // 56
    {"StuntMeter\\ingame_stuntmeter_2secondsleft.wav", 0, 0},   // 57
    {"StuntMeter\\ingame_stuntmeter_text_right.wav", 0, 0},     // 58
    {"StuntMeter\\ingame_stuntmeter_text_left.wav", 0, 0},      // 59
    {"StuntMeter\\ingame_stuntmeter_1star.wav", 0, 0},          // 60
    {"StuntMeter\\ingame_stuntmeter_2stars.wav", 0, 0},         // 61
    {"StuntMeter\\ingame_stuntmeter_3stars.wav", 0, 0},         // 62
    {"StuntMeter\\ingame_stuntmeter_chained.wav", 0, 0},        // 63
    {"Bomb\\ingame_bomb_land_.wav", 1, 0},                      // 64
    {"Bomb\\ingame_bomb_whoosh-in_.wav", 1, 0},                 // 65
    {"Bomb\\ingame_bomb_sweetener_.wav", 1, 1},                 // 66
    {"Bomb Explode\\bomb_explode_.wav", 1, 1},                  // 67
    {"Bomb Explode\\Bomb_Touched.wav", 0, 0},                   // 68
    {"negative_bomb_sound.wav", 0, 0},                          // 69
    {"Bomb Explode\\ingame_explosion_big.wav", 0, 0},           // 70
    {"Bomb Explode\\ingame_explosion_giant.wav", 0, 0},         // 71
    {"Bomb Explode\\ingame_explosion_huge.wav", 0, 0},          // 72
    {"Bomb Explode\\ingame_explosion_mammoth.wav", 0, 0},       // 73
    {"Bomb Explode\\Bomb_Final_Trick_Shots.wav", 0, 0},         // 74
    {"Clouds\\ingame_cloud_appear_.wav", 1, 0},                 // 75
    {"Clouds\\ingame_cloud_get.wav", 0, 0},                     // 76
    {"Clouds\\ingame_cloud_fail.wav", 0, 0},                    // 77
    {nullptr, 0, 0},                                            // 78
    {"Final Liquid\\drobble_liquid_explode_.wav", 1, 0},        // 79
    {"Final Liquid\\drobble_liquid_impact_small_.wav", 1, 0},   // 80
    {"Final Liquid\\drobble_liquid_impact_medium_.wav", 1, 0},  // 81
    {"Final Liquid\\drobble_liquid_impact_large_.wav", 1, 0},   // 82
    {"Final Liquid\\drobble_liquid_release_.wav", 1, 0},        // 83
    {"Jelly_Slide.wav", 0, 0},                                  // 84
    {"Jump\\jump_charge.wav", 0, 0},                            // 85
    {"Jump\\jump_abort.wav", 0, 0},                             // 86
    {"Jump\\drobble_jump_release_.wav", 1, 0},                  // 87
    {"Slam\\slam_charge_airstrike.wav", 0, 0},                  // 88
    {"Slam\\slam_charge_airstrike_slow.wav", 0, 0},             // 89
    {"Slam\\drobble_slam_release_airstrike_.wav", 1, 0},        // 90
    {"Slam\\slam_charge.wav", 0, 0},                            // 91
    {"Slam\\drobble_slam_release_.wav", 1, 0},                  // 92
    {"Slam\\drobble_slam_impact_.wav", 1, 0},                   // 93
    {"Slam\\Spirals\\slam_spiral_.wav", 1, 0},                  // 94
    {"Slam\\drobble_slam_2ndshot.wav", 0, 0},                   // 95
    {"Slam\\drobble_charge_2ndshot.wav", 0, 0},                 // 96
    {"Ballistic\\drobble_ballistic_impact_.wav", 1, 0},         // 97
    {"Ballistic\\drobble_ballistic_chargerelease_.wav", 1, 0},  // 98
    {"time_flip.wav", 0, 0},                                    // 99
    {nullptr, 0, 0},                                            // 100
    {"GetReady.wav", 0, 0},                                     // 101
    {"Round_Bell.wav", 0, 0},                                   // 102
    {"FinalRound_Bell.wav", 0, 0},                              // 103
    {"clock_up.wav", 0, 0},                                     // 104
    {"clock_low.wav", 0, 0},                                    // 105
    {"Ting.wav", 0, 0},                                         // 106
    {"ingame_streak_8.wav", 0, 0},                              // 107
    {"ComboCloseUp.wav", 0, 0},                                 // 108
    {"round_cleared.wav", 0, 0},                                // 109
    {"Bomb_1UP.wav", 0, 0},                                     // 110
    {"Trophy.wav", 0, 0},                                       // 111
    {"BoardBlink.wav", 0, 0},                                   // 112
    {"AwesomeShow.wav", 0, 0},                                  // 113
    {"TrickShots\\PlaybackWhoosh.wav", 0, 0},                   // 114
    {"Billboards\\ui_popup_alert.wav", 0, 0},                   // 115
    {"Billboards\\ui_popup_tutorial.wav", 0, 0},                // 116
    {"Billboards\\ui_popup_large_in.wav", 0, 0},                // 117
    {"Billboards\\ui_popup_large_out.wav", 0, 0},               // 118
    {"SplashScreen/title_splash_sfx.wav", 0, 0},                // 119
    {"SplashScreen/title_splash_voice.wav", 0, 0},              // 120
    {"ConfettiCannon/confetti_burst_series_single_.wav", 1, 1}, // 121
    {"ConfettiCannon/confetti_burst_dualstream.wav", 0, 0},     // 122
    {"ConfettiCannon/confetti_burst_dualsides.wav", 0, 0},      // 123
    {"ConfettiCannon/confetti_burst_horn.wav", 0, 0},           // 124
    {"GameClipSharing\\Share_Success.wav", 0, 0},               // 125
    {"GameClipSharing\\Share_Fail.wav", 0, 0},                  // 126
    {"Titles\\YoureUp.wav", 0, 0},                              // 127
    {"Titles\\FinalRound.wav", 0, 0},                           // 128
    {"Titles\\RoundsToGo.wav", 0, 0},                           // 129
    {"Titles\\WatchThis.wav", 0, 0},                            // 130
    {"Titles\\GetReady.wav", 0, 0},                             // 131
    {"HowTo\\ui_howto_intro_slam.wav", 0, 0},                   // 132
    {"HowTo\\ui_howto_intro_2ndshot.wav", 0, 0},                // 133
    {"HowTo\\ui_howto_intro_slide.wav", 0, 0},                  // 134
    {"HowTo\\ui_howto_intro_rainyday.wav", 0, 0},               // 135
    {"HowTo\\ui_howto_intro_airstrike.wav", 0, 0},              // 136
    {"HowTo\\ui_howto_intro_sniper.wav", 0, 0},                 // 137
    {"HowTo\\ui_howto_intro_split.wav", 0, 0},                  // 138
    {"HowTo\\ui_howto_intro_timeflip.wav", 0, 0},               // 139
    {"HowTo\\ui_howto_intro_uturn.wav", 0, 0},                  // 140
    {"HowTo\\ui_howto_intro_birdy.wav", 0, 0},                  // 141
    {"HowTo\\ui_howto_intro_helpfulnudge.wav", 0, 0},           // 142
    {"HowTo\\ui_howto_intro_ballistic.wav", 0, 0},              // 143
    {"HowTo\\ui_howto_Score.wav", 0, 0},                        // 144
    {"HowTo\\ui_howto_Stunts.wav", 0, 0},                       // 145
    {"HowTo\\ui_howto_ComboTimer.wav", 0, 0},                   // 146
    {"HowTo\\ui_howto_talentunlocked.wav", 0, 0},               // 147
    {"FinalScore\\ui_scoreboard_stuntcount_begin.wav", 0, 0},   // 148
    {"FinalScore\\ui_scoreboard_stuntcount_impact.wav", 0, 0},  // 149
    {"FinalScore\\Score_Line.wav", 0, 0},                       // 150
    {"FinalScore\\ui_scoreboard_1star.wav", 0, 0},              // 151
    {"FinalScore\\ui_scoreboard_2stars.wav", 0, 0},             // 152
    {"FinalScore\\ui_scoreboard_3stars.wav", 0, 0},             // 153
    {"FinalScore\\Score_Crowd.wav", 0, 0},                      // 154
    {"FinalScore\\title_creativity_expanded.wav", 0, 0},        // 155
    {"MainMonitor\\1_Nothing_TO_Main.wav", 0, 0},               // 156
    {"MainMonitor\\2_Main_TO_1Screen.wav", 0, 0},               // 157
    {"MainMonitor\\3_1Screen_TO_2Screen.wav", 0, 0},            // 158
    {"MainMonitor\\4_2Screen_TO_1Screen.wav", 0, 0},            // 159
    {"MainMonitor\\5_1Screen_TO_Main.wav", 0, 0},               // 160
    {"MainMonitor\\6_Main_TO_Nothing.wav", 0, 0},               // 161
    {"MainMonitor\\7_Nothing_TO_1Screen.wav", 0, 0},            // 162
    {"MainMonitor\\8_1Screen_TO_Nothing.wav", 0, 0},            // 163
    {"MainMonitor\\9_Nothing_TO_2Screen.wav", 0, 0},            // 164
    {"MainMonitor\\10_2Screen_TO_Nothing.wav", 0, 0},           // 165
    {"MainMonitor\\12_Main_TO_2Screen.wav", 0, 0},              // 166
    {"MainMonitor\\13_2Screen_TO_Main.wav", 0, 0},              // 167
    {"Sensei\\vfx_sensei_chat_.wav", 1, 1},                     // 168
    {"Sensei\\vfx_sensei_angry_.wav", 1, 1},                    // 169
    {"Sensei\\vfx_sensei_goodjob_.wav", 1, 1},                  // 170
    {"Sensei\\vfx_sensei_question_.wav", 1, 1},                 // 171
    {"Drobbles\\vfx_chat_.wav", 1, 1},                          // 172
    {"Drobbles\\vfx_leftover_.wav", 1, 1},                      // 173
    {"Trophies/ui_ingame_ASmaster_in.wav", 0, 0},               // 174
    {"UnlockTitles/title_airstrike_unlocked.wav", 0, 0},        // 175
    {"UnlockTitles/title_2ndshot_unlocked.wav", 0, 0},          // 176
    {"UnlockTitles/title_ballistic_unlocked.wav", 0, 0},        // 177
    {"UnlockTitles/title_part_unlocked.wav", 0, 0},             // 178
    {"UnlockTitles/title_hard_unlocked.wav", 0, 0},             // 179
    {"UnlockTitles/title_flip_unlocked.wav", 0, 0},             // 180
    {"UnlockTitles/title_popularity_up.wav", 0, 0},             // 181
    {"Navigation/ui_trophytip_appear.wav", 0, 0},               // 182
    {nullptr, 0, 0},                                            // 183
    {"Navigation/ui_button_hover.wav", 0, 0},                   // 184
    {"Navigation/ui_button_select.wav", 0, 0},                  // 185
    {"Navigation/Back.wav", 0, 0},                              // 186
    {"Stamp.wav", 0, 0},                                        // 187
    {"Stamp_Low.wav", 0, 0},                                    // 188
    {"level_changed.wav", 0, 0},                                // 189
    {"level_chosen.wav", 0, 0},                                 // 190
    {"icon_appears.wav", 0, 0},                                 // 191
    {"score_line_appears.wav", 0, 0},                           // 192
    {"new_high_score.wav", 0, 0},                               // 193
    {"Trophies/ingame_trophy_won.wav", 0, 0},                   // 194
    {"FinalShot\\ScoreSummary.wav", 0, 0},                      // 195
    {"ThemeDrobbles.wav", 0, 0},                                // 196
    {"FirstDrobbles.wav", 0, 0},                                // 197
    {"RankBar/ui_popularity_incr_ticker.wav", 0, 0},            // 198
    {"RankBar/ui_popularity_incr_hit.wav", 0, 0},               // 199
    {"Intro\\ESRB_Guy.wav", 0, 0},                              // 200
    {"Intro\\Burrfinch_Logo.wav", 0, 0},                        // 201
    {"Navigation/ui_nav_stage_in_unlocked.wav", 0, 0},          // 202
    {"Navigation/ui_nav_stage_in_locked.wav", 0, 0},            // 203
    {"Navigation/ui_nav_event_locked_in.wav", 0, 0},            // 204
    {"Navigation/ui_nav_event_mastershots_in.wav", 0, 0},       // 205
    {"Navigation/ui_nav_event_freestyle_in.wav", 0, 0},         // 206
    {"Navigation/ui_nav_event_training_in.wav", 0, 0},          // 207
    {"Navigation/ui_nav_stage_unlock.wav", 0, 0},               // 208
    {"HUD/ui_popup_tip_in.wav", 0, 0},                          // 209
    {"HUD/ui_popup_tip_out.wav", 0, 0},                         // 210
    {"ThemeUnlocked/Theme_Unlocked.wav", 0, 0},                 // 211
    {"ThemeUnlocked/Theme_Crowd.wav", 0, 0},                    // 212
    {nullptr, 0, 0},                                            // 213
    {nullptr, 0, 0},                                            // 214
    {nullptr, 0, 0},                                            // 215
};

// The position is the loop number, from 0 for the first menu loop to 12 for "Dubbulator.wav", so
// the order has to stay in step with the code that picks loops by number. The names carry no
// folder, because the bank looks in more than one place for them. There are no numbered or
// no-repeat settings here, unlike in the effect table: a loop is one plain file. The array size is
// fixed, so an extra name would not compile, while a missing one would leave a null at the end.
constexpr const char* kMusicLoopNames[kMusicLoopCount] = {
    "Adventures_in_wonderland_A.wav", // menu
    "Adventures_in_wonderland_B.wav", // menu
    "Out_n_About.wav",
    "Pretty_Colors.wav",
    "Jumpin_balls_of_light.wav",
    "Inspiration.wav",
    "Shiny.wav",
    "Pumpin'.wav",
    "WeirdKid.wav",
    "HelloWorld.wav",
    "BubbleTrouble.wav",
    "Fiesta.wav",
    "Dubbulator.wav",
};

// Has the same content as the unused rows of the table, so an unknown slot and an unused one look
// alike to a caller. It is an object of its own with static lifetime because GetSoundTableRow
// returns a reference, which must not point to a temporary.
constexpr TSoundTableRow kEmptyRow{nullptr, 0, 0};

} // namespace

// The reference stays valid for the whole program and may be kept. A caller has to test the name
// for null before building a path from it, since that is the only sign of a slot without a sound:
// slot 5 gives its own unused row, and -1 gives the shared empty row with the same content. Slot
// 67 gives "Bomb Explode\bomb_explode_.wav" with both settings on, which CSoundBankFile::Load
// turns into a search for "bomb_explode_1.ogg" and onwards in that folder, or for
// "bomb_explode_01.ogg" when the first is missing.
const TSoundTableRow& GetSoundTableRow(int nSlot)
{
    // Both ends are tested because the slot is a signed number, and the table is indexed only
    // after both tests pass. The last valid slot is kEffectSlotCount - 1.
    return nSlot >= 0 && nSlot < kEffectSlotCount ? kSoundTable[nSlot] : kEmptyRow;
}

// Null is the answer for a number outside the table, so the caller must test it before using it as
// text: loop 7 gives "Pumpin'.wav", where the apostrophe is part of the file name, while -1 gives
// null. The returned text is a literal that lives as long as the program, so it is not to be freed
// and may be kept.
const char* GetMusicLoopName(int nLoop)
{
    return nLoop >= 0 && nLoop < kMusicLoopCount ? kMusicLoopNames[nLoop] : nullptr;
}

// Splits the effect slots between the two loading steps, so that a slot is filled in one of them
// and skipped in the other. That matters because CSoundBankFile::Load adds to what a slot already
// holds: a plain sound loaded twice would count as two equal variants, and its list would change
// after readers had been shown its length. The answer depends only on the slot number and says
// nothing about whether the sound has been loaded yet.
bool IsStartupSoundSlot(int nSlot)
{
    // A linear search, so the list of startup slots may be in any order. A number that is not
    // listed, including one outside the sound table, runs to the end and gives false without any
    // range check.
    return std::find(std::begin(kStartupSoundSlots), std::end(kStartupSoundSlots), nSlot) !=
           std::end(kStartupSoundSlots);
}
