// The cut-scene data chunk and the animation scene: registration and unloading, refused
// containers, the scene's clock, play states, camera hand-back, properties, the cars it takes and
// drives, and its short name.
#include "anim/anim_scene.h"

#include "anim/anim_bank.h"
#include "anim/anim_chunk_loaders.h"
#include "anim/anim_ctrl.h"
#include "anim/anim_directory.h"
#include "anim/anim_entity.h"
#include "anim/anim_locator.h"
#include "anim/anim_scene_data.h"
#include "anim/anim_startup.h"
#include "anim/jvgl4_anim_bank.h"
#include "anim/jvgl4_anim_fixture.h"
#include "anim/nis_anim.h"
#include "base/chunk.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "events/event_dynamic_data.h"
#include "gameplay/inis.h"
#include "render/models.h"
#include "support/anim_chunk_writer.h"
#include "support/anim_entity_writer.h"
#include "support/anim_scene_writer.h"
#include "support/nis_car_fake.h"
#include "support/nis_fake.h"
#include "track/space_node.h"
#include "vehicle/iinput.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

using testsupport::ChunkBuffer;
using testsupport::SceneDataWriter;
using testsupport::SceneHeaderSpec;

namespace
{
// Builds cut-scene data in memory, loads it through the real chunk loader and checks the scenes
// made from it. The first cases call loader and unloader directly and must leave the global list
// of scene data empty. The others use a fixture that starts the animation evaluator, loads a small
// animation bank, and keeps each data buffer alive until its scenes are purged. Scenes pick their
// cars from the running cut-scene activity while they are being set up, so a case registers its
// cars first. Taken cars go into global slots, racers in 0 to 7 and cops in 8 to 15.
SceneHeaderSpec Header(uint32_t hash, int kind, const char *name = "Scn")
{
    SceneHeaderSpec h;
    h.hash = hash;
    h.name = name;
    h.type = kind;
    // At 30 frames a second these become a start at 1.0 s and a length of 10.0 s, which the clock
    // cases rely on.
    h.startFrame = 30;
    h.vanishFrame = 300;
    return h;
}

// --- The chunk ---

TEST(AnimSceneData, AContainerWithTwoHeadersRegistersTwoAndUnloadingRemovesBoth)
{
    testsupport::PropRecordSpec prop;
    prop.instanceHash = 0x77;
    SceneDataWriter w;
    // If this record were counted for the first scene, that scene would show three entities below,
    // not two.
    w.Entity(testsupport::PropRecord(prop)); // before any header: nobody's
    w.Header(Header(0xA, 0)).Entity(testsupport::PropRecord(prop)).Entity(testsupport::PropRecord(prop));
    // An unknown sub-chunk between two scenes must not end the walk, or 0xB would never be
    // registered.
    w.Add(testsupport::DataChunk(0x00037099, {1, 2, 3, 4})); // skipped
    w.Header(Header(0xB, 2)).Entity(testsupport::PropRecord(prop));
    ChunkBuffer a(w.Build(), 0);
    // A second container, there to show that unloading goes by container and does not empty the
    // whole list.
    ChunkBuffer other(testsupport::SceneDataFile(Header(0xC, 1)), 0);
    ASSERT_EQ(LoaderAnimSceneData(a.As<bChunk>()), 1);
    ASSERT_EQ(LoaderAnimSceneData(other.As<bChunk>()), 1);

    CAnimSceneData *first = CAnimSceneData::FindAnimSceneData(0xA);
    CAnimSceneData *second = CAnimSceneData::FindAnimSceneData(0xB);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->mAnimEntityDataList.size(), 2u);
    EXPECT_EQ(second->mAnimEntityDataList.size(), 1u);
    EXPECT_EQ(first->mAnimEntityDataList[0].mType, eAnimEntityType_Prop);
    // The record pointer is moved up to a 16-byte boundary inside the chunk.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first->mAnimEntityDataList[0].mData) % 16, 0u);
    EXPECT_EQ(first->mNisScene->Description, 0xDEADBEEFu) << "the header's pointer word stays as loaded";
    // Read from mDescription and not through the header's own pointer word, which is never
    // patched. Only ten characters are compared.
    EXPECT_EQ(std::string(first->mDescription, 10), "test scene");
    EXPECT_EQ(second->mNisScene->SceneType, 2);

