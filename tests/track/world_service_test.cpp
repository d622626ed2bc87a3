/*
 * Checks the world's start, frame service, shutdown and prop restore by the order of their steps,
 * along with race defaults, time of day and the World object. One log, gCalls, holds both sides:
 * the world code reports step names through the callback set with WorldSetCallLog, and the fake
 * models, explosion and cut-scene add entries when they are called. The fakes are not handed to
 * World_Service or World_RestoreProps; being alive is enough for those to find them. Race
 * parameters, time of day and loop counter are globals, which TearDown puts back.
 */
#include "track/world_service.h"

#include "camera/cubic_camera_mover.h"
#include "gameplay/g_race_status.h"
#include "gameplay/inis.h"
#include "main/timer.h"
#include "physics/iexplosion.h"
#include "physics/iscenery_model.h"
#include "sim/imodel.h"
#include "sim/sim_fakes.h"
#include "sim/sim_subsystem.h"
#include "track/skids.h"

#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "base/umath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace
{
// Kept in call order and shared by the step callback and the fakes, so it also shows between which
// steps a fake was called.
std::vector<std::string> gCalls;

void Record(const char *call)
{
    gCalls.push_back(call);
}

class WorldService : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        gCalls.clear();
        savedLoopCounter = WorldLoopCounter;
        WorldSetCallLog(&Record);
    }
    void TearDown() override
    {
        WorldSetCallLog(nullptr);
        // World_Shutdown leaves this counter at 100000, so the value from before the test is put
        // back.
        WorldLoopCounter = savedLoopCounter;
        // Tests change the drift flag in this global record; the defaults clear it again.
        TheRaceParameters.InitWithDefaults();
        g_tweakIsDriftRace = false;
        gTheTimeOfDay = eTOD_MIDDAY;
        desiredTOD = eTOD_MIDDAY;
        TimeOfDaySwapEnable = 1;
    }
    int savedLoopCounter = 0;
};

// A model that answers only what the prop restore asks; every other operation aborts.
class FakeModel : public UTL::COM::Object, public IModel
{
  public:
    // Only the pointer is kept, so the name must outlive the model; the tests pass literals.
    explicit FakeModel(const char *name) : UTL::COM::Object(2), IModel(this), mName(name) {}
    // Logs the release and does nothing else, so the fake lives on in the test. The space in the
    // entry matters: the restore test tells fake entries from step names by it.
    void ReleaseModel() override { gCalls.push_back(std::string("release ") + mName); }

    void OnProcessFrame(float dT) override { std::abort(); }
    UCrc32 GetPartName() const override { std::abort(); }
    unsigned int GetWorldID() const override { std::abort(); }
    void SetCausality(HCAUSE__ *cause, float time) override { std::abort(); }
    HCAUSE__ *GetCausality() const override { std::abort(); }
    float GetCausalityTime() const override { std::abort(); }
    EventSequencer::IEngine *GetEventSequencer() override { std::abort(); }
    ISimable *GetSimable() const override { std::abort(); }
    bool IsHidden() const override { std::abort(); }
    void HideModel() override { std::abort(); }
    bool InView() const override { std::abort(); }
    float DistanceToView() const override { std::abort(); }
    void GetLinearVelocity(UMath::Vector3 &velocity) const override { std::abort(); }
    void GetAngularVelocity(UMath::Vector3 &velocity) const override { std::abort(); }
    void GetTransform(UMath::Matrix4 &transform) const override { std::abort(); }
    const CollisionGeometry::Bounds *GetCollisionGeometry() const override { std::abort(); }
    const Attrib::Instance &GetAttributes() const override { std::abort(); }
    bool EnumerateChildren(Enumerator *enumerator) override { std::abort(); }
    IModel *GetChildModel(UCrc32 partName) const override { std::abort(); }
    IModel *GetRootModel() const override { std::abort(); }
    bool IsRootModel() const override { std::abort(); }
    IModel *GetParentModel() const override { std::abort(); }
    IModel *SpawnModel(UCrc32 partName, UCrc32 collisionName, UCrc32 attributeName) override { std::abort(); }
    void ReleaseChildModels() override { std::abort(); }
    void HidePart(const UCrc32 &partName) override { std::abort(); }
    void ShowPart(const UCrc32 &partName) override { std::abort(); }
    bool IsPartVisible(const UCrc32 &partName) const override { std::abort(); }
    void PlayEffect(UCrc32 id, const Attrib::Collection *effect, const UMath::Vector3 &position,
                    const UMath::Vector3 &direction, bool tracking) override
    {
        std::abort();
    }
    void StopEffect(UCrc32 id) override { std::abort(); }
    void StopEffects() override { std::abort(); }

