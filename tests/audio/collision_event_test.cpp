/*
 * Drives collision sounds through the factory and by building events directly, against a small
 * world set up anew for each case. The factory path turns a contact into an event and offers it to
 * the collision manager, so those tests count attached states. Directly built events show which
 * stitch, volume, intensity and description a contact yields. The impact counter, world timer,
 * sound flag, view table and the global sound object are shared with the rest of the program, so
 * the fixture sets them before a case and resets or restores them as needed.
 */
#include "attrib/attrib_key.h"
#include "attrib/database.h"
#include "audio/collision_event.h"
#include "audio/jvx_sound.h"
#include "audio/sound_stitch_loader.h"
#include "audio/sound_switches.h"
#include "audio/stitch_playback.h"
#include "base/chunk.h"
#include "camera/camera.h"
#include "camera/camera_anchor.h"
#include "camera/camera_mover.h"
#include "render/eview.h"
#include "sound_framework_fixture.h"
#include "support/stitch_writer.h"
#include "support/vault_writer.h"
#include "support/view_fixture.h"
#include "track/world_conn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace collision_event_test
{
using testsupport::AttribValue;

uint32_t Key(const char *name)
{
    return Attrib::StringToKey(name);
}

// Holds the anchor by plain pointer without owning it, so the anchor must outlive the mover.
// TearDown therefore resets mMover before mAnchor.
class FollowingMover : public CameraMover
{
  public:
    FollowingMover(int view, CameraAnchor *anchor) : CameraMover(view, CM_DRIVE_CUBIC), mAnchor(anchor) {}
    CameraAnchor *GetAnchor() override { return mAnchor; }
    CameraAnchor *mAnchor;
};

// The world of one contact: player view 1's camera at the origin following the car of world id
// 5, the world server, the collision manager with its ten states, the stitch player with twelve
// collision stitches (stitch i named i), and the collections:
// impacts "levelsN" with N levels of three stitches (level L: 3L, 3L + 1, 3L + 2) and volumes
// 1000 to 4000, "gapped" (levels 0 and 2), "silent" (none), "smokewall" (a smokable wall),
// "wall" (a wall alone), "carfront"; scrapes "grind" and "mute" (no effect).
class CollisionEventTest : public sndfwtest::FrameworkTest
{
  protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        mSoundOn = IsSoundEnabled;
        IsSoundEnabled = 1;
        // The table is saved before the two cameras are put in, so that Restore in TearDown brings
        // back what stood there earlier.
        mViews.Save();
        eViews[EVIEW_PLAYER1].pCamera = &Player1Camera;
        eViews[EVIEW_PLAYER2].pCamera = &Player2Camera;
        *Player1Camera.GetPosition() = bVector3(0.0f, 0.0f, 0.0f);
        mAnchor = std::make_unique<CameraAnchor>(0);
        // Id 5 is the car that view 1 follows. Params uses objects 7 and 0 by default, so a
        // contact concerns the followed car only when a test passes 5.
        mAnchor->mWorldID = 5;
        mMover = std::make_unique<FollowingMover>(EVIEW_PLAYER1, mAnchor.get());
        WorldConn::InitServices();
        BuildVault();
        mSavedTime = WorldTimer;
        WorldTimer = Timer(40000);

        mSound = new ("test: JVXSound") JVXSound;
        g_pJVXSound = mSound;
        mSound->m_pSTICH_Playback = new ("test: STICH_PlayBack") cSTICH_PlayBack;
        testsupport::StitchContainerDesc desc;
        for (uint32_t i = 0; i < 12; ++i)
        {
            testsupport::StitchDesc stitch;
            // The name hash equals the index, so reading NameHash back from a chosen stitch tells
            // directly which element of which level was picked.
            stitch.nameHash = i;
            desc.stitches.push_back(stitch);
        }
        std::vector<uint8_t> bytes = testsupport::WriteStitchContainer(desc);
        // Words rather than bytes keep the buffer aligned for the bChunk cast. Dividing by 4 and
        // adding 1 leaves enough room for any size: 10 bytes get 3 words, 8 bytes also get 3. The
        // buffer is a member, so the loaded container outlives SetUp.
        mContainer.assign(bytes.size() / 4 + 1, 0u);
        memcpy(mContainer.data(), bytes.data(), bytes.size());
        ASSERT_EQ(LoaderSoundStichs(reinterpret_cast<bChunk *>(mContainer.data())), 1);
        mManager.reset(new ("test: collisions") CSTATEMGR_Collision);
        mManager->Initialize(eMM_COLLISION);
        mManager->EnterWorld(SND_FREEROAM);
        // The manager is published only after Initialize and EnterWorld, and TearDown takes the
        // pointer out again before the manager is destroyed.
        mSound->m_pStateMgr[eMM_COLLISION] = mManager.get();
        // The counter is static and would otherwise carry over from one case to the next, shifting
        // which element of a level is chosen.
        Sound::CollisionEvent::sImpactCounter = 0;
    }
    void TearDown() override
    {
        // Teardown runs roughly backwards through SetUp. The manager leaves the world while the
        // sound object and stitch player still exist, and the attribute pack is unloaded only
        // after the manager is gone.
        mManager->ExitWorld();
        mSound->m_pStateMgr[eMM_COLLISION] = nullptr;
        mManager.reset();
        delete mSound->m_pSTICH_Playback;
        mSound->m_pSTICH_Playback = nullptr;
        g_pJVXSound = nullptr;
        delete mSound;
        WorldTimer = mSavedTime;
        mLoader.reset();
        WorldConn::RestoreServices();
        mMover.reset();
        mAnchor.reset();
        mViews.Restore();
        IsSoundEnabled = mSoundOn;
        FrameworkTest::TearDown();
    }

    // Describes the two classes first, then fills their collections and loads the result as one
    // pack. mLoader keeps that pack loaded for the whole case, because Params looks the
    // collections up by name whenever a test needs one.
    void BuildVault()
    {
        testsupport::VaultSchema schema;
        schema.AddCommonTypes().Type("StitchCollisionVol", 8);
        testsupport::ClassDesc &impact = schema.Class("audioimpact");
        impact.Array("DESCRIPTION", "Attrib::StringKey").Array("Volumes", "StitchCollisionVol");
        for (const char *level : kLevels)
            impact.Array(level, "int");
        schema.Class("audioscrape").Field("PLEXO_EFFECT", "const char*").Array("DESCRIPTION", "Attrib::StringKey");
        testsupport::VaultDesc db("db");
        db.ExportDatabase().ExportClass("audioimpact").ExportClass("audioscrape");
        const StitchCollisionVol volumes{1000, 2000, 3000, 4000};
        for (int n = 1; n <= 4; ++n)
        {
            testsupport::CollectionDesc &c = db.Collection("audioimpact", ("levels" + std::to_string(n)).c_str());
            c.SetArray("DESCRIPTION", {AttribValue::Key("CAR")});
            c.SetArray("Volumes", {AttribValue::Of(volumes)});
            for (int level = 0; level < n; ++level)
                c.SetArray(kLevels[level], {3 * level, 3 * level + 1, 3 * level + 2});
        }
        // Level 1 is left unset between two filled levels. The count of levels stops at the gap,
        // so even the strongest impact must choose stitch 1 and never the 7 of level 2.
        db.Collection("audioimpact", "gapped")
            .SetArray("DESCRIPTION", {AttribValue::Key("CAR")})
            .SetArray("Volumes", {AttribValue::Of(volumes)})
            .SetArray("STITCH_LEVEL_0", {1})
            .SetArray("STITCH_LEVEL_2", {7});
        db.Collection("audioimpact", "silent").SetArray("DESCRIPTION", {AttribValue::Key("CAR")});
        db.Collection("audioimpact", "smokewall")
            .SetArray("DESCRIPTION", {AttribValue::Key("SMOKABLE"), AttribValue::Key("WALL")})
            .SetArray("STITCH_LEVEL_0", {4});
        db.Collection("audioimpact", "wall")
            .SetArray("DESCRIPTION", {AttribValue::Key("WALL")})
            .SetArray("STITCH_LEVEL_0", {4});
        db.Collection("audioimpact", "carfront")
            .SetArray("DESCRIPTION", {AttribValue::Key("CAR"), AttribValue::Key("FRONT")})
            .SetArray("STITCH_LEVEL_0", {2});
        db.Collection("audioscrape", "grind")
            .Set("PLEXO_EFFECT", AttribValue::String("FX_Scrape"))
            .SetArray("DESCRIPTION", {AttribValue::Key("WALL")});
        db.Collection("audioscrape", "mute").Set("PLEXO_EFFECT", AttribValue::String(""));
        mLoader = std::make_unique<testsupport::PackLoader>(testsupport::BuildVaultPack(schema, {db}));
        ASSERT_NE(mLoader->Load("db"), nullptr);
    }

    // The defaults describe a contact 10 m from the camera between object 7 and no other object,
    // which is within hearing and does not involve the followed car. Fields not named here are
    // zeroed by the braces.
    static Sound::AudioEventParams Params(const char *className, const char *collection, float magnitude,
                                          bVector3 at = bVector3(10.0f, 0.0f, 0.0f), unsigned int object = 7,
                                          unsigned int other = 0)
    {
        Sound::AudioEventParams p{};
        p.mPosition = at;
        p.mIntensity = magnitude;
        p.mAttributes = Attrib::FindCollection(Key(className), Key(collection));
        p.mObject = object;
        p.mOtherObject = other;
        return p;
    }
    // Goes through the factory by key, as opposed to StitchOf, which constructs the event itself
    // and so needs no state of the manager.
    static Sound::AudioEvent *Make(unsigned int key, const Sound::AudioEventParams &params)
    {
        return UTL::COM::Factory<const Sound::AudioEventParams &, Sound::AudioEvent, unsigned int>::CreateInstance(
            key, params);
    }
    // The stitch an impact of the collection at the magnitude chose, or -1.
    static int StitchOf(const char *collection, float magnitude, int *volume = nullptr)
    {
        // Building an event can advance the shared impact counter, so the result depends on
        // earlier calls. Tests that expect a certain element set sImpactCounter first.
        Sound::CollisionEvent event(Params("audioimpact", collection, magnitude), true);
        if (volume != nullptr)
            *volume = event.GetVolume();
        return event.GetImpactStich() != nullptr ? static_cast<int>(event.GetImpactStich()->NameHash) : -1;
    }

    // The position in this array is the level number, which BuildVault relies on when it fills the
    // first n levels of "levelsN".
    static constexpr const char *kLevels[4] = {"STITCH_LEVEL_0", "STITCH_LEVEL_1", "STITCH_LEVEL_2", "STITCH_LEVEL_3"};
    int mSoundOn = 1;
    testsupport::ViewTableState mViews;
    std::unique_ptr<CameraAnchor> mAnchor;
    std::unique_ptr<FollowingMover> mMover;
    std::unique_ptr<testsupport::PackLoader> mLoader;
    Timer mSavedTime;
    JVXSound *mSound = nullptr;
    std::vector<uint32_t> mContainer;
    std::unique_ptr<CSTATEMGR_Collision> mManager;
};

