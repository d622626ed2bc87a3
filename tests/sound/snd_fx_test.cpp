// Effects buses over the software mixer: a voice sends a constant into the wet input, the
// effect's outputs land in the dry buses, checked sample by sample.
#include "sound/snd_fx.h"
#include "sound/snd_mix.h"
#include "sound/snd_mix_fixture.h"
#include "support/fx_writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace testsupport;

// Each test packs effect structures into a definition, starts it on wet bus 0 with MIX_initreverb,
// plays a constant voice through Send and compares the rendered dry buses with exact values. Entry
// n of a test's six-entry array is the structure for n + 1 outputs, and an empty entry means there
// is none. No test sets a dry gain, so what reaches the dry buses comes from the effect alone. The
// base fixture builds a two-channel mixer; a test wanting four must call Outputs first, since that
// replaces the mixer and whatever was set up in it.
class SndFx : public sndtest::MixerTest
{
  protected:
    void Outputs(int channels)
    {
        MIX_destroy();
        MIXCONFIG cfg = {kRate, &Ended, kVoices, static_cast<uint8_t>(channels), 0};
        ASSERT_EQ(MIX_create(&cfg), 0);
        for (auto &c : mQuad)
            c.assign(SNDMIX_SLICEFRAMES, 0);
    }
    // A voice giving 1000 with only a wet send.
    void Send()
    {
        // The filter reads this static while rendering, so it must be set before the first slice.
        sConstant = 1000.0f;
        ASSERT_EQ(MIX_playinit(0, 99, 1, nullptr, nullptr, nullptr, 0, 1, 0, 0, 0, nullptr, nullptr, 2, 0), 0);
        // Static, so the definition outlives this call while the voice goes on rendering with it.
        static SNDFILTERDEF def = {1, sizeof(SFILTERNODE), 100, nullptr, &ConstantFilter, nullptr};
        MIX_filteradd(0, 0, &def);
        SNDMIX_setwetgain(0, 0, 1.0f);
        MIX_play(0);
    }
    std::vector<float> Constant(float v) const { return std::vector<float>(SNDMIX_SLICEFRAMES, v); }
    // The base Slice hands over only two output pointers; a four-channel mixer needs four.
    void SliceAll()
    {
        int32_t *out[4] = {mQuad[0].data(), mQuad[1].data(), mQuad[2].data(), mQuad[3].data()};
        MIX_audioslice(out, SNDMIX_SLICEFRAMES);
    }

    std::vector<int32_t> mQuad[4];
};

TEST_F(SndFx, MonoEffectOnStereoFeedsChannelZeroAndCopiesIt)
{
    std::array<FxStructure, 6> s = {};
    // Amp levels are in 1/256: 128 is a gain of 0.5, so 1000 comes out as 500.
    s[0] = FxAmpStructure(128);
    std::vector<uint8_t> def = FxDefinition(s);
    BUSNODE_INSTANCE *inst = MIX_initreverb(kRate, 0, def.data());
    ASSERT_NE(inst, nullptr);
    // The mixer has two channels, but the only structure present has one output.
    EXPECT_EQ(inst->validstructoutputs, 1);
    EXPECT_EQ(sndmix.wetbusactive[0], 1);
    Send();
    Slice();
    EXPECT_EQ(Dry(0), Constant(500.0f));
    EXPECT_EQ(Dry(1), Constant(500.0f));
    EXPECT_EQ(mOut[1], std::vector<int32_t>(SNDMIX_SLICEFRAMES, 500));
    // The wet input is cleared after each slice.
    const float *wet = MIX_getwetbuffer(0);
    // Without the clearing, the next slice's sends would pile up on this one's.
    EXPECT_EQ(std::vector<float>(wet, wet + SNDMIX_SLICEFRAMES), Constant(0.0f));
    EXPECT_EQ(MIX_restorereverb(0, inst), nullptr);
}