  protected:
    const char *mName;
};

// Adds the scenery interface, without which HideNonRaceSmackable leaves a model alone.
class FakeSceneryModel : public FakeModel, public ISceneryModel
{
  public:
    FakeSceneryModel(const char *name, unsigned int exclusion)
        : FakeModel(name), ISceneryModel(this), mExclusion(exclusion)
    {
    }
    void RestoreScene() override { gCalls.push_back(std::string("restore ") + mName); }
    // One shared bit is enough. The tests see 0x4 released and 0x3 kept, so the mask asked for has
    // bit 0x4 and neither of the two lower bits: 0x4 & 0x4 is not zero, 0x3 & 0x4 is.
    bool IsExcluded(unsigned int mask) const override { return (mExclusion & mask) != 0; }
    bool GetSceneryTransform(UMath::Matrix4 &transform) const override { std::abort(); }
    int GetSpawnerID() const override { std::abort(); }
    void WakeUp() override { std::abort(); }

  private:
    unsigned int mExclusion;
};

class FakeExplosion : public UTL::COM::Object, public IExplosion, public simtest::FakeISimable
{
  public:
    FakeExplosion() : UTL::COM::Object(2), IExplosion(this), simtest::FakeISimable(this) {}
    void Kill() override { gCalls.push_back("kill explosion"); }
    const UMath::Vector3 &GetOrigin() const override { std::abort(); }
    float GetExpansionSpeed() const override { std::abort(); }
    float GetMaximumRadius() const override { std::abort(); }
    float GetRadius() const override { std::abort(); }
    HCAUSE__ *GetCausality() const override { std::abort(); }
    float GetCausalityTime() const override { std::abort(); }
    bool HasDamage() const override { std::abort(); }
    unsigned int GetTargets() const override { std::abort(); }
    HMODEL__ *GetSource() const override { std::abort(); }
};

TEST_F(WorldService, ARestartRestoresSceneryAndKillsExplosionsAndReleasesRaceExcludedPropsOnlyInARace)
{
    FakeSceneryModel raceOnly("raceOnly", 0x4), kept("kept", 0x3);
    FakeModel plain("plain");
    FakeExplosion explosion;
    struct Row
    {
        bool status;
        GRaceStatus::PlayMode mode;
        std::vector<std::string> expected;
    };
    // Restoring comes before killing and releases come last, so a race-excluded prop is first put
    // back and then taken away.
    const std::vector<std::string> restored = {"restore raceOnly", "restore kept", "kill explosion"};
    std::vector<std::string> racing = restored;
    racing.push_back("release raceOnly");
    // A race status and the racing mode are both needed: the first row names racing but creates no
    // status object, the second has a status that is roaming, and neither releases anything.
    for (const Row &r :
         {Row{false, GRaceStatus::kPlayMode_Racing, restored}, Row{true, GRaceStatus::kPlayMode_Roaming, restored},
          Row{true, GRaceStatus::kPlayMode_Racing, racing}})
    {
        // Made anew in each pass and destroyed at its end, so a status never reaches the next row.
        std::unique_ptr<GRaceStatus> race;
        if (r.status)
        {
            race = std::make_unique<GRaceStatus>(nullptr);
            race->mPlayMode = r.mode;
        }
        gCalls.clear();
        World_RestoreProps();
        // The step names of the log are set apart from what the fakes saw.
        std::vector<std::string> seen;
        // "release raceOnly" has a space and is kept; "ResetPropTimers" has none and is dropped
        // here, then checked as the last entry below.
        for (const std::string &c : gCalls)
            if (c.find(' ') != std::string::npos)
                seen.push_back(c);
        EXPECT_EQ(seen, r.expected) << "status " << r.status << " mode " << r.mode;
        EXPECT_EQ(gCalls.back(), "ResetPropTimers");
    }
}