// The limit of 100 m is inclusive: a contact at exactly 100 m sounds and one at 100.01 m does not.
TEST_F(CollisionEventTest, AnImpactWithinAHundredMetresOfAViewFindsAState)
{
    const struct
    {
        const char *what;
        float x;
        bool sounds;
    } rows[] = {{"at 100.0 m", 100.0f, true}, {"at 100.01 m", 100.01f, false}, {"at the camera", 0.0f, true}};
    for (const auto &row : rows)
    {
        // States taken by earlier rows stay attached, so each row compares the count before and
        // after instead of expecting a fixed number.
        const int before = mManager->GetAttachedStateCount();
        // An impact returns null from the factory even when a state took it, so the state count is
        // the only sign of success here.
        EXPECT_EQ(Make(Sound::kAudioImpactKey, Params("audioimpact", "levels1", 0.5f, bVector3(row.x, 0.0f, 0.0f))),
                  nullptr)
            << row.what;
        EXPECT_EQ(mManager->GetAttachedStateCount() - before, row.sounds ? 1 : 0) << row.what;
    }
    const int held = mManager->GetAttachedStateCount();
    Sound::AudioEventParams none = Params("audioimpact", "levels1", 0.5f);
    none.mAttributes = nullptr;
    Make(Sound::kAudioImpactKey, none);
    Make(Sound::kAudioImpactKey, Params("audioimpact", "silent", 0.5f));
    IsSoundEnabled = 0;
    Make(Sound::kAudioImpactKey, Params("audioimpact", "levels1", 0.5f));
    // Sound goes back on before the next check, so that the unknown key alone accounts for its
    // null result.
    IsSoundEnabled = 1;
    EXPECT_EQ(mManager->GetAttachedStateCount(), held) << "no collection, no stitch, or sound off: no state";
    EXPECT_EQ(Make(0x12345678u, Params("audioimpact", "levels1", 0.5f)), nullptr);

    // With no player view camera every contact is 100000 m away.
    mMover.reset();
    EXPECT_EQ(Sound::DistanceToView(&none.mPosition), 100000.0f);
}