    // One call takes out every scene its container registered, here both 0xA and 0xB.
    EXPECT_EQ(UnloaderAnimSceneData(a.As<bChunk>()), 1);
    EXPECT_EQ(CAnimSceneData::FindAnimSceneData(0xA), nullptr);
    EXPECT_EQ(CAnimSceneData::FindAnimSceneData(0xB), nullptr);
    EXPECT_NE(CAnimSceneData::FindAnimSceneData(0xC), nullptr) << "another container's data stays";
    UnloaderAnimSceneData(other.As<bChunk>());
    EXPECT_TRUE(g_loadedAnimSceneDataList.IsEmpty());
}

TEST(AnimSceneData, ABadContainerRegistersNothing)
{
    const std::vector<uint8_t> header = SceneDataWriter().Header(Header(0xA, 0)).Build();
    std::vector<uint8_t> past = header;
    // The container's id and size take bytes 0 to 7 and the sub-chunk's id 8 to 11, so its size is
    // at 12. 0x7FFF claims 32767 bytes, far more than there are.
    testsupport::PutLE(past, 12, 0x7FFF); // the header's size runs past the container
    // Sixty bytes, four short of a full header.
    std::vector<uint8_t> shortHeader =
        testsupport::DataChunk(0x80037020, testsupport::DataChunk(0x00037030, std::vector<uint8_t>(60, 0)));
    std::vector<uint8_t> negative = header;
    // The container's own size is at offset 4; read as a signed 32-bit number, 0xFFFFFFF0 is -16.
    testsupport::PutLE(negative, 4, 0xFFFFFFF0u);
    struct Case
    {
        const char *what;
        std::vector<uint8_t> bytes;
        // Bytes placed ahead of the chunk in its buffer; 2 pushes the header off its 4-byte
        // boundary although its contents are good.
        size_t lead;
    } cases[] = {
        {"a sub-chunk past the end", past, 0},
        {"a header under 64 bytes", shortHeader, 0},
        {"a header off its word boundary", header, 2},
        {"a negative container size", negative, 0},
    };
    for (const Case &c : cases)
    {
        ChunkBuffer b(c.bytes, c.lead);
        // The return value says whose chunk it is, not whether it could be used, so a bad
        // container still gives 1.
        EXPECT_EQ(LoaderAnimSceneData(b.As<bChunk>()), 1) << c.what << ": still the loader's chunk";
        EXPECT_TRUE(g_loadedAnimSceneDataList.IsEmpty()) << c.what;
        // The unloader also runs for containers that registered nothing, and has to cope with
        // finding no scene.
        UnloaderAnimSceneData(b.As<bChunk>());
    }
    ChunkBuffer empty(testsupport::DataChunk(0x80037020, {}), 0);
    EXPECT_EQ(LoaderAnimSceneData(empty.As<bChunk>()), 1);
    EXPECT_TRUE(g_loadedAnimSceneDataList.IsEmpty());
    // Another chunk id: loader and unloader both return 0, leaving it to somebody else.
    ChunkBuffer notOurs(testsupport::DataChunk(0x80037050, {}), 0);
    EXPECT_EQ(LoaderAnimSceneData(notOurs.As<bChunk>()), 0);
    EXPECT_EQ(UnloaderAnimSceneData(notOurs.As<bChunk>()), 0);
}

TEST(AnimSceneData, AnEntityRecordTooShortForItsTypeIsSkipped)
{
    // A whole record cut down to 40 bytes. The record is dropped, but its scene is registered all
    // the same, with an empty list.
    std::vector<uint8_t> prop = testsupport::PropRecord({});
    prop.resize(40);
    ChunkBuffer b(SceneDataWriter().Header(Header(0xA, 1)).Entity(prop).Build(), 0);
    LoaderAnimSceneData(b.As<bChunk>());
    ASSERT_NE(CAnimSceneData::FindAnimSceneData(0xA), nullptr);
    EXPECT_TRUE(CAnimSceneData::FindAnimSceneData(0xA)->mAnimEntityDataList.empty());
    UnloaderAnimSceneData(b.As<bChunk>());
}

// --- The scene ---

