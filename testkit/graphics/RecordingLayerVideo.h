#pragma once

// A video player for graphics layers that shows nothing and records the calls made to it, in order.

#include "coreengine/Graphics/Render/LayerVideo.h"

#include <string>
#include <vector>

namespace testkit
{

class RecordingLayerVideo : public CLayerVideo
{
public:
    RecordingLayerVideo(int width, int height, CTextureHandle* pFrameTexture,
                        std::vector<std::string>* pJournal)
        : m_nWidth(width), m_nHeight(height), m_pFrameTexture(pFrameTexture), m_pJournal(pJournal)
    {
    }
    ~RecordingLayerVideo() override { Note("deleted"); }

    int SetTime(float seconds) override
    {
        Note("SetTime " + std::to_string(seconds));
        return 1;
    }
    int Update(int advance) override
    {
        Note("Update " + std::to_string(advance));
        return 7;
    }
    int SetPlayMode(unsigned mode) override
    {
        Note("SetPlayMode " + std::to_string(mode));
        return 1;
    }
    int Pause() override
    {
        Note("Pause");
        return 1;
    }
    int BindTextures(CBaseEffect* pEffect) override
    {
        Note(pEffect ? "BindTextures" : "BindTextures without effect");
        return 1;
    }
    int GetWidth() override { return m_nWidth; }
    int GetHeight() override { return m_nHeight; }
    CTextureHandle* GetFrameTexture() override { return m_pFrameTexture; }

private:
    void Note(const std::string& entry)
    {
        if (m_pJournal)
            m_pJournal->push_back(entry);
    }

    int m_nWidth;
    int m_nHeight;
    CTextureHandle* m_pFrameTexture;
    std::vector<std::string>* m_pJournal;
};

} // namespace testkit
