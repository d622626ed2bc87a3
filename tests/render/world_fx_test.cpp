// World effect libraries: loading and refusing 0x3BC00/0x3BD00 chunks, groups by distance, the
// front-end section, refreshing, and the trigger spheres' probability, re-arming and bound.
#include "render/world_fx.h"

#include "attrib/attrib_key.h"
#include "base/chunk.h"
#include "render/emitter_system.h"
#include "render/render_loaders.h"
#include "support/emitter_writer.h"
#include "support/vault_writer.h"
#include "support/world_fx_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using testsupport::EmitterLibraryChunk;
using testsupport::EmitterLibraryDesc;
using testsupport::WorldFXTriggerDesc;

// Holds the effects that the libraries name by key. A group key from Lib has to match one of these
// two names for a group to be created.
std::vector<uint8_t> EffectVault()
{
    return testsupport::SimpleEffectVault("db", {"smoke", "steam"});
}

uint32_t Key(const char *name)
{
    return Attrib::StringToKey(name);
}

// Describes a library on the x axis, so its distance from the player is a plain difference of x
// values. Section 0 is switched off, the front-end section stays regardless of distance, and
// section 1 serves as an ordinary world section.
EmitterLibraryDesc Lib(const char *group, uint16_t section, float x, std::vector<WorldFXTriggerDesc> triggers = {})
{
    EmitterLibraryDesc d;
    d.groupKey = Key(group);
    d.section = section;
    d.pos[0] = x;
    d.triggers = std::move(triggers);
    return d;
}

// A sphere of radius 5 around x = 100. Probability 0 never fires, 0xFFFF fires on each visit of
// these tests, and 32768 fires on about half of them.
WorldFXTriggerDesc Trigger(uint16_t probability, float resetTime = 1.0f)
{
    WorldFXTriggerDesc t;
    t.radius = 5.0f;
    t.pos[0] = 100.0f;
    t.resetTime = resetTime;
    t.probability = probability;
    return t;
}

// One unit from the sphere's centre, and 100 units from it.
const bVector3 kInside(101.0f, 0.0f, 0.0f);
const bVector3 kOutside(200.0f, 0.0f, 0.0f);

class WorldFX : public ::testing::Test
{
  protected:
    // The vault is loaded before any chunk, because a front-end library creates its group while
    // its chunk loads.
    void SetUp() override
    {
        EmitterSystem::Init();
        // Groups by distance read their FarClip through the system's wrappers: none from before.
        testsupport::ResetEmitterSystem();
        mVault = std::make_unique<testsupport::PackLoader>(EffectVault());
        ASSERT_NE(mVault->Load("db"), nullptr);
        // One player at the origin looking down +x.
        gEmitterSystem.mInterestPoints[0] = bVector3(0.0f, 0.0f, 0.0f);
        gEmitterSystem.mInterestVectors[0] = bVector3(1.0f, 0.0f, 0.0f);
        // A fixed seed makes the random trigger decisions repeat from run to run, so the bounds on
        // the fired count cannot fail by chance.
        gWorldFXTriggerSeed = 0x69247365;
    }
    void TearDown() override
    {
        // Unloads from the last chunk to the first; testing before the decrement keeps the
        // unsigned index from wrapping at zero. A test that unloads a chunk itself must also
        // remove it from mChunks, or it is unloaded twice.
        for (size_t i = mChunks.size(); i-- > 0;)
            EmitterSystem::Unloader(Chunk(i));
        // The system's libraries lie inside these bytes, so they may be released only after the
        // unloading above.
        mChunks.clear();
        testsupport::ResetEmitterSystem();
        gEmitterSystem.mInterestPoints[0] = bVector3(0.0f, 0.0f, 0.0f);
        gEmitterSystem.mInterestVectors[0] = bVector3(0.0f, 0.0f, 0.0f);
        mVault.reset();
    }

    bChunk *Chunk(size_t i) { return reinterpret_cast<bChunk *>(mChunks[i].data()); }
    // Takes over the bytes, because the loaded libraries are used in place. Growing the outer
    // vector moves the inner ones without moving their buffers, so headers returned earlier stay
    // valid. The library header begins 16 bytes into the chunk.
    EmitterLibraryHeader *Load(std::vector<uint8_t> bytes)
    {
        mChunks.push_back(std::move(bytes));
        EXPECT_EQ(EmitterSystem::Loader(Chunk(mChunks.size() - 1)), 1);
        return reinterpret_cast<EmitterLibraryHeader *>(mChunks.back().data() + 16);
    }
    static WorldFXTrigger *TriggerOf(EmitterLibraryHeader *h, int lib)
    {
        return EmitterLibraryHeader::GetLibraryTriggers(h->GetLibrary(lib));
    }