// The expected levels fit the magnitude held to 0 to 1, multiplied by the last level index and
// rounded. For "levels3", 0.8 times 2 is 1.6, giving level 2; for "levels4", 0.74 times 3 is 2.22,
// also giving level 2; for "levels2", 0.5 goes up to level 1.
TEST_F(CollisionEventTest, TheMagnitudeChoosesTheLevelAndTheLevelItsVolume)
{
    const struct
    {
        const char *collection;
        float magnitude;
        int level;
    } rows[] = {
        {"levels3", 0.5f, 1}, {"levels4", 0.74f, 2}, {"levels4", 0.1f, 0}, {"levels4", 1.0f, 3},
        {"levels2", 1.0f, 1}, {"levels1", 1.0f, 0},  {"levels4", 3.0f, 3}, {"levels4", -2.0f, 0},
        {"levels3", 0.8f, 2}, {"levels2", 0.5f, 1},  {"levels3", 0.2f, 0}, // rounded to the nearest level
    };
    for (const auto &row : rows)
    {
        // The counter steps before it is used: 2 becomes 3, which wraps to 0 in a level of three
        // stitches. The chosen stitch is then the first of its level, 3 times the level number.
        Sound::CollisionEvent::sImpactCounter = 2; // the next impact takes element 0
        int volume = 0;
        EXPECT_EQ(StitchOf(row.collection, row.magnitude, &volume), 3 * row.level)
            << row.collection << " at " << row.magnitude;
        EXPECT_EQ(volume, 1000 * (row.level + 1)) << row.collection << " at " << row.magnitude;
    }
    Sound::CollisionEvent::sImpactCounter = 0;
    EXPECT_EQ(StitchOf("gapped", 1.0f), 1) << "an empty level ends the count";
    EXPECT_EQ(StitchOf("silent", 1.0f), -1);

    // Starting again from 0 makes the walk independent of the impacts above. The first impact
    // steps to element 1, the next to 2, and the third wraps to 0.
    Sound::CollisionEvent::sImpactCounter = 0;
    std::vector<int> walked;
    for (int i = 0; i < 3; ++i)
        walked.push_back(StitchOf("levels1", 0.0f));
    EXPECT_EQ(walked, (std::vector<int>{1, 2, 0})) << "the shared counter walks the level";
}