// The cut-scene activity as a scene sees it: the cars registered by channel.
class CarsNIS : public nistest::PlayingNISFake
{
  public:
    void AddCar(UCrc32 channel, IVehicle *vehicle) override { cars[channel.GetValue()] = vehicle; }
    IVehicle *GetCar(UCrc32 channel) override
    {
        // An unregistered channel gives null, which is how a scene learns that a car is not there.
        auto it = cars.find(channel.GetValue());
        return it != cars.end() ? it->second : nullptr;
    }
    const UMath::Matrix4 &GetStartLocation() const override { return mMatrix; }
    const UMath::Matrix4 &GetStartCameraLocation() const override { return mMatrix; }

    // Keyed by the channel's hash. The vehicles belong to the test cases, and adding a channel
    // again replaces its car.
    std::map<unsigned int, IVehicle *> cars;

  private:
    UMath::Matrix4 mMatrix = {};
};

// A cut-scene car with controls: records its inputs and the positions it is given.
class SceneCar : public nistest::NISCarFake, public IInput
{
  public:
    // NISCarFake is first in the base list, so it is already built when IInput is handed this
    // object.
    SceneCar() : IInput(this) {}
    bool SetNISPosition(const UMath::Matrix4 &m, bool first, float) override
    {
        // Both lists grow together, so the same index in each describes one placement.
        positions.push_back(m);
        firsts.push_back(first);
        return true;
    }
    void ClearInput() override {}
    // Ends the run if a scene ever reads the controls as a whole; the cases expect it only to set
    // them.
    const InputControls &GetControls() const override { std::abort(); }
    bool GetControlHandBrake() const override { return handBrake > 0.0f; }
    bool GetControlActionButton() const override { return false; }
    void SetControlSteering(float) override {}
    void SetControlGas(float g) override { gas = g; }
    void SetControlBrake(float b) override { brake = b; }
    void SetControlNOS(bool) override {}
    void SetControlHandBrake(float h) override { handBrake = h; }
    void SetControlActionButton(bool) override {}
    void SetControlSteeringVertical(float) override {}
    void SetControlBanking(float) override {}
    float GetControlBanking() const override { return 0.0f; }
    bool IsLookBackButtonPressed() const override { return false; }
    bool IsPullBackButtonPressed() const override { return false; }
    bool IsAutomaticShift() const override { return true; }

    // Starts with gas on and brakes off, the opposite of what a scene sets, so a scene that does
    // nothing is noticed.
    float gas = 1.0f, brake = 0.0f, handBrake = 0.0f;
    std::vector<UMath::Matrix4> positions;
    std::vector<bool> firsts;
};

