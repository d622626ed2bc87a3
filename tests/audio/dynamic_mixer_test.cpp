#include "audio/dynamic_mixer.h"
#include "audio/snd_base.h"

#include "mixer_fixture.h"

#include <cstring>
#include <string>

namespace dynamic_mixer_test
{

using namespace testsupport;
using audiotest::FakeMixObject;
using audiotest::gMixObjects;
using audiotest::gMixStateCounts;

namespace
{
constexpr int kPlayer = 2;
constexpr int kAI = 3;
const int kSink = SfxID(kPlayer, 0, 0);   // the sound object the master channels write
const int kCtl = SfxCtlID(kPlayer, 1, 0); // a controller publishing values in words 0..
const int kPos = SfxCtlID(kPlayer, 2, 0); // a 3-D position controller

int Word(int id, int w)
{
    return id + w;
}

class DynamicMixerTest : public audiotest::MixerTest
{
  protected:
    // One frame of an ATR envelope's run: the trigger set before the frame, the output after it.
    struct AtrFrame
    {
        const char *what;
        int trigger;
        int output;
    };
    // Attack 6 frames, release 6, linear, swing -1200, triggered by the control object.
    template <size_t N> void RunAtrFrames(const AtrFrame (&rows)[N])
    {
        FakeMixObject &ctl = Object(kCtl);
        MixMapWriter w;
        w.State(kPlayer).events.push_back({DMENV_ATR, -1200, kCtl, 6, SHAPE_DWN_LINEAR, 0, 6, SHAPE_DWN_LINEAR, {}});
        ASSERT_TRUE(Build(w));
        for (const AtrFrame &r : rows)
        {
            SCOPED_TRACE(r.what);
            ctl.own[0] = r.trigger;
            Frame();
            EXPECT_EQ(Value(EventID(kPlayer, 0)), r.output);
        }
    }
    void SetUp() override
    {
        MixerTest::SetUp();
        gMixStateCounts[kPlayer] = 1;
    }
    // A master channel of state kPlayer writing kSink: base level 0, the given inputs and presets.
    static MasterMixDesc Master(std::vector<int> inputs, int format, std::vector<PresetEntryDesc> presets)
    {
        return {kPlayer, 0, kSink, std::move(inputs), format, std::move(presets)};
    }
    // One camera set: min 0 and the given maxima (front, right, rear, left), linear fall-off.
    static CameraSetDesc Set(int camera, std::array<int, 4> max, int doppler = 0)
    {
        CameraSetDesc c;
        c.camera = camera;
        c.dopplerSpeed = doppler;
        c.shapes = {SHAPE_DWN_LINEAR, SHAPE_DWN_LINEAR, SHAPE_DWN_LINEAR, SHAPE_DWN_LINEAR};
        for (int d = 0; d < 4; ++d)
            c.minMax[d] = {0, max[d]};
        return c;
    }
    int *Sink() { return Obj(kSink).in; }
};
} // namespace

// ---- Construction ----

TEST_F(DynamicMixerTest, CrossStateScalesExpandToEveryInstanceOfTheirState)
{
    gMixStateCounts[kPlayer] = 2;
    gMixStateCounts[kAI] = 3;
    for (int j = 0; j < 2; ++j)
        Object(MixID::WithInstance(kCtl, j));
    for (int k = 0; k < 3; ++k)
        Object(MixID::WithInstance(SfxCtlID(kAI, 1, 0), k));
    MixMapWriter w;
    w.State(kPlayer); // described, or its instances count 0
    w.State(kAI).mixCtls.push_back({SfxCtlID(kAI, 1, 0), -600, {Word(kCtl, 3), SfxCtlID(kAI, 1, 4)}});
    ASSERT_TRUE(Build(w));
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        const stMixCtlUniqueData &u = *mMap->GetInstance(kAI, k)->m_MixStateParams.pMixCtlProc[0].pudata;
        ASSERT_EQ(u.nScaleCount, 3) << "one per player car and the instance's own";
        for (int j = 0; j < 2; ++j)
        {
            EXPECT_EQ(u.ppScaleRatios[j].nID, MixID::WithInstance(Word(kCtl, 3), j));
            EXPECT_EQ(u.ppScaleRatios[j].pValue, &Obj(MixID::WithInstance(kCtl, j)).own[3]);
        }
        EXPECT_EQ(u.ppScaleRatios[2].nID, MixID::WithInstance(SfxCtlID(kAI, 1, 4), k));
        EXPECT_EQ(u.ppScaleRatios[2].pValue, &Obj(MixID::WithInstance(SfxCtlID(kAI, 1, 0), k)).own[4]);
    }
    const auto *record = mMap->GetInstance(kAI, 0)->m_MixStateParams.pMixCtlProc[0].psdata->pstMixCtlParms;
    EXPECT_EQ(static_cast<unsigned int>(record->nUScaleCntSwing) >> 24, 0u) << "the count is the instance's own";
}

