#pragma once

#include <cstdio>

class CGameScene;

// Faces on the shot's Drobbles: each gets a face sized to its body (the shot's Drobbles are smaller
// than the game's face), a prop on top, and the first one talks.
void PutFacesOn(CGameScene& scene);

// Per face: its group, the fitted ball and score, the fit checks made, and whether its group holds to
// a platform top.
void ReportFaces(const CGameScene& scene, std::FILE* pOut);