class AnimScenes : public worldtest::WorldTest
{
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // The scenes start at the game's first cut-scene origin, not at one an earlier case placed.
        savedOrigin = gNISSceneOrigin;
        savedAngle = gNISSceneAngle;
        gNISSceneOrigin = bVector3(0.0f, 0.0f, 0.0f);
        gNISSceneAngle = 0;
        eInitModels();
        ASSERT_TRUE(JVGL4Anim::Initializer::InitInternal(JVGL4Anim::kAnimPoolSize, false));
        InitAnimCtrls();
        // The slots in use before any scene exists; TearDown expects the same number again, so a
        // leaked controller fails the case.
        ctrlsBefore = AnimCtrlSlotPool->CountAllocatedSlots();
        // Animation exists for car 1 and cop 1 only, under the default scene name. Any other car a
        // scene takes has to do without a controller.
        bank = std::make_unique<ChunkBuffer>(
            testsupport::ImageChunk(BCHUNK_JVGL_ANIMATIONS,
                                    animtest::BankImage({{"ScnZPM_Car1_t", 22}, {"ScnZPM_Cop1_q", 22}})),
            0);
        ASSERT_EQ(LoaderJVGLAnimations(bank->As<bChunk>()), 1);
        // Prepared here but not yet in the skeleton list; a case that wants car controllers calls
        // AddRootSkeleton.
        root.m_pName = "ROOT";
        root.m_NameHash = bStringHash("ROOT");
    }
    void TearDown() override
    {
        // Scenes are purged first, while the bank, the evaluator and the scene data they use are
        // all still in place.
        scenes.clear();
        EXPECT_EQ(AnimCtrlSlotPool->CountAllocatedSlots(), ctrlsBefore);
        // The slots hold pointers to cars that are locals of the finished case. An empty slot has
        // null pointers and a car index of -1.
        for (CarAnimationState &s : gCarAnimationStates)
            s = CarAnimationState{nullptr, nullptr, 0, -1};
        // Only a case that added the skeleton may take it out of the list again.
        if (rootListed)
            g_loadedSkeletonList.Remove(&root);
        root.m_pSkeleton = nullptr;
        // Unregisters the data while the buffers it points into still exist.
        for (auto &d : data)
            UnloaderAnimSceneData(d->As<bChunk>());
        UnloaderJVGLAnimations(bank->As<bChunk>());
        JVGL4Anim::Initializer::ShutdownInternal();
        ServiceSpaceNodes();
        gNISSceneOrigin = savedOrigin;
        gNISSceneAngle = savedAngle;
        WorldTest::TearDown();
    }
    bVector3 savedOrigin;
    unsigned short savedAngle = 0;
    void AddRootSkeleton()
    {
        // Two bones, the second hanging from the first. The record owns the bytes and root merely
        // points at them, so rootRecord has to outlive its place in the list.
        rootRecord = std::make_unique<animtest::SkeletonRecord>(std::vector<animtest::BoneSpec>{
            {{1, 1, 1}, -1, {0, 0, 0, 1}, {0, 0, 0}, 0}, {{1, 1, 1}, 0, {0, 0, 0, 1}, {0, 0, 1}, 1}});
        root.m_pSkeleton = const_cast<JVGL4Anim::Skeleton *>(rootRecord->Get());
        g_loadedSkeletonList.AddTail(&root);
        rootListed = true;
    }
    CAnimSceneData *Data(const SceneHeaderSpec &header)
    {
        // Registered data points into this buffer, so it is kept until TearDown. Scenes are looked
        // up by hash, so each header in a case needs a hash of its own.
        data.push_back(std::make_unique<ChunkBuffer>(testsupport::SceneDataFile(header), 0));
        LoaderAnimSceneData(data.back()->As<bChunk>());
        return CAnimSceneData::FindAnimSceneData(header.hash);
    }
    CAnimScene *Scene(const SceneHeaderSpec &header, int candidate = 0)
    {
        // Each scene has its own allocation, so the returned pointer survives growth of the
        // vector, but not scenes.clear().
        scenes.push_back(std::make_unique<Made>(Data(header), candidate));
        return &scenes.back()->scene;
    }

    struct Made
    {
        // Ties Init and Purge to the object's lifetime, so that a scene dropped from the vector
        // always gives its cars and controllers back.
        Made(CAnimSceneData *d, int candidate) : scene(d, 0, candidate, 0) { scene.Init(); }
        ~Made() { scene.Purge(); }
        CAnimScene scene;
    };
    // Declared before the buffers and scenes below, so it is built before them and destroyed after
    // them.
    animtest::HookedAllocations hooks;
    int ctrlsBefore = 0;
    std::unique_ptr<ChunkBuffer> bank;
    std::unique_ptr<animtest::SkeletonRecord> rootRecord;
    CAnimSkeleton root;
    bool rootListed = false;
    std::vector<std::unique_ptr<ChunkBuffer>> data;
    std::vector<std::unique_ptr<Made>> scenes;
};

TEST_F(AnimScenes, HandlesCountToTheLargestThenStartAgainAtOne)
{
    int handle = CAnimScene::GenerateHandle();
    // Other cases may have used up handles already. 70000 tries exceed the whole range, so 65535
    // is reached from any starting point.
    for (int i = 0; i < 70000 && handle != 65535; ++i)
        handle = CAnimScene::GenerateHandle();
    EXPECT_EQ(handle, 65535);
    // The count skips 0, which the player returns as its sign of failure.
    EXPECT_EQ(CAnimScene::GenerateHandle(), 1);
}

