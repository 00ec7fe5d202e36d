#pragma once

#include <cstdio>
#include <vector>

class CGameScene;
class CPowderGroup;

// Faces on the shot's Drobbles: each gets the game's face, or one sized to its body where the body is
// too small for it (the Drobbles the shot drops), a prop on top, and the first one talks.
void PutFacesOn(CGameScene& scene);

// The same for the bodies that come in during a run, as the game's spawning gives them faces (a body the
// spawning gave a face gets the prop and, when none talks yet, the line): each body is offered a face
// once, at the game's size or its body's, so a face the game gives up stays off (the report shows it).
class CArrivingFaces
{
public:
    void DressNewcomers(CGameScene& scene);

private:
    std::vector<const CPowderGroup*> m_Offered;
    bool m_bTalking = false;
};

// Per face: its group, its size, the fitted ball and score, the fit checks made, and whether its group holds
// to a platform top.
void ReportFaces(const CGameScene& scene, std::FILE* pOut);
