// The sound cameras: the per-frame snapshot of the players' cars and view cameras, the camera mix
// chosen on a change of the director's action, and the player and cop car lookups.
#include "audio/snd_camera.h"

#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/sound_framework.h"
#include "audio/sound_state.h"
#include "snd_camera_fixture.h"
#include "support/view_fixture.h"

#include <gtest/gtest.h>

namespace
{
// Builds a car matrix with the heading in row v0 and the position in row v3, leaving the other
// rows as identity. The heading is stored at the length given: (0, 2, 0) stays two units long,
// which lets a test tell a raw direction from a normalised one.
bMatrix4 Placed(const bVector3 &position, const bVector3 &forward)
{
    bMatrix4 m = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    m.v0 = bVector4(forward.x, forward.y, forward.z, 0.0f);
    m.v3 = bVector4(position.x, position.y, position.z, 1.0f);
    return m;
}

// A sound manager whose player-car and cop-car managers hold states made by hand, the player
// views' real cameras, and the sound cameras at their load values.
class SndCameraTest : public testsupport::ViewTableTest
{
  protected:
    // The base class goes first because the views looked up below come from its view table. The
    // managers must be in mSound before a test adds a state, since AddState appends straight to
    // them.
    void SetUp() override
    {
        ViewTableTest::SetUp();
        sndcamtest::ResetSndCamera();
        mSavedSound = g_pJVXSound;
        g_pJVXSound = &mSound;
        mSound.m_pStateMgr[eMM_PLAYERCAR] = Manager(eMM_PLAYERCAR);
        mSound.m_pStateMgr[eMM_COPCAR] = Manager(eMM_COPCAR);
        eGetView(EVIEW_PLAYER1)->pCamera = &mCamera[0];
        eGetView(EVIEW_PLAYER2)->pCamera = &mCamera[1];
    }
    // ExitWorld runs before each delete so that the manager lets go of its states first. The
    // second reset matters as much as the one in SetUp: the snapshot is static and would otherwise
    // keep pointers to this fixture's cameras and to deleted states.
    void TearDown() override
    {
        for (int kind : {eMM_PLAYERCAR, eMM_COPCAR})
        {
            mSound.m_pStateMgr[kind]->ExitWorld();
            delete mSound.m_pStateMgr[kind];
            mSound.m_pStateMgr[kind] = nullptr;
        }
        g_pJVXSound = mSavedSound;
        sndcamtest::ResetSndCamera();
        ViewTableTest::TearDown();
    }
    static CSTATEMGR_Base *Manager(eMAINMAPSTATES kind)
    {
        // A plain base manager is enough for the lookups. The last test swaps in
        // CSTATEMGR_PlayerCar, as it checks what leaving the world does to the snapshot.
        auto *manager = new ("test: manager") CSTATEMGR_Base;
        manager->Initialize(kind);
        return manager;
    }
    // Adds a state to the manager of the given kind, which then holds it, so tests keep the
    // returned pointer but never delete it. A null car leaves the state in the list with nothing
    // attached, a case the updates and lookups have to cope with.
    template <typename State>
    State *AddState(eMAINMAPSTATES kind, JVX_CarState *car)
    {
        auto *state = new ("test: state") State;
        mSound.m_pStateMgr[kind]->AppendState(state);
        state->Setup(0);
        if (car != nullptr)
            state->Attach(car);
        return state;
    }
    // Player i's sound state on its car, the car at position heading forward.
    JVXCar *AddPlayer(int i, const bVector3 &position, const bVector3 &forward = bVector3(1.0f, 0.0f, 0.0f))
    {
        // The index i picks only the car and is not passed to the state, so player 0 has to be
        // added before player 1.
        mCar[i].mMatrix = Placed(position, forward);
        return AddState<JVXCar>(eMM_PLAYERCAR, &mCar[i]);
    }
    // One frame in which the director announced action for player 0's view.
    eCamStates Announce(const char *action)
    {
        // The announcement only leaves the action pending; the update that follows acts on it, and
        // only if player 0 has a car and a camera. The mix returned may therefore be the old one.
        SetNewSndCamAction(Attrib::StringKey(action), EVIEW_PLAYER1);
        SndCamera::UpdateCameras();
        return SndCamera::m_CurCamState[0];
    }

