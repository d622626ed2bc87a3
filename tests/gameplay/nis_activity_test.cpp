// The cut-scene activity: its creation rule, refusals, loading and settle, skip rules, movies,
// cars and sequencer context, and what its release and destruction give back.
#include "ai/ai_target.h"
#include "ai/ivehicle_ai.h"
#include "anim/anim_arrest.h"
#include "anim/anim_directory.h"
#include "anim/anim_player.h"
#include "anim/anim_scene.h"
#include "anim/nis_anim.h"
#include "anim/world_anim_entry.h"
#include "base/message.h"
#include "base/message_system.h"
#include "base/string_hash.h"
#include "cars/car_render_conn.h"
#include "cars/car_render_info.h"
#include "data/file_fixture.h"
#include "data/resource_file.h"
#include "events/event_catalogue.h"
#include "events/event_dynamic_data.h"
#include "events/nis_event_rules.h"
#include "gameplay/gmessages.h"
#include "gameplay/nis_activity.h"
#include "input/action_queue.h"
#include "main/config_item.h"
#include "main/event_queue.h"
#include "main/timer.h"
#include "menus/in_game_screens_entry.h"
#include "physics/behavior.h"
#include "physics/pvehicle.h"
#include "sim/sim.h"
#include "sim/sim_system.h"
#include "sim/sim_fakes.h"
#include "speech/jvx_dispatch.h"
#include "speech/sound_ai.h"
#include "speech/speech_event_log.h"
#include "support/anim_scene_writer.h"
#include "support/event_queue.h"
#include "support/eventually.h"
#include "support/nis_car_fake.h"
#include "support/sim_fixture.h"
#include "track/face_pixelation.h"
#include "track/scenery.h"
#include "track/track_marker.h"
#include "track/track_streamer.h"
#include "track/visual_treatment_plat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <memory>
#include <string>
#include <vector>

using nistest::NISCarFake;