TEST_F(AnimScenes, FramesBecomeSecondsAndTheClockRunsOneUpdateBehind)
{
    CAnimScene *scene = Scene(Header(0x10, 1));
    EXPECT_FLOAT_EQ(scene->GetTimeStart(), 1.0f);
    EXPECT_FLOAT_EQ(scene->GetTimeTotalLength(), 10.0f);
    EXPECT_TRUE(scene->IsControllingCamera());
    EXPECT_TRUE(scene->IsCameraFixingElevation());
    EXPECT_EQ(scene->GetPlayStatus(), CAnimScene::Stopped);
    scene->Pause();
    EXPECT_EQ(scene->GetPlayStatus(), CAnimScene::Stopped) << "a stopped scene cannot pause";
    scene->Play();
    EXPECT_FLOAT_EQ(scene->GetTimeElapsed(), 1.0f) << "playing starts from the start time";
    scene->SetTime(2.0f);
    // The first update leaves the time at 2.0 and the second brings it to 2.1: each update shows
    // the time reached before its own step is added.
    scene->UpdateTime(0.1f);
    EXPECT_EQ(scene->GetTimeElapsed(), 2.0f);
    scene->UpdateTime(0.1f);
    EXPECT_FLOAT_EQ(scene->GetTimeElapsed(), 2.1f);
    scene->Pause();
    // A paused scene takes no time from updates, so it goes on from where it was.
    scene->UpdateTime(0.1f);
    EXPECT_FLOAT_EQ(scene->GetTimeElapsed(), 2.1f);
    scene->UnPause();
    EXPECT_TRUE(scene->IsPlaying());
    scene->Stop();
    EXPECT_FALSE(scene->IsControllingCamera()) << "stopping hands the camera back";
    // Stopping also rewinds to the start time, not to zero.
    EXPECT_FLOAT_EQ(scene->GetTimeElapsed(), 1.0f);
    scene->Play();
    EXPECT_TRUE(scene->IsControllingCamera()) << "playing again binds again";
}

TEST_F(AnimScenes, OnlyARaceStartHandsTheCameraBackAtItsEnd)
{
    for (int kind = 0; kind <= 4; ++kind)
    {
        CAnimScene *scene = Scene(Header(0x20 + kind, kind));
        scene->Play();
        // Just short of the 10 s end. With the clock one update behind, four updates add three
        // steps: 9.95 + 0.3 = 10.25.
        scene->SetTime(9.95f);
        for (int i = 0; i < 4; ++i)
            scene->UpdateTime(0.1f);
        EXPECT_GT(scene->GetTimeElapsed(), 10.0f);
        // Passing the end does not stop a scene of any kind; it goes on playing until told
        // otherwise.
        EXPECT_TRUE(scene->IsPlaying());
        EXPECT_EQ(scene->IsControllingCamera(), kind != 0) << "kind " << kind;
        // The two race properties go with kinds 0 and 3, a different set from the camera
        // hand-back, which is kind 0 alone.
        const bool raceProperties = kind == 0 || kind == 3;
        EXPECT_EQ(scene->IsPropertyEnabled(eAnimProp_ControlRaceCountdown), raceProperties) << kind;
        EXPECT_EQ(scene->IsPropertyEnabled(eAnimProp_UnBindRaceCars), raceProperties) << kind;
        EXPECT_EQ(scene->GetSceneType(), static_cast<eNisSceneType>(kind));
    }
}

// Race starts and arrests are turned to the cut-scene origin's heading; the other kinds play
// unturned at the world origin.
TEST_F(AnimScenes, OnlyKindsZeroTwoAndThreeAreTurnedToTheOrigin)
{
    bMatrix4 identity;
    bIdentity(&identity);
    for (int kind = 0; kind <= 5; ++kind)
    {
        CAnimScene *scene = Scene(Header(0x60 + kind, kind));
        const bool turned = kind == 0 || kind == 2 || kind == 3;
        // SetUp leaves the origin angle at 0, and even so a turned scene's matrix differs from
        // identity, which is what lets this comparison tell the kinds apart.
        EXPECT_EQ(memcmp(scene->GetSceneRotationMatrix(), &identity, sizeof(identity)) != 0, turned) << kind;
        scenes.clear();
    }
}

