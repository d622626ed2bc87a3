/*
 * Builds small chunks in memory, hands them to the loader pair and checks the groups, tracks and
 * keys that the manager then exposes. The tests go from registration and key lookup to unloading,
 * flushing, shake tracks and the refusal of malformed data. Tracks live inside the chunk bytes, so
 * a pointer taken from a group is good only until that chunk is unloaded. The last tests need no
 * chunk: they compare hand-made keys for shared ends and step the cubic segments directly.
 */
#include "camera/ice_data.h"

#include "base/chunk.h"
#include "base/memory_pool.h"
#include "base/string_hash.h"
#include "ice_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace icetest;
using testsupport::IceCameraSetChunk;
using testsupport::IceGroupDesc;
using testsupport::IceShakeChunk;
using testsupport::IceShakeTrackDesc;
using testsupport::IceTrackDesc;

namespace
{
// Each test runs on a freshly initialised manager, and tear-down unloads whatever chunks are still
// held before the saved manager is put back.
class IceTrackData : public ::testing::Test, protected IceState
{
  protected:
    void SetUp() override { SaveIce(); }
    void TearDown() override { RestoreIce(); }
};

// Walks the linked list from its head instead of asking by index, so the result shows the real
// link order and can reveal a track that NumTracks does not count.
std::vector<std::string> Names(ICEGroup *group)
{
    std::vector<std::string> names;
    for (ICETrack *t = group->TrackList.Head; t != nullptr; t = t->next)
        names.push_back(t->Name);
    return names;
}

TEST_F(IceTrackData, SubChunksOfOneHandleAppendToOneGroupInLoadOrder)
{
    // Handle 7 comes twice with handle 9 between, so the second sub-chunk has to find the existing
    // group again. That gives two groups rather than three, and C lands after A and B.
    Load(IceCameraSetChunk(eDCE_GENERIC, {{7u, {KeysAt("A", {0.0f}), KeysAt("B", {0.0f, 0.5f})}},
                                          {9u, {KeysAt("Other", {0.0f})}},
                                          {7u, {KeysAt("C", {0.0f})}}}));
    EXPECT_EQ(TheICEManager.nGenericCameras, 2);
    ICEGroup *group = TheICEManager.GetGenericCameraGroup(7u);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->NumTracks, 3);
    EXPECT_EQ(Names(group), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(group->GetTrack(1)->NumKeys, 2);
    EXPECT_EQ(group->GetTrack("C"), group->GetTrack(2));
    // Three tracks have indices 0 to 2, so index 3 is one past the end and gives null. The name
    // lookup likewise stays within its own group: "Other" belongs to handle 9.
    EXPECT_EQ(group->GetTrack(3), nullptr);
    EXPECT_EQ(group->GetTrack("Other"), nullptr);
    for (ICETrack *t = group->TrackList.Head; t != nullptr; t = t->next)
    {
        EXPECT_EQ(t->Group.Get(), group);
        EXPECT_EQ(t->GetContext(), eDCE_GENERIC);
    }
    EXPECT_EQ(TheICEManager.GetReplayCameraGroup(7u), nullptr) << "groups are per context";
}

TEST_F(IceTrackData, KeyNumberIsTheLastKeyAtOrBeforeTheParameter)
{
    Load(IceCameraSetChunk(eDCE_GENERIC, {{1u, {KeysAt("one", {0.3f}), KeysAt("three", {0.0f, 0.4f, 0.7f})}}}));
    ICEGroup *group = TheICEManager.GetGenericCameraGroup(1u);
    const ICETrack *one = group->GetTrack("one");
    const ICETrack *three = group->GetTrack("three");
    // The single key sits at 0.3, yet parameters before it also give key 0: the search never
    // answers with a negative index.
    for (float p : {-1.0f, 0.0f, 0.5f, 2.0f})
        EXPECT_EQ(one->GetKeyNumber(p), 0) << p;
    struct Case
    {
        float p;
        int key;
    };
    // With keys at 0, 0.4 and 0.7, a key takes over exactly at its own parameter: 0.39 is still
    // key 0, 0.4 is key 1. The last key holds on to the end of the track.
    for (const Case &c : {Case{-0.1f, 0}, Case{0.0f, 0}, Case{0.39f, 0}, Case{0.4f, 1}, Case{0.69f, 1},
                          Case{0.7f, 2}, Case{1.0f, 2}})
        EXPECT_EQ(three->GetKeyNumber(c.p), c.key) << c.p;
}

TEST_F(IceTrackData, CameraDataFollowsTheClockAndRefusesNegativeParameters)
{
    Load(IceCameraSetChunk(eDCE_GENERIC, {{1u, {KeysAt("t", {0.0f, 0.4f, 0.7f}, 4.0f)}}}));
    ICETrack *track = TheICEManager.GetGenericCameraGroup(1u)->GetTrack("t");
    // The parameter is (clock - Start) / Length, here with a length of 4. Clock 4 gives (4 - 2) /
    // 4 = 0.5, which is key 1 with its span 0.4 to 0.7; clock 1 gives -0.25 and so no key.
    track->Start = 2.0f;
    struct Case
    {
        float clock;
        int key; // -1: no key
        float start, end;
    };
    const Case cases[] = {
        {1.0f, -1, 0, 0},     // before the start: a negative parameter
        {2.0f, 0, 0.0f, 0.4f},
        {4.0f, 1, 0.4f, 0.7f},
        {6.0f, 2, 0.7f, 1.0f}, // p = 1
        {30.0f, 2, 0.7f, 1.0f}, // long past its length: held at 1
    };
    for (const Case &c : cases)
    {
        SetClock(c.clock);
        // The outputs start at -5, a value no expected span contains, so a start or end that was
        // left unwritten fails the comparison.
        float keyStart = -5.0f, keyEnd = -5.0f, p = -5.0f;
        ICEData *key = track->GetCameraData(&keyStart, &keyEnd, &p);
        if (c.key < 0)
        {
            EXPECT_EQ(key, nullptr) << c.clock;
            continue;
        }
        ASSERT_EQ(key, track->GetKey(c.key)) << c.clock;
        EXPECT_FLOAT_EQ(keyStart, c.start) << c.clock;
        EXPECT_FLOAT_EQ(keyEnd, c.end) << c.clock;
        EXPECT_LE(p, 1.0f);
    }
    // The clock still stands at 30 from the last case, 28 seconds after Start, so a plain division
    // by this length would not give 0.
    track->Length = 0.0f;
    EXPECT_EQ(track->GetParameter(), 0.0f) << "no length, no progress";
}

TEST_F(IceTrackData, TheMirrorFlagNegatesYOfEveryPointRead)
{
    IceTrackDesc t;
    t.name = "m";
    // The points go in as eye start, eye end, look start, look end. All twelve numbers differ, so
    // a mixed-up point or axis shows in the result.
    t.keys.push_back(testsupport::IceKey(0.0f, V(1, 2, 3), V(4, 5, 6), V(7, 8, 9), V(10, 11, 12)));
    Load(IceCameraSetChunk(eDCE_REPLAY, {{1u, {t}}}));
    const ICEData *key = TheICEManager.GetReplayCameraGroup(1u)->GetTrack(0)->GetKey(0);
    ICE::Vector3 e0, e1, l0, l1;
    bMirrorICEData = true;
    key->GetEye(0, &e0);
    key->GetEye(1, &e1);
    key->GetLook(0, &l0);
    key->GetLook(1, &l1);
    EXPECT_EQ(e0.y, -2.0f);
    EXPECT_EQ(e1.y, -5.0f);
    EXPECT_EQ(l0.y, -8.0f);
    EXPECT_EQ(l1.y, -11.0f);
    EXPECT_EQ(e1.x, 4.0f);
    EXPECT_EQ(l1.z, 12.0f);
    // Mirroring is applied on reading and leaves the stored key alone: with the flag off again the
    // same key gives its authored y of 2.
    bMirrorICEData = false;
    key->GetEye(0, &e0);
    EXPECT_EQ(e0.y, 2.0f);
}

TEST_F(IceTrackData, UnloadingEmptiesTheGroupsButKeepsThem)
{
    // Group 5 gets one track from each of two chunks while group 6 lives wholly in the first.
    // Unloading the first must therefore empty one group and only thin out the other.
    bChunk *first = Load(IceCameraSetChunk(eDCE_NIS, {{5u, {KeysAt("Track 0", {0.0f})}}, {6u, {KeysAt("x", {0.0f})}}}));
    Load(IceCameraSetChunk(eDCE_NIS, {{5u, {KeysAt("Track 1", {0.0f})}}}));
    ASSERT_EQ(TheICEManager.GetNisCameraGroup(5u)->NumTracks, 2);
    // Asking for camera data also makes that track the playback track. Index 0 is "Track 0" from
    // the first chunk, so the unload below has a pointer it must drop.
    TheICEManager.GetCameraData(5u, 0);
    ASSERT_NE(TheICEManager.GetPlaybackTrack(), nullptr);
    Unload(first);
    EXPECT_EQ(TheICEManager.nNisCameras, 2) << "the groups stay registered";
    EXPECT_EQ(TheICEManager.GetNisCameraGroup(6u)->NumTracks, 0);
    EXPECT_EQ(TheICEManager.GetNisCameraGroup(6u)->TrackList.Head, nullptr);
    // The other chunk's track of the same handle stays listed.
    EXPECT_EQ(Names(TheICEManager.GetNisCameraGroup(5u)), std::vector<std::string>{"Track 1"});
    EXPECT_EQ(TheICEManager.GetPlaybackTrack(), nullptr) << "no pointer into the chunk that went";
}

TEST_F(IceTrackData, OnlyRunTimeTracksAreFreedByAFlush)
{
    IceTrackDesc marked = KeysAt("loaded", {0.0f});
    marked.allocated = 1; // a file's byte: the track still lives in its chunk
    Load(IceCameraSetChunk(eDCE_GENERIC, {{1u, {marked}}}));
    ICEGroup *group = TheICEManager.GetGenericCameraGroup(1u);
    // The block comes from the game's allocator and is not released here: linking it with
    // Allocated set hands it over to the group's flush.
    void *block = bMalloc(sizeof(ICETrack), 0);
    memset(block, 0, sizeof(ICETrack));
    ICETrack *made = static_cast<ICETrack *>(block);
    made->Allocated = 1;
    group->TrackList.AddTail(made);
    // Linking into the list does not touch the count, so it is raised by hand. The flush has to
    // lower it again to reach the 1 expected below.
    ++group->NumTracks;
    group->FlushAllocatedTracks();
    EXPECT_EQ(Names(group), std::vector<std::string>{"loaded"});
    EXPECT_EQ(group->NumTracks, 1);
}

TEST_F(IceTrackData, ShakesLoadIntoTheShakeGroupByName)
{
    IceShakeTrackDesc shake{"Rumble", {{V(0.1f, 0, 0), V(0, 0, 1)}, {V(0, 0.2f, 0), V(0, 1, 0)}}};
    // "Quiet" has no samples and is still registered. It is second in the chunk, so index 1 and
    // the hash of its name must lead to the same track.
    bChunk *chunk = Load(IceShakeChunk({shake, {"Quiet", {}}}));
    ICEShakeTrack *rumble = TheICEManager.GetShakeTrack(bStringHash("Rumble"));
    ASSERT_NE(rumble, nullptr);
    EXPECT_EQ(rumble->NumKeys, 2);
    EXPECT_EQ(rumble->GetKeys()[1].q.y, 0.2f);
    EXPECT_EQ(TheICEManager.GetShakeTrack(0), nullptr);
    EXPECT_EQ(TheICEManager.GetShakeGroup()->GetTrack(1), TheICEManager.GetShakeTrack(bStringHash("Quiet")));
    Unload(chunk);
    EXPECT_EQ(TheICEManager.GetShakeGroup()->NumTracks, 0);
    EXPECT_EQ(TheICEManager.GetShakeTrack(bStringHash("Rumble")), nullptr);
}

// Every count and size is checked against the chunk before anything is swapped or registered.
TEST_F(IceTrackData, ABadChunkIsRefusedWithItsReasonAndRegistersNothing)
{
    IceTrackDesc keysPastEnd = KeysAt("k", {0.0f, 0.5f});
    // The track declares three keys but carries two, so reading the third would leave the
    // sub-chunk.
    keysPastEnd.numKeys = 3;
    IceTrackDesc negativeKeys = KeysAt("n", {0.0f});
    // Read as a signed 16-bit number, 0xFFFF is -1.
    negativeKeys.numKeys = 0xFFFF;
    std::vector<uint8_t> subPastEnd = IceCameraSetChunk(eDCE_GENERIC, {{1u, {KeysAt("s", {0.0f})}}});
    // A chunk header is a four-byte id and a four-byte size. The outer header fills bytes 0 to 7,
    // so the first sub-chunk's id is at 8 and its size at 12.
    subPastEnd[12] += 4; // the sub-chunk's size
    std::vector<uint8_t> odd = IceCameraSetChunk(eDCE_GENERIC, {{1u, {}}, {2u, {KeysAt("o", {0.0f})}}});
    odd[12] += 1; // the first sub-chunk one byte longer: the next one misaligned
    // The outer size grows as well and a byte is inserted at 24, where the first sub-chunk's data
    // ends. The sizes then agree with the bytes again, and alignment is the one thing left to
    // refuse.
    odd[4] += 1;
    odd.insert(odd.begin() + 24, 0);
    IceShakeTrackDesc shakePastEnd{"s", {{V(0, 0, 0), V(0, 0, 0)}}, 2};
    struct Case
    {
        const char *name;
        std::vector<uint8_t> chunk;
        const char *reason;
    };
    // The first case puts a good group ahead of the bad one. It must not be registered either,
    // which shows that the whole chunk is checked before the first group is added.
    const Case cases[] = {
        {"NumKeys past the end",
         IceCameraSetChunk(eDCE_GENERIC, {{1u, {KeysAt("fine", {0.0f})}}, {2u, {keysPastEnd}}}),
         "keys run past their group"},
        {"negative NumKeys", IceCameraSetChunk(eDCE_GENERIC, {{1u, {negativeKeys}}}), "negative key count"},
        {"track count past the end", IceCameraSetChunk(eDCE_GENERIC, {{1u, {KeysAt("a", {0.0f})}, 2}}),
         "track header runs past its group"},
        {"a huge track count", IceCameraSetChunk(eDCE_GENERIC, {{1u, {}, 0xFFFFFFFF}}),
         "more tracks than the sub-chunk holds"},
        {"sub-chunk past the chunk", subPastEnd, "sub-chunk runs past the chunk"},
        {"a misaligned sub-chunk", odd, "sub-chunk data is not 4-byte aligned"},
        {"shake samples past the end", IceShakeChunk({shakePastEnd}), "keys run past their group"},
    };
    for (const Case &c : cases)
    {
        // The loader changes the bytes in place, so each case works on its own writable copy of
        // the constant table entry.
        std::vector<uint8_t> bytes = c.chunk;
        bChunk *chunk = reinterpret_cast<bChunk *>(bytes.data());
        // The return value 1 means that the chunk's id was recognised, not that its content was
        // accepted. A refusal shows in GetLoadError.
        EXPECT_EQ(LoaderICECameras(chunk), 1) << c.name;
        ASSERT_NE(TheICEManager.GetLoadError().Reason, nullptr) << c.name;
        EXPECT_STREQ(TheICEManager.GetLoadError().Reason, c.reason) << c.name;
        EXPECT_EQ(TheICEManager.GetLoadError().ChunkID, chunk->GetID()) << c.name;
        EXPECT_EQ(TheICEManager.nGenericCameras, 0) << c.name;
        EXPECT_EQ(TheICEManager.GetShakeGroup()->NumTracks, 0) << c.name;
        // This chunk did not go through Load, so tear-down does not know it. It is unloaded here,
        // before its bytes go out of scope at the end of the pass.
        UnloaderICECameras(chunk);
    }
    Load(IceCameraSetChunk(eDCE_GENERIC, {{1u, {KeysAt("fine", {0.0f})}}}));
    EXPECT_EQ(TheICEManager.GetLoadError().Reason, nullptr) << "a good chunk clears the reason";
}

TEST_F(IceTrackData, TheLoaderPairAnswersOnlyForItsIds)
{
    std::vector<uint8_t> other = IceCameraSetChunk(eDCE_GENERIC, {});
    // Ids are stored low byte first, so this changes the id's last two hex digits and nothing
    // else. Both functions answer 0 for an id that is not theirs.
    other[0] = 0x04; // 0x8003B204
    EXPECT_EQ(LoaderICECameras(reinterpret_cast<bChunk *>(other.data())), 0);
    EXPECT_EQ(UnloaderICECameras(reinterpret_cast<bChunk *>(other.data())), 0);
}

TEST_F(IceTrackData, KeysShareEndsWithinATolerance)
{
    // Compared are end 1 of a and end 0 of b. The eye differs by 0.0005 and the look by 0.0009,
    // which still counts as shared; an eye 0.002 apart does not.
    ICEData a = testsupport::IceKey(0.0f, V(0, 0, 0), V(1, 2, 3), V(0, 0, 0), V(5, 5, 5));
    ICEData b = testsupport::IceKey(0.5f, V(1.0005f, 2, 3), V(9, 9, 9), V(5, 5, 5.0009f), V(0, 0, 0));
    EXPECT_TRUE(ICE::KeysShared(&a, 1, &b, 0));
    b.vEye[0].x = 1.002f;
    EXPECT_FALSE(ICE::KeysShared(&a, 1, &b, 0));
    b.vEye[0].x = 1.0f;
    b.fLens[0] = 50.0f;
    EXPECT_FALSE(ICE::KeysShared(&a, 1, &b, 0)) << "a lens change is a cut";
    EXPECT_TRUE(ICE::KeysSharedSpace(&a, 1, &b, 0));
    // Each changed field is put back before the next one is tried, so every refusal has a single
    // cause.
    b.fLens[0] = a.fLens[1];
    ASSERT_TRUE(ICE::KeysShared(&a, 1, &b, 0));
    b.fDutch[0] = a.fDutch[1] + 0.01f;
    EXPECT_FALSE(ICE::KeysShared(&a, 1, &b, 0)) << "a roll change is a cut";
    b.fDutch[0] = a.fDutch[1];
    b.fTangentLength[0] = a.fTangentLength[1] + 0.01f;
    EXPECT_FALSE(ICE::KeysShared(&a, 1, &b, 0)) << "a tangent change is a cut";
    b.fTangentLength[0] = a.fTangentLength[1];
    b.nSpaceEye = eDCE_CAR_SPACE;
    EXPECT_FALSE(ICE::KeysSharedSpace(&a, 1, &b, 0));
}

TEST(IceCubic, TheSegmentRunsFromValueToTargetWithItsTangents)
{
    // The segment lasts 2 seconds. GetVal and GetdVal take the fraction travelled from 0 to 1,
    // while GetDerivative takes seconds: at 2 s the end slope of -1 is divided by the duration,
    // giving -0.5.
    ICE::Cubic1D c(2.0f, 0);
    c.Val = 1.0f;
    c.dVal = 0.5f;
    c.ValDesired = 3.0f;
    c.dValDesired = -1.0f;
    c.MakeCoeffs();
    EXPECT_FLOAT_EQ(c.GetVal(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(c.GetVal(1.0f), 3.0f);
    EXPECT_FLOAT_EQ(c.GetdVal(0.0f), 0.5f);
    EXPECT_FLOAT_EQ(c.GetdVal(1.0f), -1.0f);
    EXPECT_FLOAT_EQ(c.GetDerivative(2.0f), -0.5f) << "per second over 2 s";

    // Travelling by time: a pending target is planned, then reached and rested.
    ICE::Cubic1D m(1.0f, 0);
    // From 0 to 4 with flat ends, halfway is 4 * (3 * 0.25 - 2 * 0.125) = 2. The next step would
    // reach 1.25 s, past the 1 s duration, so the value stops on the target and the state falls to
    // 0.
    m.ValDesired = 4.0f;
    m.state = 2;
    m.Update(0.5f, 0.0f, 0.0f);
    EXPECT_EQ(m.state, 1);
    EXPECT_FLOAT_EQ(m.Val, 2.0f);
    m.Update(0.75f, 0.0f, 0.0f);
    EXPECT_EQ(m.state, 0);
    EXPECT_FLOAT_EQ(m.Val, 4.0f);

    // An end derivative above the limit is clamped to it.
    ICE::Cubic1D k(1.0f, 0);
    k.ValDesired = 10.0f;
    k.dValDesired = 30.0f;
    k.ClampDerivative(5.0f);
    EXPECT_FLOAT_EQ(k.dValDesired, 5.0f);

    // The second argument makes this a follower: its state stays 2 after an update, where the
    // segment built with 0 above went on to 1.
    ICE::Cubic3D v(1.0f, 1);
    v.SetValDesired(V(1, 0, 0));
    EXPECT_EQ(v.x.state, 2);
    EXPECT_EQ(v.y.state, 0) << "an axis at its target stays at rest";
    v.Update(0.25f, 0.0f, 0.0f);
    EXPECT_EQ(v.x.state, 2) << "a follower re-plans every update";
}
} // namespace