namespace
{
// The "PVehicle" objects asked for while a test records: their vehicle keys, and fakes made for
// them that the test deletes.
struct MadeCars
{
    bool recording = false;
    std::vector<unsigned int> keys;
    std::vector<NISCarFake *> cars;
};
MadeCars gMade;

// Made by each case's set-up, after every static prototype, so it answers first; it leaves the
// list with the case.
std::unique_ptr<ISimable::Prototype> gVehiclePrototype;
ISimable *MakeVehicle(Sim::Param param)
{
    if (gMade.recording)
    {
        const VehicleParams *params = Behavior::FetchParams<VehicleParams>(param);
        if (params == nullptr || params->carClass != DRIVER_NIS)
            return nullptr;
        gMade.keys.push_back(params->carType);
        gMade.cars.push_back(new NISCarFake());
        gMade.cars.back()->V().mKey = params->carType;
        return gMade.cars.back();
    }
    const UCrc32 key("PVehicle");
    for (ISimable::Prototype *p = gVehiclePrototype->GetNext(); p != nullptr; p = p->GetNext())
        if (!(p->GetSignature() < key) && !(key < p->GetSignature()))
            return p->GetConstructor()(param);
    return nullptr;
}

int gCompletions = 0;
void OnComplete(const MNISComplete &)
{
    ++gCompletions;
}

class NISActivityTest : public testsupport::FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        InitResourceLoader();
        Vexil::System::Init();
        EventManager::Init();
        gVehiclePrototype = std::make_unique<ISimable::Prototype>(UCrc32("PVehicle"), &MakeVehicle);
        gMade = MadeCars();
        gCompletions = 0;
        mComplete = Vexil::Handler(&OnComplete)._AddToPort(UCrc32("Gameplay"));
        mDirectory = std::make_unique<AnimDirectory>();
        *mDirectory = AnimDirectory{};
        mSavedDirectory = TheAnimDirectory;
        TheAnimDirectory = mDirectory.get();
        mSavedCandidates = TheAnimCandidateData;
        TheAnimCandidateData = nullptr;
        // The arrest scene is of the arrest kind; the others hand the activity's cars nothing.
        for (const char *scene : {"TestScene", "IntroNisBL09", "EndingNIS01"})
            ListScene(scene, 1);
        ListScene("ArrestScene", 2);
        MaxTicksPerTimestep = 4.0f;
        mSavedRealTimer = RealTimer;
        mSavedStreamingFromICE = bStreamingPositionFromICE;
        mSavedZoneSwitchingDisabled = TheTrackStreamer.ZoneSwitchingDisabled;
        mSavedUserMode = Sim::Internal::mUserMode;
        RealTimer.SetPackedTime(4000);
    }
    void TearDown() override
    {
        if (INIS *nis = INIS::Get())
            nis->Release();
        if (mSim.IsLoaded() && Sim::Exists())
            mSim.Step();
        mSim.Shutdown();
        EXPECT_FALSE(INIS::Exists()) << "the cut-scene outlived its test";
        EventManager::RunEvents();
        EventManager::Reset();
        Vexil::Handler::Destroy(mComplete);
        for (NISCarFake *car : gMade.cars)
            delete car;
        gMade = MadeCars();
        gVehiclePrototype.reset();
        // A scene whose activity went while it loaded is still held: it goes with the test.
        FinishLoading();
        if (gAnimLoader_MemPointer != nullptr)
        {
            EXPECT_EQ(TheAnimPlayer.Unload(gAnimLoader_Info.mAnimSceneHash), 1);
        }
        TheAnimDirectory = mSavedDirectory;
        TheAnimCandidateData = mSavedCandidates;
        SkipMovies = 0;
        MaxTicksPerTimestep = 4.0f;
        RealTimer = mSavedRealTimer;
        bStreamingPositionFromICE = mSavedStreamingFromICE;
        TheTrackStreamer.ZoneSwitchingDisabled = mSavedZoneSwitchingDisabled;
        // The user mode outlives the simulation's shutdown (a split-screen case would leave it).
        Sim::Internal::mUserMode = mSavedUserMode;
        FileLayerTest::TearDown();
    }

    // The scene's data file ("NIS_<name>_A.BUN", 10 s long, of that kind) on the disc and in the
    // directory.
    void ListScene(const char *name, int kind)
    {
        const int file = static_cast<int>(mDirectory->mAnimFileCount++);
        std::snprintf(mDirectory->mAnimFileNameTable[file], AnimDirectory::kFileNameLength, "NIS_%s_A.BUN", name);
        AnimSceneLoadInfo &info = mDirectory->mAnimSceneLoadInfo[mDirectory->mAnimSceneCount++];
        info = AnimSceneLoadInfo{};
        info.mAnimSceneHash = bStringHash(name);
        info.mSceneFileCount = 1;
        info.mSceneFileStartIndex = static_cast<uint8_t>(file);
        testsupport::SceneHeaderSpec header;
        header.hash = info.mAnimSceneHash;
        header.name = name;
        header.type = kind;
        header.vanishFrame = 300;
        mem.Put(mDirectory->mAnimFileNameTable[file], testsupport::SceneDataFile(header));
    }
    // Services the resource loader until the animation player's load has read every file.
    void FinishLoading()
    {
        EXPECT_TRUE(testsupport::Eventually(
            []
            {
                ServiceResourceLoading();
                return !gAnimLoader_InProgress && IsResourceLoadingComplete();
            }));
    }
    void Start(Sim::eUserMode mode = Sim::USER_SINGLE)
    {
        ASSERT_TRUE(mSim.IsLoaded());
        Sim::Init(UCrc32(testsupport::SimTestKernel::Name()), mode);
    }
    NISActivity *Make()
    {
        Sim::IActivity *made = Sim::IActivity::CreateInstance(UCrc32("NISActivity"), Sim::Param());
        INIS *nis = nullptr;
        if (made == nullptr || !made->QueryInterface(&nis))
            return nullptr;
        return static_cast<NISActivity *>(nis);
    }
    // A scene loaded and ready to settle: Load, then one world-service pass.
    NISActivity *Ready(const char *scene, CAnimChooser::eType type = CAnimChooser::Intro)
    {
        NISActivity *nis = Make();
        if (nis == nullptr)
            return nullptr;
        nis->Load(type, scene, 0, true);
        FinishLoading();
        nis->ServiceLoads();
        return nis;
    }
    // A ready scene stepped until it plays, its length made long enough to keep playing.
    NISActivity *Playing(const char *scene, CAnimChooser::eType type = CAnimChooser::Intro)
    {
        NISActivity *nis = Ready(scene, type);
        if (nis == nullptr || nis->GetState() != NISACTIVITY_READY_TO_PLAY)
            return nis;
        mSim.Step(NISActivity::kSuspensionSettleTicks + 2);
        return nis;
    }
    // Steps until the released activity has been collected; the messages it posted delivered.
    void Collect()
    {
        mSim.Step(2);
        EventManager::RunEvents();
    }

    testsupport::SimHarness mSim;
    Vexil::_h_HHANDLER__ *mComplete = nullptr;
    std::unique_ptr<AnimDirectory> mDirectory;
    AnimDirectory *mSavedDirectory = nullptr;
    CAnimCandidateData *mSavedCandidates = nullptr;
    Timer mSavedRealTimer;
    bool mSavedStreamingFromICE = false;
    bool mSavedZoneSwitchingDisabled = false;
    Sim::eUserMode mSavedUserMode = Sim::USER_SINGLE;
};

