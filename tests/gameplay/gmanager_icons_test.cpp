/*
 * Drives the manager's icon table through a free-roam fixture and checks which icons count as
 * visible, how the table is ordered, and how icons follow pursuits, loaded track data, career bins
 * and save records. A typical case starts a pack, allocates icons, changes one piece of state,
 * calls Tick and then reads visibility back. Visibility has two parts: the flags on the icon
 * itself, and whether its type may be seen just now. Tick brings the two together and groups the
 * visible icons at the front of the table, while the refresh and hide calls are judged by the
 * icon's own flags without a Tick.
 */
#include "gameplay/gicon.h"

#include "base/chunk.h"
#include "base/string_hash.h"
#include "data/resource_file.h"
#include "events/event_catalogue.h"
#include "events/pursuit_events.h"
#include "free_roam_fixture.h"
#include "gameplay/gspeed_trap.h"
#include "gameplay/gtrigger.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_saves.h"
#include "hud/world_map.h"
#include "main/event_queue.h"
#include "profile/fe_database_entry.h"
#include "render/models.h"
#include "support/track_writer.h"
#include "track/path_zone.h"
#include "track/track_path.h"
#include "track/visible_section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace gmanager_icons_test
{

namespace
{
using namespace freeroamtest;

// Chunk data loaded through the chunk loaders while the object lives.
class Loaded
{
  public:
    explicit Loaded(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) { LoadChunks(Chunk(), Size(), "test"); }
    // The destructor body runs before mBytes is destroyed, so the unloaders still see the same
    // bytes at the same address the loaders were given.
    ~Loaded() { UnloadChunks(Chunk(), Size(), "test"); }
    bChunk *Chunk() { return reinterpret_cast<bChunk *>(mBytes.data()); }
    int Size() const { return static_cast<int>(mBytes.size()); }

  private:
    std::vector<uint8_t> mBytes;
};

class IconsTest : public FreeRoamTest
{
  protected:
    void SetUp() override
    {
        FreeRoamTest::SetUp();
        eInitModels();
        // sNumSpawned is static and shared by all tests in the process, so its starting value is
        // recorded instead of being taken as zero.
        mSpawnedBefore = GIcon::sNumSpawned;
    }
    void TearDown() override
    {
        // The tweak is a global. Resetting it here keeps a case that stops early on an ASSERT from
        // showing every icon in the tests that follow.
        TWEAK_ShowAllGameplayIcons = 0;
        // The visible sections a case loads make the boundary marker's model: it goes with them.
        CloseVisibleZones();
        FreeRoamTest::TearDown();
        // Compared only after the base teardown, so icons that go away with it are no longer
        // counted; a difference means a spawn without its matching unspawn.
        EXPECT_EQ(GIcon::sNumSpawned, mSpawnedBefore);
    }
    // An icon shown in the world and on the map, at a world-data position.
    GIcon *Shown(GIcon::Type type, const UMath::Vector3 &at = {0, 0, 0})
    {
        // The last argument is the disposable mark, so these icons survive FreeDisposableIcons.
        // The null check below is needed because EXPECT_NE carries on after a failure, and
        // ASSERT_NE can't be used in a function that returns a value.
        GIcon *icon = Manager().AllocIcon(type, at, 0.0f, false);
        EXPECT_NE(icon, nullptr);
        if (icon != nullptr)
            icon->SetFlag(GIcon::kFlag_ShowInWorld | GIcon::kFlag_ShowOnMap);
        return icon;
    }
    bool Visible(const GIcon *icon) { return Manager().GetIsIconVisible(icon); }
    // Every visible icon stands before every other one.
    void ExpectPacked()
    {
        // The expected state is worked out again from the icon's flag and its type, then compared
        // with its index. With 6 icons of which 3 are visible, indexes 0 to 2 must be showable and
        // 3 to 5 not, so a wrong order and a wrong count both fail.
        const GManager &m = Manager();
        for (unsigned int i = 0; i < m.GetNumIcons(); ++i)
        {
            const GIcon *icon = m.GetIcon(i);
            ASSERT_NE(icon, nullptr) << i;
            const bool shouldShow = icon->GetVisibleInWorld() && m.GetIsIconTypeVisible(icon->GetType());
            EXPECT_EQ(i < m.GetNumVisibleIcons(), shouldShow) << i;
        }
    }

    int mSpawnedBefore = 0;
    Pursuit mPursuit;
};
} // namespace

TEST_F(IconsTest, HidingSpotsShowWhileCoolingDownAndBreakersWhileChased)
{
    Start(BasePack());
    Drive();
    // The pursuit is attached once and only its status changes afterwards, so Tick has to read the
    // status anew. Both icons carry the same flags, which leaves their type as the only difference
    // between them.
    mCar.AI().pursuit = &mPursuit;
    GIcon *spot = Shown(GIcon::kType_HidingSpot);
    GIcon *breaker = Shown(GIcon::kType_PursuitBreaker);

    mPursuit.status = PS_COOL_DOWN;
    Tick();
    EXPECT_TRUE(Visible(spot));
    EXPECT_FALSE(Visible(breaker));
    mPursuit.status = PS_INITIAL_CHASE;
    Tick();
    EXPECT_FALSE(Visible(spot));
    EXPECT_TRUE(Visible(breaker));
    mCar.AI().pursuit = nullptr;
    Tick();
    EXPECT_FALSE(Visible(spot));
    EXPECT_FALSE(Visible(breaker)) << "no pursuit, no breakers";
}

TEST_F(IconsTest, NoIconDuringACutSceneUnlessAllAreShown)
{
    Start(BasePack());
    GIcon *race = Shown(GIcon::kType_RaceSprint);
    GIcon *unlock = Shown(GIcon::kType_AreaUnlock);
    GIcon *checkpoint = Shown(GIcon::kType_Checkpoint);
    Tick();
    EXPECT_TRUE(Visible(race));
    {
        // The cut scene lasts as long as this object, so the inner block sets its length.
        CutScene scene;
        Tick();
        EXPECT_EQ(Manager().GetNumVisibleIcons(), 0u);
        TWEAK_ShowAllGameplayIcons = 1;
        Tick();
        EXPECT_TRUE(Visible(race));
        EXPECT_TRUE(Visible(unlock));
        EXPECT_TRUE(Visible(checkpoint)) << "the tweak shows every type";
    }
    // The scene has ended by now. Roaming hides the checkpoint by its type alone, which shows that
    // only the tweak had made it visible.
    TWEAK_ShowAllGameplayIcons = 0;
    Tick();
    EXPECT_FALSE(Visible(checkpoint));
}

TEST_F(IconsTest, EachTypeFollowsItsFamily)
{
    Start(BasePack());
    // Expected visibility for one type, with its show flags set and no pursuit running. That is
    // why the hiding spot and the breaker are false in both columns here although a chase can show
    // them.
    struct Row
    {
        GIcon::Type type;
        bool roaming;
        bool racing;
    };
    const Row rows[] = {
        {GIcon::kType_RaceSprint, true, false},       {GIcon::kType_RaceRival, true, false},
        {GIcon::kType_GateSafehouse, true, false},    {GIcon::kType_GateCarLot, true, false},
        {GIcon::kType_GateCustomShop, true, false},   {GIcon::kType_HidingSpot, false, false},
        {GIcon::kType_PursuitBreaker, false, false},  {GIcon::kType_SpeedTrap, true, false},
        {GIcon::kType_SpeedTrapInRace, false, false}, {GIcon::kType_AreaUnlock, true, true},
        {GIcon::kType_Checkpoint, false, false},      {GIcon::kType_Invalid, false, false},
    };
    // Runs parallel to rows. Pointers are kept instead of table indexes, because Tick regroups the
    // table and an icon's index can change.
    std::vector<GIcon *> icons;
    for (const Row &row : rows)
        icons.push_back(Shown(row.type));
    // Allocated directly, without the flags that Shown sets, so its type is allowed in both modes
    // and only the missing flag can hide it.
    GIcon *hiddenUnlock = Manager().AllocIcon(GIcon::kType_AreaUnlock, {0, 0, 0}, 0.0f, false);
    // The same icons go through roaming first and racing second, so those shown in the first
    // round, such as the sprint, have to leave the visible group in the second.
    for (bool racing : {false, true})
    {
        racing ? Race() : Roam();
        Tick();
        for (size_t i = 0; i < icons.size(); ++i)
            EXPECT_EQ(Visible(icons[i]), racing ? rows[i].racing : rows[i].roaming)
                << "type " << rows[i].type << (racing ? " racing" : " roaming");
        EXPECT_FALSE(Visible(hiddenUnlock)) << "an area unlock needs kFlag_ShowInWorld";
        ExpectPacked();
    }
}

TEST_F(IconsTest, FreeingKeepsTheVisibleGroupPackedAtTheFront)
{
    Start(BasePack());
    std::vector<GIcon *> all;
    for (int i = 0; i < 6; ++i)
    {
        // Icons 0, 2 and 4 are shown and 1, 3 and 5 are not, so the table starts out mixed and
        // Tick has to sort it into 3 visible and 3 hidden.
        GIcon *icon = Manager().AllocIcon(GIcon::kType_AreaUnlock, {float(i), 0, 0}, 0.0f, false);
        if (i % 2 == 0)
            icon->Show();
        all.push_back(icon);
    }
    Tick();
    ASSERT_EQ(Manager().GetNumVisibleIcons(), 3u);
    ExpectPacked();
    // Moving the table's last icon into slot 0 would put a hidden one at the front. The gap has to
    // be closed from within the visible group first, leaving visible icons at 0 and 1 and hidden
    // ones at 2 to 4. No Tick follows, so the free itself must keep the order.
    Manager().FreeIcon(Manager().GetIcon(0)); // the first visible one
    EXPECT_EQ(Manager().GetNumIcons(), 5u);
    EXPECT_EQ(Manager().GetNumVisibleIcons(), 2u);
    ExpectPacked();
    // With 5 icons this is index 4, behind the visible group, so the visible count must stay at 2.
    // That leaves index 1 as the last visible icon for the next call.
    Manager().FreeIconAt(Manager().GetNumIcons() - 1); // a hidden one at the end
    Manager().FreeIconAt(1);                           // the last visible one
    EXPECT_EQ(Manager().GetNumIcons(), 3u);
    EXPECT_EQ(Manager().GetNumVisibleIcons(), 1u);
    ExpectPacked();
    // An icon the manager did not allocate and an index past the end must both leave the table
    // alone. The stranger lives on the stack, so the manager must not try to delete it.
    GIcon stranger(GIcon::kType_AreaUnlock, {0, 0, 0}, 0.0f);
    Manager().FreeIcon(&stranger);
    Manager().FreeIconAt(99);
    EXPECT_EQ(Manager().GetNumIcons(), 3u);
}

TEST_F(IconsTest, TheTableRefusesTheTwoHundredAndFirstIcon)
{
    Start(BasePack());
    // Start may already have made icons, so the loop fills up from the present count instead of
    // from zero.
    const unsigned int before = Manager().GetNumIcons();
    GIcon *first = nullptr;
    for (unsigned int i = before; i < GManager::kMaxIcons; ++i)
    {
        // Even indexes are made disposable and odd ones not, which mixes both kinds through the
        // whole table for the bulk free below.
        GIcon *icon = Manager().AllocIcon(GIcon::kType_SpeedTrap, {0, 0, 0}, 0.0f, i % 2 == 0);
        ASSERT_NE(icon, nullptr) << i;
        EXPECT_EQ(icon->GetIsDisposable(), i % 2 == 0);
        if (first == nullptr)
            first = icon;
    }
    EXPECT_EQ(Manager().AllocIcon(GIcon::kType_SpeedTrap, {0, 0, 0}, 0.0f, false), nullptr);
    // One freed slot is enough for the next allocation to succeed, so the refusal above came from
    // the full table and left no lasting state.
    Manager().FreeIcon(first);
    EXPECT_NE(Manager().AllocIcon(GIcon::kType_SpeedTrap, {0, 0, 0}, 0.0f, false), nullptr) << "room again";
    // Counted on the live table, because freeing the first icon and adding a non-disposable one
    // has shifted the even split.
    unsigned int kept = 0;
    for (unsigned int i = 0; i < Manager().GetNumIcons(); ++i)
        kept += !Manager().GetIcon(i)->GetIsDisposable();
    // The table shrinks while it is being searched. An icon moved into a freed slot has to be
    // looked at too, or a disposable one would be left and the count would exceed kept.
    Manager().FreeDisposableIcons(GIcon::kType_SpeedTrap);
    EXPECT_EQ(Manager().GetNumIcons(), kept);
}

TEST_F(IconsTest, TheMapsGetTheNearestIconsFirstWhateverTheirHeight)
{
    Start(BasePack());
    Drive();
    // A simulation position (x, y, z) is world-data (z, -x, y), so the car's height is 7 and takes
    // no part in the distances below.
    mCar.position = {-2.0f, 7.0f, 1.0f}; // world-data (1, 2) on the ground
    GIcon *far = Shown(GIcon::kType_AreaUnlock, {21, 2, 0});
    // Only 10 away on the ground but almost 900 up: if height counted, this icon would come last
    // instead of first.
    GIcon *nearHigh = Shown(GIcon::kType_AreaUnlock, {1, -8, 900});
    GIcon *middle = Shown(GIcon::kType_AreaUnlock, {-14, 2, -50});
    // This would be the nearest at a distance of 1, but it is hidden on the map, so it must
    // neither be gathered nor counted.
    Shown(GIcon::kType_AreaUnlock, {1, 3, 0})->HideOnMap();
    Tick();
    // Has room for a full table, so the gathering can't write past the end however many icons are
    // visible.
    GIcon *out[GManager::kMaxIcons] = {};
    ASSERT_EQ(Manager().GatherVisibleIcons(out, mPlayer.get()), 3u);
    EXPECT_EQ(out[0], nearHigh); // 10 away
    EXPECT_EQ(out[1], middle);   // 15 away
    EXPECT_EQ(out[2], far);      // 20 away
    // Without a player the same icons come, in table order.
    EXPECT_EQ(Manager().GatherVisibleIcons(out, nullptr), 3u);
}

TEST_F(IconsTest, BreakersComeDownNearTheirPlaceAndBackWithTheProps)
{
    Start(BasePack());
    // Exactly 10 from the centre, so the edge of the radius counts as inside. The next icon is 4
    // straight up, and the third at 30 is well out of reach.
    GIcon *nearBy = Shown(GIcon::kType_PursuitBreaker, {10, 0, 0});
    GIcon *above = Shown(GIcon::kType_PursuitBreaker, {0, 0, 4});
    GIcon *farAway = Shown(GIcon::kType_PursuitBreaker, {30, 0, 0});
    GIcon *race = Shown(GIcon::kType_RaceSprint, {0, 0, 0});
    // Simulation (0, 0, 0) is world-data (0, 0, 0); radius 10 reaches the first two.
    Manager().HidePursuitBreakerIcon({0, 0, 0}, 10.0f);
    // Read without a Tick: the call clears the icon's own flag at once. The race icon stands right
    // at the centre, so only its type can have spared it.
    EXPECT_FALSE(nearBy->GetVisibleInWorld());
    EXPECT_FALSE(above->GetVisibleInWorld());
    EXPECT_TRUE(farAway->GetVisibleInWorld());
    EXPECT_TRUE(race->GetVisibleInWorld()) << "only breakers come down";
    Manager().RestorePursuitBreakerIcons(-1);
    EXPECT_TRUE(nearBy->GetVisibleInWorld());
    EXPECT_TRUE(above->GetVisibleInWorld());
}

TEST_F(IconsTest, TheBreakerEventBringsDownTheBreakerIconsWithinItsReach)
{
    Start(BasePack());
    // Simulation (1, 2, 3) is world-data (3, -1, 2).
    GIcon *inside = Shown(GIcon::kType_PursuitBreaker, {3.0f + 19.9f, -1.0f, 2.0f});
    // The two icons straddle the limit of 20 around the turned place: 19.9 along one axis is in,
    // 20.1 along another is out.
    GIcon *outside = Shown(GIcon::kType_PursuitBreaker, {3.0f, -1.0f + 20.1f, 2.0f});
    // 18 from world-data (1, 2, 3) but 21.7 from the turned place.
    GIcon *nearUnturned = Shown(GIcon::kType_PursuitBreaker, {-8.62f, 16.43f, 7.81f});
    // The distances above are built around this value, so the case stops here if the radius
    // changes instead of failing further down for no clear reason.
    ASSERT_EQ(PursuitEvents::kBreakerIconRadius, 20.0f);
    // No pointer is kept, since constructing the event puts it in the queue and RunEvents deals
    // with it. Its first two arguments, 12 and 8, don't set the icon reach: the icon at 19.9 still
    // comes down.
    new EBreakerStopCops(12.0f, 8.0f, UMath::Vector4{1.0f, 2.0f, 3.0f, 1.0f});
    EXPECT_TRUE(inside->GetVisibleInWorld()) << "not before the drain";
    EventManager::RunEvents();
    EXPECT_FALSE(inside->GetVisibleInWorld());
    EXPECT_TRUE(outside->GetVisibleInWorld());
    EXPECT_TRUE(nearUnturned->GetVisibleInWorld());
}

TEST_F(IconsTest, SectionIconsSpawnAndUnspawnWithTheirCollisionPack)
{
    constexpr int kSection = 101, kOther = 102;
    // Two square sections with a gap between x = 10 and x = 20, each drivable section listing only
    // itself as visible.
    testsupport::VisibilitySpec spec;
    spec.boundaries = {testsupport::SquareOutline(kSection, {0, 0}, {10, 10}),
                       testsupport::SquareOutline(kOther, {20, 0}, {30, 10})};
    spec.drivables = {{kSection, {kSection}, 2}, {kOther, {kOther}, 2}}; // even capacities keep records aligned
    Loaded sections(testsupport::WriteVisibleSections(spec));
    // The function is static and may be called while no manager exists. Passing this line without
    // a crash is the whole check.
    GManager::NotifyCollisionPackLoaded(kSection, true); // no manager yet: nothing happens
    Start(BasePack());
    GIcon *inside = Shown(GIcon::kType_RaceSprint, {5, 5, 0});
    GIcon *other = Shown(GIcon::kType_RaceSprint, {25, 5, 0});
    GIcon *outside = Shown(GIcon::kType_RaceSprint, {50, 50, 0});
    // The point (5, 5) lies in section 101, (25, 5) in 102 and (50, 50) in neither. Loading one
    // pack may spawn only the icons inside its own outline.
    GManager::NotifyCollisionPackLoaded(kSection, true);
    EXPECT_TRUE(inside->GetIsSpawned());
    EXPECT_EQ(inside->GetSectionID(), kSection);
    EXPECT_FALSE(other->GetIsSpawned());
    EXPECT_FALSE(outside->GetIsSpawned());
    GManager::NotifyCollisionPackLoaded(kOther, true);
    EXPECT_TRUE(other->GetIsSpawned());
    // Unloading takes down the icons of this section only; the one in 102 stays spawned until
    // UnspawnAllIcons, which goes by no section.
    GManager::NotifyCollisionPackLoaded(kSection, false);
    EXPECT_FALSE(inside->GetIsSpawned());
    EXPECT_TRUE(other->GetIsSpawned());
    Manager().UnspawnAllIcons();
    EXPECT_FALSE(other->GetIsSpawned());
}

TEST_F(IconsTest, HidingZonesAndIconMarkersBecomeDisposableIcons)
{
    Start(BasePack());
    const auto count = [this](GIcon::Type type)
    {
        int n = 0;
        for (unsigned int i = 0; i < Manager().GetNumIcons(); ++i)
        {
            const GIcon *icon = Manager().GetIcon(i);
            // Counts an icon only if it has the type, is disposable and shows both in the world
            // and on the map, so one missing mark lowers the total.
            n += icon->GetType() == type && icon->GetIsDisposable() && icon->GetVisibleInWorld() &&
                 icon->GetVisibleOnMap();
        }
        return n;
    };
    const auto square = [](float x, float y) {
        return std::vector<bVector2>{{x, y}, {x + 4, y}, {x + 4, y + 4}, {x, y + 4}};
    };
    {
        // Loading tells the manager; so does unloading.
        Loaded zones(testsupport::WriteTrackPath({{TRACK_PATH_ZONE_HIDDEN, square(0, 0)},
                                                  {TRACK_PATH_ZONE_GARAGE, square(10, 0)},
                                                  {TRACK_PATH_ZONE_HIDDEN, square(20, 0)}}));
        // Two of the three zones are hidden zones; the garage zone gets no hiding-spot icon.
        EXPECT_EQ(count(GIcon::kType_HidingSpot), 2);
        // Either hidden zone will do here, because the loop below looks through all icons for one
        // at the place of the zone that was found.
        const TrackPathZone *zone = TheTrackPathManager.FindZone(nullptr, TRACK_PATH_ZONE_HIDDEN, nullptr);
        ASSERT_NE(zone, nullptr);
        bool found = false;
        for (unsigned int i = 0; i < Manager().GetNumIcons(); ++i)
        {
            const UMath::Vector3 &p = Manager().GetIcon(i)->GetPosition();
            // Compared exactly, with no tolerance: x and y must be the zone's own position and z
            // its elevation.
            found |= p.x == zone->Position.x && p.y == zone->Position.y && p.z == zone->Elevation;
        }
        EXPECT_TRUE(found) << "an icon at the zone's place and elevation";
        // Loading already made these icons, so a second refresh has to drop the old ones before
        // making new ones; otherwise the count would be 4.
        Manager().RefreshZoneIcons();
        EXPECT_EQ(count(GIcon::kType_HidingSpot), 2) << "made again, not twice";

        // Markers are picked by the hash of their name, so the two named IconMarker give breaker
        // icons and the StartMarker gives none.
        const unsigned int breakerHash = bStringHash("IconMarker");
        Loaded markers(testsupport::WriteTrackPositionMarkers(
            {{breakerHash, 0, {1, 2, 3}}, {bStringHash("StartMarker"), 0, {4, 5, 6}}, {breakerHash, 0, {7, 8, 9}}}));
        EXPECT_EQ(count(GIcon::kType_PursuitBreaker), 2);
    }
    // The block has ended and both objects have unloaded their chunks, the markers first and the
    // zones after them, so the icons must have gone with their data.
    EXPECT_EQ(count(GIcon::kType_HidingSpot), 0);
    EXPECT_EQ(count(GIcon::kType_PursuitBreaker), 0);
}

// Career bins count down; a gate's icon shows once the career has come to the gate's bin.
TEST_F(IconsTest, BinGatedTriggerIconsShowFromTheirBinOn)
{
    testsupport::GameplayPackWriter pack = BasePack();
    // The new template builds on trigger. One collection sets BinIndex to 3 and the other leaves
    // it out, to tell a gate with a bin from one without.
    pack.Template("areaunlocktrigger", "trigger");
    pack.Collection("gpcore", "unlock_3", "areaunlocktrigger").Set("BinIndex", 3);
    pack.Collection("gpcore", "unlock_none", "areaunlocktrigger");
    Start(pack);
    // Swaps the global database for a local one. The old pointer is saved before the body
    // overwrites it, and is put back before the local database is destroyed, even if an ASSERT
    // leaves the test early.
    struct DatabaseScope
    {
        DatabaseScope() : saved(FEDatabase) { FEDatabase = &database; }
        ~DatabaseScope() { FEDatabase = saved; }
        cFrontendDatabase database;
        cFrontendDatabase *saved;
    } scope;
    struct Row
    {
        int careerBin;
        bool shown;
    };
    // With the gate at bin 3, bin 5 has not reached it, 3 just has, and 2 and 0 are past it, so
    // the icon shows when the career bin is at most 3.
    for (const Row &row : {Row{5, false}, Row{3, true}, Row{2, true}, Row{0, true}})
    {
        // Set before the triggers are built, and new triggers are made in each round, because the
        // icon is read straight after construction with no refresh in between.
        scope.database.GetUserProfile(0)->TheCareerSettings.CurrentBin = static_cast<unsigned char>(row.careerBin);
        GTrigger gated(Key("unlock_3"));
        GTrigger ungated(Key("unlock_none"));
        ASSERT_NE(gated.GetIcon(), nullptr);
        EXPECT_EQ(gated.GetIcon()->GetType(), GIcon::kType_AreaUnlock);
        EXPECT_EQ(gated.GetIcon()->GetVisibleInWorld(), row.shown) << "bin " << row.careerBin;
        EXPECT_EQ(gated.GetIcon()->GetVisibleOnMap(), row.shown) << "bin " << row.careerBin;
        ASSERT_NE(ungated.GetIcon(), nullptr);
        EXPECT_FALSE(ungated.GetIcon()->GetVisibleInWorld()) << "without a bin the gate shows nothing";
    }
}

TEST_F(IconsTest, SpeedTrapAndEngageIconsFollowTheirRecords)
{
    testsupport::GameplayPackWriter pack = BasePack();
    pack.Template("speedtrap", "trigger");
    pack.Template("engagetrigger", "trigger");
    pack.Collection("gpcore", "trap_a", "speedtrap").Set("OpenWorldSpeedTrap", 1);
    // Lists the trap among the children of the speedtraps collection; the record that
    // FindSpeedTrap returns below is looked up by the same key.
    pack.Collection("gpcore", "speedtraps").SetArray("Children", std::vector<AttribValue>{CollectionKey("trap_a")});
    testsupport::RaceBinDesc bin;
    bin.name = "bin_3";
    bin.vault = "bin3";
    bin.binIndex = 3;
    bin.races = {testsupport::RaceDesc("race_a", "3.1.0")};
    testsupport::AddRaceBin(pack, bin);
    // The engage trigger is tied to a race through TargetActivity, so its icon can follow that
    // race's saved score.
    pack.Collection("bin3", "engage_a", "engagetrigger").Set("TargetActivity", CollectionKey("race_a"));
    Start(pack);
    ASSERT_TRUE(Load("bin3"));
    Manager().BeginGameplay();
    // The cast is unchecked. It holds because both keys name collections whose templates build on
    // trigger.
    auto *trap = static_cast<GTrigger *>(Manager().FindInstance(Key("trap_a")));
    auto *engage = static_cast<GTrigger *>(Manager().FindInstance(Key("engage_a")));
    ASSERT_NE(trap, nullptr);
    ASSERT_NE(engage, nullptr);
    ASSERT_NE(trap->GetIcon(), nullptr);
    ASSERT_NE(engage->GetIcon(), nullptr);
    EXPECT_EQ(trap->GetIcon()->GetType(), GIcon::kType_SpeedTrap);
    EXPECT_EQ(engage->GetIcon()->GetType(), GIcon::kType_RaceSprint);

    GSpeedTrap *record = Manager().FindSpeedTrap(Key("trap_a"));
    ASSERT_NE(record, nullptr);
    struct TrapRow
    {
        uint16_t flags;
        bool shown;
    };
    // The icon needs the active flag and must not have the completed one: active alone shows, no
    // flags hide, and both together hide.
    for (const TrapRow &row : {TrapRow{GSpeedTrap::kFlag_Active, true}, TrapRow{0, false},
                               TrapRow{GSpeedTrap::kFlag_Active | GSpeedTrap::kFlag_Completed, false}})
    {
        // Writing the flags directly tells nobody, so the icon follows only once
        // RefreshSpeedTrapIcons has run.
        record->mFlags = row.flags;
        Manager().RefreshSpeedTrapIcons();
        EXPECT_EQ(trap->GetIcon()->GetVisibleInWorld(), row.shown) << "flags " << row.flags;
    }
    // Passing the trap takes its icon off by itself.
    record->mFlags = GSpeedTrap::kFlag_Unlocked | GSpeedTrap::kFlag_Active;
    Manager().RefreshSpeedTrapIcons();
    ASSERT_TRUE(trap->GetIcon()->GetVisibleInWorld());
    record->NotifyTriggered(30.0f);
    EXPECT_FALSE(trap->GetIcon()->GetVisibleInWorld()) << "a passed trap";

    // The score is found by the hash of the race's event ID, 3.1.0, not by its collection name
    // race_a.
    GRaceSaveInfo *score = GRaceDatabase::mObj->GetScoreInfo(Attrib::StringHash32("3.1.0"));
    ASSERT_NE(score, nullptr);
    struct RaceRow
    {
        uint32_t flags;
        bool shown;
    };
    // Only the career flags decide. An unlock for quick race alone doesn't show the icon, career
    // completion hides it, and quick race completion leaves it showing.
    for (const RaceRow &row :
         {RaceRow{GRaceDatabase::kUnlocked_Career, true}, RaceRow{GRaceDatabase::kUnlocked_QuickRace, false},
          RaceRow{GRaceDatabase::kUnlocked_Career | GRaceDatabase::kCompleted_ContextCareer, false},
          RaceRow{GRaceDatabase::kUnlocked_Career | GRaceDatabase::kCompleted_ContextQuickRace, true}})
    {
        score->mFlags = row.flags;
        Manager().RefreshEngageTriggerIcons();
        EXPECT_EQ(engage->GetIcon()->GetVisibleInWorld(), row.shown) << "flags " << row.flags;
        EXPECT_EQ(engage->GetIcon()->GetVisibleOnMap(), row.shown) << "flags " << row.flags;
    }
    // Closes what BeginGameplay opened, while the pack and the manager are still in place.
    Manager().EndGameplay();
}

} // namespace gmanager_icons_test
