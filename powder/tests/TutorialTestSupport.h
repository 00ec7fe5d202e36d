#pragma once

#include "powder/Overlays/TutorialElement.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A scene with the default play area (0..1024 by 0..576) whose current round is `round`, and the
// round file's tutorial elements read into and written from it as the round reader does.
class TutorialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = std::make_unique<CGameScene>();
        round = std::make_unique<CGameRound>();
        scene->m_pCurrentRound = round.get();
    }
    void TearDown() override
    {
        scene->m_pCurrentRound = nullptr;
        round.reset();
        scene.reset();
    }

    // Reads the "TutorialElement"s of the document into `round` and links them; false with `error`
    // when an element was refused.
    bool Read(const std::string& xml, std::string& error) { return ReadInto(*round, xml, error); }
    bool Read(const std::string& xml)
    {
        std::string error;
        const bool bOk = Read(xml, error);
        EXPECT_TRUE(bOk) << error;
        return bOk;
    }
    static bool ReadInto(CGameRound& target, const std::string& xml, std::string& error);
    // The level elements of `round` written as the round writer does, inside a "Round" element.
    static std::string Write(const CGameRound& source);

    CTutorialElement& At(int nIndex) { return *round->m_TutorialElements[nIndex]; }
    template <typename TKind> TKind& As(int nIndex) { return static_cast<TKind&>(At(nIndex)); }

    // One "TutorialElement" with the attributes given as text.
    static std::string Element(const std::string& attributes)
    {
        return "<TutorialElement " + attributes + "/>";
    }
    static std::string Document(const std::string& elements) { return "<Round>" + elements + "</Round>"; }

    std::unique_ptr<CGameScene> scene;
    std::unique_ptr<CGameRound> round;
};
