#include "powder/Scene/GameScene.h"
#include "powder/tests/App/AppFixture.h"

namespace
{

// The corner text of a recording or playing clip prints through the game's one text printer from
// (16, 32), blinking with the scene's real time once the clip look has fully switched in. Without a
// font the printer prints nothing but still moves its cursor down a line, which is what is read here.
class ClipIndicatorTest : public AppFixture
{
protected:
    int PrintedLineEnd(int recording, int playing, float vcrAmount, float realTime)
    {
        CGameScene scene;
        scene.m_bRecording = recording;
        scene.m_bPlaying = playing;
        scene.m_fRealTime = realTime;
        manager->m_fVCRAmount = vcrAmount;
        scene.Render();
        CTextPrinter* printer = manager->BeginTextPrinter();
        const int y = printer->m_nY;
        manager->EndTextPrinter(printer);
        return y;
    }
};

TEST_F(ClipIndicatorTest, ShownInTheSecondHalfOfEachSecondOnceTheClipLookIsIn)
{
    struct Case
    {
        int recording, playing;
        float vcrAmount, realTime;
        bool shown;
    };
    const Case cases[] = {
        {1, 0, 1.0f, 3.75f, true},  {0, 1, 1.0f, 0.51f, true},   {1, 1, 1.0f, 0.9f, true},
        {1, 0, 1.0f, 3.25f, false}, {1, 0, 0.99f, 0.75f, false}, {0, 0, 1.0f, 0.75f, false},
    };
    for (const Case& c : cases)
    {
        // A fresh printer each time: the one from the previous case keeps its cursor.
        manager->m_pTextPrinter.reset();
        EXPECT_EQ(c.shown ? 32 + 16 : 0, PrintedLineEnd(c.recording, c.playing, c.vcrAmount, c.realTime))
            << "recording " << c.recording << " playing " << c.playing << " amount " << c.vcrAmount
            << " time " << c.realTime;
    }
}

} // namespace
