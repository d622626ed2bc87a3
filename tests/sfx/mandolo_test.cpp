// The engine synthesiser: binding engine-cycle files (checked against their size), the position
// and cycle arithmetic, block decoding against the reference decoder, and the packets it plays,
// taken from its packet player one by one as the voice would take them.
#include "sfx/mandolo.h"

#include "attrib/attrib_classes.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/mix_shape.h"
#include "audio/sound_framework_fixture.h"
#include "host/ai.h"
#include "host/ax.h"
#include "host/host_options.h"
#include "sfx/sfxctl_accel.h"
#include "sfx/sfxctl_engine.h"
#include "sfx/sfxctl_physics.h"
#include "sfx/sfxctl_shifting.h"
#include "sound/snd_be.h"
#include "sound/snd_mix.h"
#include "sound/snd_pkt.h"
#include "sound/snd_sys.h"
#include "sound/snd_voice.h"
#include "support/engine_cycle_writer.h"
#include "support/sound_headless.h"
#include "support/vault_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using testsupport::DecodeEngineCycleSamples;
using testsupport::EngineCycleBlocksOffset;
using testsupport::EngineCycleRecording;
using testsupport::EngineSweep;
using testsupport::MakeEngineSweep;
using testsupport::WriteEngineCycleFile;

constexpr int kNoJump = 243; // 11 ms at 22050 Hz
constexpr int kOverlap = 11; // 0.5 ms
constexpr int kFirstPacket = 552;

// A recording, its file and the reference decoder's samples.
struct Sweep
{
    explicit Sweep(const EngineSweep &sweep = {})
        : rec(MakeEngineSweep(sweep)), file(WriteEngineCycleFile(rec)),
          decoded(DecodeEngineCycleSamples(file.data() + Blocks(), static_cast<int>(rec.samples.size())))
    {
    }
    int Blocks() const
    {
        return EngineCycleBlocksOffset(static_cast<int>(rec.freqPos.size()) - 1,
                                       static_cast<int>(rec.cyclePos.size()) - 1);
    }
    EngineCycleRecording rec;
    std::vector<uint8_t> file;
    std::vector<int16_t> decoded;
};

// A file's bytes in 4-byte aligned memory, as the bank loader holds them.
struct FileMemory
{
    explicit FileMemory(const std::vector<uint8_t> &bytes)
        : size(static_cast<int>(bytes.size())), words((bytes.size() + 3) / 4 + 1)
    {
        memcpy(words.data(), bytes.data(), bytes.size());
    }
    uint8_t *Bytes() { return reinterpret_cast<uint8_t *>(words.data()); }
    int size;
    std::vector<uint32_t> words;
};

int MaxStep(const std::vector<int16_t> &v, size_t from, size_t to)
{
    int most = 0;
    for (size_t i = from + 1; i < to && i < v.size(); ++i)
        most = std::max(most, std::abs(v[i] - v[i - 1]));
    return most;
}

// The sound library headless with software mixing, as the synthesiser's voice needs it.
class SoundLibrary
{
  public:
    static constexpr int kHeapSize = 256 * 1024;
    void Start()
    {
        testsupport::StartSoundHeadless();
        mHeap = new (std::align_val_t(16)) unsigned char[kHeapSize];
        Snd::outputmode = Snd::OUTPUTMODE_STEREO;
        ASSERT_EQ(Snd::Memory::SetHeap(Snd::DEVICE_MAIN, mHeap, kHeapSize), Snd::RESULT_OK);
        ASSERT_EQ(Snd::System::Init(0), Snd::RESULT_OK);
    }
    void Stop()
    {
        testsupport::StopSoundHeadless();
        operator delete[](mHeap, std::align_val_t(16));
        mHeap = nullptr;
    }

  private:
    unsigned char *mHeap = nullptr;
};

// One data object and one synthesiser on a standard work block.
struct Synth
{
    explicit Synth(const std::vector<uint8_t> &bytes) : file(bytes)
    {
        block = static_cast<unsigned char *>(
            operator new[](static_cast<size_t>(MandoloSynthesis::GetMemblockSize()), std::align_val_t(64)));
        data.reset(new ("test: Mandolo synth data") MandoloSynthData);
        synth.reset(new ("test: Mandolo synth object")
                        MandoloSynthesis(block, MandoloSynthesis::GetMemblockSize()));
    }
    ~Synth()
    {
        synth.reset();
        operator delete[](block, std::align_val_t(64));
    }
    bool Bind()
    {
        return data->BindToData(file.Bytes(), file.size) && synth->SetSynthData(*data);
    }
    FileMemory file;
    unsigned char *block;
    std::unique_ptr<MandoloSynthData> data;
    std::unique_ptr<MandoloSynthesis> synth;
};

// What the voice played, packet by packet: where each packet sits in the output, and the
// synthesiser's playback position before and after it filled the packet.
struct Piece
{
    int start = 0;
    int frames = 0;
    int before = -1; // -1: one of the two packets the start submits
    int after = -1;
    float pitch = 0.0f; // GetCurrentPitch once it was filled
};

// Takes packets from the synthesiser's player as its voice would: each take releases the packet
// taken before it, whose refill the synthesiser then submits.
class Player
{
  public:
    explicit Player(MandoloSynthesis &s) : mSynth(s) {}