    JVXSound mSound;
    JVXSound *mSavedSound = nullptr;
    Camera mCamera[2];
    JVX_CarState mCar[2] = {JVX_CarState(Sound::CONTEXT_PLAYER, 1), JVX_CarState(Sound::CONTEXT_PLAYER, 2)};
};

TEST_F(SndCameraTest, StartsWithOnePlayerAndTheDefaultMix)
{
    // No update has run yet. One with no player car would bring the count down to 0, as a later
    // test shows.
    EXPECT_EQ(SndCamera::NumPlayers, 1);
    EXPECT_EQ(SndCamera::m_CurCamState[0], DMIX_DEFAULT_CAM);
    EXPECT_EQ(SndCamera::GetCam(0), nullptr);
}

// Runs one update over known cars and cameras and checks the snapshot by hand-worked numbers.
// Player 0 has the detailed values; player 1 shows that the second slot fills and later serves for
// the near-zero speed.
TEST_F(SndCameraTest, TakesEachPlayersCarAndViewCamera)
{
    // Gives the camera an earlier position to move from. It looks along (3, 4, 0), which is 5
    // long, hence the direction (0.6, 0.8, 0) expected below.
    testsupport::ViewTableState::Aim(mCamera[0], bVector3(10.0f, 20.0f, 5.0f), bVector3(13.0f, 24.0f, 5.0f), 0.1f,
                                     100.0f, 0x2000);
    bMatrix4 moved;
    eCreateLookAtMatrix(&moved, bVector3(11.0f, 20.0f, 5.0f), bVector3(14.0f, 24.0f, 5.0f), bVector3(0, 0, 1));
    // The eye goes from x = 10 to x = 11 in 0.5 seconds, so the camera velocity is 1 / 0.5 = 2
    // along x. The target moves by the same amount, which keeps the direction unchanged.
    mCamera[0].SetCameraMatrix(moved, 0.5f);
    JVXCar *first = AddPlayer(0, bVector3(14.0f, 26.0f, 3.0f), bVector3(0.0f, 2.0f, 0.0f));
    mCar[0].mVel0 = bVector3(3.0f, 0.0f, 4.0f);
    JVXCar *second = AddPlayer(1, bVector3(-5.0f, 0.0f, 0.0f));

    SndCamera::UpdateCameras();
    EXPECT_EQ(SndCamera::NumPlayers, 2);
    EXPECT_EQ(SndCamera::m_PLayerCars[0], first);
    EXPECT_EQ(SndCamera::m_PLayerCars[1], second);
    EXPECT_EQ(SndCamera::GetCam(0), &mCamera[0]);
    EXPECT_EQ(SndCamera::GetCam(1), &mCamera[1]);
    const auto near = [](const bVector3 &v, float x, float y, float z)
    {
        EXPECT_NEAR(v.x, x, 1e-4f);
        EXPECT_NEAR(v.y, y, 1e-4f);
        EXPECT_NEAR(v.z, z, 1e-4f);
    };
    near(SndCamera::m_CurCamPos[0], 11.0f, 20.0f, 5.0f);
    near(SndCamera::m_CurCamDir[0], 0.6f, 0.8f, 0.0f);
    // The target's x and y are compared with what the camera itself reports, not with the look-at
    // point (14, 24).
    near(SndCamera::m_CurCamTarget[0], mCamera[0].GetTarget()->x, mCamera[0].GetTarget()->y, 5.0f);
    near(SndCamera::m_v3WorldCamVel[0], 2.0f, 0.0f, 0.0f);
    EXPECT_NEAR(SndCamera::m_NormCamDir[0].x, 0.6f, 1e-4f);
    EXPECT_NEAR(SndCamera::m_AvergeCamDir[0].y, 0.8f, 1e-4f);
    EXPECT_FLOAT_EQ(SndCamera::m_WorldCamPos[0].x, SndCamera::m_CurCamPos[0].x);
    // The averaged position equals the current one after a single update, so the zeros from the
    // reset are not blended in.
    EXPECT_FLOAT_EQ(SndCamera::m_AveragedCamPos[0].y, SndCamera::m_CurCamPos[0].y);

    near(SndCamera::m_v3WorldCarPos[0], 14.0f, 26.0f, 3.0f);
    near(SndCamera::m_v3WorldCarDir[0], 0.0f, 2.0f, 0.0f);
    near(SndCamera::m_v3WorldCarVel[0], 3.0f, 0.0f, 4.0f);
    // Speed is the length of the full 3D velocity: the square root of 9 + 16 is 5, with the
    // vertical part counted.
    EXPECT_FLOAT_EQ(SndCamera::m_WorldCarVel[0], 5.0f);
    EXPECT_FLOAT_EQ(SndCamera::m_WorldCarPos[0].x, 14.0f);
    EXPECT_FLOAT_EQ(SndCamera::m_WorldCarPos[0].y, 26.0f);
    // The centred position is the car relative to the camera: 14 - 11 = 3 and 26 - 20 = 6.
    EXPECT_NEAR(SndCamera::m_CenteredCarPos[0].x, 3.0f, 1e-4f);
    EXPECT_NEAR(SndCamera::m_CenteredCarPos[0].y, 6.0f, 1e-4f);
    EXPECT_FLOAT_EQ(SndCamera::m_NormCarDir[0].x, 0.0f);
    EXPECT_FLOAT_EQ(SndCamera::m_NormCarDir[0].y, 1.0f);

    // A car all but standing still has no speed.
    mCar[1].mVel0 = bVector3(1e-6f, 0.0f, 0.0f);
    SndCamera::UpdateCameras();
    // The speed must come out as a real zero here, since this comparison allows a few float steps
    // and would reject 1e-6.
    EXPECT_FLOAT_EQ(SndCamera::m_WorldCarVel[1], 0.0f);
}

TEST_F(SndCameraTest, APlayerCountsWithACarAndIsTakenWithACamera)
{
    // No state, then a state without a car: nobody counts.
    SndCamera::UpdateCameras();
    EXPECT_EQ(SndCamera::NumPlayers, 0);
    // An id no player can have, so the check after the call shows that a lookup that finds nobody
    // leaves it alone.
    int id = 7;
    const bVector3 origin(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(GetClosestPlayerCar(&origin, false, id), nullptr);
    EXPECT_EQ(id, 7);
    JVXCar *idle = AddState<JVXCar>(eMM_PLAYERCAR, nullptr);
    SndCamera::UpdateCameras();
    EXPECT_EQ(SndCamera::NumPlayers, 0);
    // The state is recorded in its slot even without a car, so a filled slot doesn't mean a
    // counted player.
    EXPECT_EQ(SndCamera::m_PLayerCars[0], idle);

    // A car but no camera in its view: counted, its snapshot left as it was.
    idle->Attach(&mCar[0]);
    mCar[0].mMatrix = Placed(bVector3(50.0f, 0.0f, 0.0f), bVector3(1.0f, 0.0f, 0.0f));
    eGetView(EVIEW_PLAYER1)->pCamera = nullptr;
    // A mix other than the default, so that a wrong copy into the previous state, or an action
    // taken too early, would show.
    SndCamera::m_CurCamState[0] = DMIX_KRZ_INCAR_CAM;
    SetNewSndCamAction(Attrib::StringKey("CDActionIce"), EVIEW_PLAYER1);
    SndCamera::UpdateCameras();
    EXPECT_EQ(SndCamera::NumPlayers, 1);
    EXPECT_EQ(SndCamera::GetCam(0), nullptr);
    EXPECT_FLOAT_EQ(SndCamera::m_v3WorldCarPos[0].x, 0.0f);
    EXPECT_EQ(SndCamera::m_PrevCamState[0], DMIX_DEFAULT_CAM);
    EXPECT_EQ(SndCamera::m_CurCamState[0], DMIX_KRZ_INCAR_CAM) << "the action waits for a camera";

    eGetView(EVIEW_PLAYER1)->pCamera = &mCamera[0];
    // Nothing is announced again: the action left pending by the update without a camera takes
    // effect now, and the old mix moves to the previous state.
    SndCamera::UpdateCameras();
    EXPECT_FLOAT_EQ(SndCamera::m_v3WorldCarPos[0].x, 50.0f);
    EXPECT_EQ(SndCamera::m_PrevCamState[0], DMIX_KRZ_INCAR_CAM);
    EXPECT_EQ(SndCamera::m_CurCamState[0], DMIX_KRZ_NIS_CAM);
    // Player 1 has no camera of its own: player 0's serves.
    EXPECT_EQ(SndCamera::GetCam(1), &mCamera[0]);
    // An index below the range falls back to player 0's camera as well.
    EXPECT_EQ(SndCamera::GetCam(-1), &mCamera[0]);
}

// Each row sets a starting mix, announces an action and checks the mix chosen. The drive action
// goes by the point of view: 0, 1 and anything else, including -1, give three different mixes. The
// track-car action goes by health, and 1e-6 still counts as alive. An action without a rule keeps
// the starting mix.
TEST_F(SndCameraTest, ANewActionChoosesTheCameraMix)
{
    struct Case
    {
        const char *action;
        int pov;
        float health;
        eCamStates from, expect;
    };
    const Case cases[] = {
        {"CDActionDrive", 0, 1.0f, DMIX_KRZ_NIS_CAM, DMIX_KRZ_BUMPER_CAM},
        {"CDActionDrive", 1, 1.0f, DMIX_KRZ_NIS_CAM, DMIX_KRZ_INCAR_CAM},
        {"CDActionDrive", 2, 0.0f, DMIX_KRZ_NIS_CAM, DMIX_DEFAULT_CAM},
        {"CDActionDrive", -1, 1.0f, DMIX_KRZ_NIS_CAM, DMIX_DEFAULT_CAM},
        {"CDActionTrackCar", 0, 0.0f, DMIX_DEFAULT_CAM, DMIX_KRZ_COLLISION_CAM},
        {"CDActionTrackCar", 1, 1e-6f, DMIX_DEFAULT_CAM, DMIX_KRZ_JUMP_CAM},
        {"CDActionTrackCar", 0, 1.0f, DMIX_DEFAULT_CAM, DMIX_KRZ_JUMP_CAM},
        {"CDActionIce", 0, 0.0f, DMIX_DEFAULT_CAM, DMIX_KRZ_NIS_CAM},
        {"CDActionNobodyKnows", 0, 0.0f, DMIX_KRZ_INCAR_CAM, DMIX_KRZ_INCAR_CAM},
        {"", 0, 0.0f, DMIX_KRZ_BUMPER_CAM, DMIX_KRZ_BUMPER_CAM},
    };
    JVXCar *player = AddPlayer(0, bVector3(0.0f, 0.0f, 0.0f));
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << '"' << c.action << "\" pov " << c.pov << " health " << c.health);
        // Makes every row a change of action. Without it the second drive row would repeat the
        // first one's action and not be evaluated.
        SndCamera::m_CamAction[0] = Attrib::StringKey("CDActionBefore");
        SndCamera::m_CurCamState[0] = c.from;
        player->m_PovType = c.pov;
        mCar[0].mHealth = c.health;
        EXPECT_EQ(Announce(c.action), c.expect);
        // The previous state takes the starting mix even in the rows where the mix stays the same.
        EXPECT_EQ(SndCamera::m_PrevCamState[0], c.from);
        EXPECT_EQ(SndCamera::m_CamAction[0], Attrib::StringKey(c.action));
    }
}

