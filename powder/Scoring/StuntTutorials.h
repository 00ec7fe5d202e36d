#pragma once

class CGameScene;
class CSplitDisplayer;
class CStunt;
class CTempSprite;

// The training hooks of a performed stunt: in a training event with no popup open, the stunt a
// training teaches (or one an unsatisfied enforcer waits for) pins its icon to the tutorial popup.
void RunTrainingHooks(CStunt& stunt, const CGameScene& scene, CTempSprite* pIcon,
                      CSplitDisplayer* pSplitDisplayer);

// The round's stunt tutorials are done: the enforcers of the slide, rainy-day and sniper lessons are
// satisfied and the popup that follows them opens at their talk bubbles.
void CompleteStuntTutorials();