TEST_F(NISActivityTest, OneAtATime)
{
    EXPECT_EQ(Make(), nullptr) << "no simulation to run it";
    Start();
    NISActivity *first = Make();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(INIS::Get(), first);
    EXPECT_EQ(Make(), nullptr);
    first->Release();
    Collect();
    EXPECT_FALSE(INIS::Exists());
    EXPECT_EQ(gCompletions, 1);
    EXPECT_NE(Make(), nullptr);
}

TEST_F(NISActivityTest, SplitScreenCompletesAndStillPostsTheEnd)
{
    Start(Sim::USER_SPLIT_SCREEN);
    NISActivity *nis = Make();
    ASSERT_NE(nis, nullptr);
    nis->Load(CAnimChooser::Intro, "TestScene", 0, true);
    EXPECT_EQ(nis->GetState(), NISACTIVITY_COMPLETE);
    EXPECT_EQ(gAnimLoader_MemPointer, nullptr);
    Collect();
    EXPECT_FALSE(INIS::Exists());
    EXPECT_EQ(gCompletions, 1);
    // The user mode outlives the simulation: later tests start from a single-player one.
    mSim.Shutdown();
    Start(Sim::USER_SINGLE);
}

TEST_F(NISActivityTest, UnknownOrUnsafeScenesComplete)
{
    Start();
    // A scene whose files leave the scene folder is refused like one the directory lacks.
    mDirectory->mAnimFileCount = 1;
    std::strcpy(mDirectory->mAnimFileNameTable[0], "../CARDS/SAVE.BIN");
    AnimSceneLoadInfo &unsafe = mDirectory->mAnimSceneLoadInfo[mDirectory->mAnimSceneCount++];
    unsafe = AnimSceneLoadInfo{};
    unsafe.mAnimSceneHash = bStringHash("UnsafeScene");
    unsafe.mSceneFileCount = 1;
    for (const char *scene : {"NotInDirectory", "UnsafeScene"})
    {
        NISActivity *nis = Make();
        ASSERT_NE(nis, nullptr);
        nis->Load(CAnimChooser::Intro, scene, 0, true);
        EXPECT_EQ(nis->GetState(), NISACTIVITY_COMPLETE) << scene;
        Collect();
        EXPECT_FALSE(INIS::Exists()) << scene;
    }
    EXPECT_EQ(gCompletions, 2);
}

TEST_F(NISActivityTest, AReadySceneSettlesThirtyOneTicksAndAFrozenOneWaits)
{
    Start();
    NISActivity *nis = Ready("TestScene");
    ASSERT_NE(nis, nullptr);
    ASSERT_EQ(nis->GetState(), NISACTIVITY_READY_TO_PLAY);
    EXPECT_FLOAT_EQ(nis->GetAnimScene()->GetTimeTotalLength(), 10.0f);
    mSim.Step(NISActivity::kSuspensionSettleTicks + 1);
    EXPECT_EQ(nis->GetSettleTicks(), 31);
    EXPECT_EQ(nis->GetState(), NISACTIVITY_READY_TO_PLAY);
    new ENISFreeze(1);
    mSim.Step(20);
    EXPECT_EQ(nis->GetState(), NISACTIVITY_READY_TO_PLAY);
    new ENISFreeze(0);
    mSim.Step();
    EXPECT_EQ(nis->GetState(), NISACTIVITY_PLAYING);
    EXPECT_EQ(MaxTicksPerTimestep, NISActivity::kPlayingMaxTicksPerTimestep);
    EXPECT_TRUE(nis->GetAnimScene()->IsPlaying());
}

TEST_F(NISActivityTest, AnArrestWaitsTwoSecondsOfRealTimeAndHasTheDispatcherReply)
{
    Start();
    speechtest::SpeechEventLog speech;
    auto police = std::make_unique<SoundAI>();
    NISActivity *nis = Make();
    ASSERT_NE(nis, nullptr);
    nis->Load(CAnimChooser::Arrest, "ArrestScene", 0, true);
    nis->ServiceLoads();
    EXPECT_EQ(nis->GetState(), NISACTIVITY_LOADING);
    EXPECT_TRUE(speech.Empty()) << "nothing before the scene is in";
    FinishLoading();
    RealTimer.SetPackedTime(4000 + 2 * Timer::kTicksPerSecond - 40);
    nis->ServiceLoads();
    EXPECT_EQ(nis->GetState(), NISACTIVITY_LOADING); // 1.99 s
    RealTimer.SetPackedTime(4000 + 2 * Timer::kTicksPerSecond + 40);
    nis->ServiceLoads();
    EXPECT_EQ(nis->GetState(), NISACTIVITY_READY_TO_PLAY);
    // Asked while the loaded scene waits and again when it is ready; the speech manager keeps one.
    ASSERT_FALSE(speech.Empty());
    for (const speechtest::SpeechLogEntry &line : speech.Entries())
    {
        EXPECT_EQ(line.interface, "Arrest_DispArrestReply");
        EXPECT_EQ(line.actor, police->GetDispatch());
        EXPECT_EQ(line.speaker, Dispatch);
    }
    police.reset();
    SoundAI::mRefCount = 0;
}