// Health and point of view are read only at the moment the action changes. Altering them under a
// running action has no effect until a different one is announced.
TEST_F(SndCameraTest, TheSameActionIsNotEvaluatedAgain)
{
    JVXCar *player = AddPlayer(0, bVector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Announce("CDActionTrackCar"), DMIX_KRZ_JUMP_CAM);
    mCar[0].mHealth = 0.0f; // wrecked while the same action runs
    EXPECT_EQ(Announce("CDActionTrackCar"), DMIX_KRZ_JUMP_CAM);
    SndCamera::UpdateCameras();
    EXPECT_EQ(SndCamera::m_CurCamState[0], DMIX_KRZ_JUMP_CAM);

    player->m_PovType = 1;
    EXPECT_EQ(Announce("CDActionDrive"), DMIX_KRZ_INCAR_CAM);
    player->m_PovType = 0;
    EXPECT_EQ(Announce("CDActionDrive"), DMIX_KRZ_INCAR_CAM);
    EXPECT_EQ(Announce("CDActionTrackCar"), DMIX_KRZ_COLLISION_CAM) << "a change evaluates the wreck";
}

TEST_F(SndCameraTest, OnlyThePlayerViewsAnnounceActions)
{
    AddPlayer(0, bVector3(0.0f, 0.0f, 0.0f));
    AddPlayer(1, bVector3(10.0f, 0.0f, 0.0f));
    for (EVIEW_ID view : {EVIEW_NONE, EVIEW_FLAILER, EVIEW_PLAYER1_RVM, EVIEW_QUADRANT_TOP_LEFT})
    {
        SCOPED_TRACE(view);
        SetNewSndCamAction(Attrib::StringKey("CDActionIce"), view);
        SndCamera::UpdateCameras();
        for (int i = 0; i < SndCamera::kMaxPlayers; ++i)
        {
            // Checks that the announcement was dropped, not just left waiting. The accepted one
            // for player 2 comes after this loop because it would fill a slot.
            EXPECT_TRUE(SndCamera::m_NewCamAction[i].IsEmpty());
            EXPECT_EQ(SndCamera::m_CurCamState[i], DMIX_DEFAULT_CAM);
        }
    }
    SetNewSndCamAction(Attrib::StringKey("CDActionIce"), EVIEW_PLAYER2);
    SndCamera::UpdateCameras();
    EXPECT_EQ(SndCamera::m_CurCamState[0], DMIX_DEFAULT_CAM);
    EXPECT_EQ(SndCamera::m_CurCamState[1], DMIX_KRZ_NIS_CAM);
}

