#pragma once

// The frame of a particle picture test: a session of its own on OpenGL (llvmpipe under xvfb-run), four
// Drobbles without faces, twenty updates in; the test is skipped without a display.
#include "tools/levelshot/LevelShot.h"
#include "tools/levelshot/tests/SessionFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

template <typename TCase> class ParticlePictureSession : public ::testing::TestWithParam<TCase>
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display (xvfb-run -a -s \"-screen 0 1280x720x24\")";
        m_Folders = std::make_unique<TSessionFolders>();
    }

    // A new session, twenty updates in; false (the failure recorded) when it did not start.
    bool StartSession()
    {
        TLevelShotOptions options;
        options.nDrobbles = 4;
        options.bFaces = false;
        m_Session = std::make_unique<CLevelShotSession>(options);
        EXPECT_TRUE(m_Session->IsReady());
        if (!m_Session->IsReady())
            return false;
        m_Session->RunUpdates(20);
        return true;
    }

    std::unique_ptr<TSessionFolders> m_Folders;
    std::unique_ptr<CLevelShotSession> m_Session;
};
