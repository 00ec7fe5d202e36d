#pragma once

class CPhysicsStep;
class CThreadWorkManager;

// Held for the length of one game update's physics steps: when the steps hand their passes to the
// worker pool, the workers keep polling between the passes instead of falling asleep in the serial
// stretches and being woken again several times a step. They may sleep once the hold ends.
class CPhysicsUpdateHold
{
public:
    // nBalls: the balls the steps will move.
    CPhysicsUpdateHold(const CPhysicsStep& step, int nBalls);
    ~CPhysicsUpdateHold();
    CPhysicsUpdateHold(const CPhysicsUpdateHold&) = delete;
    CPhysicsUpdateHold& operator=(const CPhysicsUpdateHold&) = delete;

private:
    CThreadWorkManager* m_pPool = nullptr;
};