TEST_F(SndCameraTest, TheClosestPlayerCar)
{
    // One player: always player 0, however far.
    AddPlayer(0, bVector3(100.0f, 0.0f, 0.0f));
    SndCamera::UpdateCameras();
    ASSERT_EQ(SndCamera::NumPlayers, 1);
    // Player 0's car is 1100 from here and player 1's, added later, is 900.
    const bVector3 far(-1000.0f, 0.0f, 0.0f);
    // Starts at the wrong player, so the 0 checked below must have been written by the call.
    int id = 1;
    EXPECT_EQ(GetClosestPlayerCar(&far, false, id), &mCar[0]);
    EXPECT_EQ(id, 0);
    id = 1;
    EXPECT_EQ(GetClosestPlayerCar(&far, true, id), &mCar[0]);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(GetClosestPlayerCar(&far), &mCar[0]);

    // Two players: the second only when strictly closer, by car or by camera.
    AddPlayer(1, bVector3(-100.0f, 0.0f, 0.0f));
    // The cameras are placed to reverse the answer the cars give: from the far point camera 0 is
    // 800 away and camera 1 is 1300.
    testsupport::ViewTableState::Aim(mCamera[0], bVector3(-200.0f, 0.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f), 0.1f,
                                     100.0f, 0x2000);
    testsupport::ViewTableState::Aim(mCamera[1], bVector3(300.0f, 0.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f), 0.1f, 100.0f,
                                     0x2000);
    SndCamera::UpdateCameras();
    ASSERT_EQ(SndCamera::NumPlayers, 2);
    EXPECT_EQ(GetClosestPlayerCar(&far, false, id), &mCar[1]);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(GetClosestPlayerCar(&far, true, id), &mCar[0]) << "player 0's camera is nearer";
    EXPECT_EQ(id, 0);
    // The short form measures by car; by camera it would have given player 0.
    EXPECT_EQ(GetClosestPlayerCar(&far), &mCar[1]);
    const bVector3 between(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(GetClosestPlayerCar(&between, false, id), &mCar[0]) << "a tie is player 0's";
    EXPECT_EQ(id, 0);
}

// The point is 8 from the first car and 2 from the second. Radius 9 takes in both, 8 only the
// second, and 2 neither, because a distance equal to the radius is outside.
TEST_F(SndCameraTest, CarsWithinARadius)
{
    JVXCar *first = AddPlayer(0, bVector3(0.0f, 0.0f, 0.0f));
    JVXCar *second = AddPlayer(1, bVector3(10.0f, 0.0f, 0.0f));
    SndCamera::UpdateCameras();
    bVector3 point(8.0f, 0.0f, 0.0f);
    EXPECT_EQ(GetPlayerCarInRadius(point, 9.0f), first) << "the first player in order, not the nearest";
    EXPECT_EQ(GetPlayerCarInRadius(point, 8.0f), second) << "strictly closer";
    EXPECT_EQ(GetPlayerCarInRadius(point, 2.0f), nullptr);
    bVector3 onCar(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(GetPlayerCarInRadius(onCar, 1e-6f), first);
    // Lowers the count by hand while slot 1 stays filled. The second car is still only 2 away, so
    // the null shows that the count limits the search.
    SndCamera::NumPlayers = 1;
    EXPECT_EQ(GetPlayerCarInRadius(point, 8.0f), nullptr) << "only counted players";

    EXPECT_FALSE(IsCarInRadius(nullptr, &point, 100.0f));
    EXPECT_TRUE(IsCarInRadius(&mCar[1], &point, 2.5f));
    EXPECT_FALSE(IsCarInRadius(&mCar[1], &point, 2.0f));
}

TEST_F(SndCameraTest, TheCopCarTakenIsTheLastInRangeNotTheNearest)
{
    EXPECT_EQ(GetClosestCopCarToCamera(), nullptr);
    AddPlayer(0, bVector3(0.0f, 0.0f, 0.0f));
    SndCamera::UpdateCameras();
    // Four cops for one rule each: one close by, one far but in range, one just out of range and
    // one without its car. 30000 along y is accepted and 32767 along z is not.
    JVX_CarState near(Sound::CONTEXT_COP, 10), farther(Sound::CONTEXT_COP, 11), outOfRange(Sound::CONTEXT_COP, 12),
        detached(Sound::CONTEXT_COP, 13);
    near.mMatrix = Placed(bVector3(5.0f, 0.0f, 0.0f), bVector3(1.0f, 0.0f, 0.0f));
    farther.mMatrix = Placed(bVector3(0.0f, 30000.0f, 0.0f), bVector3(1.0f, 0.0f, 0.0f));
    outOfRange.mMatrix = Placed(bVector3(0.0f, 0.0f, 32767.0f), bVector3(1.0f, 0.0f, 0.0f));
    detached.mMatrix = Placed(bVector3(1.0f, 0.0f, 0.0f), bVector3(1.0f, 0.0f, 0.0f));
    AddState<JVXCopCar>(eMM_COPCAR, nullptr);
    EXPECT_EQ(GetClosestCopCarToCamera(), nullptr) << "no cop attached";
    AddState<JVXCopCar>(eMM_COPCAR, &near);
    EXPECT_EQ(GetClosestCopCarToCamera(), &near);
    AddState<JVXCopCar>(eMM_COPCAR, &farther);
    AddState<JVXCopCar>(eMM_COPCAR, &outOfRange);
    // Added last and placed very close, so it would be the one returned if a state that has lost
    // its car still counted.
    AddState<JVXCopCar>(eMM_COPCAR, &detached)->Detach();
    EXPECT_EQ(GetClosestCopCarToCamera(), &farther);

    g_pJVXSound = nullptr;
    EXPECT_EQ(GetClosestCopCarToCamera(), nullptr);
    // Puts the fixture's manager back so that teardown runs with it in place.
    g_pJVXSound = &mSound;
}
} // namespace

// The player-car states go when the world is left; the snapshot must not keep pointing at them.
TEST_F(SndCameraTest, LeavingTheWorldForgetsThePlayerCars)
{
    // The base manager has no states yet, so it can go without ExitWorld. Its replacement sits in
    // the same slot, where TearDown will find and delete it.
    delete mSound.m_pStateMgr[eMM_PLAYERCAR];
    auto *players = new ("test: player cars") CSTATEMGR_PlayerCar;
    players->Initialize(eMM_PLAYERCAR);
    mSound.m_pStateMgr[eMM_PLAYERCAR] = players;
    AddPlayer(0, bVector3(0.0f, 0.0f, 0.0f));
    SndCamera::UpdateCameras();
    ASSERT_NE(SndCamera::m_PLayerCars[0], nullptr);

    // No update follows, so ExitWorld itself has to clear the slot, and both lookups below must
    // cope with the state left behind. TearDown calls ExitWorld again on the emptied manager.
    players->ExitWorld();
    EXPECT_EQ(SndCamera::m_PLayerCars[0], nullptr);
    bVector3 here(0.0f, 0.0f, 0.0f);
    int id = 0;
    EXPECT_EQ(GetClosestPlayerCar(&here, false, id), nullptr);
    EXPECT_EQ(GetPlayerCarInRadius(here, 10.0f), nullptr);
}