    bool Next()
    {
        ScopedSndLock lock;
        int frames = 0, continuation = 0;
        const auto *p = static_cast<const short *>(SNDPKTPLAYI_get(mSynth.mPacketHandle, 0, &frames, &continuation));
        if (p == nullptr || frames <= 0)
            return false;
        Piece piece;
        if (!mFilled.empty())
        {
            piece = mFilled.front();
            mFilled.erase(mFilled.begin());
        }
        piece.start = static_cast<int>(out.size());
        piece.frames = frames;
        for (int i = 0; i < frames; ++i)
            out.push_back(static_cast<int16_t>(Snd::BeRead16(&p[i])));
        pieces.push_back(piece);
        const bool releasing = sndpps.callbackindex > 0;
        Piece refill;
        refill.before = mSynth.mPlaybackPos;
        SNDPKTPLAYI_flushcallbackdata();
        if (releasing)
        {
            refill.after = mSynth.mPlaybackPos;
            refill.pitch = mSynth.GetCurrentPitch();
            mFilled.push_back(refill);
        }
        return true;
    }
    // Plays packets until the output holds at least samples.
    bool PlayTo(size_t samples)
    {
        while (out.size() < samples)
            if (!Next())
                return false;
        return true;
    }

    std::vector<int16_t> out;
    std::vector<Piece> pieces;

  private:
    MandoloSynthesis &mSynth;
    std::vector<Piece> mFilled;
};

// A jump found in a packet: where in the output its crossfade starts, the recording position it
// left and the one it went to.
struct Jump
{
    int at;
    int from;
    int to;
};

int Fade(int16_t was, int16_t in, int i)
{
    const float w = static_cast<float>(i) / static_cast<float>(kOverlap);
    return static_cast<int>(std::round(was + w * (static_cast<float>(in) - was)));
}

// Explains one filled packet from the recording: straight on (false with *jump untouched), or
// straight to a point, then the crossfade, then straight on from the jump's target. Fails the
// test when neither fits.
bool Explain(const Piece &piece, const std::vector<int16_t> &out, const std::vector<int16_t> &ref, Jump *jump)
{
    auto matches = [&](int outAt, int refAt, int count) {
        for (int i = 0; i < count; ++i)
            if (refAt + i < 0 || refAt + i >= static_cast<int>(ref.size()) ||
                out[static_cast<size_t>(outAt + i)] != ref[static_cast<size_t>(refAt + i)])
                return false;
        return true;
    };
    const int n = piece.frames;
    if (piece.after - piece.before == n && matches(piece.start, piece.before, n))
        return false;
    for (int k = 0; k + kOverlap <= n; ++k)
    {
        const int to = piece.after - (n - k);
        if (!matches(piece.start, piece.before, k) || !matches(piece.start + k + kOverlap, to + kOverlap, n - k - kOverlap))
            continue;
        bool faded = to >= 0 && piece.before + k + kOverlap <= static_cast<int>(ref.size());
        for (int i = 0; faded && i < kOverlap; ++i)
            faded = out[static_cast<size_t>(piece.start + k + i)] ==
                    Fade(ref[static_cast<size_t>(piece.before + k + i)], ref[static_cast<size_t>(to + i)], i);
        if (faded)
        {
            *jump = {piece.start + k, piece.before + k, to};
            return true;
        }
    }
    ADD_FAILURE() << "a packet of " << n << " at output " << piece.start << " from " << piece.before << " to "
                  << piece.after << " is not the recording played straight or across one jump";
    return false;
}

// The phase (0 to 1) of a recording position in its annotated cycle.
double Phase(const EngineCycleRecording &rec, int pos)
{
    const auto it = std::upper_bound(rec.cyclePos.begin(), rec.cyclePos.end(), pos);
    const size_t j = static_cast<size_t>(it - rec.cyclePos.begin()) - 1;
    return double(pos - rec.cyclePos[j]) / (rec.cyclePos[j + 1] - rec.cyclePos[j]);
}

// Upward zero crossings of out in [from, to), at sub-sample times.
std::vector<double> Crossings(const std::vector<int16_t> &out, size_t from, size_t to)
{
    std::vector<double> at;
    for (size_t i = std::max<size_t>(from, 1); i < to && i < out.size(); ++i)
        if (out[i - 1] < 0 && out[i] >= 0)
            at.push_back(double(i - 1) + double(-out[i - 1]) / (out[i] - out[i - 1]));
    return at;
}

// ---- the data file ----

class MandoloData : public testing::Test
{
  protected:
    Sweep mSweep{EngineSweep{.cycles = 60, .segments = 4}};
};

TEST_F(MandoloData, BindingTheSameMemoryTwiceConvertsItOnce)
{
    FileMemory file(mSweep.file);
    MandoloSynthData data;
    ASSERT_TRUE(data.BindToData(file.Bytes(), file.size)) << data.GetBindError();
    uint16_t flags;
    memcpy(&flags, file.Bytes() + 6, 2);
    EXPECT_EQ(flags, 1) << "marked as converted";
    const std::vector<uint32_t> once = file.words;
    MandoloSynthData again;
    ASSERT_TRUE(again.BindToData(file.Bytes(), file.size));
    EXPECT_EQ(file.words, once) << "the second binding changes nothing";
    EXPECT_EQ(again.mSegCount, 4);
    EXPECT_EQ(again.mCycleCount, 60);
    EXPECT_EQ(again.mSampleCount, static_cast<int>(mSweep.rec.samples.size()));
    EXPECT_EQ(again.GetSampleRate(), 22050);
    EXPECT_FLOAT_EQ(again.GetMinFrequency(), mSweep.rec.minFrequency);
    EXPECT_FLOAT_EQ(again.GetMaxFrequency(), mSweep.rec.maxFrequency);
    EXPECT_EQ(again.mCyclePos[60], mSweep.rec.cyclePos[60]);
    int shortest = again.mSampleCount;
    for (size_t j = 1; j < mSweep.rec.cyclePos.size(); ++j)
        shortest = std::min(shortest, mSweep.rec.cyclePos[j] - mSweep.rec.cyclePos[j - 1]);
    EXPECT_FLOAT_EQ(again.mMinPeriod, static_cast<float>(shortest));
}