TEST_F(NISActivityTest, SkipRules)
{
    Start();
    struct Case
    {
        const char *scene;
        CAnimChooser::eType type;
        int skipMovies;
        bool skips;
    };
    const Case cases[] = {
        {"TestScene", CAnimChooser::Intro, 0, true},     {"IntroNisBL09", CAnimChooser::Intro, 0, false},
        {"IntroNisBL09", CAnimChooser::Intro, 1, true},  {"EndingNIS01", CAnimChooser::Ending, 1, false},
        {"ArrestScene", CAnimChooser::Arrest, 1, false},
    };
    for (const Case &c : cases)
    {
        SkipMovies = c.skipMovies;
        RealTimer.SetPackedTime(4000);
        NISActivity *nis = Make();
        ASSERT_NE(nis, nullptr);
        nis->Load(c.type, c.scene, 0, true);
        EXPECT_FALSE(nis->SkipOverNIS()) << c.scene << ": not playing yet";
        RealTimer.SetPackedTime(4000 + 3 * Timer::kTicksPerSecond);
        FinishLoading();
        nis->ServiceLoads();
        ASSERT_EQ(nis->GetState(), NISACTIVITY_READY_TO_PLAY) << c.scene;
        mSim.Step(NISActivity::kSuspensionSettleTicks + 2);
        ASSERT_EQ(nis->GetState(), NISACTIVITY_PLAYING) << c.scene;
        EXPECT_EQ(nis->SkipOverNIS(), c.skips) << c.scene << " with SkipMovies " << c.skipMovies;
        EXPECT_EQ(nis->GetState(), c.skips ? NISACTIVITY_COMPLETE : NISACTIVITY_PLAYING) << c.scene;
        nis->Release();
        Collect();
        ASSERT_FALSE(INIS::Exists());
        EXPECT_EQ(gAnimLoader_MemPointer, nullptr) << c.scene << ": unloaded with its activity";
    }
}

TEST_F(NISActivityTest, StartCameraLocationIsTakenBeforeTheFirstLoadingPass)
{
    Start();
    NISActivity *nis = Make();
    ASSERT_NE(nis, nullptr);
    nis->StartLocation(UMath::Vector3{1.0f, 2.0f, 3.0f}, 0.25f);
    EXPECT_EQ(nis->GetStartCameraLocation().v3.x, 1.0f);
    nis->StartLocation(UMath::Vector3{5.0f, 2.0f, 3.0f}, 0.25f);
    EXPECT_EQ(nis->GetStartCameraLocation().v3.x, 5.0f); // no pass yet: computed again
    nis->Load(CAnimChooser::Intro, "TestScene", 0, true);
    nis->ServiceLoads();
    nis->StartLocation(UMath::Vector3{9.0f, 2.0f, 3.0f}, 0.25f);
    EXPECT_EQ(nis->GetStartCameraLocation().v3.x, 5.0f);
    EXPECT_EQ(nis->GetStartLocation().v3.x, 9.0f);
}

TEST_F(NISActivityTest, PreMovieHoldsTheLoadUntilTheMovieFinishes)
{
    Start();
    NISActivity *nis = Make();
    ASSERT_NE(nis, nullptr);
    nis->SetPreMovie("story_fmv");
    nis->Load(CAnimChooser::Intro, "TestScene", 0, true);
    EXPECT_EQ(nis->GetState(), NISACTIVITY_PRE_MOVIE);
    EXPECT_TRUE(nis->InMovie());
    EXPECT_STREQ(InGameAnyMovieScreen::MovieFilename, "story_fmv");
    EXPECT_TRUE(InGameAnyMovieScreen::IsPlaying());
    gInGameMoviePlaying = 0; // no movie screen here to end it
    nis->ServiceLoads();
    EXPECT_EQ(gAnimLoader_MemPointer, nullptr);
    MNotifyMovieFinished().Post(UCrc32("Gameplay"));
    EventManager::RunEvents();
    EXPECT_EQ(nis->GetState(), NISACTIVITY_LOADING);
    EXPECT_NE(gAnimLoader_MemPointer, nullptr);
    EXPECT_EQ(gAnimLoader_Info.mAnimSceneHash, bStringHash("TestScene"));
}