    std::unique_ptr<testsupport::PackLoader> mVault;
    std::vector<std::vector<uint8_t>> mChunks;
};

TEST_F(WorldFX, LoadsLibrariesFindsFirstOfEqualKeysAndUnloads)
{
    EmitterLibraryHeader *h = Load(EmitterLibraryChunk(
        {Lib("smoke", 1, 5.0f), Lib("steam", 0, 7.0f, {Trigger(0xFFFF)}), Lib("smoke", 1, 6.0f, {Trigger(0xFFFF)})}));
    ASSERT_EQ(h->EndianSwapped, 1);
    EXPECT_EQ(gEmitterSystem.mLibs.size(), 3u);
    // Two libraries share this key, and the lookup returns the one that comes first in the chunk,
    // at x = 5.
    EmitterLibrary *first = gEmitterSystem.FindLibrary(Key("smoke"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, h->GetLibrary(0));
    EXPECT_EQ(first->LocalWorld[3].x, 5.0f);
    // Section 0 is listed but its trigger is never armed; the third library's is.
    EXPECT_EQ(gEmitterSystem.FindLibrary(Key("steam")), h->GetLibrary(1));
    EXPECT_EQ(gEmitterSystem.mNumTriggers, 1);
    EXPECT_EQ(TriggerOf(h, 2)->mState, WorldFXTrigger::ARMED);
    EXPECT_EQ(TriggerOf(h, 2)->mLib.Get(), h->GetLibrary(2));
    EXPECT_EQ(TriggerOf(h, 1)->mState, 0);

    EXPECT_EQ(EmitterSystem::Unloader(Chunk(0)), 1);
    // Empties the list so that TearDown does not unload the same chunk again.
    mChunks.clear();
    EXPECT_TRUE(gEmitterSystem.mLibs.empty());
    EXPECT_EQ(gEmitterSystem.mNumTriggers, 0);
    EXPECT_TRUE(gEmitterSystem.mWorldTriggers.IsEmpty());
}

TEST_F(WorldFX, UnloadingOneOfEqualKeysKeepsTheOther)
{
    Load(EmitterLibraryChunk({Lib("smoke", 1, 5.0f)}));
    EmitterLibraryHeader *second = Load(EmitterLibraryChunk({Lib("smoke", 1, 6.0f)}));
    EmitterSystem::Unloader(Chunk(0));
    // The second chunk's vector moves down one place but keeps its buffer, so the header pointer
    // taken before is still valid.
    mChunks.erase(mChunks.begin());
    ASSERT_EQ(gEmitterSystem.mLibs.size(), 1u);
    EXPECT_EQ(gEmitterSystem.FindLibrary(Key("smoke")), second->GetLibrary(0));
}

// A refused chunk registers nothing and keeps its bytes unchanged, yet the loader still returns 1,
// since the chunk id is one it handles.
TEST_F(WorldFX, ChunksWhoseCountsOverrunTheirSizeAreRefused)
{
    struct Case
    {
        const char *name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // The last argument replaces the library count in the header: 2 where one library was written,
    // and -5 in the next case.
    cases.push_back({"more libraries than bytes", EmitterLibraryChunk({Lib("smoke", 1, 0.0f)}, 1, 2)});
    cases.push_back({"negative count", EmitterLibraryChunk({Lib("smoke", 1, 0.0f)}, 1, -5)});
    std::vector<uint8_t> cut = EmitterLibraryChunk({Lib("smoke", 1, 0.0f, {Trigger(1)})});
    cut.resize(cut.size() - 48);
    // The chunk's size field does not count its own 8-byte header. It is corrected after the cut,
    // so the refusal comes from the trigger count and not from a chunk size that disagrees with
    // the data.
    cut[4] = static_cast<uint8_t>(cut.size() - 8);
    cases.push_back({"triggers past the end", cut});
    // Twenty bytes in all, with the library header beginning at byte 16, which leaves four bytes
    // for it.
    std::vector<uint8_t> tiny = {0x00, 0xBC, 0x03, 0x00, 0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    cases.push_back({"no room for the header", tiny});
    for (Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Compared after loading, to show that the checks come before any byte swapping in place.
        std::vector<uint8_t> before = c.bytes;
        bChunk *chunk = reinterpret_cast<bChunk *>(c.bytes.data());
        EXPECT_EQ(EmitterSystem::Loader(chunk), 1);
        EXPECT_TRUE(gEmitterSystem.mLibs.empty());
        EXPECT_EQ(gEmitterSystem.mNumTriggers, 0);
        EXPECT_EQ(c.bytes, before);
        EXPECT_EQ(EmitterSystem::Unloader(chunk), 1);
    }
}

// A return of 1 means that the chunk id belongs to the loader, and 0 passes the chunk on to
// others.
TEST_F(WorldFX, LoaderIdsAndTexturePageRanges)
{
    uint8_t system[16] = {0x00, 0xBB, 0x03, 0x00, 0x08};
    uint8_t other[16] = {0x00, 0xBE, 0x03, 0x00, 0x08};
    EXPECT_EQ(EmitterSystem::Loader(reinterpret_cast<bChunk *>(system)), 1);
    EXPECT_EQ(EmitterSystem::Unloader(reinterpret_cast<bChunk *>(system)), 1);
    EXPECT_EQ(EmitterSystem::Loader(reinterpret_cast<bChunk *>(other)), 0);
    EXPECT_EQ(EmitterSystem::TexturePageLoader(reinterpret_cast<bChunk *>(system)), 0);

    testsupport::TexturePageRangeDesc a, b;
    // Distinct values in the second range show that the entry after the first is also read from
    // the right place.
    b.u0 = 0.5f;
    b.textureHash = 0x1234;
    std::vector<uint8_t> pages = testsupport::TexturePageChunk({a, b});
    bChunk *chunk = reinterpret_cast<bChunk *>(pages.data());
    EXPECT_EQ(EmitterSystem::TexturePageLoader(chunk), 1);
    ASSERT_EQ(EmitterSystem::mNumTextureRanges, 2);
    EXPECT_EQ(EmitterSystem::mTextureRanges[1].u0, 0.5f);
    EXPECT_EQ(EmitterSystem::mTextureRanges[1].texture_namehash, 0x1234u);
    EXPECT_EQ(EmitterSystem::TexturePageUnloader(chunk), 1);
    EXPECT_EQ(EmitterSystem::mTextureRanges, nullptr);
    EXPECT_EQ(EmitterSystem::mNumTextureRanges, 0);
}

TEST_F(WorldFX, GroupsComeAndGoWithDistanceAndDirection)
{
    EmitterLibraryHeader *h = Load(EmitterLibraryChunk({Lib("smoke", 1, 60.0f), Lib("steam", 1, -30.0f)}));
    EmitterLibrary *ahead = h->GetLibrary(0);
    EmitterLibrary *behind = h->GetLibrary(1);
    // Loading alone creates no group for a world section. That is left to the service call.
    EXPECT_EQ(ahead->mGroup.Get(), nullptr);
    gEmitterSystem.ServiceWorldEffects();
    // 60 is beyond FarClip 50 but inside its 20 units of room; the other lies behind the view.
    ASSERT_NE(ahead->mGroup.Get(), nullptr);
    EXPECT_EQ(behind->mGroup.Get(), nullptr);
    EmitterGroup *group = ahead->mGroup;
    EXPECT_TRUE(group->IsFlagSet(WORLD_EFFECT));
    EXPECT_TRUE(group->IsAutoUpdate());
    EXPECT_EQ(group->GetPosition()->x, 60.0f);

    // From -90 the first library is 150 away, past the limit of 50 + 20 = 70, and loses its group.
    // The second, at -30, is now 60 ahead and gains one.
    gEmitterSystem.mInterestPoints[0] = bVector3(-90.0f, 0.0f, 0.0f);
    gEmitterSystem.ServiceWorldEffects();
    EXPECT_EQ(ahead->mGroup.Get(), nullptr);
    EXPECT_EQ(gEmitterSystem.NumGroups(), 1u); // the other is now ahead and near
    EXPECT_NE(behind->mGroup.Get(), nullptr);
}

TEST_F(WorldFX, FrontEndLibrariesStayAndRefreshCreatesEveryLiveSection)
{
    EmitterLibraryHeader *h = Load(EmitterLibraryChunk(
        {Lib("smoke", kFrontEndEffectSection, 5000.0f), Lib("steam", 1, 5000.0f), Lib("steam", 0, 10.0f)}));
    EmitterLibrary *fe = h->GetLibrary(0);
    EmitterLibrary *far = h->GetLibrary(1);
    EmitterLibrary *off = h->GetLibrary(2);
    // The front-end group exists straight after loading, before any service call, and 5000 units
    // of distance do not remove it.
    ASSERT_NE(fe->mGroup.Get(), nullptr);
    EXPECT_TRUE(fe->mGroup->IsFlagSet(FRONTEND_EFFECT));
    gEmitterSystem.ServiceWorldEffects();
    EXPECT_NE(fe->mGroup.Get(), nullptr);
    EXPECT_EQ(far->mGroup.Get(), nullptr);
    EXPECT_EQ(off->mGroup.Get(), nullptr);

    // Refreshing ignores distance, so the far library gets a group as well. The next service call
    // takes it away again, while section 0 has none at any point.
    gEmitterSystem.RefreshWorldEffects();
    EXPECT_NE(far->mGroup.Get(), nullptr);
    EXPECT_EQ(off->mGroup.Get(), nullptr);
    gEmitterSystem.ServiceWorldEffects();
    EXPECT_EQ(far->mGroup.Get(), nullptr);
    EXPECT_NE(fe->mGroup.Get(), nullptr);
    EXPECT_EQ(off->mGroup.Get(), nullptr);
}

// Counts how many libraries fire over a number of visits. Each round arms the trigger by hand
// instead of waiting for its reset time, then queries from outside to clear the visit flags, then
// from inside. Other triggers in the same sphere would be counted too, so the caller has to keep
// them waiting.
int FiredVisits(WorldFXTrigger *t, int visits)
{
    EmitterLibrary *out[kMaxTriggeredLibraries];
    int fired = 0;
    for (int i = 0; i < visits; ++i)
    {
        t->mState = WorldFXTrigger::ARMED;
        GetEmitterGroupsToTrigger(gEmitterSystem, kOutside, out, kMaxTriggeredLibraries);
        fired += GetEmitterGroupsToTrigger(gEmitterSystem, kInside, out, kMaxTriggeredLibraries);
    }
    return fired;
}

TEST_F(WorldFX, TriggerProbabilityPerVisit)
{
    EmitterLibraryHeader *h =
        Load(EmitterLibraryChunk({Lib("smoke", 1, 100.0f, {Trigger(0)}), Lib("smoke", 1, 100.0f, {Trigger(0xFFFF)}),
                                  Lib("smoke", 1, 100.0f, {Trigger(32768)})}));
    WorldFXTrigger *never = TriggerOf(h, 0);
    WorldFXTrigger *always = TriggerOf(h, 1);
    WorldFXTrigger *half = TriggerOf(h, 2);
    // Each visit is judged alone: the others wait meanwhile.
    always->mState = half->mState = WorldFXTrigger::WAITING;
    EXPECT_EQ(FiredVisits(never, 200), 0);
    never->mState = WorldFXTrigger::WAITING;
    EXPECT_EQ(FiredVisits(always, 200), 200);
    always->mState = WorldFXTrigger::WAITING;
    // A probability of 32768 out of 65536 gives 500 expected hits in 1000 visits. The standard
    // deviation is about 16, so the bounds lie some five deviations away.
    int fired = FiredVisits(half, 1000);
    EXPECT_GT(fired, 420);
    EXPECT_LT(fired, 580);
}

TEST_F(WorldFX, TriggerFiresOncePerVisitAndReArmsAfterItsGroupEnds)
{
    EmitterLibraryHeader *h = Load(EmitterLibraryChunk({Lib("smoke", 1, 100.0f, {Trigger(0xFFFF, 2.0f)})}));
    EmitterLibrary *lib = h->GetLibrary(0);
    WorldFXTrigger *t = TriggerOf(h, 0);
    EmitterLibrary *out[kMaxTriggeredLibraries];
    ASSERT_EQ(GetEmitterGroupsToTrigger(gEmitterSystem, kInside, out, kMaxTriggeredLibraries), 1);
    EXPECT_EQ(out[0], lib);
    EXPECT_EQ(t->mState, WorldFXTrigger::FIRED);
    EXPECT_EQ(t->mFlags, WorldFXTrigger::EVALUATED_THIS_VISIT | WorldFXTrigger::FIRED_THIS_VISIT);
    FireTriggeredLibraries(out, 1);
    ASSERT_NE(lib->mGroup.Get(), nullptr);
    EXPECT_TRUE(lib->mGroup->IsFlagSet(TRIGGERED_EFFECT | WORLD_EFFECT));

    UpdateTriggers(gEmitterSystem, 10.0f);
    EXPECT_EQ(t->mState, WorldFXTrigger::FIRED); // its group still runs
    // Deleting the group clears the library's link to it, and the next update reads that as the
    // end of the effect.
    delete lib->mGroup.Get();
    EXPECT_EQ(lib->mGroup.Get(), nullptr);
    // The wait starts at this update and not at the time of firing: 10 plus the reset time of 2
    // gives 12, so 11.5 is too early and 12.5 arms the trigger.
    UpdateTriggers(gEmitterSystem, 10.0f);
    EXPECT_EQ(t->mState, WorldFXTrigger::WAITING);
    UpdateTriggers(gEmitterSystem, 11.5f);
    EXPECT_EQ(t->mState, WorldFXTrigger::WAITING);
    UpdateTriggers(gEmitterSystem, 12.5f);
    EXPECT_EQ(t->mState, WorldFXTrigger::ARMED);

    // Still inside from the last visit: nothing until the player leaves and comes back.
    EXPECT_EQ(GetEmitterGroupsToTrigger(gEmitterSystem, kInside, out, kMaxTriggeredLibraries), 0);
    EXPECT_EQ(GetEmitterGroupsToTrigger(gEmitterSystem, kOutside, out, kMaxTriggeredLibraries), 0);
    // The query from outside clears the visit flags. Until then an armed trigger stays silent,
    // because the visit has already been judged.
    EXPECT_EQ(t->mFlags, 0);
    EXPECT_EQ(GetEmitterGroupsToTrigger(gEmitterSystem, kInside, out, kMaxTriggeredLibraries), 1);
}

TEST_F(WorldFX, MoreThanSixtyFourFiredAtOnceFireOnTheNextFrame)
{
    // All 70 triggers share one sphere and fire whenever they are judged, which is more than the
    // 64 places in the output array.
    std::vector<EmitterLibraryDesc> libs(70, Lib("smoke", 1, 100.0f, {Trigger(0xFFFF)}));
    EmitterLibraryHeader *h = Load(EmitterLibraryChunk(libs));
    EmitterLibrary *out[kMaxTriggeredLibraries];
    EXPECT_EQ(GetEmitterGroupsToTrigger(gEmitterSystem, kInside, out, kMaxTriggeredLibraries), 64);
    // The six left over must stay armed and unjudged by the first call, or they would be lost
    // until the player left the sphere and came back.
    EXPECT_EQ(GetEmitterGroupsToTrigger(gEmitterSystem, kInside, out, kMaxTriggeredLibraries), 6);
    for (int i = 0; i < 70; ++i)
        EXPECT_EQ(TriggerOf(h, i)->mState, WorldFXTrigger::FIRED) << i;
}
} // namespace

namespace
{
// Run-time slots hold whatever the file had; the loader starts them empty.
TEST_F(WorldFX, RunTimeSlotsFromTheFileAreCleared)
{
    std::vector<uint8_t> bytes = EmitterLibraryChunk({Lib("smoke", 1, 0.0f, {Trigger(0xFFFF)})});
    // The library begins at byte 32, so its group slot is 12 bytes in. Setting the first and last
    // of its four bytes is enough to make it look like a live pointer.
    bytes[44] = 0x10; // mGroup of the library
    bytes[47] = 0x41;
    // 32 bytes come before the library and 80 belong to it, so the trigger starts at 112 and its
    // flags lie 39 bytes further on. If they survived loading, the visit would count as already
    // judged and the query below would return 0.
    bytes[32 + 80 + 39] = 0x03; // the trigger's visit flags
    EmitterLibraryHeader *h = Load(bytes);
    EXPECT_EQ(h->GetLibrary(0)->mGroup.Get(), nullptr);
    EmitterLibrary *out[kMaxTriggeredLibraries];
    EXPECT_EQ(GetEmitterGroupsToTrigger(gEmitterSystem, kInside, out, kMaxTriggeredLibraries), 1);
}
} // namespace