TEST_F(MandoloData, FilesThatDoNotFitTheirSizeOrOrderAreRefused)
{
    const int S = 4, C = 60;
    const int freqAt = 32, cycleAt = 32 + 4 * (S + 1);
    auto put32 = [](std::vector<uint8_t> &f, int at, int32_t v) { memcpy(&f[static_cast<size_t>(at)], &v, 4); };
    const struct
    {
        const char *name;
        void (*change)(std::vector<uint8_t> &f, int &size);
        const char *reason;
    } rows[] = {
        {"short of its header", [](std::vector<uint8_t> &, int &size) { size = 31; }, "header"},
        {"another identifier", [](std::vector<uint8_t> &f, int &) { f[3] = 'O'; }, "Mdlo"},
        {"another version", [](std::vector<uint8_t> &f, int &) { f[4] = '1'; }, "version"},
        {"tables past the end", [](std::vector<uint8_t> &, int &size) { size = 32 + 4 * (S + C + 2) - 1; }, "tables"},
        {"blocks past the end", [](std::vector<uint8_t> &, int &size) { --size; }, "blocks"},
        {"a cycle count past the file",
         [](std::vector<uint8_t> &f, int &) {
             const int32_t huge = 0x3FFFFFFF;
             memcpy(&f[20], &huge, 4);
         },
         "tables"},
        {"a negative segment count",
         [](std::vector<uint8_t> &f, int &) {
             const int32_t v = -1;
             memcpy(&f[16], &v, 4);
         },
         "segment"},
        {"one cycle",
         [](std::vector<uint8_t> &f, int &) {
             const int32_t v = 1;
             memcpy(&f[20], &v, 4);
         },
         "two cycles"},
        {"a sample count past the blocks",
         [](std::vector<uint8_t> &f, int &) {
             int32_t v;
             memcpy(&v, &f[24], 4);
             v += 32;
             memcpy(&f[24], &v, 4);
         },
         "blocks"},
        {"a NaN frequency",
         [](std::vector<uint8_t> &f, int &) {
             const float v = std::nanf("");
             memcpy(&f[12], &v, 4);
         },
         "frequency range"},
    };
    for (const auto &row : rows)
    {
        std::vector<uint8_t> bytes = mSweep.file;
        int size = static_cast<int>(bytes.size());
        row.change(bytes, size);
        FileMemory file(bytes);
        MandoloSynthData data;
        EXPECT_FALSE(data.BindToData(file.Bytes(), size)) << row.name;
        ASSERT_NE(data.GetBindError(), nullptr) << row.name;
        EXPECT_NE(std::string(data.GetBindError()).find(row.reason), std::string::npos)
            << row.name << ": " << data.GetBindError();
        EXPECT_FALSE(data.IsBound()) << row.name;
        EXPECT_EQ(data.GetSampleRate(), 0) << row.name;
    }
    // Positions: cycles that stand still or go back, and positions off the recording.
    const struct
    {
        const char *name;
        int at;
        int32_t value; // -2: the previous entry's value
        const char *reason;
    } positions[] = {
        {"a cycle as long as nothing", cycleAt + 4 * 30, -2, "ascend"},
        {"a cycle going back", cycleAt + 4 * 30, 5, "ascend"},
        {"a cycle before the recording", cycleAt, -1, "cycle position outside"},
        {"a cycle past the recording", cycleAt + 4 * C, 0x7FFFFFFF, "cycle position outside"},
        {"a frequency past the recording", freqAt + 4 * S, 0x7FFFFFFF, "frequency position outside"},
    };
    for (const auto &row : positions)
    {
        std::vector<uint8_t> bytes = mSweep.file;
        int32_t v = row.value;
        if (v == -2)
            memcpy(&v, &bytes[static_cast<size_t>(row.at - 4)], 4);
        put32(bytes, row.at, v);
        FileMemory file(bytes);
        MandoloSynthData data;
        EXPECT_FALSE(data.BindToData(file.Bytes(), file.size)) << row.name;
        ASSERT_NE(data.GetBindError(), nullptr) << row.name;
        EXPECT_NE(std::string(data.GetBindError()).find(row.reason), std::string::npos)
            << row.name << ": " << data.GetBindError();
        EXPECT_EQ(data.GetBindErrorOffset(), row.at) << row.name;
    }
    // Memory the loader would not hand out.
    FileMemory file(mSweep.file);
    MandoloSynthData data;
    std::vector<uint8_t> shifted(mSweep.file.size() + 1);
    memcpy(shifted.data() + 1, mSweep.file.data(), mSweep.file.size());
    EXPECT_FALSE(data.BindToData(shifted.data() + 1, file.size));
    EXPECT_FALSE(data.BindToData(nullptr, file.size));
}

TEST_F(MandoloData, AFileInExactlyItsBytesReadsToItsLastSample)
{
    // From the C heap, which the sanitizer guards to the byte.
    auto *bytes = static_cast<uint8_t *>(malloc(mSweep.file.size()));
    ASSERT_NE(bytes, nullptr);
    memcpy(bytes, mSweep.file.data(), mSweep.file.size());
    MandoloSynthData data;
    ASSERT_TRUE(data.BindToData(bytes, static_cast<int>(mSweep.file.size())));
    const int n = data.mSampleCount;
    short last[3] = {7, 7, 7};
    EXPECT_TRUE(data.GetSamples(n - 3, 3, last));
    EXPECT_EQ(last[2], mSweep.decoded.back());
    short untouched[2] = {7, 7};
    EXPECT_FALSE(data.GetSamples(n - 1, 2, untouched)) << "one past the end";
    EXPECT_FALSE(data.GetSamples(-1, 1, untouched));
    EXPECT_EQ(untouched[0], 7);
    EXPECT_EQ(untouched[1], 7);
    free(bytes);
}