TEST_F(DynamicMixerTest, CurvesAreSharedPerInputShapeAndInstance)
{
    gMixStateCounts[kPlayer] = 2;
    MixMapWriter w;
    const int x = SfxCtlID(kPlayer, 1, 0, SHAPE_UP_LINEAR);
    w.State(kPlayer).mixCtls = {{x, -600, {}},
                                {x, -1200, {}},
                                {SfxCtlID(kPlayer, 1, 0, SHAPE_DWN_LINEAR), -600, {}},
                                {SfxCtlID(kPlayer, 1, 1, SHAPE_UP_LINEAR), -600, {}}};
    ASSERT_TRUE(Build(w));
    auto curve = [&](int k, int c)
    { return mMap->GetInstance(kPlayer, k)->m_MixStateParams.pMixCtlProc[c].pudata->pstCurveData; };
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_EQ(curve(k, 0), curve(k, 1));
        EXPECT_NE(curve(k, 0), curve(k, 2)) << "another shape";
        EXPECT_NE(curve(k, 0), curve(k, 3)) << "another word";
        EXPECT_EQ(curve(k, 0)->nINPUTID, MixID::WithInstance(x, k));
    }
    EXPECT_NE(curve(0, 0), curve(1, 0)) << "another instance";
    EXPECT_EQ(mMap->m_CurveProcsTotal[SHAPE_UP_LINEAR], 4);
    EXPECT_EQ(mMap->m_CurveProcsTotal[SHAPE_DWN_LINEAR], 2);
}

TEST_F(DynamicMixerTest, ConsecutiveMasterRecordsOfOneObjectShareItsOutputArray)
{
    gMixStateCounts[kPlayer] = 2;
    const int a = kSink, b = SfxID(kPlayer, 3, 0);
    for (int k = 0; k < 2; ++k)
    {
        Object(MixID::WithInstance(a, k));
        Object(MixID::WithInstance(b, k)).attached = k == 0;
    }
    MixMapWriter w;
    for (int obj : {a, a, b, a})
        w.State(kPlayer).masterMix.push_back({kPlayer, 0, obj, {}, DMX_VOL, {{0}}});
    ASSERT_TRUE(Build(w));
    const int *seen[2][4];
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k);
        for (int c = 0; c < 4; ++c)
            seen[k][c] = mMap->GetInstance(kPlayer, k)->m_MixStateParams.pMasterMixProc[c].pudata->pOutputs;
        EXPECT_EQ(seen[k][0], seen[k][1]);
        EXPECT_NE(seen[k][2], seen[k][0]);
        EXPECT_NE(seen[k][3], seen[k][0]) << "the first object again, after another: a new array";
        EXPECT_NE(seen[k][3], seen[k][2]);
        EXPECT_EQ(seen[k][2][15], k == 0 ? 1 : 0) << "word 15: whether the object's instance is attached";
        EXPECT_EQ(Obj(MixID::WithInstance(b, k)).in, seen[k][2]);
    }
    EXPECT_NE(seen[0][0], seen[1][0]);
    EXPECT_EQ(mMap->m_nTotalUniqueMasterChannels, 6);
}

TEST_F(DynamicMixerTest, IdentifiersThatNameNothingReadTheDummyInput)
{
    gMixStateCounts[kPlayer] = 2;
    MixMapWriter w;
    MixStateDesc &s = w.State(kPlayer);
    s.mixCtls.push_back({kCtl, -600, {}});
    s.subMix.push_back({kPlayer, 0, -10000, {}});
    s.events.push_back({DMENV_AR, -600, kCtl});
    s.threeD.push_back({kPos & 0xFFFFFF, {Set(0, {100, 100, 100, 100})}});
    w.State(5).mixCtls.push_back({kCtl, -600, {}}); // its manager has no states
    ASSERT_TRUE(Build(w));
    const int unknown[] = {MixCtlID(kPlayer, 1),
                           MixCtlID(5, 0),
                           MixCtlID(40, 0),
                           MixID::WithInstance(MixCtlID(kPlayer, 0), 2),
                           SubMixID(kPlayer, 1),
                           MasterMixID(kPlayer, 0),
                           EventID(kPlayer, 1),
                           ThreeDID(kPlayer, 1),
                           static_cast<int>(0xC0000000u),
                           static_cast<int>(0xE0020000u)};
    for (int id : unknown)
        for (bool dB : {false, true})
            EXPECT_EQ(mMap->GetObjectPtr(id, dB), DUMMYINPUT) << std::hex << id;
    for (int id : {MixCtlID(kPlayer, 0), SubMixID(kPlayer, 0), EventID(kPlayer, 0), ThreeDID(kPlayer, 0),
                   MixID::WithInstance(MixCtlID(kPlayer, 0), 1)})
        EXPECT_NE(mMap->GetObjectPtr(id, true), DUMMYINPUT) << std::hex << id;
    EXPECT_EQ(mMap->GetInstance(5, 0), nullptr);
    EXPECT_EQ(mMap->GetMapStateCopies(5), 0) << "a state without states gets no instances";
}

