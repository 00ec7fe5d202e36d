#pragma once

class CPowderBall;

// A bomb whose pop is scheduled: its light blinks fast and its LED points along its spin direction.
bool IsLitBomb(const CPowderBall& powder);

// The bomb's light for this frame: glow, phase and the LED clip-on (taken on the first call).
void UpdateBombLight(CPowderBall& bomb);

// One-frame LED and thorn particles of a bomb that has an LED clip-on; nothing without one.
void EmitBombLightParticles(CPowderBall& bomb);