TEST_F(MandoloData, DecodingMatchesTheReferenceDecoderAcrossBlocks)
{
    FileMemory file(mSweep.file);
    MandoloSynthData data;
    ASSERT_TRUE(data.BindToData(file.Bytes(), file.size));
    const int n = data.mSampleCount;
    std::vector<short> got(static_cast<size_t>(n), 0);
    // Reads of odd lengths at odd places, crossing block boundaries, and back again.
    for (int at = 0, len = 1; at < n; at += len, len = len % 97 + 13)
    {
        const int count = std::min(len, n - at);
        ASSERT_TRUE(data.GetSamples(at, count, &got[static_cast<size_t>(at)]));
    }
    EXPECT_TRUE(std::equal(got.begin(), got.end(), mSweep.decoded.begin()));
    short back[40];
    ASSERT_TRUE(data.GetSamples(5, 40, back));
    EXPECT_TRUE(std::equal(back, back + 40, mSweep.decoded.begin() + 5));
    // The encoder kept the recording: its error is small against the level.
    int worst = 0;
    for (size_t i = 0; i < mSweep.decoded.size(); ++i)
        worst = std::max(worst, std::abs(mSweep.decoded[i] - mSweep.rec.samples[i]));
    EXPECT_LT(worst, 200);
}

TEST_F(MandoloData, ShiftsThirteenToFifteenMakeEveryCodeContributeNothing)
{
    for (int filter : {0, 2})
        for (int shift : {12, 13, 14, 15})
        {
            std::vector<uint8_t> bytes = mSweep.file;
            uint8_t *b = &bytes[static_cast<size_t>(mSweep.Blocks())];
            b[0] = static_cast<uint8_t>(0x40 | filter); // sample 0: 0x1240
            b[1] = 0x12;
            b[2] = static_cast<uint8_t>(0x80 | shift); // sample 1: 0x1380
            b[3] = 0x13;
            for (int i = 4; i < 19; ++i)
                b[i] = static_cast<uint8_t>(0x7 << 4 | 0x9); // codes 7 and -7
            FileMemory file(bytes);
            MandoloSynthData data;
            ASSERT_TRUE(data.BindToData(file.Bytes(), file.size));
            short got[32];
            ASSERT_TRUE(data.GetSamples(0, 32, got));
            float ref[32];
            testsupport::DecodeEngineCycleBlock(b, ref);
            EXPECT_EQ(got[0], 0x1240);
            EXPECT_EQ(got[1], 0x1380);
            // Prediction alone from the two heads, as the filter gives it.
            const float k0[] = {0.0f, 0.9375f, 1.796875f}, k1[] = {0.0f, 0.0f, -0.8125f};
            float s2 = 0x1240, s1 = 0x1380;
            bool predictionOnly = true, likeReference = true;
            for (int i = 2; i < 32; ++i)
            {
                const float s = k0[filter] * s1 + k1[filter] * s2;
                predictionOnly = predictionOnly && got[i] == static_cast<short>(std::clamp(s, -32768.0f, 32767.0f));
                likeReference = likeReference && got[i] == static_cast<short>(std::clamp(ref[i], -32768.0f, 32767.0f));
                s2 = s1;
                s1 = s;
            }
            EXPECT_EQ(predictionOnly, shift >= 13) << "filter " << filter << " shift " << shift;
            EXPECT_TRUE(likeReference) << "filter " << filter << " shift " << shift;
        }
}

TEST_F(MandoloData, PositionsCyclesAndPeriodsFollowTheTables)
{
    FileMemory file(mSweep.file);
    MandoloSynthData data;
    ASSERT_TRUE(data.BindToData(file.Bytes(), file.size));
    const EngineCycleRecording &rec = mSweep.rec;
    const float lo = rec.minFrequency, hi = rec.maxFrequency;
    EXPECT_EQ(data.FrequencyToSample(lo - 5.0f), rec.freqPos[0]);
    EXPECT_EQ(data.FrequencyToSample(lo), rec.freqPos[0]);
    EXPECT_EQ(data.FrequencyToSample(hi + 5.0f), rec.freqPos[4]);
    EXPECT_EQ(data.FrequencyToSample(std::nanf("")), rec.freqPos[0]);
    // A quarter into segment 1.
    const float f = lo + (hi - lo) * (1.25f / 4.0f);
    EXPECT_EQ(data.FrequencyToSample(f),
              rec.freqPos[1] + static_cast<int>(std::round(0.25f * float(rec.freqPos[2] - rec.freqPos[1]))));
    for (int j : {0, 1, 30, 59, 60})
    {
        EXPECT_EQ(data.CycleToSample(static_cast<float>(j)), rec.cyclePos[static_cast<size_t>(j)]) << j;
        EXPECT_FLOAT_EQ(data.SampleToCycle(rec.cyclePos[static_cast<size_t>(j)]), static_cast<float>(j)) << j;
    }
    EXPECT_EQ(data.CycleToSample(-3.0f), rec.cyclePos[0]);
    EXPECT_EQ(data.CycleToSample(99.0f), rec.cyclePos[60]);
    EXPECT_FLOAT_EQ(data.SampleToCycle(0), 0.0f);
    EXPECT_FLOAT_EQ(data.SampleToCycle(1 << 30), 60.0f);
    // Every position maps to its cycle and back.
    for (int s = rec.cyclePos[0]; s < rec.cyclePos[60]; s += 7)
    {
        const float c = data.SampleToCycle(s);
        const int j = static_cast<int>(c);
        ASSERT_GE(s, rec.cyclePos[static_cast<size_t>(j)]) << s;
        ASSERT_LT(s, rec.cyclePos[static_cast<size_t>(j) + 1]) << s;
        ASSERT_EQ(data.CycleToSample(c), s) << s;
    }
    // Centred differences inside, one-sided at the ends.
    auto P = [&](int j) { return static_cast<float>(rec.cyclePos[static_cast<size_t>(j)]); };
    EXPECT_FLOAT_EQ(data.CyclePeriod(0.0f), P(1) - P(0));
    EXPECT_FLOAT_EQ(data.CyclePeriod(-1.0f), P(1) - P(0));
    EXPECT_FLOAT_EQ(data.CyclePeriod(10.0f), (P(11) - P(9)) / 2);
    EXPECT_FLOAT_EQ(data.CyclePeriod(10.5f), ((P(11) - P(9)) / 2 + (P(12) - P(10)) / 2) / 2);
    EXPECT_FLOAT_EQ(data.CyclePeriod(60.0f), P(60) - P(59));
    EXPECT_FLOAT_EQ(data.CyclePeriod(70.0f), P(60) - P(59));
}