// Intensity is the magnitude times 127, cut to a whole number and held to 0 to 127. So 0.07 gives
// 8.89 and hence 8, and 0.5 gives 63.5 and hence 63.
TEST_F(CollisionEventTest, TheIntensityAndTheDescriptionComeFromTheContact)
{
    const struct
    {
        float magnitude;
        int intensity;
    } rows[] = {{2.0f, 127}, {-1.0f, 0}, {0.07f, 8}, {1.0f, 127}, {0.5f, 63}};
    for (const auto &row : rows)
    {
        Sound::CollisionEvent event(Params("audioimpact", "carfront", row.magnitude), true);
        EXPECT_EQ(event.GetIntensity(), row.intensity) << row.magnitude;
        EXPECT_EQ(event.GetDescription(), Sound::kCollideCar | Sound::kCollideFront);
    }
    Sound::CollisionEvent event(Params("audioimpact", "carfront", 0.5f), true);
    // Update replaces the intensity and the current contact point, while the initial contact point
    // and the stitch chosen at construction stay as they were.
    event.Update(bVector3(1.0f, 2.0f, 3.0f), bVector3(0.0f, 0.0f, 1.0f), bVector3(4.0f, 0.0f, 0.0f), 0.07f);
    EXPECT_EQ(event.GetIntensity(), 8);
    EXPECT_EQ(event.GetCurrentContactPoint().y, 2.0f);
    EXPECT_EQ(event.GetInitialContactPoint().x, 10.0f);
    EXPECT_EQ(event.GetImpactStich()->NameHash, 2u) << "the stitch is kept";

    // The followed car as either object; view 2 has no mover and adds nothing.
    EXPECT_TRUE(Sound::CollisionEvent(Params("audioimpact", "carfront", 0.5f, bVector3(), 5, 0), true)
                    .IsDescribed(Sound::kCollidePrimaryTarget));
    EXPECT_TRUE(Sound::CollisionEvent(Params("audioimpact", "carfront", 0.5f, bVector3(), 7, 5), true)
                    .IsDescribed(Sound::kCollidePrimaryTarget));
    EXPECT_FALSE(Sound::CollisionEvent(Params("audioimpact", "carfront", 0.5f, bVector3(), 7, 0), true)
                     .IsDescribed(Sound::kCollidePrimaryTarget));
    // The contact's other object is also 0, so a plain comparison of ids would match here. A view
    // without a followed car must not turn such a contact into a primary one.
    mAnchor->mWorldID = 0; // a view following nothing
    EXPECT_FALSE(Sound::CollisionEvent(Params("audioimpact", "carfront", 0.5f, bVector3(), 7, 0), true)
                     .IsDescribed(Sound::kCollidePrimaryTarget));
    // An object not in the world gets nothing.
    Sound::CollisionEvent nowhere(Params("audioimpact", "carfront", 0.5f, bVector3(), 0, 5), true);
    // The other object is the followed car, yet the missing first object alone leaves the event
    // without description or stitch.
    EXPECT_EQ(nowhere.GetDescription(), 0u);
    EXPECT_EQ(nowhere.GetImpactStich(), nullptr);
}