TEST_F(AnimScenes, PropertiesAreAddedOnceAndSetOnlyWhenPresent)
{
    CAnimScene *scene = Scene(Header(0x30, 1));
    EXPECT_FALSE(scene->IsPropertyEnabled(eAnimProp_ControlRaceCars));
    // The result says whether the property was already there, not whether it is now set: the call
    // returns false and still adds it, enabled.
    EXPECT_FALSE(scene->SetPropertyEnabled(eAnimProp_ControlRaceCars, true)) << "absent: added";
    EXPECT_TRUE(scene->IsPropertyEnabled(eAnimProp_ControlRaceCars));
    // Asks for false on a property that is enabled. The existing one comes back still enabled, so
    // adding cannot be used to switch a property off.
    CAnimProperty *p = scene->AddProperty(eAnimProp_ControlRaceCars, false);
    EXPECT_EQ(p, scene->FindProperty(eAnimProp_ControlRaceCars));
    EXPECT_EQ(p->mEnabled, 1) << "an existing property is returned unchanged";
    EXPECT_TRUE(scene->SetPropertyEnabled(eAnimProp_ControlRaceCars, false));
    EXPECT_FALSE(scene->IsPropertyEnabled(eAnimProp_ControlRaceCars));
}

TEST_F(AnimScenes, WhichCarsAKindTakes)
{
    CarsNIS nis;
    SceneCar car1, car2, cop1, cop3;
    nis.AddCar(UCrc32("car1"), car1.Vehicle());
    nis.AddCar(UCrc32("car2"), car2.Vehicle());
    nis.AddCar(UCrc32("cop1"), cop1.Vehicle());
    nis.AddCar(UCrc32("cop3"), cop3.Vehicle());
    struct Case
    {
        // For kinds 0 and 3 a candidate of 4 means that no car is taken; kind 2 takes racers and
        // cops with that same candidate.
        int kind, candidate;
        bool racers, cops;
    } cases[] = {{0, 0, true, false}, {3, 0, true, false}, {0, 4, false, false}, {3, 4, false, false},
                 {2, 4, true, true},  {4, 0, true, true},  {1, 0, false, false}, {7, 0, false, false}};
    for (const Case &c : cases)
    {
        // All cars start each pass active, whatever the scene before did to them.
        for (SceneCar *car : {&car1, &car2, &cop1, &cop3})
            car->V().mActive = true;
        // Kind times 8 plus candidate keeps the hashes apart, since earlier data stays registered:
        // kind 2 with candidate 4 gives 0x40 + 20 = 0x54.
        CAnimScene *scene = Scene(Header(0x40 + c.kind * 8 + c.candidate, c.kind), c.candidate);
        EXPECT_EQ(gCarAnimationStates[0].mIVehicle == car1.Vehicle(), c.racers) << c.kind << "/" << c.candidate;
        EXPECT_EQ(gCarAnimationStates[1].mIVehicle == car2.Vehicle(), c.racers) << c.kind;
        // Cops follow the eight racer slots, so cop 1 is in slot 8 and cop 3 in slot 10. Cop 2 is
        // absent and does not shift the others.
        EXPECT_EQ(gCarAnimationStates[8].mIVehicle == cop1.Vehicle(), c.cops) << c.kind;
        EXPECT_EQ(gCarAnimationStates[10].mIVehicle == cop3.Vehicle(), c.cops) << c.kind;
        EXPECT_EQ(gCarAnimationStates[10].CarIndex, c.cops ? 10 : -1);
        EXPECT_TRUE(car1.V().mActive) << c.kind << ": a racer taken with no animation for it is given back at once";
        EXPECT_TRUE(cop1.V().mActive) << "cops are not";
        EXPECT_FALSE(scene->IsPropertyEnabled(eAnimProp_ControlRaceCars)) << "no car animation: no controllers";
        // Purging must empty the slots: the third case expects no racers right after two cases
        // that took them.
        scenes.clear();
    }
}