// ---- the synthesiser ----

class MandoloSynth : public testing::Test
{
  protected:
    void SetUp() override { mLibrary.Start(); }
    void TearDown() override
    {
        mSynth.reset();
        mLibrary.Stop();
    }
    void Make(const Sweep &sweep)
    {
        mSynth = std::make_unique<Synth>(sweep.file);
        ASSERT_GE(mSynth->synth->mPacketHandle, 0);
        ASSERT_TRUE(mSynth->Bind());
    }

    SoundLibrary mLibrary;
    std::unique_ptr<Synth> mSynth;
};

TEST_F(MandoloSynth, TheStandardBlockHoldsTwoPacketsOf552AndTheSizesComeFromTheRate)
{
    Sweep sweep(EngineSweep{.cycles = 60, .segments = 4});
    Make(sweep);
    const MandoloSynthesis &s = *mSynth->synth;
    EXPECT_EQ(s.mMaxPacketSize, kFirstPacket);
    EXPECT_EQ(s.mPacketData[1], s.mPacketData[0] + kFirstPacket);
    EXPECT_EQ(s.mNoJumpSize, kNoJump);
    EXPECT_EQ(s.mPacketSize, kNoJump);
    EXPECT_EQ(s.mOverlapSize, kOverlap);
    // A block whose packet area is below 320 bytes makes no player; start then fails.
    std::vector<uint64_t> small(static_cast<size_t>(SNDPKTPLAY_overhead(8) + 319) / 8 + 1);
    MandoloSynthesis tiny(small.data(), SNDPKTPLAY_overhead(8) + 319);
    EXPECT_EQ(tiny.mPacketHandle, -1);
    EXPECT_FALSE(tiny.SetSynthData(*mSynth->data)) << "no room for a packet";
    EXPECT_EQ(tiny.StartSynthesis(50.0f), -1);
    // Data at another rate is refused while playing, and data of rate 0 always.
    ASSERT_GE(mSynth->synth->StartSynthesis(50.0f), 0);
    MandoloSynthData other = *mSynth->data;
    other.mSampleRate = 32000;
    EXPECT_FALSE(mSynth->synth->SetSynthData(other));
    other.mSampleRate = 0;
    EXPECT_FALSE(mSynth->synth->SetSynthData(other));
    EXPECT_TRUE(mSynth->synth->SetSynthData(*mSynth->data));
}

TEST_F(MandoloSynth, OutOfRangeFrequenciesStartAtTheEndsOfTheSweep)
{
    Sweep sweep(EngineSweep{.cycles = 120, .segments = 8});
    Make(sweep);
    MandoloSynthesis &s = *mSynth->synth;
    const struct
    {
        float hz;
        int32_t pos;
    } rows[] = {
        {sweep.rec.minFrequency * 0.5f, sweep.rec.freqPos.front()},
        {sweep.rec.maxFrequency * 2.0f, sweep.rec.freqPos.back()},
    };
    for (const auto &row : rows)
    {
        ASSERT_GE(s.StartSynthesis(row.hz), 0);
        EXPECT_EQ(s.mPlaybackPos, row.pos);
        EXPECT_EQ(s.mCurrentPos, row.pos);
        EXPECT_EQ(s.mTargetPos, row.pos);
        EXPECT_FLOAT_EQ(s.mCurrentCycle, mSynth->data->SampleToCycle(row.pos));
        Player player(s);
        ASSERT_TRUE(player.PlayTo(2 * kFirstPacket + 100));
        // Two packets of silence, then the recording from that position.
        EXPECT_EQ(std::count(player.out.begin(), player.out.begin() + 2 * kFirstPacket, 0), 2 * kFirstPacket);
        EXPECT_TRUE(std::equal(player.out.begin() + 2 * kFirstPacket, player.out.begin() + 2 * kFirstPacket + 100,
                               sweep.decoded.begin() + row.pos));
    }
    s.StopSynthesis();
    EXPECT_EQ(s.mSampleRate, 0);
    EXPECT_EQ(s.GetCurrentPitch(), 0.0f);
}

