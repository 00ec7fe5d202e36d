#pragma once

// Draws the drawing thread holds back so that several can reach the device as one. Held draws must
// look exactly as if they had been made at once, so everything that could change what they see or
// what they leave behind draws them first: every device call but a creation (state, targets,
// textures, buffers, draws, clears, scenes, presents, resets), every effect operation but a query,
// a texture or surface lock, and a change of the view, projection or camera. Holders live on one
// thread and hold at most one set of draws at a time.

class CHeldDraws
{
public:
    // Draws what is held. The holder is no longer held when this is called.
    virtual void DrawHeld() = 0;

protected:
    ~CHeldDraws() = default;
};

// The holder with draws waiting on this thread, or null.
extern constinit thread_local CHeldDraws* gHeldDraws;

// Draws whatever this thread holds back; called before any of the operations above.
inline void DrawHeldDraws()
{
    if (CHeldDraws* held = gHeldDraws)
    {
        gHeldDraws = nullptr;
        held->DrawHeld();
    }
}

// Makes the holder this thread's, drawing any other holder's draws first.
void HoldDraws(CHeldDraws& holder);
// Forgets the holder without drawing, if it is this thread's: for a holder that ends.
void ForgetHeldDraws(const CHeldDraws& holder);
