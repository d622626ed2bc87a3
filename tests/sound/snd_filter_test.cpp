// Filter nodes pulled from a buffer source, every output checked sample by sample.
#include "sound/snd_filter.h"
#include "sound/snd_util.h"
#include "sound/snd_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace snd_filter_test
{
// Each case builds filter nodes on the stack, hangs them on a source that reads a plain float
// vector, and pulls frames from the last node, which fetches its own input through pfnnext. Feed
// makes that link and Pull runs the node's filterfn, so Feed comes first and the signal vector has
// to outlive each Pull. Successive Pulls on a node continue from the state it and mSource hold.
// Wiring with several inputs or outputs goes through SFILTER_connect instead. The list, converter
// and mixer cases bring their own nodes and leave mSource alone.
class SndFilter : public sndtest::SoundTest
{
  protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // Starts only the heap manager, not the whole library; it works on mHeap, which the base
        // SetUp has just allocated.
        HeapOnly(kHeapSize);
    }

    // A source node over signal, feeding node's first input.
    void Feed(void *node, const std::vector<float> &signal)
    {
        // The one source is shared, so a second Feed rewinds it and cuts off whatever node was
        // reading it before. Only the forward link is set; no back link is written to the source.
        mSource = SOURCESTATE{};
        SFILTER_initSOURCE(&mSource, signal.data());
        static_cast<SFILTERNODE *>(node)->pfnnext = &mSource.sfn;
    }

    // Pulls frames from node into a fresh buffer.
    std::vector<float> Pull(void *node, int frames)
    {
        // Room for a resampler at 4.0 and its look-ahead.
        std::vector<float> out(4 * static_cast<size_t>(frames) + 8), scratch(4 * static_cast<size_t>(frames) + 8);
        auto *n = static_cast<SFILTERNODE *>(node);
        EXPECT_EQ(n->filterfn(node, frames, scratch.data(), out.data(), 0), frames);
        out.resize(static_cast<size_t>(frames));
        return out;
    }

    SOURCESTATE mSource = {};
};

// Consecutive whole steps make every sample distinct, so a dropped, repeated or shifted frame
// shows up as a wrong value.
std::vector<float> Ramp(int n, float start = 1.0f)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = start + static_cast<float>(i);
    return v;
}

// Walks the chain by pfnnext and checks on the way that each successor's pfnprev1 points back. The
// head's own pfnprev1 is left to the caller.
std::vector<uint16_t> ChainPriorities(SFILTERNODE *head)
{
    std::vector<uint16_t> p;
    for (SFILTERNODE *n = head; n != nullptr; n = n->pfnnext)
    {
        if (n->pfnnext)
        {
            EXPECT_EQ(n->pfnnext->pfnprev1, n);
        }
        p.push_back(n->priority);
    }
    return p;
}

TEST_F(SndFilter, ChainKeepsPriorityOrderWhateverTheInsertionOrder)
{
    // Descending, ascending and two mixed insertions, so nodes are added at the head, at the tail
    // and in between.
    const uint16_t order[][4] = {{240, 200, 160, 40}, {40, 160, 200, 240}, {160, 40, 240, 200}, {200, 240, 40, 160}};
    for (const auto &o : order)
    {
        SFILTERNODE nodes[4] = {};
        SFILTERNODE *head = nullptr;
        for (int i = 0; i < 4; ++i)
        {
            nodes[i].priority = o[i];
            SFILTER_add(&head, &nodes[i]);
        }
        EXPECT_EQ(ChainPriorities(head), (std::vector<uint16_t>{40, 160, 200, 240}));
        EXPECT_EQ(head->pfnprev1, nullptr);
        // Removing the head and an inner node mends both links; a stranger changes nothing.
        SFILTERNODE stranger = {};
        SFILTER_remove(&head, &stranger);
        // Looked up before the head goes: afterwards the same two steps from the new head, 160,
        // would land on 240.
        SFILTERNODE *inner = head->pfnnext->pfnnext; // 200
        SFILTER_remove(&head, head);
        SFILTER_remove(&head, inner);
        EXPECT_EQ(ChainPriorities(head), (std::vector<uint16_t>{160, 240}));
        EXPECT_EQ(head->pfnprev1, nullptr);
    }
    // An equal priority goes before the nodes it equals.
    SFILTERNODE a = {}, b = {};
    a.priority = b.priority = 80;
    SFILTERNODE *head = nullptr;
    SFILTER_add(&head, &a);
    SFILTER_add(&head, &b);
    EXPECT_EQ(head, &b);
}

