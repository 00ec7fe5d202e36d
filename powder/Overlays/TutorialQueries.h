#pragma once

class CTipTalkBubble;
class CSequencedTalkBubble;
class CTutorialElement;
class CTutorialEnforcer;

// Questions about the tutorial elements of the scene's current round. Each takes the first match in
// list order and gives null (or 0) when there is no scene, no current round or no match.

// The tip bubble linked to the element.
CTipTalkBubble* FindTipTalkBubbleFor(const CTutorialElement* pElement);
// The enforcer of the enforce kind.
CTutorialEnforcer* FindEnforcer(int nEnforceKind);
// The tip bubble that is showing.
CTipTalkBubble* FindActiveTipTalkBubble();
// The sequenced bubble (not a tip bubble) that is showing.
CSequencedTalkBubble* FindActiveSequencedTalkBubble();
// The tip kind of the first HUD tip that is not linked.
int GetUnlinkedHUDTipType();
// The tip kind of the first HUD tip whose linked element is active.
int GetActiveHUDTipType();