// Objects without an output block get one from the pool, once per object whatever word is read;
// objects that do not exist read the framework's shared zero block.
TEST_F(DynamicMixerTest, ObjectsWithoutABlockGetOneFromTheInputBlockPool)
{
    FakeMixObject &pooled = Object(kCtl, true);
    MixMapWriter w;
    w.State(kPlayer).mixCtls = {{Word(kCtl, 0), -600, {Word(kCtl, 5)}},
                                {Word(kCtl, 2), -600, {SfxCtlID(kPlayer, 9, 1)}}};
    w.State(kPlayer).events.push_back({DMENV_AR, -600, Word(kCtl, 7)});
    ASSERT_TRUE(Build(w));
    EXPECT_EQ(mMap->m_nInputBlocks, 2) << "the controller and the missing object";
    EXPECT_EQ(pooled.outsGiven, 1);
    ASSERT_NE(pooled.out, nullptr);
    EXPECT_EQ(pooled.out, mMap->m_pDynMixInputBlocks);
    const KRZMixMapState &s = *mMap->GetInstance(kPlayer, 0);
    EXPECT_EQ(s.m_MixStateParams.pMixCtlProc[0].pudata->ppScaleRatios[0].pValue, pooled.out + 5);
    EXPECT_EQ(s.m_MixStateParams.pEvtProc[0].pudata->pTriggerPtr, pooled.out + 7);
    EXPECT_EQ(s.m_MixStateParams.pMixCtlProc[1].pudata->ppScaleRatios[0].pValue, audiotest::gMixZeroBlock.data() + 1);
}

// A race restart destroys the network and builds it from the same image: the same network, the
// write-backs made again on a fresh copy, the file bytes untouched.
TEST_F(DynamicMixerTest, DestroyThenBuildAgainMakesTheSameNetwork)
{
    gMixStateCounts[kPlayer] = 2;
    for (int k = 0; k < 2; ++k)
    {
        Object(MixID::WithInstance(kCtl, k));
        Object(MixID::WithInstance(kSink, k));
    }
    MixMapWriter w;
    MixStateDesc &s = w.State(kPlayer);
    s.mixCtls.push_back({SfxCtlID(kPlayer, 1, 0, SHAPE_UP_LINEAR), -600, {Word(kCtl, 1)}});
    s.events.push_back({DMENV_ASR, -1200, Word(kCtl, 2), 0, SHAPE_DWN_LINEAR, 0, 0, SHAPE_DWN_LINEAR, {}});
    s.masterMix.push_back(Master({MixCtlID(kPlayer, 0), EventID(kPlayer, 0)}, DMX_PITCH, {{0}, {5, 100}}));
    const std::vector<uint8_t> file = w.Bytes();
    auto run = [&]
    {
        std::vector<int> out;
        for (int k = 0; k < 2; ++k)
        {
            int *ctl = Obj(MixID::WithInstance(kCtl, k)).own.data();
            ctl[0] = 0x2000 * (k + 1);
            ctl[1] = 0x6000;
            ctl[2] = 0x7FFF;
        }
        for (int f = 0; f < 4; ++f)
        {
            Frame();
            for (int k = 0; k < 2; ++k)
                for (int h : {0, 5})
                    out.push_back(Half(Obj(MixID::WithInstance(kSink, k)).in, h));
        }
        return out;
    };
    ASSERT_TRUE(Build(file));
    const std::vector<int> first = run();
    std::vector<int32_t> copy(mMap->m_pMixMap, mMap->m_pMixMap + mMap->m_nMixMapBytes / 4);
    const int scales = mMap->m_ScaleParamsIDCount, curves = mMap->m_CurveProcsTotal[SHAPE_UP_LINEAR];
    mMap->DestroyMainMixMap();
    EXPECT_FALSE(mMap->IsBound());
    ASSERT_TRUE(Build(file));
    EXPECT_EQ(run(), first);
    EXPECT_EQ(std::vector<int32_t>(mMap->m_pMixMap, mMap->m_pMixMap + mMap->m_nMixMapBytes / 4), copy);
    EXPECT_EQ(mMap->m_ScaleParamsIDCount, scales);
    EXPECT_EQ(mMap->m_CurveProcsTotal[SHAPE_UP_LINEAR], curves);
    EXPECT_EQ(mBytes, w.Bytes()) << "the file bytes are as written";
}

