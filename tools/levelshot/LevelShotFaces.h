#pragma once

#include <cstdio>

class CGameScene;

// Faces on the shot's Drobbles: each gets the game's face, or one sized to its body where the body is
// too small for it (the Drobbles the shot drops), a prop on top, and the first one talks.
void PutFacesOn(CGameScene& scene);

// Per face: its group, the fitted ball and score, the fit checks made, and whether its group holds to
// a platform top.
void ReportFaces(const CGameScene& scene, std::FILE* pOut);
