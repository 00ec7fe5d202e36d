/*
 * Gives layer code a video with fixed properties and writes its calls as text into a journal owned
 * by the test. Update, SetPlayMode and Pause also run the base class, so the player's state still
 * changes as the base defines it, while opening, decoding and device handling are stubs with fixed
 * results. Because the journal lives outside the player, entries can be read after the player is
 * gone.
 */
#pragma once

// A video player for graphics layers that shows nothing and records the calls made to it, in order:
// the play mode, pauses, the updates with the time they show, and the binding of its planes.

#include "coreengine/Graphics/Video/VideoWrapper.h"

#include <string>
#include <vector>

namespace testkit
{

class RecordingLayerVideo : public CVideoWrapper
{
public:
    // Both pointers are borrowed. The journal may be null, which turns recording off; otherwise it
    // must outlive the player, since the destructor still writes to it.
    RecordingLayerVideo(int width, int height, CTextureHandle* pFrameTexture,
                        std::vector<std::string>* pJournal)
        : m_pFrameTexture(pFrameTexture), m_pJournal(pJournal)
    {
        m_nWidth = width;
        m_nHeight = height;
        // The three values agree: 10 seconds at 30 frames a second make 300 frames.
        m_fDuration = 10.0f;
        m_fFramesPerSecond = 30.0f;
        m_nFrameCount = 300;
    }
    ~RecordingLayerVideo() override { Note("deleted"); }

    int Update(int advance) override
    {
        // Runs before the note, so the time recorded is the one after the update. The base's
        // result is dropped and the caller gets 7 each time.
        CVideoWrapper::Update(advance);
        Note("Update " + std::to_string(advance) + " at " + std::to_string(GetTime()));
        return 7;
    }
    int SetPlayMode(std::uint32_t mode) override
    {
        // Noted before the base acts, so the entry comes ahead of anything the base call might
        // itself add.
        Note("SetPlayMode " + std::to_string(mode));
        return CVideoWrapper::SetPlayMode(mode);
    }
    int Pause() override
    {
        Note("Pause");
        return CVideoWrapper::Pause();
    }
    void BindTextures(CBaseEffect* pEffect) override
    {
        Note(pEffect ? "BindTextures" : "BindTextures without effect");
    }
    CTextureHandle* GetFrameTexture() override { return m_pFrameTexture; }

    int OnResetDevice() override { return 0; }
    void OnLostDevice() override {}
    int RecreateTextures() override { return 1; }
    int CreateTextures() override { return 1; }
    void Render(const RECT*, float) override { Note("Render"); }
    int Open(const String&, const String&, int, int) override { return 1; }
    int Preload(const String&, const String&) override { return 1; }
    void CreateInstance(CVideoWrapper*, int) override {}
    void WaitForDecode(int) override {}
    void Reserved12() override {}
    void Reserved13() override {}
    int DecodeFrame(int) override { return 1; }
    int HasAlpha() override { return 0; }

private:
    void Note(const std::string& entry)
    {
        if (m_pJournal)
            m_pJournal->push_back(entry);
    }

    CTextureHandle* m_pFrameTexture;
    std::vector<std::string>* m_pJournal;
};

} // namespace testkit