TEST_F(NISActivityTest, ReleaseGivesTheSettingsBack)
{
    Start();
    SkipMovies = 1;
    const int preculler = DisablePrecullerCounter;
    NISActivity *nis = Playing("IntroNisBL09");
    ASSERT_NE(nis, nullptr);
    ASSERT_EQ(nis->GetState(), NISACTIVITY_PLAYING);
    EXPECT_EQ(DisablePrecullerCounter, preculler + 1);
    EXPECT_EQ(MaxTicksPerTimestep, 7.0f);
    pVisualTreatmentPlat = new IVisualTreatmentPlat;
    pVisualTreatmentPlat->State = COPCAM_LOOK;
    SetNISRaceDriverVisible(0);
    FacePixelation::mPixelationOn = 1;
    new ENISRoadNoise(1);
    EXPECT_TRUE(nis->SkipOverNIS());
    Collect();
    EXPECT_FALSE(INIS::Exists());
    EXPECT_EQ(DisablePrecullerCounter, preculler);
    EXPECT_EQ(MaxTicksPerTimestep, 4.0f);
    EXPECT_EQ(NISRaceDriverVisible, 1);
    EXPECT_EQ(FacePixelation::mPixelationOn, 0);
    EXPECT_EQ(Tweak_DisableRoadNoise, 0);
    EXPECT_EQ(pVisualTreatmentPlat->State, HEAT_LOOK);
    EXPECT_EQ(gCompletions, 1);
    delete pVisualTreatmentPlat;
    pVisualTreatmentPlat = nullptr;
}

TEST_F(NISActivityTest, ASecondCarUnderAChannelReplacesTheRecord)
{
    Start();
    NISActivity *nis = Make();
    ASSERT_NE(nis, nullptr);
    NISCarFake a, b;
    nis->AddCar(UCrc32("car1"), a.Vehicle());
    nis->AddCar(UCrc32("car1"), b.Vehicle());
    EXPECT_EQ(nis->GetCar(UCrc32("car1")), b.Vehicle());
    EXPECT_EQ(nis->GetNumCars(), 1u);
    EXPECT_TRUE(a.V().IsAnimating());
    EXPECT_TRUE(nis->IsAttached(a.Vehicle()));
    EXPECT_EQ(b.V().GetSpeed(), 0.0f);
    EXPECT_EQ(nis->OnQueryVehicleCache(b.Vehicle(), nullptr), VCR_WANT);
    EXPECT_EQ(nis->OnQueryVehicleCache(a.Vehicle(), nullptr), VCR_DONTCARE);
    EXPECT_EQ(nis->GetCar(UCrc32("car2")), nullptr);
    nis->Release();
    Collect();
    EXPECT_FALSE(b.V().IsAnimating());
}