TEST_F(SndFx, AfterASendChangeTheWetInputRampsThenGoesOnFromTheRampsEnd)
{
    std::array<FxStructure, 6> s = {};
    // Unity gain, so the dry bus shows the wet input unchanged.
    s[0] = FxAmpStructure(256);
    std::vector<uint8_t> def = FxDefinition(s);
    BUSNODE_INSTANCE *inst = MIX_initreverb(kRate, 0, def.data());
    ASSERT_NE(inst, nullptr);
    Send();
    Slice();
    // A gain set before the voice plays holds from frame 0 with no ramp, which fixes the next
    // ramp's start at 1.
    ASSERT_EQ(Dry(0), Constant(1000.0f));
    // Half the send: 16 frames ramp from 1 towards 0.5, the rest of the slice at 0.5.
    SNDMIX_setwetgain(0, 0, 0.5f);
    Slice();
    const std::vector<float> dry = Dry(0);
    for (int j = 0; j < SNDMIX_SLICEFRAMES; ++j)
    {
        // The divisor is 17, so frame 16 is the first at the target: frame 0 gives about 970.6,
        // frame 15 about 529.4, frame 16 exactly 500.
        const float gain = j < SNDMIX_RAMPFRAMES ? 1.0f - 0.5f * static_cast<float>(j + 1) / 17.0f : 0.5f;
        EXPECT_NEAR(dry[j], 1000.0f * gain, 0.01f) << "frame " << j;
    }
    EXPECT_EQ(MIX_restorereverb(0, inst), nullptr);
}

TEST_F(SndFx, StereoEffectOnQuadFeedsZeroAndTwoAndCopiesThem)
{
    Outputs(4);
    std::array<FxStructure, 6> s = {};
    // source -> splitter -> (unity amp, head 1) and (half amp, head 2)
    s[1] = FxStructure{{{0, 0, {}}, {9, 0, {}}, {6, 1, {256}}, {6, 2, {128}}},
                       {{0, 1, 1, 1}, {1, 2, 1, 1}, {1, 3, 2, 1}}};
    // A connection names source module, destination module, output slot and input slot: {1, 3, 2,
    // 1} runs from the splitter's second output to the half amp's first input.
    std::vector<uint8_t> def = FxDefinition(s);
    BUSNODE_INSTANCE *inst = MIX_initreverb(kRate, 0, def.data());
    ASSERT_NE(inst, nullptr);
    Send();
    SliceAll();
    // Output 1 feeds channel 0 and is copied to 1; output 2 feeds channel 2 and is copied to 3.
    EXPECT_EQ(Dry(0), Constant(1000.0f));
    EXPECT_EQ(Dry(1), Constant(1000.0f));
    EXPECT_EQ(Dry(2), Constant(500.0f));
    EXPECT_EQ(Dry(3), Constant(500.0f));
    // A splitter heading two outputs itself serves both.
    MIX_restorereverb(0, inst);
    // The first instance had to go, or both would add up. The voice plays on across the exchange,
    // so no second Send is needed.
    s[1] = FxStructure{{{0, 0, {}}, {9, 0x21, {}}}, {{0, 1, 1, 1}}};
    def = FxDefinition(s);
    ASSERT_NE(MIX_initreverb(kRate, 0, def.data()), nullptr);
    SliceAll();
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(Dry(c), Constant(1000.0f)) << c;
}

TEST_F(SndFx, StructureForFewerChannelsIsChosenWhenTheCountHasNone)
{
    std::array<FxStructure, 6> s = {};
    s[0] = FxAmpStructure(128);
    // A wrong pick of the four-output structure would show as 250 instead of 500.
    s[3] = FxAmpStructure(64);
    std::vector<uint8_t> def = FxDefinition(s);
    BUSNODE_INSTANCE *inst = MIX_initreverb(kRate, 0, def.data());
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->validstructoutputs, 1);
    Send();
    Slice();
    EXPECT_EQ(Dry(0), Constant(500.0f));
    EXPECT_EQ(Dry(1), Constant(500.0f));
}

