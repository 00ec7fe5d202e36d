#pragma once

#include "LiveGroupFixture.h"

#include "powder/Bodies/ActionModes.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Player/PlayerController.h"
#include "testkit/game/RecordingClipGameLink.h"
#include "testkit/game/RecordingControllerSeams.h"
#include "testkit/game/RecordingGameManager.h"
#include "testkit/game/RecordingScoringSeams.h"
#include "testkit/game/ScriptedInput.h"

#include <memory>
#include <vector>

// One player controller of a stepped scene holding a ready Drobble on the ground, with the game
// manager, the controller's seams and the scene's sprites and lines recorded, and the player's input
// scripted. The test moves the scene clock itself: Update(t) runs one game update at scene time t.
class ControllerTest : public LiveGroupTest
{
protected:
    static constexpr float kStart = 10.0f;

    void SetUp() override
    {
        LiveGroupTest::SetUp();
        // After the scene: a scene made while a game runs would read the event's colour file.
        m_pManager = std::make_unique<CRecordingGameManager>();
        Scene().m_fSceneTime = kStart;
        controller = new CPlayerController(0, kAnyColor);
        Scene().m_apControllers[0] = controller;
        Scene().m_nControllers = 1;
        group = Drobble(D3DXVECTOR2(500.0f, 300.0f));
        controller->SelectGroup(group, 1);
        controller->m_vAnchor = group->m_vCentre;
        input.Start(Manager());
    }
    void TearDown() override
    {
        Scene().m_pRecorder = nullptr;
        LiveGroupTest::TearDown();
        m_pManager.reset();
    }

    CRecordingGameManager& Manager() { return *m_pManager; }

    // A ready Drobble on the ground at the point.
    CPowderGroup* Drobble(const D3DXVECTOR2& vAt, int nColor = 0)
    {
        CPowderGroup* pGroup = world->AddDrobble(vAt);
        pGroup->m_Powders[0]->m_nColorID = nColor;
        pGroup->UpdateCenterAndVelocity();
        pGroup->UpdateBoundingRadius();
        pGroup->m_bReady = 1;
        return pGroup;
    }

    // One game update at scene time t with the scripted input of this update; the controller comes
    // after the update's eight physics steps.
    void Update(float t)
    {
        Scene().m_dwStepCounter += kDefaultSubsteps;
        Scene().m_fSceneTime = t;
        Scene().m_fRealTime = t;
        input.BeginUpdate(Manager(), m_nUpdate);
        ++Manager().m_nFrameCount;
        controller->Update();
        input.EndUpdate(Manager(), m_nUpdate);
        ++m_nUpdate;
    }
    // Updates at kStart + each offset.
    void UpdateAt(std::initializer_list<float> offsets)
    {
        for (float fOffset : offsets)
            Update(kStart + fOffset);
    }
    int NextUpdate() const { return m_nUpdate; }

    // Aims the cursor along the direction (the controller's aim follows at its next update).
    void Aim(const D3DXVECTOR2& vDirection)
    {
        controller->m_vCursorOffset = D3DXVECTOR2(vDirection.x, -vDirection.y) * kCursorReach;
        controller->m_vCursor = controller->m_vAnchor + vDirection * kCursorReach;
        controller->m_vAimDir = vDirection;
    }

    // The scene records into a recorder the fixture owns.
    CEventRecorder& Record()
    {
        recorder = std::make_unique<CEventRecorder>(0, 0);
        recorder->StartRecording();
        Scene().m_pRecorder = recorder.get();
        Scene().m_bRecording = 1;
        Scene().m_bPlaying = 0;
        return *recorder;
    }
    // The scene plays the recorder back from its start.
    void PlayBack(CEventRecorder& clip)
    {
        Scene().m_pRecorder = &clip;
        Scene().m_bRecording = 0;
        Scene().m_bPlaying = 1;
        Scene().m_dwStepCounter = Scene().m_dwClipBase;
        clip.StartPlayback();
    }
    // The recorded events of the type, in order.
    std::vector<CRecorderEvent> EventsOf(std::uint32_t dwType) const
    {
        std::vector<CRecorderEvent> events;
        for (const CRecorderEvent& event : recorder->m_Events)
        {
            if (event.GetType() == dwType)
                events.push_back(event);
        }
        return events;
    }

    CRecordingControllerPresentation presentation;
    CRecordingControllerFrontEnd frontEnd;
    CRecordingControllerBillboard billboards;
    CRecordingStuntSprites sprites;
    CRecordingStuntLines lines;
    CRecordingClipGameLink link;
    CScriptedInput input;
    std::unique_ptr<CEventRecorder> recorder;
    // Owned by the scene.
    CPlayerController* controller = nullptr;
    CPowderGroup* group = nullptr;

private:
    std::unique_ptr<CRecordingGameManager> m_pManager;
    int m_nUpdate = 0;
};