// For a wall that is also smokable, intensity 9 is silent and 10 sounds. The first row scales to
// 9.5, which is cut to 9; the small addition in the second keeps float rounding from dropping 10
// to 9.
TEST_F(CollisionEventTest, ALightTouchOfASmokableWallIsSilent)
{
    const struct
    {
        const char *collection;
        float magnitude;
        bool sounds;
    } rows[] = {{"smokewall", 9.5f / 127.0f, false}, {"smokewall", 10.0f / 127.0f + 1e-4f, true},
                {"wall", 9.5f / 127.0f, true}}; // a wall that is not smokable sounds at any touch
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.collection);
        Sound::CollisionEvent event(Params("audioimpact", row.collection, row.magnitude), true);
        EXPECT_EQ(event.GetIntensity(), row.magnitude > 10.0f / 127.0f ? 10 : 9);
        EXPECT_EQ(event.GetImpactStich() != nullptr, row.sounds) << event.GetIntensity();
    }
}

TEST_F(CollisionEventTest, AScrapeLivesUntilBothItsHoldersReleaseIt)
{
    auto *scrape =
        static_cast<Sound::CollisionEvent *>(Make(Sound::kAudioScrapeKey, Params("audioscrape", "grind", 0.5f)));
    ASSERT_NE(scrape, nullptr);
    // One reference belongs to the caller that got the pointer and one to the state that plays the
    // scrape. Each must release exactly once.
    EXPECT_EQ(scrape->mRefCount, 2);
    EXPECT_STREQ(scrape->GetPlexoEffect(), "FX_Scrape");
    EXPECT_EQ(scrape->GetDescription(), Sound::kCollideWall | Sound::kCollideScrape);
    EXPECT_TRUE(scrape->IsStillActive());
    ASSERT_EQ(mManager->GetAttachedStateCount(), 1);
    CSTATE_Base *state = mManager->GetStateObj(0);

    // The world effect lets go first: the state plays the fade, then lets go too.
    scrape->Release();
    EXPECT_FALSE(scrape->IsStillActive());
    EXPECT_EQ(scrape->mRefCount, 1);
    // Detaching drops the last reference, so the scrape pointer must not be used after this line
    // until it is assigned again.
    state->Detach();
    EXPECT_EQ(mManager->GetAttachedStateCount(), 0);

    // The state is taken first: the world effect's release deletes the event.
    scrape = static_cast<Sound::CollisionEvent *>(Make(Sound::kAudioScrapeKey, Params("audioscrape", "grind", 0.5f)));
    ASSERT_NE(scrape, nullptr);
    mManager->GetStateObj(0)->Detach();
    EXPECT_EQ(scrape->mRefCount, 1);
    scrape->Release(); // the sanitizer sees a leak or a second delete

    EXPECT_EQ(Make(Sound::kAudioScrapeKey, Params("audioscrape", "mute", 0.5f)), nullptr);
    // At 200 m the contact is out of hearing, so a scrape too yields neither an event nor a state.
    EXPECT_EQ(Make(Sound::kAudioScrapeKey, Params("audioscrape", "grind", 0.5f, bVector3(200.0f, 0.0f, 0.0f))),
              nullptr);
    EXPECT_EQ(mManager->GetAttachedStateCount(), 0);
}
} // namespace collision_event_test
