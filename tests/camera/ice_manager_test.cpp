/*
 * Checks how the manager decides which camera track plays, and the services around that choice.
 * Resolve turns the scene directory into camera groups, chunks fill groups with tracks, and
 * ChooseCameraPlaybackTrack then picks from the running scene, a generic request or a replay, in
 * that order. The tests also cover the clock, the overlays, the pick of a scene's best opening
 * shot and the event tags of a skipped scene. Nearly all of this goes through the global manager
 * and other globals, so the fixture's save and restore steps must enclose each test.
 */
#include "camera/ice_manager.h"

#include "base/string_hash.h"
#include "camera/ice_mover.h"
#include "ice_fixture.h"
#include "main/event_queue.h"
#include "support/view_fixture.h"
#include "ui/feng.h"

#include "support/feng_queue_rig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace icetest;
using testsupport::IceCameraSetChunk;
using testsupport::IceTrackDesc;

namespace
{
// Joins the cinematic state with the view table. Tear-down undoes set-up in reverse, so events are
// reset and the manager restored before the view table is put back.
class IceManagerTest : public ::testing::Test, protected IceState, protected testsupport::ViewTableState
{
  protected:
    void SetUp() override
    {
        Save();
        SaveIce();
        EventManager::Init();
        // The view borrows a camera owned by the fixture, which therefore outlives every use of it
        // within a test body.
        eGetView(EVIEW_PLAYER1)->pCamera = &camera;
    }
    void TearDown() override
    {
        EventManager::Reset();
        RestoreIce();
        Restore();
    }
    // A directory of scenes named by their first scene file.
    void Directory(std::initializer_list<const char *> files)
    {
        directory = std::make_unique<AnimDirectory>();
        // Everything the loop below does not fill has to read as zero, including the rest of each
        // name entry.
        memset(directory.get(), 0, sizeof(AnimDirectory));
        unsigned int i = 0;
        for (const char *file : files)
        {
            strncpy(directory->mAnimFileNameTable[i], file, AnimDirectory::kFileNameLength);
            // Scene i gets the hash 1000 + i, and the last value ties it to file name i. Tests can
            // thus work out a scene's handle from its place in the list.
            directory->mAnimSceneLoadInfo[i] = {1000u + i, 0, 0, 1, static_cast<uint8_t>(i)};
            ++i;
        }
        directory->mAnimSceneCount = i;
        directory->mAnimFileCount = i;
        TheAnimDirectory = directory.get();
    }
    // No playback track gives an empty string, which lets a case table write "nothing plays" as
    // "".
    static std::string PlaybackName()
    {
        const ICETrack *t = TheICEManager.GetPlaybackTrack();
        return t != nullptr ? t->Name : "";
    }