TEST_F(MandoloSynth, AConstantTargetLoopsByWholeCycleJumpsBackEachCrossfaded)
{
    Sweep sweep;
    Make(sweep);
    MandoloSynthesis &s = *mSynth->synth;
    const float hz = 0.5f * (sweep.rec.minFrequency + sweep.rec.maxFrequency);
    ASSERT_GE(s.StartSynthesis(hz), 0);
    const int target = s.mTargetPos;
    Player player(s);
    for (int i = 0; i < 200; ++i)
    {
        s.UpdateFrequency(hz, 60.0f);
        ASSERT_TRUE(player.Next()) << "the voice ran dry at packet " << i;
    }
    ASSERT_EQ(player.pieces[0].frames, kFirstPacket);
    ASSERT_EQ(player.pieces[1].frames, kFirstPacket);
    std::vector<Jump> jumps;
    for (size_t i = 2; i < player.pieces.size(); ++i)
    {
        const Piece &piece = player.pieces[i];
        ASSERT_GE(piece.frames, kNoJump) << i;
        ASSERT_LE(piece.frames, kNoJump + kOverlap) << i;
        Jump jump;
        if (Explain(piece, player.out, sweep.decoded, &jump))
            jumps.push_back(jump);
        // Playback stays within a packet and a cycle or two of the target.
        EXPECT_LT(std::abs(piece.after - target), 3 * kNoJump) << i;
    }
    ASSERT_GE(jumps.size(), 20u);
    for (size_t i = 0; i < jumps.size(); ++i)
    {
        const Jump &j = jumps[i];
        EXPECT_LT(j.to, j.from) << "jump " << i << " goes back";
        // Whole cycles: the same phase of another cycle, to the sample.
        const float cycles = mSynth->data->SampleToCycle(j.to) - mSynth->data->SampleToCycle(j.from);
        const float whole = std::round(cycles);
        EXPECT_LE(whole, -1.0f) << i;
        EXPECT_EQ(mSynth->data->CycleToSample(mSynth->data->SampleToCycle(j.from) + whole), j.to) << i;
        const double dPhase = Phase(sweep.rec, j.to) - Phase(sweep.rec, j.from);
        EXPECT_LT(std::fabs(dPhase) * 300.0, 1.5) << "jump " << i << " keeps the phase";
        if (i > 0)
        {
            EXPECT_GE(j.at - jumps[i - 1].at, kNoJump) << "jumps " << i - 1 << " and " << i;
        }
    }
}

// A jump lands where the tracked-played offset crosses its whole cycle inside the packet: with
// jumping allowed from the packet's start, after round(x P) samples, x = (J - o) / d.
TEST_F(MandoloSynth, AJumpSplicesAtTheExactCrossingPointInsideThePacket)
{
    Sweep sweep;
    Make(sweep);
    MandoloSynthesis &s = *mSynth->synth;
    const float hz = 0.5f * (sweep.rec.minFrequency + sweep.rec.maxFrequency);
    ASSERT_GE(s.StartSynthesis(hz), 0);
    const MandoloSynthData &data = *mSynth->data;
    std::vector<short> packet(static_cast<size_t>(s.mMaxPacketSize), 0);
    ScopedSndLock lock;
    const int p0 = s.mPlaybackPos;
    // The tracked position 1.3 cycles ahead and holding still: the played position runs into it.
    s.mCurrentPos = s.mTargetPos = data.CycleToSample(data.SampleToCycle(p0) + 1.3f);
    s.mPacketCountdown = 1;
    s.mNoJumpRemaining = 0;
    const float P = static_cast<float>(s.mPacketSize);
    const float o = data.SampleToCycle(s.mCurrentPos) - data.SampleToCycle(p0);
    const float d = 0.0f - P / data.CyclePeriod(data.SampleToCycle(p0));
    ASSERT_NE(std::floor(o), std::floor(o + d));
    const float J = o < o + d ? std::ceil(o) : std::floor(o);
    ASSERT_NE(J, 0.0f);
    const float x = (J - o) / d;
    const int n = static_cast<int>(std::lround(x * P));
    ASSERT_GT(n, 0);
    ASSERT_LT(n + s.mOverlapSize, s.mPacketSize);
    s.HandlePacketRelease(packet.data());
    EXPECT_EQ(s.mNoJumpRemaining, s.mNoJumpSize - s.mPacketSize + n) << "the rest of the packet after the splice";
    // The same phase J cycles from the splice point, then the crossfade and the packet's rest.
    const int spliced = data.CycleToSample(data.SampleToCycle(p0 + n) + J);
    EXPECT_EQ(s.mPlaybackPos, spliced + s.mPacketSize - n);
}