// ---- Processing: one row per input, one column per output halfword ----

TEST_F(DynamicMixerTest, MixControlsMoveThroughTheirSwingAndScales)
{
    struct Row
    {
        int position; // the curve's input, read through SHAPE_UP_LINEAR (output = input)
        int swing;
        std::vector<int> scales;
        int hw0, hw3; // pitch presets with offsets 0 and -100
    } rows[] = {
        {0x7FFF, -600, {}, -1, -101},
        {0, -600, {}, -602, -702},
        {0, -600, {0x4000, 0x4000}, -151, -251}, // a quarter of -602, rounded down by the shift
        {0, -600, {0}, 0, -100},
        {0x7FFF, 600, {}, 598, 498}, // 599 times the unscaled 0x7FFF
        {0, 600, {}, -2, -102},
    };
    FakeMixObject &ctl = Object(kCtl);
    Object(kSink);
    for (const Row &r : rows)
    {
        SCOPED_TRACE(r.position);
        SCOPED_TRACE(r.swing);
        MixMapWriter w;
        std::vector<int> scales;
        for (size_t i = 0; i < r.scales.size(); ++i)
            scales.push_back(Word(kCtl, 1 + static_cast<int>(i)));
        w.State(kPlayer).mixCtls.push_back({SfxCtlID(kPlayer, 1, 0, SHAPE_UP_LINEAR), r.swing, scales});
        w.State(kPlayer).masterMix.push_back(Master({MixCtlID(kPlayer, 0)}, DMX_PITCH, {{0, 0}, {3, -100}}));
        ASSERT_TRUE(Build(w));
        ctl.own[0] = r.position;
        for (size_t i = 0; i < r.scales.size(); ++i)
            ctl.own[1 + i] = r.scales[i];
        Frame();
        EXPECT_EQ(Half(Sink(), 0), r.hw0);
        EXPECT_EQ(Half(Sink(), 3), r.hw3);
    }
}

TEST_F(DynamicMixerTest, SubMixChannelsSumAndClampToTheirSwing)
{
    struct Row
    {
        int a, b;   // levels of the two inputs
        int output; // the channel's level
        int hw0;    // DMX_VOL preset of a master reading it
    } rows[] = {
        {-6000, -6000, -10000, 0},
        {300, 200, 0, 0x7FFF},
        {-400, -202, -602, 16365},
        {-3000, -2000, -5000, 103},
    };
    FakeMixObject &ctl = Object(kCtl);
    Object(kSink);
    MixMapWriter w;
    w.State(kPlayer).subMix.push_back({kPlayer, 0, -10000, {Word(kCtl, 0), Word(kCtl, 1)}});
    w.State(kPlayer).masterMix.push_back(Master({SubMixID(kPlayer, 0)}, DMX_VOL, {{0}}));
    ASSERT_EQ(static_cast<uint32_t>(w.Bytes()[16 + 4 * 13 + 32 + 16 + 4 + 2]) << 8 |
                  w.Bytes()[16 + 4 * 13 + 32 + 16 + 4 + 3],
              0xD8F0u);
    ASSERT_TRUE(Build(w));
    for (const Row &r : rows)
    {
        SCOPED_TRACE(r.a);
        ctl.own[0] = r.a;
        ctl.own[1] = r.b;
        Frame();
        EXPECT_EQ(Value(SubMixID(kPlayer, 0)), r.output);
        EXPECT_EQ(Half(Sink(), 0) & 0xFFFF, r.hw0);
    }
    // The upper bound has 15 bits: 200 dB is kept whole.
    mMap->DestroyMainMixMap();
    MixMapWriter high;
    high.State(kPlayer).subMix.push_back({kPlayer, 20000, -10000, {Word(kCtl, 0), Word(kCtl, 1)}});
    ASSERT_TRUE(Build(high));
    ctl.own[0] = 15000;
    ctl.own[1] = 6000;
    Frame();
    EXPECT_EQ(Value(SubMixID(kPlayer, 0)), 20000);
}