    Camera camera;
    std::unique_ptr<AnimDirectory> directory;
};

TEST_F(IceManagerTest, ResolveRegistersAGroupForEverythingThatCanHaveTracks)
{
    // The handles run from 1000 to 1005 in this order. The first and last are NIS scenes, with
    // different folder separators and letter case; the second is an FMV; the three between them
    // get no NIS group.
    Directory({"NIS\\NIS_Intro01_A.BUN", "FMV_Movie1.BUN", "replay_Cut.BUN", "CLIP_Show.BUN", "Replay_B.BUN",
               "nis/Bust_Cops_B.BUN"});
    Load(IceCameraSetChunk(eDCE_NIS, {{1000u, {KeysAt("Track 0", {0.0f})}}})); // before Resolve
    TheICEManager.Resolve();
    EXPECT_EQ(TheICEManager.nNisCameras, 2);
    EXPECT_NE(TheICEManager.GetNisCameraGroup(1000u), nullptr);
    EXPECT_EQ(TheICEManager.GetNisCameraGroup(1000u)->NumTracks, 1) << "the loaded group is found again";
    EXPECT_NE(TheICEManager.GetNisCameraGroup(1005u), nullptr);
    EXPECT_EQ(TheICEManager.nFmvCameras, 1);
    EXPECT_NE(TheICEManager.GetFmvCameraGroup(1001u), nullptr);
    for (unsigned int none : {1001u, 1002u, 1003u, 1004u})
        EXPECT_EQ(TheICEManager.GetNisCameraGroup(none), nullptr) << none;
    // The replay groups come from a fixed set of categories: the two replay files in the directory
    // add nothing to the six.
    EXPECT_EQ(TheICEManager.nReplayCameras, 6);
    for (const char *category : {"NOS", "Jump", "Speed", "Corner", "Burnout", "PowerSlide"})
        EXPECT_NE(TheICEManager.GetReplayCameraGroup(bStringHash(category)), nullptr) << category;
    EXPECT_EQ(TheICEManager.nGenericCameras, 2);
    EXPECT_EQ(TheICEManager.pGenericCameras[0].Handle, bStringHash("Cinematics"));
    EXPECT_EQ(TheICEManager.pGenericCameras[1].Handle, bStringHash("Debug"));
    TheICEManager.Resolve();
    EXPECT_EQ(TheICEManager.nNisCameras, 2) << "a second world start adds nothing";

    char word[16];
    ICE::GetNameOfSceneHash(1000u, word, sizeof(word));
    EXPECT_STREQ(word, "Intro01");
    // Room for four characters means three letters and the terminator, so "Intro01" is cut to
    // "Int".
    ICE::GetNameOfSceneHash(1000u, word, 4);
    EXPECT_STREQ(word, "Int") << "bounded by the caller's buffer";
    ICE::GetNameOfSceneHash(77u, word, sizeof(word));
    EXPECT_STREQ(word, "");
}

TEST_F(IceManagerTest, FullGroupTablesRefuseNewGroups)
{
    // Distinct handles are needed to fill the table, because adding a known handle returns the
    // group that exists. That search also has to come before the check for room, or the lookup of
    // 100 below would fail once the table is full.
    for (int i = 0; i < ICEManager::kMaxFmvCameras; ++i)
        ASSERT_NE(TheICEManager.AddCameraGroup(eDCE_FMV, 100u + i), nullptr);
    EXPECT_EQ(TheICEManager.AddCameraGroup(eDCE_FMV, 999u), nullptr);
    EXPECT_NE(TheICEManager.AddCameraGroup(eDCE_FMV, 100u), nullptr) << "an existing handle is still found";
    EXPECT_EQ(TheICEManager.AddCameraGroup(eDCE_NOCONTEXT, 1u), nullptr);
}

TEST_F(IceManagerTest, PlaybackComesFromTheSceneThenAGenericRequestThenAReplay)
{
    Load(IceCameraSetChunk(eDCE_NIS, {{5u, {KeysAt("Track 0", {0.0f}), KeysAt("Track 1", {0.0f})}}}));
    Load(IceCameraSetChunk(eDCE_GENERIC, {{bStringHash("Cinematics"), {KeysAt("Jump", {0.0f}, 3.0f)}}}));
    Load(IceCameraSetChunk(eDCE_REPLAY, {{bStringHash("Burnout"), {KeysAt("Burn", {0.0f}, 2.0f)}}}));
    ICEAnchor anchor; // a standing burnout: its tracks are taken without the cut test
    anchor.mRPM = 4000.0f;
    anchor.mForwardSlip = 20.0f;
    // The mover is what links the anchor to the replay choice. It keeps the pointer, so the
    // changes made to the anchor inside the loop count without building a new mover.
    ICEMover mover(EVIEW_PLAYER1, &anchor);
    SetClock(1.5f);
    struct Case
    {
        const char *name;
        unsigned int scene; // 0: none plays
        const char *request;
        bool burnout;
        const char *played; // "" for none
    };
    // Request and burnout stay set in the first two cases, to show that a running scene shuts both
    // out, even scene 6, which has no tracks. In the fourth case the group exists but has no track
    // "Fall", so the choice moves on to the replay.
    const Case cases[] = {
        {"the scene's track by number", 5u, "Jump", true, "Track 1"},
        {"a scene without tracks: nothing else", 6u, "Jump", true, ""},
        {"a generic request", 0u, "Jump", true, "Jump"},
        {"a request for a missing track: a replay", 0u, "Fall", true, "Burn"},
        {"nothing scores", 0u, "", false, ""},
    };
    for (const Case &c : cases)
    {
        TestScene scene(c.scene, 1);
        // The activity exists just for the cases with a scene. Being declared after the scene, it
        // is destroyed before the scene it points to.
        std::unique_ptr<TestNIS> nis;
        if (c.scene != 0)
            nis = std::make_unique<TestNIS>(&scene);
        TheICEManager.SetGenericCameraToPlay(c.request[0] != '\0' ? "Cinematics" : "", c.request);
        anchor.mRPM = c.burnout ? 4000.0f : 0.0f;
        anchor.mForwardSlip = c.burnout ? 20.0f : 0.0f;
        EXPECT_EQ(TheICEManager.ChooseCameraPlaybackTrack(), c.played[0] != '\0') << c.name;
        EXPECT_EQ(PlaybackName(), c.played) << c.name;
        // A scene's track is left out here; the generic and replay tracks must have Start set to
        // the clock at the moment of choice, so that they begin at parameter 0.
        if (c.scene == 0 && c.played[0] != '\0')
        {
            EXPECT_FLOAT_EQ(TheICEManager.GetPlaybackTrack()->Start, 1.5f) << c.name << ": started on the clock";
        }
    }
}

TEST_F(IceManagerTest, AGenericRequestKeepsTheWholeTrackName)
{
    // The longer name has exactly 16 characters and the other is its first 11. The pair shows both
    // that the last character survives and that a common beginning is not taken for a match.
    Load(IceCameraSetChunk(eDCE_GENERIC, {{bStringHash("Cinematics"),
                                           {KeysAt("CopChaseFinale16", {0.0f}, 1.0f), KeysAt("CopChaseFin", {0.0f})}}}));
    TheICEManager.SetGenericCameraToPlay("Cinematics", "CopChaseFinale16");
    EXPECT_TRUE(TheICEManager.IsGenericCameraPlaying());
    ICETrack *track = TheICEManager.ChooseGenericCamera();
    ASSERT_NE(track, nullptr);
    EXPECT_STREQ(track->Name, "CopChaseFinale16");
    TheICEManager.SetGenericCameraToPlay("Cinematics", "CopChaseFinale16 and more");
    EXPECT_STREQ(TheICEManager.GetGenericTrackName(), "CopChaseFinale16") << "bounded and terminated";
    TheICEManager.SetGenericCameraToPlay("Cinematics", "CopChaseFin");
    EXPECT_STREQ(TheICEManager.ChooseGenericCamera()->Name, "CopChaseFin") << "compared in full, not as a prefix";
    TheICEManager.SetGenericCameraToPlay("", "");
    EXPECT_FALSE(TheICEManager.IsGenericCameraPlaying());
    EXPECT_EQ(TheICEManager.ChooseGenericCamera(), nullptr);
}

TEST_F(IceManagerTest, TheClockRunsOnWorldOrRealTime)
{
    // Timers count 4000 ticks to the second, so 8000 is 2 s and 2000 is 0.5 s. The different
    // values tell which timer was read; a fresh manager uses world time.
    WorldTimer = Timer(8000);
    RealTimer = Timer(2000);
    EXPECT_FLOAT_EQ(TheICEManager.GetTimerSeconds(), 2.0f);
    TheICEManager.SetUseRealTime(true);
    EXPECT_FLOAT_EQ(TheICEManager.GetTimerSeconds(), 0.5f);
}

TEST_F(IceManagerTest, AnOverlayIsReplacedOnlyOnceHidden)
{
    ASSERT_EQ(cFEng::mInstance, nullptr);
    ICE::ShowOverlay(1); // no front end yet: the package is not pushed
    EXPECT_EQ(ICE::gOverlay, 1);
    ICE::ShowOverlay(2);
    EXPECT_EQ(ICE::gOverlay, 1) << "ignored while 1 is up";
    // Without a front end the hide cannot finish, so the number stays and 0x80 is added as a mark:
    // 0x01 becomes 0x81. An overlay marked like this may be replaced, as the next call shows.
    ICE::HideOverlay();
    EXPECT_EQ(ICE::gOverlay, 0x81) << "the pending push is marked for hiding";
    ICE::ShowOverlay(2);
    EXPECT_EQ(ICE::gOverlay, 2);
    ICE::ShowOverlay(0);
    EXPECT_EQ(ICE::gOverlay, 2);
    EXPECT_STREQ(ICE::GetOverlayName(3), "BUSTED_OVERLAY.fng");
    EXPECT_STREQ(ICE::GetOverlayName(9), "<NONE>");

    {
        testsupport::FEngQueueRig engine;
        // Overlay 2 is still recorded from the steps above and would make the next request be
        // ignored.
        ICE::gOverlay = 0;
        ICE::ShowOverlay(4);
        EXPECT_TRUE(engine.feng.IsPackagePushed("BLACK_BACKGROUND.fng"));
        ICE::HideOverlay();
        EXPECT_FALSE(engine.feng.IsPackagePushed("BLACK_BACKGROUND.fng"));
        EXPECT_EQ(ICE::gOverlay, 0);
    }
    EXPECT_EQ(cFEng::mInstance, nullptr);
}

TEST_F(IceManagerTest, TheSceneTrackWhoseOpeningShotFacesTheCarWins)
{
    // The car stands at the origin facing along +x, so an eye at negative x sees its back. Track
    // order matters: the poor shot comes first, so index 1 can only come from the comparison.
    IceTrackDesc behind = KeysAt("Track 0", {0.0f});
    behind.keys[0].vEye[0] = V(-10, 0, 2); // behind the car, looking at it
    IceTrackDesc ahead = KeysAt("Track 1", {0.0f});
    ahead.keys[0].vEye[0] = V(10, 1, 2);
    IceTrackDesc smoothAhead = KeysAt("Track 2", {0.0f, 0.5f});
    // A smooth key starts from the live camera, so its authored start says little about the
    // opening. The eye at x = 20 from the next key's end is judged instead of the -10 set here.
    smoothAhead.keys[0].bSmooth = 1; // its second key's end counts
    smoothAhead.keys[0].vEye[0] = V(-10, 0, 0);
    smoothAhead.keys[1].vEye[1] = V(20, 0, 0);
    smoothAhead.keys[1].nSpaceEye = eDCE_SCENE_SPACE;
    Load(IceCameraSetChunk(eDCE_NIS, {{5u, {behind, ahead}}, {6u, {behind, smoothAhead}}, {7u, {ahead}}}));
    bMatrix4 scene;
    bIdentity(&scene);
    EXPECT_EQ(TheICEManager.ChooseGoodSceneCameraTrackIndex(5u, scene), 1);
    EXPECT_EQ(TheICEManager.ChooseGoodSceneCameraTrackIndex(6u, scene), 1);
    // The last matrix row is the translation. The scene-space eye at x = 20 moves to -80, no track
    // faces the car any more and the answer falls back to index 0.
    scene[3] = bVector4(-100.0f, 0.0f, 0.0f, 1.0f); // the scene puts that eye behind the car
    EXPECT_EQ(TheICEManager.ChooseGoodSceneCameraTrackIndex(6u, scene), 0);
    EXPECT_EQ(TheICEManager.ChooseGoodSceneCameraTrackIndex(7u, scene), 0) << "one track: index 0";
    EXPECT_EQ(TheICEManager.ChooseGoodSceneCameraTrackIndex(8u, scene), 0);
    EXPECT_EQ(TheICEManager.GetNumSceneCameraTrack(5u), 2);
}

TEST_F(IceManagerTest, ASkippedSceneFiresTheTagsOfTheKeysNotReached)
{
    Load(IceCameraSetChunk(eDCE_NIS, {{5u, {KeysAt("Track 0", {0.0f, 0.25f, 0.5f, 0.75f})}}}));
    TestScene scene(5u, 0);
    // With a total length of 10 s, 3 s is parameter 0.3, inside the key that starts at 0.25.
    scene.elapsed = 3.0f; // p 0.3: the second key
    TestNIS nis(&scene);
    // This call selects the playback track, which has to happen first because ICECompleteEventTags
    // takes no arguments. Key 1 is current, so the tags of keys 2 and 3 remain; tag numbers are
    // key indices counted from 0.
    ASSERT_NE(TheICEManager.GetCameraData(5u, 0), nullptr);
    ICECompleteEventTags();
    EXPECT_EQ(nis.tags, (std::vector<std::string>{"ICECut2", "ICECut3"}));
}
} // namespace