TEST_F(MandoloSynth, CrossfadedSplicesStayWithinTheRecordingsOwnStepsAndHardOnesDoNot)
{
    Sweep sweep;
    Make(sweep);
    MandoloSynthesis &s = *mSynth->synth;
    // Targets low, middle and high in the sweep, each where its cycle is near its crest: a jump
    // with a steady target splices at the target's phase, and there the cycles' levels differ
    // most.
    for (float hz : {35.0f, 60.0f, 85.0f})
    {
        while (Phase(sweep.rec, mSynth->data->FrequencyToSample(hz)) < 0.15 ||
               Phase(sweep.rec, mSynth->data->FrequencyToSample(hz)) > 0.3)
            hz += 0.01f;
        ASSERT_GE(s.StartSynthesis(hz), 0);
        Player player(s);
        for (int i = 0; i < 160; ++i)
        {
            s.UpdateFrequency(hz, 60.0f);
            ASSERT_TRUE(player.Next());
        }
        const int recordingStep = MaxStep(sweep.decoded, 0, sweep.decoded.size());
        const int bound = recordingStep + recordingStep / 10;
        const size_t from = 2 * kFirstPacket;
        EXPECT_LE(MaxStep(player.out, from, player.out.size()), bound) << hz << " Hz";
        // The same splices joined hard: the incoming cycle from the splice point on.
        std::vector<int16_t> hard = player.out;
        int spliced = 0;
        for (size_t i = 2; i < player.pieces.size(); ++i)
        {
            Jump j;
            if (!Explain(player.pieces[i], player.out, sweep.decoded, &j))
                continue;
            for (int k = 0; k < kOverlap; ++k)
                hard[static_cast<size_t>(j.at + k)] = sweep.decoded[static_cast<size_t>(j.to + k)];
            ++spliced;
        }
        ASSERT_GE(spliced, 10) << hz << " Hz";
        EXPECT_GT(MaxStep(hard, from, hard.size()), bound) << hz << " Hz";
    }
}

TEST_F(MandoloSynth, StoppingHandsThePacketsBackWithoutRefillingThem)
{
    Sweep sweep(EngineSweep{.cycles = 120, .segments = 8});
    Make(sweep);
    MandoloSynthesis &s = *mSynth->synth;
    ASSERT_GE(s.StartSynthesis(40.0f), 0);
    Player player(s);
    ASSERT_TRUE(player.PlayTo(3000));
    const int pos = s.mPlaybackPos;
    s.StopSynthesis();
    EXPECT_EQ(s.mPlaybackPos, pos) << "the packets the stop released were not refilled";
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(s.mPacketHandle), 0);
    EXPECT_FALSE(player.Next());
    // And it starts again afresh.
    ASSERT_GE(s.StartSynthesis(40.0f), 0);
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(s.mPacketHandle), 2 * kFirstPacket);
}

// ---- pitch from the engine's RPM ----

// A player's car state with the hybrid motor controller and the neighbours it reads, on an
// engine description whose synthesiser range is the recording's.
class MandoloPitch : public sndfwtest::FrameworkTest
{
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override
    {
        FrameworkTest::SetUp();
        JVXCar::g_ShiftInfo = JVXCar::g_TurboInfo = nullptr;
        testsupport::VaultSchema schema;
        schema.AddCommonTypes();
        testsupport::ClassDesc &engineClass = schema.Class("engineaudio");
        for (const char *name : {"MinRPM", "MaxRPM", "MANDOLOMix_S_RPM", "MANDOLOMix_L_RPM"})
            engineClass.Field(name, "float");
        engineClass.Field("MANDOLOAccelVol", "int");
        testsupport::VaultDesc db("db");
        db.ExportDatabase().ExportClass("engineaudio");
        db.Collection("engineaudio", "synth")
            .Set("MinRPM", mSweep.rec.minFrequency)
            .Set("MaxRPM", mSweep.rec.maxFrequency)
            .Set("MANDOLOMix_S_RPM", 1.0f)
            .Set("MANDOLOMix_L_RPM", 1.0f)
            .Set("MANDOLOAccelVol", 30000);
        mLoader = std::make_unique<testsupport::PackLoader>(testsupport::BuildVaultPack(schema, {db}));
        ASSERT_NE(mLoader->Load("db"), nullptr);
        KRZMixShape::InitTables();

        mCar.reset(new ("test: car") JVX_CarState(Sound::CONTEXT_PLAYER));
        mCar->mEngineInfo = Attrib::Instance(
            Attrib::FindCollection(Attrib::StringToKey("engineaudio"), Attrib::StringToKey("synth")), 0, nullptr);
        mState = mManager.AddState<JVXTunerCar>(0);
        mState->m_eStateType = eMM_PLAYERCAR;
        mState->Attach(mCar.get());
        mState->SetPhysicsCTLPtr(&mPhysics);
        mState->m_EngineType = eMANDOLO_ENG_SINGLE;
        mState->CurGear = FIRST_GEAR;
        mHybrid.SetupSFX(mState);
        for (SFXCTL *n : {static_cast<SFXCTL *>(&mEngine), static_cast<SFXCTL *>(&mShift),
                          static_cast<SFXCTL *>(&mAccel)})
            mHybrid.AttachController(n);
        mHybrid.InitSFX();
        mHybrid.SetOutputsPtr(mOut);
        mEngine.RedLineEngFactor.CurValue = 1.0f;
        mEngine.m_iEngineVol = 32767;
        mLibrary.Start();
    }
    void TearDown() override
    {
        mSynth.reset();
        mLibrary.Stop();
        mManager.ExitWorld();
        mCar.reset();
        mLoader.reset();
        FrameworkTest::TearDown();
    }
    // One frame: the engine RPM moves to rpm; the synthesiser's target from the controller.
    float Frame(float rpm)
    {
        mState->PhysRPM = rpm;
        mEngine.m_fPrevRPM = mEngine.m_fEng_RPM;
        mEngine.m_fEng_RPM = rpm;
        SndBase::m_fRunningTime += kFrame;
        mHybrid.UpdateParams(kFrame);
        mHybrid.UpdateMixerOutputs();
        return mHybrid.m_MandoloScaledRPM;
    }

    Sweep mSweep;
    SoundLibrary mLibrary;
    std::unique_ptr<Synth> mSynth;
    sndfwtest::FixtureManager mManager;
    std::unique_ptr<testsupport::PackLoader> mLoader;
    std::unique_ptr<JVX_CarState> mCar;
    JVXTunerCar *mState = nullptr;
    SFXCTL_Physics mPhysics;
    SFXCTL_Engine mEngine;
    SFXCTL_Shifting mShift;
    SFXCTL_AccelTrans mAccel;
    SFXCTL_HybridMotor mHybrid;
    int mOut[SndBase::kBlockWords] = {};
};