// A channel whose object is not attached writes only its first preset halfword, with the
// format's rest value; the other halfwords keep theirs.
TEST_F(DynamicMixerTest, AnUnattachedMasterWritesItsFirstPresetHalfwordOnly)
{
    struct Row
    {
        int format;
        bool attached;
        int hw4, hw7, hw9;
    } rows[] = {
        {DMX_VOL, false, -10000, 0x0707, 0x0909},
        {DMX_PITCH, false, 0, 0x0707, 0x0909},
        {DMX_FREQ, false, 25000, 0x0707, 0x0909},
        {DMX_VOL, true, 0x7FFF, 0x7FFF, 0x0909},
    };
    for (const Row &r : rows)
    {
        SCOPED_TRACE(r.format);
        SCOPED_TRACE(r.attached);
        gMixObjects.clear();
        Object(kSink).attached = r.attached;
        MixMapWriter w;
        w.State(kPlayer).masterMix.push_back(Master({}, r.format, {{4, 0}, {7, 0}}));
        ASSERT_TRUE(Build(w));
        for (int h = 0; h < 30; ++h)
        {
            const auto half = static_cast<unsigned int>(0x0101 * h);
            Sink()[h / 2] = static_cast<int>(h % 2 ? (static_cast<unsigned int>(Sink()[h / 2]) & 0xFFFF) | half << 16
                                                   : (static_cast<unsigned int>(Sink()[h / 2]) & 0xFFFF0000u) | half);
        }
        Frame();
        EXPECT_EQ(Half(Sink(), 4), static_cast<int16_t>(r.hw4));
        EXPECT_EQ(Half(Sink(), 7), r.hw7);
        EXPECT_EQ(Half(Sink(), 9), r.hw9);
        EXPECT_EQ(Value(MasterMixID(kPlayer, 0)), r.attached ? 0 : -10000);
    }
}

TEST_F(DynamicMixerTest, PitchIsClampedWithAndWithoutA3DInput)
{
    struct Row
    {
        int level; // cents from the input
        int hw0;
    } rows[] = {{-6000, -4800}, {-4800, -4800}, {-100, -100}, {2400, 2400}, {3000, 2400}};
    FakeMixObject &ctl = Object(kCtl);
    FakeMixObject &pos = Object(kPos);
    Object(kSink);
    for (bool threeD : {false, true})
    {
        SCOPED_TRACE(threeD);
        MixMapWriter w;
        MixStateDesc &s = w.State(kPlayer);
        s.threeD.push_back({kPos & 0xFFFFFF, {Set(0, {100, 100, 100, 100})}});
        std::vector<int> inputs = {Word(kCtl, 0)};
        if (threeD)
            inputs.insert(inputs.begin(), ThreeDID(kPlayer, 0));
        s.masterMix.push_back(Master(inputs, DMX_PITCH, {{0, 0, 0}}));
        ASSERT_TRUE(Build(w));
        pos.own[15] = 1;
        for (const Row &r : rows)
        {
            SCOPED_TRACE(r.level);
            ctl.own[0] = r.level;
            Frame();
            EXPECT_EQ(Half(Sink(), 0), r.hw0);
        }
    }
}

// A frequency preset is 25000 Hz moved by the level in cents, never above 25000; an azimuth (any
// other format) is the level itself within 0 … 25000.
TEST_F(DynamicMixerTest, FrequencyAndAzimuthPresetsFromTheLevel)
{
    struct Row
    {
        int format;
        int level;
        int hw0;
    } rows[] = {
        {DMX_FREQ, 0, 25000},     {DMX_FREQ, -1200, 12500}, {DMX_FREQ, 600, 25000},
        {DMX_FREQ, -20000, 77},   {DMX_AZIM, 30000, 25000}, {DMX_AZIM, 25000, 25000},
        {DMX_AZIM, 1234, 1234},   {DMX_AZIM, -5, 0},
    };
    FakeMixObject &ctl = Object(kCtl);
    Object(kSink);
    for (int format : {DMX_FREQ, DMX_AZIM})
    {
        SCOPED_TRACE(format);
        MixMapWriter w;
        w.State(kPlayer).masterMix.push_back(Master({Word(kCtl, 0)}, format, {{0, 0, 0}}));
        ASSERT_TRUE(Build(w));
        for (const Row &r : rows)
        {
            if (r.format != format)
                continue;
            SCOPED_TRACE(r.level);
            ctl.own[0] = r.level;
            Frame();
            EXPECT_EQ(Half(Sink(), 0) & 0xFFFF, r.hw0);
        }
        mMap->DestroyMainMixMap();
    }
}