TEST_F(NISActivityTest, CarListsMakeTheirCops)
{
    Start();
    NISActivity *nis = Make();
    ASSERT_NE(nis, nullptr);
    gMade.recording = true;
    nis->PrepareVehicles(12);
    nis->PrepareVehicles(-1);
    EXPECT_TRUE(gMade.keys.empty());
    nis->PrepareVehicles(2);
    const char *const list1[] = {"copmidsize_nis", "copmidsize_nis_ld", "copmidsize_nis_ld", "trafminivan",
                                 "copghost",       "trafsuva",          "trafstwag",         "traftaxi"};
    ASSERT_EQ(gMade.keys.size(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(gMade.keys[i], stringhash32(list1[i])) << i;
        char channel[8];
        std::snprintf(channel, sizeof(channel), "cop%d", i + 1);
        EXPECT_EQ(nis->GetCar(UCrc32(channel)), gMade.cars[i]->Vehicle()) << channel;
        EXPECT_EQ(gMade.cars[i]->mRepairs, 1);
    }
    NISCarList sport;
    ASSERT_TRUE(GetNISCarList(11, sport));
    EXPECT_EQ(sport.mKeys[0], stringhash32("copsport"));
    EXPECT_EQ(sport.mKeys[1], 0u);

    // At the end the scene's own cops die and handed-over cars go back to physics.
    NISCarFake racer;
    nis->AddCar(UCrc32("car1"), racer.Vehicle());
    nis->Release();
    Collect();
    for (NISCarFake *cop : gMade.cars)
        EXPECT_EQ(cop->mKills, 1);
    EXPECT_EQ(racer.mKills, 0);
    EXPECT_FALSE(racer.V().IsAnimating());
}

TEST_F(NISActivityTest, SequencerSystemsFindTheirCarOrTheActivity)
{
    Start();
    NISActivity *nis = Make();
    ASSERT_NE(nis, nullptr);
    EXPECT_TRUE(nis->IsCarListLoaded()); // an empty table counts as loaded
    NISCarFake car;
    nis->AddCar(UCrc32("car2"), car.Vehicle());
    // A sequencer system is known to the activity by its id.
    EventDynamicData data{};
    EXPECT_TRUE(nis->SetSystemData(UCrc32("car2").GetValue(), &data));
    EXPECT_EQ(data.fhSimable, car.Handle());
    data = EventDynamicData{};
    EXPECT_TRUE(nis->SetSystemData(UCrc32("GLOBAL").GetValue(), &data));
    EXPECT_EQ(data.fhActivity, static_cast<unsigned int>(reinterpret_cast<uintptr_t>(
                                   static_cast<Sim::IActivity *>(nis)->GetInstanceHandle())));
    EXPECT_NE(data.fhActivity, 0u);
    data = EventDynamicData{};
    EXPECT_FALSE(nis->SetSystemData(UCrc32("car5").GetValue(), &data));
    EXPECT_EQ(data.fhActivity, 0u);
}

TEST_F(NISActivityTest, PlayRaceNISHandsOverAtMostEightRacers)
{
    Start();
    std::vector<std::unique_ptr<NISCarFake>> racers;
    for (unsigned int i = 0; i < UTL::Limits::kVehiclesPerList; ++i)
    {
        racers.push_back(std::make_unique<NISCarFake>());
        racers.back()->V().AddToList(VEHICLE_RACERS);
    }
    racers[0]->V().AddToList(VEHICLE_PLAYERS);
    racers[0]->mPosition = UMath::Vector3{3.0f, 0.0f, 4.0f};
    new EPlayRaceNIS(nullptr, "TestScene", "outro", 0, 0, "", "");
    ASSERT_TRUE(INIS::Exists());
    NISActivity *nis = static_cast<NISActivity *>(INIS::Get());
    EXPECT_EQ(nis->GetType(), static_cast<unsigned int>(CAnimChooser::Ending));
    EXPECT_EQ(nis->GetNumCars(), 8u);
    EXPECT_EQ(nis->GetCar(UCrc32("car8")), racers[7]->Vehicle());
    EXPECT_EQ(nis->GetCar(UCrc32("car9")), nullptr);
    EXPECT_EQ(nis->GetStartLocation().v3.x, 3.0f);
    EXPECT_EQ(nis->GetStartLocation().v3.z, 4.0f);

    // While one exists no second starts, from either event.
    new EPlayRaceNIS(nullptr, "TestScene", "Intro", 0, 0, "", "");
    new EPlayEndNIS("TestScene");
    EventManager::RunEvents();
    EXPECT_EQ(INIS::Get(), nis);
    nis->Release();
    Collect();
    racers.clear();
}

TEST_F(NISActivityTest, PlayRaceNISTypesAndMomentTiming)
{
    Start();
    struct Case
    {
        const char *type;
        bool starts;
    };
    const Case cases[] = {{"Replay", false}, {nullptr, true}, {"ARREST", true}};
    for (const Case &c : cases)
    {
        new EPlayRaceNIS(nullptr, "TestScene", c.type, 0, 0, "", "");
        EXPECT_EQ(INIS::Exists(), c.starts) << (c.type ? c.type : "null");
        if (INIS *nis = INIS::Get())
        {
            nis->Release();
            Collect();
        }
        FinishLoading();
    }
    NISCarFake player;
    player.V().AddToList(VEHICLE_PLAYERS);
    mSim.Step(240);
    // Armed 2.5 s ago: too late. Armed 1.5 s ago, but no cop pursues: nothing either.
    for (float ago : {2.5f, 1.5f})
    {
        g_TriggerMomentNISTime = Sim::GetTime() - ago;
        new EPlayRaceNIS(nullptr, "MomentScene", "Moment", 0, 0, "", "");
        EXPECT_FALSE(INIS::Exists()) << ago;
    }
    // The moment switch lets it start regardless.
    Tweak_TriggerMomentAlways = 1;
    new EPlayRaceNIS(nullptr, "MomentScene", "Moment", 0, 0, "", "");
    Tweak_TriggerMomentAlways = 0;
    ASSERT_TRUE(INIS::Exists());
    EXPECT_TRUE(INIS::Get()->IsWorldMomement());
    EXPECT_EQ(static_cast<NISActivity *>(INIS::Get())->GetNumCars(), 0u); // a moment takes no racers
    g_TriggerMomentNISTime = 0.0f;
}
} // namespace

namespace
{
// A moment of the scene "MomentScene" at the "GasStationMoment" markers, with one such marker
// that many metres east of the origin (render axes), facing the origin's heading.
class NISMomentTest : public NISActivityTest
{
  protected:
    void SetUp() override
    {
        NISActivityTest::SetUp();
        mCandidates = std::make_unique<CAnimCandidateData>();
        *mCandidates = CAnimCandidateData{};
        mCandidates->mMomentAnimCount = 1;
        mCandidates->mMomentAnim[0] = CMomentAnim{bStringHash("MomentScene"), 1};
        TheAnimCandidateData = mCandidates.get();
        mMarker = new TrackPositionMarker{};
        mMarker->NameHash = bStringHash("GasStationMoment");
        TrackPositionMarkerList.AddHead(mMarker);
    }
    void TearDown() override
    {
        mMarker->Remove();
        delete mMarker;
        NISActivityTest::TearDown();
    }
    NISActivity *LoadMomentAt(float metres)
    {
        mMarker->Position = bVector3(metres, 0.0f, 0.0f);
        mMarker->Angle = 0;
        NISActivity *nis = Make();
        if (nis == nullptr)
            return nullptr;
        nis->StartLocation(UMath::Vector3{0.0f, 0.0f, 0.0f}, 0.0f);
        nis->Load(CAnimChooser::Moment, "MomentScene", 3, true);
        return nis;
    }