TEST_F(MandoloPitch, TheHeardFrequencyFollowsAnRPMRampAndSettlesOnItsTarget)
{
    mSynth = std::make_unique<Synth>(mSweep.file);
    ASSERT_TRUE(mSynth->Bind());
    MandoloSynthesis &s = *mSynth->synth;
    ASSERT_GE(s.StartSynthesis(Frame(2000.0f)), 0);
    Player player(s);
    // Up from 2000 to 8000 RPM in two seconds, down to 4000 in one, then held for one.
    std::vector<float> rpm;
    for (int i = 0; i < 120; ++i)
        rpm.push_back(2000.0f + 6000.0f * static_cast<float>(i) / 120.0f);
    for (int i = 0; i < 60; ++i)
        rpm.push_back(8000.0f - 4000.0f * static_cast<float>(i) / 60.0f);
    rpm.insert(rpm.end(), 60, 4000.0f);
    float target = 0.0f, settling = 0.0f;
    for (size_t frame = 0; frame < rpm.size(); ++frame)
    {
        target = Frame(rpm[frame]);
        s.UpdateFrequency(target, 60.0f);
        ASSERT_TRUE(player.PlayTo(static_cast<size_t>(double(frame + 1) * 22050.0 / 60.0)));
        if (frame == 180 + 4)
            settling = s.GetCurrentPitch();
    }
    // Each packet closes a fifth or sixth of the distance to the target: four frames into the
    // hold the pitch is within 1.5 % of it.
    EXPECT_NEAR(settling, target, 0.015f * target);
    EXPECT_NEAR(target, mSweep.rec.minFrequency + (mSweep.rec.maxFrequency - mSweep.rec.minFrequency) / 3.0f, 0.01f)
        << "4000 RPM is a third up the synthesiser's range";

    // Each 50-ms window: the frequency of its upward zero crossings against the pitch reported
    // for the packets inside it.
    const size_t window = 22050 / 20;
    int measured = 0;
    for (size_t from = 2 * kFirstPacket; from + window <= player.out.size(); from += window)
    {
        const std::vector<double> at = Crossings(player.out, from, from + window);
        double pitch = 0.0;
        int packets = 0;
        for (const Piece &piece : player.pieces)
            if (piece.before >= 0 && static_cast<size_t>(piece.start) >= from &&
                static_cast<size_t>(piece.start + piece.frames) <= from + window)
            {
                pitch += piece.pitch;
                ++packets;
            }
        if (at.size() < 3 || packets == 0)
            continue;
        const double heard = double(at.size() - 1) * 22050.0 / (at.back() - at.front());
        pitch /= packets;
        EXPECT_NEAR(heard, pitch, 0.02 * pitch) << "window at " << from;
        ++measured;
    }
    EXPECT_GE(measured, 40);
    // Held: the reported pitch has come to the target.
    EXPECT_NEAR(s.GetCurrentPitch(), target, 0.01f * target);
}

// ---- through the host audio layer ----

TEST_F(MandoloSynth, ThePacketStreamPlaysThroughTheHostAudioIntoAWavFile)
{
    // The frames go to a WAV file, and the sound thread that each frame wakes takes the packets
    // and calls the release handler, as on the console.
    mLibrary.Stop();
    const std::string path = testing::TempDir() + "mandolo_test_" + std::to_string(getpid()) + ".wav";
    const HostOptions saved = HostGetOptions();
    HostOptions options = saved;
    options.audio = HostAudioOutput::Wav;
    options.audioFile = path;
    HostSetOptions(options);
    mLibrary.Start();
    Sweep sweep(EngineSweep{.cycles = 200});
    Make(sweep);
    MandoloSynthesis &s = *mSynth->synth;
    const float hz = 50.0f;
    const int voice = s.StartSynthesis(hz);
    ASSERT_GE(voice, 0);
    {
        ScopedSndLock lock;
        SNDvol(voice, 127); // the engine object's volume
    }
    const int start = s.mPlaybackPos;
    const int frames = 400; // two seconds
    for (int i = 0; i < frames; i += 10)
    {
        s.UpdateFrequency(hz, 60.0f);
        AXHostPumpFrames(10);
    }
    const float pitch = s.GetCurrentPitch();
    EXPECT_NE(s.mPlaybackPos, start) << "the released packets were refilled";
    mSynth.reset();
    mLibrary.Stop();
    HostSetOptions(saved);

    std::FILE *f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> bytes(44 + 4 * 160 * (frames + 10));
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::remove(path.c_str());
    ASSERT_GE(got, 44u + 4 * 160 * frames);
    EXPECT_EQ(memcmp(bytes.data(), "RIFF", 4), 0);
    std::vector<int16_t> left;
    for (size_t i = 44; i + 4 <= got; i += 4)
        left.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
    // The second second: the engine at its pitch, at the output's 32000 Hz.
    const size_t from = left.size() / 2;
    EXPECT_GT(MaxStep(left, from, left.size()), 50) << "not silent";
    const std::vector<double> at = Crossings(left, from, left.size());
    ASSERT_GE(at.size(), 20u);
    const double heard = double(at.size() - 1) * 32000.0 / (at.back() - at.front());
    EXPECT_NEAR(heard, pitch, 0.02 * pitch);
    EXPECT_NEAR(pitch, hz, 0.02f * hz);
}
} // namespace