TEST_F(WorldService, AModelWithoutSceneryIsLeftAloneByTheHiding)
{
    FakeModel plain("plain");
    HideNonRaceSmackable(&plain);
    HideNonRaceSmackable(nullptr);
    FakeSceneryModel excluded("excluded", 0x4);
    // Released although this test sets up no race: the race condition belongs to the restore, not
    // to this function.
    HideNonRaceSmackable(&excluded);
    EXPECT_EQ(gCalls, std::vector<std::string>{"release excluded"});
}

TEST_F(WorldService, TimeOfDaySuffixesAndTheSeparateStreamingFilePlatforms)
{
    EXPECT_STREQ(GetTimeOfDaySuffix(eTOD_SUNSET), "_Sunset");
    EXPECT_STREQ(GetTimeOfDaySuffix(eTOD_MIDDAY), "");
    // The error value and the count itself, which is no time of day, give a marker text instead of
    // null.
    EXPECT_STREQ(GetTimeOfDaySuffix(eTOD_ERROR), "THIS_IS_NOT_A_TIME_OF_DAY_SUFFIX");
    EXPECT_STREQ(GetTimeOfDaySuffix(eTOD_NUM_TIMES_OF_DAY), "THIS_IS_NOT_A_TIME_OF_DAY_SUFFIX");
    EXPECT_TRUE(NeedsSeperateTODStreamingFile("todplatform1"));
    EXPECT_TRUE(NeedsSeperateTODStreamingFile(kTODStreamingPlatformB));
    // One character short, then one too long: the whole name has to match, and a comparison by
    // prefix would fail here.
    EXPECT_FALSE(NeedsSeperateTODStreamingFile("TODPLATFORM"));
    EXPECT_FALSE(NeedsSeperateTODStreamingFile("TODPLATFORM12"));
    EXPECT_FALSE(NeedsSeperateTODStreamingFile("GC"));
    EXPECT_FALSE(NeedsSeperateTODStreamingFile(nullptr));
}

TEST_F(WorldService, TheTimeOfDayChangesOnlyByARequestAtTheTickOver)
{
    ApplyTimeOfDayTickOver();
    TickOverTimeOfday();
    EXPECT_EQ(GetCurrentTimeOfDay(), eTOD_MIDDAY) << "nothing requested";
    desiredTOD = eTOD_SUNSET;
    TickOverTimeOfday();
    EXPECT_EQ(GetCurrentTimeOfDay(), eTOD_MIDDAY) << "the per-frame tick changes nothing";
    // The request outlives the refused tick: desiredTOD is not set again, yet the call after
    // re-enabling applies sunset.
    TimeOfDaySwapEnable = 0;
    ApplyTimeOfDayTickOver();
    EXPECT_EQ(GetCurrentTimeOfDay(), eTOD_MIDDAY) << "swapping disabled";
    TimeOfDaySwapEnable = 1;
    ApplyTimeOfDayTickOver();
    EXPECT_EQ(GetCurrentTimeOfDay(), eTOD_SUNSET);
}