    std::unique_ptr<CAnimCandidateData> mCandidates;
    TrackPositionMarker *mMarker = nullptr;
};

TEST_F(NISMomentTest, AMarkerScoringSeventyFiveDoesNotPlay)
{
    Start();
    NISActivity *nis = LoadMomentAt(75.0f);
    ASSERT_NE(nis, nullptr);
    EXPECT_EQ(nis->GetState(), NISACTIVITY_COMPLETE);
    EXPECT_EQ(nis->GetScene(), nullptr);
    Collect();
    EXPECT_EQ(gCompletions, 1);
}

TEST_F(NISMomentTest, ANearMarkerPlaysTheMomentForItsTrackLength)
{
    Start();
    NISActivity *nis = LoadMomentAt(74.0f);
    ASSERT_NE(nis, nullptr);
    ASSERT_EQ(nis->GetState(), NISACTIVITY_PLAYING);
    EXPECT_TRUE(nis->IsWorldMomement());
    ASSERT_NE(nis->GetScene(), nullptr);
    EXPECT_TRUE(nis->GetScene()->IsControllingCamera());
    EXPECT_EQ(nis->GetCameraTrack(), 0) << "the track chosen for the marker";
    EXPECT_EQ(nis->GetStartLocation().v3.z, 74.0f) << "the origin moved to the marker";
    EXPECT_EQ(testsupport::CountQueuedEvents("EBecomeAiCar"), 1);
    EventManager::RunEvents();
    // Without a camera track the moment lasts one second.
    mSim.Step(60);
    EXPECT_EQ(nis->GetState(), NISACTIVITY_PLAYING);
    mSim.Step(2);
    EXPECT_EQ(testsupport::CountQueuedEvents("EBecomePlayerCar"), 1);
    Collect();
    EXPECT_FALSE(INIS::Exists());
}
} // namespace

namespace
{
// The first local player: controller port 2, no wheel, settings or force feedback.
class PortPlayer : public UTL::COM::Object, public simtest::FakeIPlayer
{
  public:
    PortPlayer() : UTL::COM::Object(1), simtest::FakeIPlayer(this)
    {
        AddToList(PLAYER_ALL);
        AddToList(PLAYER_LOCAL);
    }
    PlayerSettings *GetSettings() const override { return nullptr; }
    int GetControllerPort() const override { return 2; }
    ISteeringWheel *GetSteeringDevice() override { return nullptr; }
    IFeedback *GetFFB() override { return nullptr; }
    bool InGameBreaker() const override { return false; }
};

TEST_F(NISActivityTest, TheHudSkipActionOfTheFirstLocalPlayerSkips)
{
    Start();
    PortPlayer player;
    NISActivity *nis = Playing("TestScene");
    ASSERT_NE(nis, nullptr);
    ASSERT_EQ(nis->GetState(), NISACTIVITY_PLAYING);
    ActionQueue *queue = nullptr;
    for (ActionQueue *q : ActionQueue::GetList())
        if (q->GetPort() == 2)
            queue = q;
    ASSERT_NE(queue, nullptr) << "the scene's queue takes the player's port";
    ASSERT_TRUE(queue->ReceiveAction(ActionData{HUDACTION_PAD_RIGHT, 2, 1.0f}));
    mSim.Step();
    EXPECT_EQ(nis->GetState(), NISACTIVITY_PLAYING);
    ASSERT_TRUE(queue->ReceiveAction(ActionData{HUDACTION_SKIPNIS, 2, 1.0f}));
    mSim.Step();
    EXPECT_EQ(nis->GetState(), NISACTIVITY_COMPLETE);
}
} // namespace

namespace
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// A cop car's AI as a moment sees it: its target and no pursuit; the rest is never asked.
class CopAI : public IVehicleAI
{
  public:
    CopAI(NISCarFake &car, ISimable *target) : IVehicleAI(&car), mCar(car), mTarget(&car)
    {
        AITarget::Register(target);
        mTarget.Aquire(target);
    }
    ~CopAI() override { AITarget::UnRegister(mTarget.GetSimable()); }