// Attack 6 frames, release 6, linear, swing -1200: the trigger drops in the attack (release from
// the level reached), then comes back with 1 in the release (attack again from there).
TEST_F(DynamicMixerTest, AnATREnvelopeReleasesFromItsLevelAndRetriggersFromItsOutput)
{
    const AtrFrame rows[] = {
        {"idle", 0, 0},
        {"attack", 0x7FFF, -199},
        {"attack", 0x7FFF, -399},
        {"attack", 0x7FFF, -599},
        {"released in the attack", 0, -599},
        {"release from -599", 0, -599},
        {"release", 0, -499},
        {"triggered with 1 in the release", 1, -499},
        {"attack from -499", 1, -615},
        {"attack", 1, -732},
    };
    RunAtrFrames(rows);
}

// The trigger back at full (not 1) during the release holds the level at once: only 1 attacks again.
TEST_F(DynamicMixerTest, AnATRTriggerOtherThanOneInTheReleaseHoldsTheTop)
{
    const AtrFrame rows[] = {
        {"attack", 0x7FFF, -199},  {"attack", 0x7FFF, -399}, {"attack", 0x7FFF, -599},      {"attack", 0x7FFF, -799},
        {"attack", 0x7FFF, -999},  {"top", 0x7FFF, -1199},   {"release", 0, -1199},         {"release", 0, -999},
        {"held again", 0x7FFF, -1199}, {"held", 0x7FFF, -1199},
    };
    RunAtrFrames(rows);
}

// Attack and release 0 in the file last one frame each: frames of 10 ms see the attack part way,
// then (AR at once, ATR once the trigger drops) the release part way. Read so, not written back.
TEST_F(DynamicMixerTest, ZeroAttackAndReleaseLastOneFrame)
{
    FakeMixObject &ctl = Object(kCtl);
    for (int kind : {DMENV_AR, DMENV_ATR})
    {
        SCOPED_TRACE(kind);
        MixMapWriter w;
        w.State(kPlayer).events.push_back({kind, -1200, kCtl, 0, SHAPE_DWN_LINEAR, 0, 0, SHAPE_DWN_LINEAR, {}});
        ASSERT_TRUE(Build(w));
        std::vector<int> out;
        for (int trigger : {0x7FFF, 0x7FFF, 0, 0, 0})
        {
            ctl.own[0] = trigger;
            Frame(0.01f);
            out.push_back(Value(EventID(kPlayer, 0)));
        }
        const std::vector<int> expected = kind == DMENV_AR ? std::vector<int>{-719, -959, -239, 0, 0}
                                                           : std::vector<int>{-719, -1199, -1199, -479, -479};
        EXPECT_EQ(out, expected);
        mMap->DestroyMainMixMap();
    }
}

// Sustain 0 in the file lasts one frame; frames of 10 ms sample it twice. Also after a rebuild.
TEST_F(DynamicMixerTest, AnASREnvelopeWithSustainZeroSustainsForOneFrame)
{
    const int rows[][2] = {{0x7FFF, -719}, {0, -1200}, {0, -1200}, {0, -719}};
    FakeMixObject &ctl = Object(kCtl);
    MixMapWriter w;
    w.State(kPlayer).events.push_back({DMENV_ASR, -1200, kCtl, 1, SHAPE_DWN_LINEAR, 0, 1, SHAPE_DWN_LINEAR, {}});
    const std::vector<uint8_t> file = w.Bytes();
    for (int build = 0; build < 2; ++build)
    {
        SCOPED_TRACE(build);
        ASSERT_TRUE(Build(file));
        for (const auto &r : rows)
        {
            ctl.own[0] = r[0];
            Frame(0.01f);
            EXPECT_EQ(Value(EventID(kPlayer, 0)), r[1]);
        }
        mMap->DestroyMainMixMap();
    }
    EXPECT_EQ(mBytes, file);
}