TEST_F(WorldService, TheDefaultsClearTheRecordAndKeepMidday)
{
    RaceParameters p;
    // Values unlike the defaults go in first; otherwise the checks could pass on what the
    // constructor left behind. TrackNumber goes from 4001 to 2000 and NumAICars from 3 to 7.
    p.TrackNumber = 4001;
    p.bDriftRaceFlag = true;
    p.NumAICars = 3;
    p.PlayerJoyports[1] = 1;
    p.TimeTrialTime = Timer(400);
    p.InitWithDefaults();
    EXPECT_EQ(p.TrackNumber, 2000);
    EXPECT_EQ(p.TrackDirection, eDIRECTION_FORWARD);
    EXPECT_EQ(p.TrafficDensity, eTRAFFICDENSITY_HIGH);
    EXPECT_EQ(p.TrafficOncoming, 0.5f);
    EXPECT_EQ(p.NumLapsInRace, 2);
    EXPECT_EQ(p.NumPlayerCars, 1);
    EXPECT_EQ(p.NumAICars, 7);
    EXPECT_EQ(p.PlayerStartPosition[0], 7);
    EXPECT_EQ(p.PlayerStartPosition[1], 8);
    EXPECT_TRUE(p.DamageEnabled);
    EXPECT_EQ(p.HandlingMode, HANDLING_MODE_EXTREME);
    EXPECT_FALSE(p.bDriftRaceFlag);
    EXPECT_TRUE(p.bGamebreakerOn);
    // Both entries must be -1, though only entry 1 was changed above, so the reset has to cover
    // the whole array.
    EXPECT_EQ(p.PlayerJoyports[0], -1);
    EXPECT_EQ(p.PlayerJoyports[1], -1);
    EXPECT_EQ(p.DriftOpponentScoreMultiplier, 1.0f);
    EXPECT_EQ(p.Boost, 1);
    EXPECT_EQ(p.BoostScale[1], 1.0f);
    EXPECT_EQ(p.AIDifficultyModifier, eAI_DIFFICULTY_MODIFIER_NORMAL);
    EXPECT_EQ(p.PlayerDriverNumber[1], -1);
    EXPECT_EQ(p.TimeTrialTime.GetPackedTime(), 0);
    EXPECT_FALSE(p.bCareerEventRace);
    EXPECT_EQ(GetCurrentTimeOfDay(), eTOD_MIDDAY);
}

TEST_F(WorldService, TheWorldStartsAtItsInitialValuesAndIsReachableWhileItLives)
{
    {
        World world;
        // The constructor publishes the object in pCurrentWorld and the destructor sets it back to
        // null, which the inner scope makes visible.
        EXPECT_EQ(pCurrentWorld, &world);
        EXPECT_EQ(world.fTimeScale, 1.0f);
        EXPECT_EQ(world.CollisionPredictionID, 1u);
        EXPECT_EQ(world.PotentialDriveTargetID, 1u);
        // Only an upper limit is checked, so the seed may differ between runs.
        EXPECT_LT(world.WorldRandomSeed, 0x7FFFFFFFu);
        EXPECT_TRUE(world.CarList.IsEmpty());
        // All three fields leave their rest values first, so the checks below show that
        // ResetTimeScale() resets the timer and the callback parameter with the scale.
        world.fTimeScale = 0.25f;
        world.fTimeScaleTimer = 2.0f;
        world.TimeScaleCallbackParam = 3;
        world.ResetTimeScale();
        EXPECT_EQ(world.fTimeScale, 1.0f);
        EXPECT_EQ(world.fTimeScaleTimer, 0.0f);
        EXPECT_EQ(world.TimeScaleCallbackParam, 0);
        // The list takes the car over: the test never deletes it, so the World destructor has to.
        world.CarList.AddTail(new Car());
    }
    EXPECT_EQ(pCurrentWorld, nullptr) << "its cars freed with it (the sanitizer checks the leak)";
}

TEST_F(WorldService, TheSkidPoolIsSizedForDriftRaces)
{
    struct Row
    {
        bool flag, tweak;
        int skids;
        const char *call;
    };
    // Either the race flag or the tweak is enough for 512 skids; with neither it is 128. The real
    // pool size and the logged count are checked separately.
    for (const Row &r : {Row{false, false, 128, "InitSkids(128)"}, Row{true, false, 512, "InitSkids(512)"},
                         Row{false, true, 512, "InitSkids(512)"}})
    {
        TheRaceParameters.bDriftRaceFlag = r.flag;
        g_tweakIsDriftRace = r.tweak;
        gCalls.clear();
        World_Init();
        ASSERT_NE(SkidSetSlotPool, nullptr);
        EXPECT_EQ(SkidSetSlotPool->NumSlots, r.skids);
        // The order is part of the check, and an extra step fails it too. The skid step stands
        // seventh and carries the row's own count.
        const std::vector<std::string> init = {"ResetWorldTime",
                                               "ICEManager::Resolve",
                                               "EstablishRemoteQuarnelConnection",
                                               "TrackPathInitRemoteQuarnelConnection",
                                               "InitCarEffects",
                                               "InitClans",
                                               r.call,
                                               "ResetCameraShakers",
                                               "CameraMoverRestartRace",
                                               "InitVisibleZones",
                                               "TrackPathManager::ResetZoneVisitInfos",
                                               "SetRainBase"};
        EXPECT_EQ(gCalls, init);
        gCalls.clear();
        World_Shutdown();
        // The pool has to be gone here, as the next row calls World_Init again and expects a pool
        // of its own size.
        EXPECT_EQ(SkidSetSlotPool, nullptr);
        EXPECT_EQ(WorldLoopCounter, 100000);
        // Nearly the reverse of the start: of the four systems opened there, visible zones close
        // first and car effects last, but clans close before skids although they also opened
        // before them. World time is reset at both ends.
        const std::vector<std::string> shutdown = {"bVerifyPoolIntegrity", "CloseVisibleZones", "CloseClans",
                                                   "CloseSkids",           "CloseCarEffects",   "ResetWorldTime"};
        EXPECT_EQ(gCalls, shutdown);
    }
}