    ISimable *GetSimable() const override { return &mCar; }
    IVehicle *GetVehicle() const override { return mCar.Vehicle(); }
    float GetShortcutSkill() const override { return 0.0f; }
    WRoadNav *GetSplinePath() override { std::abort(); }
    void SetReverseOverride(float) override { std::abort(); }
    bool GetReverseOverride() const override { std::abort(); }
    unsigned int GetDriveFlags() const override { std::abort(); }
    void ClearDriveFlags() override { std::abort(); }
    void DoReverse() override { std::abort(); }
    void DoSteering() override { std::abort(); }
    void DoGasBrake() override { std::abort(); }
    void DoDriving(unsigned int) override { std::abort(); }
    void DoNOS() override { std::abort(); }
    float GetDriveSpeed() const override { std::abort(); }
    void SetDriveSpeed(float) override { std::abort(); }
    void SetDriveTarget(const UMath::Vector3 &) override { std::abort(); }
    float GetLookAhead() override { std::abort(); }
    const UMath::Vector3 &GetDriveTarget() const override { std::abort(); }
    WRoadNav *GetDriveToNav() override { std::abort(); }
    bool GetDrivableToDriveToNav() const override { std::abort(); }
    void ResetDriveToNav(eLaneSelection) override { std::abort(); }
    bool ResetVehicleToRoadNav(WRoadNav *) override { std::abort(); }
    bool ResetVehicleToRoadNav(short, char, float) override { std::abort(); }
    bool ResetVehicleToRoadPos(const UMath::Vector3 &, const UMath::Vector3 &) override { std::abort(); }
    float GetPathDistanceRemaining() override { std::abort(); }
    AITarget *GetTarget() const override { return const_cast<AITarget *>(&mTarget); }
    bool GetDrivableToTargetPos() const override { std::abort(); }
    const AvoidableList &GetAvoidableList() override { std::abort(); }
    void SetAvoidableRadius(float) override { std::abort(); }
    float GetTopSpeed() const override { std::abort(); }
    float GetAcceleration(float) const override { std::abort(); }
    bool GetWorldAvoidanceInfo(float, UMath::Vector3 &, UMath::Vector3 &) const override { std::abort(); }
    WRoadNav *GetCollNav(const UMath::Vector3 &, float) override { std::abort(); }
    float GetLastSpawnTime() const override { std::abort(); }
    void SetSpawned() override { std::abort(); }
    void UnSpawn() override { std::abort(); }
    bool CanRespawn(bool) override { std::abort(); }
    const Attrib::Gen::aivehicle &GetAttributes() const override { std::abort(); }
    void EnableSimplePhysics() override { std::abort(); }
    void DisableSimplePhysics() override { std::abort(); }
    IPursuit *GetPursuit() override { return nullptr; }
    IRoadBlock *GetRoadBlock() override { std::abort(); }
    const UMath::Vector3 &GetSeekAheadPosition() override { std::abort(); }
    const UMath::Vector3 &GetFarFuturePosition() override { std::abort(); }
    const UMath::Vector3 &GetFarFutureDirection() override { std::abort(); }
    WRoadNav *GetCurrentRoad() override { std::abort(); }
    WRoadNav *GetFutureRoad() override { std::abort(); }
    bool IsCurrentGoal(const UCrc32 &) const override { std::abort(); }
    UCrc32 GetGoalName() const override { std::abort(); }
    bool IsCurrentAction(const UCrc32 &) const override { std::abort(); }
    UCrc32 GetActionName() const override { std::abort(); }
    float GetSkill() const override { std::abort(); }
    float GetPercentRaceComplete() const override { std::abort(); }

  private:
    NISCarFake &mCar;
    AITarget mTarget;
};
#pragma GCC diagnostic pop

TEST_F(NISActivityTest, AnArmedMomentPlaysOnlyWithAPursuingCopInRange)
{
    Start();
    NISCarFake player;
    player.V().AddToList(VEHICLE_PLAYERS);
    player.mWorldID = 77;
    NISCarFake cop;
    cop.V().AddToList(VEHICLE_AICOPS);
    CopAI ai(cop, &player);
    cop.V().mAI = &ai;
    mSim.Step(120);
    g_TriggerMomentNISTime = Sim::GetTime() - 1.5f;
    // Without a body the player's range is the full 80 m.
    cop.mPosition = UMath::Vector3{0.0f, 0.0f, 81.0f};
    new EPlayRaceNIS(nullptr, "MomentScene", "Moment", 0, 0, "", "");
    EXPECT_FALSE(INIS::Exists()) << "too far";
    cop.V().mActive = false;
    cop.mPosition = UMath::Vector3{0.0f, 0.0f, 79.0f};
    new EPlayRaceNIS(nullptr, "MomentScene", "Moment", 0, 0, "", "");
    EXPECT_FALSE(INIS::Exists()) << "an inactive cop";
    cop.V().mActive = true;
    new EPlayRaceNIS(nullptr, "MomentScene", "Moment", 0, 0, "", "");
    ASSERT_TRUE(INIS::Exists());
    EXPECT_TRUE(INIS::Get()->IsWorldMomement());
    INIS::Get()->Release();
    Collect();
    cop.V().mAI = nullptr;
    g_TriggerMomentNISTime = 0.0f;
}
} // namespace