// Frames exactly one envelope frame long land on the stages' ends: the release is over once its
// whole time has passed in an AR envelope and only after it in an ATR one, and the sustain runs
// through its last moment. Swing -1200, each stage one frame.
TEST_F(DynamicMixerTest, EnvelopeStagesEndExactlyOnTheirTime)
{
    const float frame = 16.66667f / 1000.0f; // one envelope frame, exact in the mixer's ms
    struct Step
    {
        int trigger;
        float dt;
        int output;
    };
    struct Row
    {
        const char *what;
        EventDesc event;
        std::vector<Step> steps;
    } rows[] = {
        {"AR: over at the release's end",
         {DMENV_AR, -1200, kCtl, 1, SHAPE_DWN_LINEAR, 0, 1, SHAPE_UP_LINEAR, {}},
         {{0x7FFF, frame, 0}, {0x7FFF, frame, 0}}},
        {"ASR: sustained at the sustain's end",
         {DMENV_ASR, -1200, kCtl, 1, SHAPE_DWN_LINEAR, 1, 1, SHAPE_UP_LINEAR, {}},
         {{0x7FFF, frame, -1200}, {0x7FFF, frame, -1200}}},
        {"ATR: still releasing at the release's end",
         {DMENV_ATR, -1200, kCtl, 1, SHAPE_DWN_LINEAR, 0, 1, SHAPE_DWN_LINEAR, {}},
         {{0x7FFF, frame, -1199}, {0, 0.0f, -1199}, {0, frame, 0}}},
    };
    FakeMixObject &ctl = Object(kCtl);
    for (const Row &r : rows)
    {
        SCOPED_TRACE(r.what);
        MixMapWriter w;
        w.State(kPlayer).events.push_back(r.event);
        ASSERT_TRUE(Build(w));
        std::vector<int> out, expected;
        for (const Step &step : r.steps)
        {
            ctl.own[0] = step.trigger;
            Frame(step.dt);
            out.push_back(Value(EventID(kPlayer, 0)));
            expected.push_back(step.output);
        }
        EXPECT_EQ(out, expected);
        mMap->DestroyMainMixMap();
    }
}

// Minimum 0 and maxima front 100, right 200, rear 400, left 800, linear: the roll-off follows the
// quadrant's two boundary directions, crossfaded by the azimuth within it.
TEST_F(DynamicMixerTest, ThreeDRollOffFollowsTheQuadrant)
{
    struct Row
    {
        int azimuth;
        int distance; // hundredths of a unit
        int q15;
        int dB;
    } rows[] = {
        {0x0000, 5000, 16383, -603},  {0x4000, 5000, 24575, -251}, {0x8000, 5000, 28671, -117},
        {0xC000, 5000, 30719, -57},   {0x2000, 5000, 20479, -410}, {0x0000, 25000, 0, -10000},
        {0xC000, 25000, 22527, -327}, {0x0000, 0, 32766, -1},
    };
    FakeMixObject &pos = Object(kPos);
    Object(kSink);
    MixMapWriter w;
    w.State(kPlayer).threeD.push_back({kPos & 0xFFFFFF, {Set(0, {100, 200, 400, 800})}});
    w.State(kPlayer).masterMix.push_back(Master({ThreeDID(kPlayer, 0)}, DMX_VOL, {{1, 0, 0, true}}));
    ASSERT_TRUE(Build(w));
    for (const Row &r : rows)
    {
        SCOPED_TRACE(r.azimuth);
        SCOPED_TRACE(r.distance);
        pos.own[0] = r.distance;
        pos.own[2] = r.azimuth;
        pos.own[15] = 1;
        Frame();
        EXPECT_EQ(Value(ThreeDID(kPlayer, 0), false), r.q15);
        EXPECT_EQ(Value(ThreeDID(kPlayer, 0), true), r.dB);
        EXPECT_EQ(Half(Sink(), 1) & 0xFFFF, r.azimuth) << "the azimuth preset";
    }
    pos.own[15] = 0;
    Frame();
    EXPECT_EQ(Value(ThreeDID(kPlayer, 0), true), -10000) << "an invalid block silences";
    EXPECT_EQ(Half(Sink(), 1), 0);
}

// The camera set says which words of the controller give the distance and the azimuth: word 1 and
// word 3, word 0 and word 2, or none (a distance below the minima, straight ahead).
TEST_F(DynamicMixerTest, TheCameraSetChoosesTheDistanceAndAzimuthWords)
{
    struct Row
    {
        int distanceSource, azimuthSource;
        int q15;
    } rows[] = {
        {0, 0, 24575}, // 50 units at 90 degrees, as the quadrant's table has it
        {1, 1, 32766}, // 0 units straight ahead
        {2, 2, 32766},
    };
    FakeMixObject &pos = Object(kPos);
    for (const Row &r : rows)
    {
        SCOPED_TRACE(testing::Message() << r.distanceSource << " " << r.azimuthSource);
        MixMapWriter w;
        CameraSetDesc set = Set(0, {100, 200, 400, 800});
        set.distanceSource = r.distanceSource;
        set.azimuthSource = r.azimuthSource;
        w.State(kPlayer).threeD.push_back({kPos & 0xFFFFFF, {set}});
        ASSERT_TRUE(Build(w));
        pos.own[0] = 0;
        pos.own[1] = 5000;
        pos.own[2] = 0;
        pos.own[3] = 0x4000;
        pos.own[15] = 1;
        Frame();
        EXPECT_EQ(Value(ThreeDID(kPlayer, 0), false), r.q15);
        mMap->DestroyMainMixMap();
    }
}