// A race start, an arrest or a location scene gives back every racer it took and cannot animate,
// the last one too, and wakes no cop: cops were never taken out, and one parked out of the
// simulation stays so.
TEST_F(AnimScenes, EveryUnanimatedRacerComesBackButNoCop)
{
    CarsNIS nis;
    SceneCar car1, car8, cop1, cop8;
    nis.AddCar(UCrc32("car1"), car1.Vehicle());
    nis.AddCar(UCrc32("car8"), car8.Vehicle());
    nis.AddCar(UCrc32("cop1"), cop1.Vehicle());
    nis.AddCar(UCrc32("cop8"), cop8.Vehicle());
    for (int kind : {0, 2, 3, 4})
    {
        // Racers start active and cops parked, so a cop woken by mistake shows up in the checks
        // below.
        car1.V().mActive = car8.V().mActive = true;
        cop1.V().mActive = cop8.V().mActive = false;
        Scene(Header(0x48 + kind, kind));
        // Car 8 and cop 8 fill slots 7 and 15, the last of each group, where a loop that stops one
        // short would miss them.
        ASSERT_EQ(gCarAnimationStates[7].mIVehicle, car8.Vehicle()) << kind;
        const bool takesCops = kind == 2 || kind == 4;
        ASSERT_EQ(gCarAnimationStates[15].mIVehicle == cop8.Vehicle(), takesCops) << kind;
        EXPECT_TRUE(car1.V().mActive) << kind;
        EXPECT_TRUE(car8.V().mActive) << kind << ": the eighth racer too";
        EXPECT_FALSE(cop1.V().mActive) << kind;
        EXPECT_FALSE(cop8.V().mActive) << kind;
        scenes.clear();
    }
}

TEST_F(AnimScenes, CarControllersActivateTheirCarsAndBindingStopsThem)
{
    // Needed before the scene is made, because the car controllers are set up during Init.
    AddRootSkeleton();
    CarsNIS nis;
    SceneCar car1, car2, cop1;
    nis.AddCar(UCrc32("car1"), car1.Vehicle());
    nis.AddCar(UCrc32("car2"), car2.Vehicle());
    nis.AddCar(UCrc32("cop1"), cop1.Vehicle());
    // Parked on purpose: the check below that it is active then proves that getting a controller
    // brought it in.
    cop1.V().mActive = false;
    SceneHeaderSpec header = Header(0x50, 2);
    // Asks for car controllers. Together with kind 2, which takes racers and cops alike, it covers
    // both groups in one scene.
    header.haveCarAnimation = 1;
    CAnimScene *scene = Scene(header);
    // "ScnZPM_Car1_t" and "ScnZPM_Cop1_q" are loaded; nothing of car 2.
    ASSERT_NE(gCarAnimationStates[0].AnimCtrl, nullptr);
    // The controller goes by the name without its channel suffix, so the bank's "_t" is not part
    // of the hash.
    EXPECT_EQ(gCarAnimationStates[0].AnimCtrl->m_NameHash, bStringHash("ScnZPM_Car1"));
    EXPECT_EQ(gCarAnimationStates[0].AnimCtrl->m_timeScale, 0.5f);
    EXPECT_EQ(gCarAnimationStates[1].AnimCtrl, nullptr);
    // Cop 1 has only a "_q" entry and car 1 only a "_t" entry; one channel is enough for a
    // controller.
    EXPECT_NE(gCarAnimationStates[8].AnimCtrl, nullptr);
    EXPECT_TRUE(car1.V().mActive);
    EXPECT_TRUE(car2.V().mActive) << "taken out, never given a controller, and so given back";
    EXPECT_TRUE(cop1.V().mActive);
    EXPECT_TRUE(scene->IsPropertyEnabled(eAnimProp_ControlRaceCars));
    for (SceneCar *car : {&car1, &cop1})
    {
        EXPECT_EQ(car->V().mSpeed, 0.0f);
        EXPECT_EQ(car->gas, 0.0f);
        EXPECT_EQ(car->brake, 1.0f);
        EXPECT_EQ(car->handBrake, 1.0f);
        ASSERT_FALSE(car->firsts.empty()) << "placed at the start";
        // The first placement is flagged as such, and later ones are not until the car's state is
        // reset.
        EXPECT_TRUE(car->firsts.front());
    }
    // A car without a controller is never placed.
    EXPECT_TRUE(car2.positions.empty());

    scene->Play();
    // Init has already placed the car, so the update is measured against this count and must add
    // exactly one position.
    const size_t before = car1.positions.size();
    scene->AnimatedCars_Update(0.1f);
    ASSERT_EQ(car1.positions.size(), before + 1);
    EXPECT_FALSE(car1.firsts.back());
    ResetCarAnimState(car1.Vehicle());
    scene->AnimatedCars_Update(0.1f);
    EXPECT_TRUE(car1.firsts.back()) << "a re-attached car is placed afresh";

    // Cleared so that the single call expected below is the one made by Stop.
    car1.V().mAnimatingCalls = 0;
    scene->Stop();
    EXPECT_FALSE(scene->IsPropertyEnabled(eAnimProp_ControlRaceCars));
    EXPECT_EQ(car1.V().mAnimatingCalls, 1);
    // Racers are handed back active while cops are switched off, so the two groups end differently
    // although both had controllers.
    EXPECT_FALSE(cop1.V().mActive) << "cops leave the simulation when the scene lets them go";
    EXPECT_TRUE(car1.V().mActive);
}