TEST_F(SndFilter, ConnectRefusesTakenSlotsAndBadNumbers)
{
    SFILTERNODE a = {}, b = {}, c = {};
    // The third argument picks the output slot of a and the fourth the input slot of c. Output 2
    // lands in pfnprev2, and c records in requester which output it draws from.
    EXPECT_EQ(SFILTER_connect(&a, &c, 2, 1), 0);
    EXPECT_EQ(c.pfnnext, &a);
    EXPECT_EQ(a.pfnprev2, &c);
    EXPECT_EQ(c.requester, 2);
    SFILTERNODE before = c;
    // In turn: input 1 of c is already taken, output 3 does not exist, input 0 does not exist. A
    // refused call must leave both nodes as they were, which the saved copy and b's empty link
    // confirm.
    EXPECT_EQ(SFILTER_connect(&b, &c, 1, 1), -1);
    EXPECT_EQ(SFILTER_connect(&b, &c, 3, 2), -1);
    EXPECT_EQ(SFILTER_connect(&b, &c, 1, 0), -1);
    EXPECT_EQ(memcmp(&before, &c, sizeof(c)), 0);
    EXPECT_EQ(b.pfnprev1, nullptr);
    EXPECT_EQ(SFILTER_connect(&b, &c, 1, 2), 0);
    EXPECT_EQ(c.pfnnext2, &b);
}