TEST_F(SndFx, RemovingTheLastInstanceStopsTheBus)
{
    std::array<FxStructure, 6> s = {};
    s[0] = FxAmpStructure(256);
    std::vector<uint8_t> def = FxDefinition(s);
    BUSNODE_INSTANCE *a = MIX_initreverb(kRate, 0, def.data());
    BUSNODE_INSTANCE *b = MIX_initreverb(kRate, 0, def.data());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    Send();
    Slice();
    EXPECT_EQ(Dry(0), Constant(2000.0f)); // both instances add their output
    MIX_restorereverb(0, a);
    // One instance is left, so the bus keeps its wet buffer.
    EXPECT_NE(MIX_getwetbuffer(0), nullptr);
    Slice();
    EXPECT_EQ(Dry(0), Constant(1000.0f));
    MIX_restorereverb(0, a); // gone already: nothing happens
    MIX_restorereverb(0, b);
    EXPECT_EQ(sndmix.wetbusactive[0], 0);
    EXPECT_EQ(MIX_getwetbuffer(0), nullptr);
    // The voice still sends at full wet gain, but nothing takes it to the dry buses.
    Slice();
    EXPECT_EQ(Dry(0), Constant(0.0f));
    EXPECT_EQ(Dry(1), Constant(0.0f));
}

TEST_F(SndFx, BadDefinitionsAreRefused)
{
    auto with = [](int channels, FxStructure st) {
        std::array<FxStructure, 6> s = {};
        s[static_cast<size_t>(channels - 1)] = st;
        return FxDefinition(s);
    };
    // The source and 256 amps make 257 modules, one past the limit.
    FxStructure many{{{0, 0, {}}}, {}};
    for (int i = 0; i < 256; ++i)
        many.modules.push_back({6, i == 255 ? 1 : 0, {256}});
    // Modules 1 and 2 feed each other. The way back enters module 1 at slot 2, so it doesn't clash
    // with the source at slot 1 and the loop is the only reason to refuse.
    FxStructure loop{{{0, 0, {}}, {8, 1, {}}, {6, 0, {256}}}, {{0, 1, 1, 1}, {1, 2, 1, 1}, {2, 1, 1, 2}}};
    struct Case
    {
        const char *name;
        std::vector<uint8_t> def;
    } cases[] = {
        {"no structure", FxDefinition({})},
        {"only structures for more channels", with(4, FxAmpStructure(256))},
        {"unknown module type", with(1, FxStructure{{{0, 0, {}}, {10, 1, {}}}, {}})},
        {"connection to a module outside", with(1, FxStructure{{{0, 0, {}}, {6, 1, {256}}}, {{0, 2, 1, 1}}})},
        {"connection slot 3", with(1, FxStructure{{{0, 0, {}}, {6, 1, {256}}}, {{0, 1, 1, 3}}})},
        {"slot taken twice", with(1, FxStructure{{{0, 0, {}}, {0, 0, {}}, {6, 1, {256}}}, {{0, 2, 1, 1}, {1, 2, 1, 1}}})},
        {"connections in a loop", with(1, loop)},
        {"more than 256 modules", with(1, many)},
    };
    for (Case &c : cases)
        EXPECT_EQ(MIX_initreverb(kRate, 0, c.def.data()), nullptr) << c.name;
    // Counts past the data's own size.
    std::vector<uint8_t> big = with(1, FxAmpStructure(256));
    big[11] = 200;
    EXPECT_EQ(MIX_initreverb(kRate, 0, big.data()), nullptr);
    // Every patched case starts from a fresh copy of a valid definition, so the one changed byte
    // must cause the refusal.
    std::vector<uint8_t> cons = with(1, FxAmpStructure(256));
    cons[35] = 2;
    EXPECT_EQ(MIX_initreverb(kRate, 0, cons.data()), nullptr);
    std::vector<uint8_t> tiny = with(1, FxAmpStructure(256));
    tiny[7] = 20;
    EXPECT_EQ(MIX_initreverb(kRate, 0, tiny.data()), nullptr);
    EXPECT_EQ(MIX_initreverb(kRate, 1, with(1, FxAmpStructure(256)).data()), nullptr); // no such bus
    // A refused definition must leave the bus as it was: inactive and without a buffer.
    EXPECT_EQ(sndmix.wetbusactive[0], 0);
    EXPECT_EQ(MIX_getwetbuffer(0), nullptr);
}
} // namespace