// Doppler reads the near set's speed (word 13) under the rear, bumper, in-car and cut-scene cameras
// and the far set's (word 14) under the others.
TEST_F(DynamicMixerTest, DopplerReadsTheNearOrFarSpeedByCamera)
{
    FakeMixObject &pos = Object(kPos);
    MixMapWriter w;
    w.State(kPlayer).threeD.push_back({kPos & 0xFFFFFF, {Set(DMIX_DEFAULT_CAM, {100, 100, 100, 100}, 340)}});
    ASSERT_TRUE(Build(w));
    const st3DMixCtlUniqueData &u = *mMap->Get3DData(ThreeDID(kPlayer, 0));
    pos.own[0] = pos.own[1] = 1000;
    pos.own[13] = 3400;  // near: moving away, lower
    pos.own[14] = -3400; // far: coming closer, higher
    pos.own[15] = 1;
    struct Row
    {
        eCamStates cam;
        bool nearSet;
    } rows[] = {
        {DMIX_REAR_CAM, true},     {DMIX_KRZ_JUMP_CAM, false}, {DMIX_KRZ_BUMPER_CAM, true},
        {DMIX_KRZ_COLLISION_CAM, false}, {DMIX_KRZ_INCAR_CAM, true}, {DMIX_KRZ_JUMP_CAM, false},
        {DMIX_KRZ_NIS_CAM, true},
    };
    for (const Row &r : rows)
    {
        SCOPED_TRACE(r.cam);
        for (int f = 0; f < 60; ++f)
            Frame(1.0f / 60.0f, r.cam);
        EXPECT_EQ(u.DopplerCents < 0, r.nearSet) << u.DopplerCents;
        EXPECT_NE(u.DopplerCents, 0);
    }
}

// A source moving away lowers the pitch, one coming closer raises it, smoothed by 0.2 a frame; the
// skip bit takes a target of 0 once and is cleared.
TEST_F(DynamicMixerTest, DopplerFollowsTheRadialSpeedSmoothed)
{
    FakeMixObject &pos = Object(kPos);
    MixMapWriter w;
    w.State(kPlayer).threeD.push_back({kPos & 0xFFFFFF, {Set(0, {100, 100, 100, 100}, 340)}});
    ASSERT_TRUE(Build(w));
    const st3DMixCtlUniqueData &u = *mMap->Get3DData(ThreeDID(kPlayer, 0));
    pos.own[0] = 1000;
    pos.own[15] = 1;
    for (int speed : {3400, -3400})
    {
        SCOPED_TRACE(speed);
        pos.own[13] = speed;
        const int before = u.DopplerCents;
        Frame();
        const int step = u.DopplerCents - before;
        EXPECT_EQ(step > 0, speed < 0);
        for (int f = 0; f < 100; ++f)
            Frame();
        const int target = u.DopplerCents;
        EXPECT_EQ(target > 0, speed < 0);
        EXPECT_NEAR(static_cast<double>(step), 0.2 * (target - before), 5.0);
    }
    const int held = u.DopplerCents;
    pos.own[15] |= static_cast<int>(0x80000000u);
    Frame();
    EXPECT_EQ(u.DopplerCents, held - static_cast<int>(held * 0.2f));
    EXPECT_EQ(pos.own[15], 1) << "the skip bit is cleared";
}

TEST_F(DynamicMixerTest, ACameraWithoutASetFallsBackToTheDefaultSet)
{
    struct Row
    {
        eCamStates cam;
        int q15;
    } rows[] = {
        {DMIX_KRZ_INCAR_CAM, 28671},  // its own set: maxima 400
        {DMIX_KRZ_BUMPER_CAM, 16383}, // no set: the default, maxima 100
        {DMIX_KRZ_INCAR_CAM, 28671},
        {DMIX_DEFAULT_CAM, 16383},
    };
    FakeMixObject &pos = Object(kPos);
    MixMapWriter w;
    w.State(kPlayer).threeD.push_back(
        {kPos & 0xFFFFFF,
         {Set(DMIX_KRZ_INCAR_CAM, {400, 400, 400, 400}), Set(DMIX_DEFAULT_CAM, {100, 100, 100, 100})}});
    ASSERT_TRUE(Build(w));
    pos.own[0] = 5000;
    pos.own[15] = 1;
    for (const Row &r : rows)
    {
        SCOPED_TRACE(r.cam);
        Frame(1.0f / 60.0f, r.cam);
        EXPECT_EQ(Value(ThreeDID(kPlayer, 0), false), r.q15);
    }
}

} // namespace dynamic_mixer_test