TEST_F(SndFilter, OnePoleAtHalfTheRateWithUnityGainPassesItsInput)
{
    LPFRCSTATE lp = {};
    SFILTER_createLPFRC(&lp);
    // Frequencies and gain carry 8 fractional bits, so a gain of 256 is 1.0. The cut-off counts
    // relative to half the rate: 16000 of 16000 gives x = 1, which leaves no leak, and the output
    // equals the input exactly.
    const int params[3] = {16000 * 256, 32000 * 256, 256};
    SFILTER_modifyLPFRC(&lp, params);
    std::vector<float> in = Ramp(64, -30.5f);
    Feed(&lp, in);
    EXPECT_EQ(Pull(&lp, 64), in);

    // Below that, the leak is 1 - x: a step of 1000 at x = 0.25 climbs as 1000 (1 - 0.75^(n+1)).
    LPFRCSTATE slow = {};
    SFILTER_createLPFRC(&slow);
    const int quarter[3] = {4000 * 256, 32000 * 256, 256};
    SFILTER_modifyLPFRC(&slow, quarter);
    std::vector<float> step(8, 1000.0f);
    Feed(&slow, step);
    std::vector<float> out = Pull(&slow, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(out[static_cast<size_t>(i)], 1000.0 * (1.0 - std::pow(0.75, i + 1)), 1e-2) << i;
}

TEST_F(SndFilter, FirDesignsMeetTheirNormalisation)
{
    struct Case
    {
        const char *name;
        void (*create)(void *);
        void (*modify)(void *, const int *);
        std::vector<int> params;
        bool alternating; // test signal at half the rate instead of DC
    } cases[] = {
        {"low-pass at DC", SFILTER_createLPFFIR8, SFILTER_modifyLPFFIR8, {4000 * 256, 32000 * 256}, false},
        {"band-pass at DC", SFILTER_createBPFFIR8, SFILTER_modifyBPFFIR8, {2000 * 256, 6000 * 256, 32000 * 256}, false},
        {"high-pass at half the rate", SFILTER_createHPFFIR8, SFILTER_modifyHPFFIR8, {3000 * 256, 32000 * 256}, true},
    };
    for (const Case &c : cases)
    {
        FIRSTATE f = {};
        c.create(&f);
        c.modify(&f, c.params.data());
        std::vector<float> in(40);
        // The alternating signal flips sign every frame, which is the highest frequency the rate
        // can carry and the one where a high-pass has its gain of 1.
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = c.alternating && (i & 1) ? -1000.0f : 1000.0f;
        Feed(&f, in);
        // Nine symmetric taps delay the signal by 4 frames, hence in[i - 4]. The first 8 outputs
        // still mix in the empty history and are not checked.
        std::vector<float> out = Pull(&f, 40);
        // Once the 9 taps are full, the gain at the test frequency is 1.
        for (size_t i = 8; i < out.size(); ++i)
            EXPECT_NEAR(out[i], in[i - 4], 0.05) << c.name << " frame " << i;
    }
    // A high-pass cut-off above 0.8 of the Nyquist frequency is designed at 0.8.
    FIRSTATE high = {}, at = {};
    SFILTER_createHPFFIR8(&high);
    SFILTER_createHPFFIR8(&at);
    const int above[2] = {15000 * 256, 32000 * 256};
    // Half of 32000 is 16000, and 0.8 of that is 12800; the 15000 above would be 0.9375 and is
    // pulled down to the same design.
    const int limit[2] = {12800 * 256, 32000 * 256};
    SFILTER_modifyHPFFIR8(&high, above);
    SFILTER_modifyHPFFIR8(&at, limit);
    EXPECT_FLOAT_EQ(high.fir.cutLow, 0.8f);
    for (int k = 0; k < 5; ++k)
        EXPECT_FLOAT_EQ(high.fir.coef[k], at.fir.coef[k]) << k;
}

TEST_F(SndFilter, ResonatorPassesInputAtOrAboveHalfTheRate)
{
    // A centre of 0 takes the pass-through path as well, beside 16000 (exactly half the rate) and
    // 20000 (above it).
    for (int centre : {16000, 20000, 0})
    {
        RESONSTATE r = {};
        SFILTER_createRESON(&r);
        const int params[4] = {centre * 256, 32000 * 256, 100 * 256, 256};
        SFILTER_modifyRESON(&r, params);
        std::vector<float> in = Ramp(50, -20.0f);
        Feed(&r, in);
        EXPECT_EQ(Pull(&r, 50), in) << centre;
    }
    // Inside the band it rings: an impulse is followed by a decaying oscillation, not a copy.
    RESONSTATE r = {};
    SFILTER_createRESON(&r);
    const int params[4] = {1000 * 256, 32000 * 256, 100 * 256, 256};
    SFILTER_modifyRESON(&r, params);
    std::vector<float> impulse(64, 0.0f);
    impulse[0] = 1000.0f;
    Feed(&r, impulse);
    std::vector<float> out = Pull(&r, 64);
    // The input is zero from frame 1 on, so a nonzero frame 10 can only come from the filter's own
    // state.
    EXPECT_NE(out[10], 0.0f);
}

TEST_F(SndFilter, EchoWithoutFeedbackIsAPureDelay)
{
    ECHOSTATE e = {};
    SFILTER_createECHO(&e);
    const int params[3] = {1, 32000 * 256, 50 * 256}; // feedback 1 halves to 0
    ASSERT_EQ(SFILTER_modifyECHO(&e, params), 0);
    const int delay = SNDI_findmult16(32000, 50);
    ASSERT_EQ(e.bufsamples, delay);
    ASSERT_EQ(delay % 16, 0);
    std::vector<float> in = Ramp(2 * delay + 40);
    Feed(&e, in);
    // Pulled in uneven pieces across the line's wrap.
    std::vector<float> out;
    // The pieces add up to 2 * delay + 40, the whole input. The first stops 7 frames short of the
    // line's end; the second is longer than the line itself and crosses its end twice.
    for (int piece : {delay - 7, delay + 30, 17})
    {
        std::vector<float> p = Pull(&e, piece);
        out.insert(out.end(), p.begin(), p.end());
    }
    for (size_t i = 0; i < out.size(); ++i)
    {
        // The line starts silent, so the first delay frames are exactly zero. The delayed ramp
        // values are at least 1, where adding 1e-20 is lost in float rounding, so the comparison
        // is exact.
        float expected = i < static_cast<size_t>(delay) ? 0.0f : in[i - static_cast<size_t>(delay)] + 1e-20f;
        ASSERT_EQ(out[i], expected) << i;
    }
    SFILTER_echorestore(&e);
}

TEST_F(SndFilter, ResamplerJoinsSlicesWithoutASeam)
{
    // Ratios are 16.16 fixed point, input frames per output frame: 2.0, 1.0, 1.5 and 0.75.
    for (uint32_t ratio : {0x20000u, 0x10000u, 0x18000u, 0xC000u})
    {
        std::vector<float> in = Ramp(1200);
        RSFSTATE whole = {}, sliced = {};
        SFILTER_rsfinit(&whole, 0, 0);
        SFILTER_rsfinit(&sliced, 0, 0);
        SFILTER_rsfsetpitch(&whole, ratio);
        SFILTER_rsfsetpitch(&sliced, ratio);
        Feed(&whole, in);
        std::vector<float> one = Pull(&whole, 200);
        // Read before the next Feed, which resets mSource and with it the read position.
        const float *consumed = mSource.pdata;
        Feed(&sliced, in);
        std::vector<float> two = Pull(&sliced, 120);
        std::vector<float> rest = Pull(&sliced, 80);
        two.insert(two.end(), rest.begin(), rest.end());
        EXPECT_EQ(one, two) << std::hex << ratio;
        if (ratio == 0x20000)
        {
            // Two input frames per output frame, plus the 4-frame look-ahead.
            for (size_t i = 0; i < one.size(); ++i)
                ASSERT_EQ(one[i], in[2 * i]) << i;
            EXPECT_EQ(consumed - in.data(), 2 * 200 + 4);
        }
        if (ratio == 0x18000)
        {
            // Output 3 at 1.5 sits at input position 4.5, halfway between 5 and 6, so linear
            // interpolation gives 5.5.
            EXPECT_FLOAT_EQ(one[3], in[4] + 0.5f * (in[5] - in[4]));
        }
    }
}

TEST_F(SndFilter, ConverterTruncatesTowardZeroAndClamps)
{
    FT24_32STATE conv = {};
    SFILTER_ft24_32init(&conv);
    std::vector<float> in = {1.9f, -1.9f, 40000.0f, -40000.0f, 32767.5f, -32768.0f, 0.0f, std::nanf("")};
    std::vector<int32_t> out(in.size());
    // Called directly with no node upstream: the third argument, scratch space in Pull, is the
    // input here. The integers are written through the float output pointer, both types being 4
    // bytes wide.
    conv.sfn.filterfn(&conv, static_cast<int>(in.size()), in.data(), reinterpret_cast<float *>(out.data()), 0);
    // The clamp is symmetric, so -32768 becomes -32767, and a NaN becomes 0.
    EXPECT_EQ(out, (std::vector<int32_t>{1, -1, 32767, -32767, 32767, -32767, 0, 0}));
}

TEST_F(SndFilter, MixerAddsItsInputsAndSplitterServesBothConsumers)
{
    std::vector<float> in = Ramp(32);
    SOURCESTATE src = {};
    SFILTER_initSOURCE(&src, in.data());
    SPLITSTATE split = {};
    SFILTER_createSPLIT(&split);
    AMPLFSTATE amp = {};
    SFILTER_createAMPLF(&amp);
    // 128 is a gain of 0.5. The mixer thus adds the direct branch and the halved one: frame 0 is 1
    // + 0.5 = 1.5, and the first frame of the second slice is 17 + 8.5 = 25.5.
    const int half[1] = {128};
    SFILTER_modifyAMPLF(&amp, half);
    MIXSTATE mix = {};
    SFILTER_createMIX(&mix);
    ASSERT_EQ(SFILTER_connect(&src.sfn, &split.sfn, 1, 1), 0);
    ASSERT_EQ(SFILTER_connect(&split.sfn, &mix.sfn, 1, 1), 0);
    ASSERT_EQ(SFILTER_connect(&split.sfn, &amp.sfn, 2, 1), 0);
    ASSERT_EQ(SFILTER_connect(&amp.sfn, &mix.sfn, 1, 2), 0);
    // The second slice shows that the source advances once per slice: if each branch pulled it
    // separately, the two would drift apart and the factor 1.5 would fail.
    for (int slice = 0; slice < 2; ++slice)
    {
        std::vector<float> out = Pull(&mix, 16);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(out[static_cast<size_t>(i)], 1.5f * in[static_cast<size_t>(16 * slice + i)]) << slice << " " << i;
    }
    SFILTER_mixerrestore(&mix);
    SFILTER_splitrestore(&split);
}
} // namespace snd_filter_test