TEST_F(WorldService, TheSimulationKnowsTheWorldSubsystem)
{
    // The test registers nothing itself, so the entry must already be there, found by the hash of
    // its name. The assert keeps the reads below from a null result.
    const Sim::SubSystem *s = Sim::SubSystem::FindInit(UCrc32("World").GetValue());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mInit, &World_Init);
    EXPECT_EQ(s->mRestore, &World_Shutdown);
}

// A cut-scene that answers only its loading service.
class FakeNIS : public UTL::COM::Object, public INIS
{
  public:
    FakeNIS() : UTL::COM::Object(1), INIS(this) {}
    // Worded unlike the step name, so the log shows both that the step was reached and that the
    // call arrived at this object.
    void ServiceLoads() override { gCalls.push_back("the cut-scene loads"); }
    void AddCar(UCrc32 channel, IVehicle *vehicle) override { std::abort(); }
    IVehicle *GetCar(UCrc32 channel) override { std::abort(); }
    void StartLocation(const UMath::Vector3 &position, float direction) override { std::abort(); }
    void StartLocationInRenderCoords(const bVector3 &position, unsigned short angle) override { std::abort(); }
    const UMath::Matrix4 &GetStartLocation() const override { std::abort(); }
    const UMath::Matrix4 &GetStartCameraLocation() const override { std::abort(); }
    void SetPreMovie(const char *name) override { std::abort(); }
    void SetPostMovie(const char *name) override { std::abort(); }
    unsigned int GetType() const override { std::abort(); }
    void Load(unsigned int type, const char *name, int, bool playNow) override { std::abort(); }
    bool SkipOverNIS() override { std::abort(); }
    void Pause() override { std::abort(); }
    void UnPause() override { std::abort(); }
    bool IsLoaded() const override { std::abort(); }
    bool IsPlaying() const override { std::abort(); }
    bool InMovie() const override { std::abort(); }
    ICEScene *GetScene() override { std::abort(); }
    CAnimScene *GetAnimScene() override { std::abort(); }
    void Release() override { std::abort(); }
    void StartEvents() override { std::abort(); }
    void FireEventTag(const char *tag) override { std::abort(); }
    void ResetEvents(float time) override { std::abort(); }
    void StartPlayingNow() override { std::abort(); }
    bool IsWorldMomement() const override { std::abort(); }
};

TEST_F(WorldService, TheFrameServiceRunsInItsOrder)
{
    World_Service();
    const std::vector<std::string> plain = {"ServiceSpaceNodes", "TrackStreamer::ServiceGameState",
                                            "DebugVehicleSelection::Service", "DebugWorld::Service"};
    EXPECT_EQ(gCalls, plain) << "no cut-scene and no gameplay manager";
    gCalls.clear();
    {
        FakeNIS nis;
        World_Service();
    }
    std::vector<std::string> withNIS = {"INIS::ServiceLoads", "the cut-scene loads"};
    // Loading comes before the other steps, which stay the same: two entries ahead of the four.
    withNIS.insert(withNIS.end(), plain.begin(), plain.end());
    EXPECT_EQ(gCalls, withNIS);
}
} // namespace

#pragma GCC diagnostic pop