TEST_F(AnimScenes, TheShortNameIsBoundedAndTerminated)
{
    AnimDirectory *saved = TheAnimDirectory;
    auto dir = std::make_unique<AnimDirectory>();
    *dir = AnimDirectory{};
    dir->mAnimSceneCount = 2;
    // Each scene lists no shared file and one of its own: 0x60 starts at file 0 and 0x61 at file
    // 1.
    dir->mAnimSceneLoadInfo[0] = AnimSceneLoadInfo{0x60, 0, 0, 1, 0};
    dir->mAnimSceneLoadInfo[1] = AnimSceneLoadInfo{0x61, 0, 0, 1, 1};
    dir->mAnimFileCount = 2;
    std::strcpy(dir->mAnimFileNameTable[0], "NIS_BUSTED01_A.BUN");
    std::strcpy(dir->mAnimFileNameTable[1], "NIS_ONE.BUN");
    TheAnimDirectory = dir.get();
    char name[32];
    // The short name is what stands between the two underscores of the scene's file name.
    Scene(Header(0x60, 1))->GetSceneName(name, sizeof(name));
    EXPECT_STREQ(name, "BUSTED01");
    // Filled with letters, so the terminator has to be written: three characters fit and the
    // fourth byte is the zero.
    char small[4] = {'x', 'x', 'x', 'x'};
    scenes.back()->scene.GetSceneName(small, sizeof(small));
    EXPECT_STREQ(small, "BUS");
    Scene(Header(0x61, 1))->GetSceneName(name, sizeof(name));
    EXPECT_STREQ(name, "") << "one underscore";
    Scene(Header(0x62, 1))->GetSceneName(name, sizeof(name));
    EXPECT_STREQ(name, "") << "not in the directory";
    // The private directory is freed at the end of this case, so the global is put back before
    // that.
    TheAnimDirectory = saved;
}

TEST_F(AnimScenes, EntitiesAreMadeFromTheRecordsAndFoundByModelName)
{
    testsupport::PropRecordSpec prop;
    prop.instanceHash = 0x71;
    // Entities are found by hashing the name asked for and comparing it with the model hashes in
    // the record.
    prop.lodHashes[0] = bStringHash("PROP_A");
    std::vector<uint8_t> unknown = testsupport::PropRecord(prop);
    // The type is the record's first byte. The scene leaves this record out and keeps the other,
    // which gives a count of one.
    unknown[0] = 9; // a type the factory does not make
    data.push_back(std::make_unique<ChunkBuffer>(
        testsupport::SceneDataFile(Header(0x70, 1), {testsupport::PropRecord(prop), unknown}), 0));
    LoaderAnimSceneData(data.back()->As<bChunk>());
    // Made by hand because Scene builds its data from a header alone, with no entity records.
    scenes.push_back(std::make_unique<Made>(CAnimSceneData::FindAnimSceneData(0x70), 0));
    CAnimScene &scene = scenes.back()->scene;
    EXPECT_EQ(scene.CountAnimEntities(), 1);
    IAnimEntity *entity = scene.GetAnimEntityWithModelName("PROP_A");
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetInstanceNameHash(), 0x71u);
    EXPECT_EQ(GetSceneWorldModel(&scene, "PROP_A"), entity->GetWorldModel());
    EXPECT_EQ(scene.GetAnimEntityWithModelName("PROP_B"), nullptr);
    // The entity's node hangs under the scene's, so it moves and turns with the scene.
    EXPECT_EQ(entity->GetSpaceNode()->GetParent(), scene.GetSpaceNode());
}
} // namespace
