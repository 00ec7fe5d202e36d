#pragma once

class CScoreMove;
class CStunt;

// Where a scene's stunts and score moves go instead of its stunt tracker: tools and tests install one
// on the scene to see what the game reports without the scoring rules acting on it.
class IStuntFeed
{
public:
    virtual ~IStuntFeed() = default;
    virtual void OnStunt(const CStunt& stunt) = 0;
    virtual void OnScoreMove(const CScoreMove& move) = 0;
};
