/*
 * Checks a cop car's siren object against a player camera at the origin: when it adopts the car's
 * siren mode, which words it sends for volume, pitch, pan, distance and type, and when it lets its
 * instance go. Each test makes the siren after preparing the state it needs, sets the car's mode
 * and steps audio frames that return the last data sent. The shared random seed decides how long a
 * mode change waits, so the fixture restores it afterwards. The last test loads a real bank and
 * measures the sound that comes out.
 */
#include "audio/jvx_sound.h"
#include "base/bmath.h"
#include "camera/camera.h"
#include "camera/camera_mover.h"
#include "carsfx_traffic_fixture.h"
#include "render/eview.h"
#include "sfx/carsfx_siren.h"
#include "host/ax.h"
#include "sound/snd_sorq.h"
#include "support/city_sound.h"
#include "support/view_fixture.h"
#include "support/wav_measure.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// SIREN words: vOL, pITCH_OFFS, pAN, dISTANCE, tYPE, lo-pass, hi-pass, dry, wet.
constexpr int kVol = 0;
// These index the words returned by Frame, in the order the sound class receives them.
constexpr int kPitch = 1;
constexpr int kPan = 2;
constexpr int kDistance = 3;
constexpr int kType = 4;

// A cop car whose siren plays to player 1's view camera at the origin.
class SirenTest : public carsfxtest::StreetSfxTest
{
  protected:
    void SetUp() override
    {
        StreetSfxTest::SetUp();
        // Nine is the number of words recorded for each send, and the tests rely on it when they
        // index the result.
        ASSERT_TRUE(mProbe.WatchClass(Plexo::SIRENId, 9));
        mViews.Save();
        eViews[EVIEW_PLAYER1].pCamera = &Player1Camera;
        *Player1Camera.GetPosition() = bVector3(0.0f, 0.0f, 0.0f);
        mMover = std::make_unique<CameraMover>(EVIEW_PLAYER1, CM_DRIVE_CUBIC);
        mCop.reset(new ("test: cop") JVXCopCar);
        mCop->m_eStateType = eMM_COPCAR;
        mCopCar.emplace(Sound::CONTEXT_COP, 0x300u);
        mCopCar->mMatrix.v3 = bVector4(30.0f, 0.0f, 0.0f, 1.0f);
        mCop->m_pCar = &*mCopCar;
        // The siren draws its waiting times from this global seed, so it is saved here and put
        // back in TearDown to leave other tests' draws unchanged.
        mSavedSeed = SoundRandomSeed;
    }
    void TearDown() override
    {
        mSiren.reset();
        // The state only borrows the car held by the fixture, so the pointer is cleared before the
        // state is deleted and the car destroyed.
        mCop->m_pCar = nullptr;
        mCop.reset();
        mCopCar.reset();
        mMover.reset();
        mViews.Restore();
        SoundRandomSeed = mSavedSeed;
        StreetSfxTest::TearDown();
    }

    void MakeSiren()
    {
        // Making the siren already draws its first waiting time. A test that needs a known time
        // must therefore set the seed before calling this.
        mSiren = Make<CARSFX_Siren>(mCop.get());
        SetInput(mIn, eVOL_SIREN_MAIN, 30000);
        SetInput(mIn, eAZI_SIREN, 0x8000);
    }
    // One audio frame of dt s; the siren data sent.
    std::vector<int> Frame(float dt)
    {
        // The base's clock: JVXCar's own fields of the same names only shadow it.
        mCop->CSTATE_Base::t_DeltaTime = dt;
        // Advanced together with the frame time, so the state's clock and the dt handed to the
        // siren agree.
        mCop->CSTATE_Base::t_CurTime += dt;
        mSiren->UpdateParams(dt);
        mSiren->UpdateMixerOutputs();
        // Runs last because the words returned below should include what this step sends.
        mSiren->ProcessUpdate();
        return Last("SIREN");
    }

    testsupport::ViewTableState mViews;
    std::unique_ptr<CameraMover> mMover;
    std::unique_ptr<JVXCopCar> mCop;
    std::optional<JVX_CarState> mCopCar;
    std::unique_ptr<CARSFX_Siren> mSiren;
    unsigned int mSavedSeed = 0;
};

TEST_F(SirenTest, TheFirstModeWaitsSixToEightSecondsAndLaterChangesUpToThree)
{
    SoundRandomSeed = 12345u;
    unsigned int draws = SoundRandomSeed;
    // Draws from a copy of the seed, so the prediction leaves the global seed where the siren's
    // own draw will start.
    const float first = bRandom(2.0f, &draws) + 6.0f;
    MakeSiren();
    EXPECT_FLOAT_EQ(mSiren->tSirenState, first);
    EXPECT_GE(first, 6.0f);
    EXPECT_LT(first, 8.0f);
    EXPECT_EQ(mSiren->m_SirenState, SIREN_OFF);

    mCopCar->mSirenState = SIREN_YELP;
    std::vector<int> sent = Frame(0.1f);
    ASSERT_EQ(sent.size(), 9u);
    EXPECT_EQ(mOut[eVOL_SIREN_TRIGGER], 32767);
    EXPECT_EQ(sent[kType], 0) << "not yet adopted: the first sound plays";
    EXPECT_EQ(sent[kVol], 30000);
    EXPECT_EQ(sent[kPan], 0x8000);
    EXPECT_EQ(sent[kPitch], KRZMixShape::GetIntPitchMultFromCents(0) - 4096);
    EXPECT_EQ(sent[5], 25000);
    EXPECT_EQ(sent[7], 32767);
    float t = 0.1f;
    unsigned int before = SoundRandomSeed;
    while (mSiren->m_SirenState == SIREN_OFF)
    {
        // Remembers the seed as it was before each frame. When the loop ends it holds the value
        // from which the change drew the next waiting time, which lets the test repeat that draw.
        before = SoundRandomSeed;
        sent = Frame(0.1f);
        t += 0.1f;
        // The longest first wait is 8 s; the extra 0.2 s covers the 0.1 s step and stops the loop
        // if the change never comes.
        ASSERT_LT(t, 8.2f) << "first dwell " << first << ", left " << mSiren->tSirenState;
        ASSERT_NE(mSiren->mSiren, nullptr) << "the car's siren is on: the instance stays";
    }
    // A change can only show at the end of a frame, so the measured time may be off by one 0.1 s
    // step, plus rounding.
    EXPECT_NEAR(t, first, 0.11f);
    EXPECT_EQ(sent[kType], 1);
    EXPECT_EQ(Created("SIREN"), 1);

    // Yelp to wail: yelping on until the next dwell (0 to 3 s) runs out.
    unsigned int copy = before;
    const float dwell = bRandom(3.0f, &copy);
    EXPECT_FLOAT_EQ(mSiren->tSirenState, dwell);
    mCopCar->mSirenState = SIREN_WAIL;
    t = 0.0f;
    while (mSiren->m_SirenState == SIREN_YELP)
    {
        EXPECT_EQ(sent[kType], 1);
        sent = Frame(0.1f);
        t += 0.1f;
        ASSERT_LT(t, 3.2f);
    }
    EXPECT_NEAR(t, dwell, 0.11f);
    EXPECT_EQ(sent[kType], 0);
}

TEST_F(SirenTest, AScreamIsTakenOnTheNextUpdate)
{
    MakeSiren();
    mCopCar->mSirenState = SIREN_WAIL;
    Frame(0.1f);
    // The first wait of at least 6 s has barely begun, so a type of 2 after a single frame shows
    // that a scream skips it.
    mCopCar->mSirenState = SIREN_SCREAM;
    EXPECT_EQ(Frame(0.1f)[kType], 2);
    // One second is left on the clock and one frame takes 0.1 s, so the next mode cannot be due
    // yet.
    mSiren->tSirenState = 1.0f;
    mCopCar->mSirenState = SIREN_DIE;
    EXPECT_EQ(Frame(0.1f)[kType], 2) << "a change other than a scream waits for its dwell";
}

TEST_F(SirenTest, TheDistanceIsTwelvePointEightPerMetreUpTo1024)
{
    MakeSiren();
    mCopCar->mSirenState = SIREN_WAIL;
    const struct
    {
        float x;
        int distance;
    } rows[] = {{0.0f, 0}, {10.0f, 128}, {40.0f, 512}, {80.0f, 1024}, {100.0f, 1024}};
    // The camera stays at the origin, so x is the whole distance. 10 m gives 128, 80 m reaches
    // 1024 exactly, and 100 m would give 1280 but is held.
    for (const auto &row : rows)
    {
        mCopCar->mMatrix.v3 = bVector4(row.x, 0.0f, 0.0f, 1.0f);
        EXPECT_EQ(Frame(0.1f)[kDistance], row.distance) << row.x << " m";
    }
}

// The mixer's pitch in cents becomes an offset from the unchanged pitch (4096), held to 16384
// above it: three octaves up (eight times, 28672 above) plays as 16384.
TEST_F(SirenTest, ThePitchOffsetIsHeldToSixteenThousandAboveUnchanged)
{
    MakeSiren();
    mCopCar->mSirenState = SIREN_WAIL;
    const struct
    {
        int cents;
        int offset;
    } rows[] = {{-1200, 2048 - 4096}, {1200, 8192 - 4096}, {3600, 16384}};
    // An octave down halves 4096 to 2048, an offset of -2048; an octave up doubles it to 8192, an
    // offset of 4096.
    for (const auto &row : rows)
    {
        SetInput(mIn, ePCH_SIREN, row.cents);
        EXPECT_EQ(Frame(0.1f)[kPitch], row.offset) << row.cents << " cents";
    }
}

TEST_F(SirenTest, TurningTheSirenOffReleasesTheInstanceOnTheNextUpdate)
{
    MakeSiren();
    Frame(0.1f);
    EXPECT_EQ(mSiren->mSiren, nullptr) << "a silent car makes no siren";
    EXPECT_EQ(mOut[eVOL_SIREN_TRIGGER], 0);
    mCopCar->mSirenState = SIREN_WAIL;
    Frame(0.1f);
    ASSERT_NE(mSiren->mSiren, nullptr);
    const int live = LiveSlots();
    mCopCar->mSirenState = SIREN_OFF;
    Frame(0.1f);
    EXPECT_EQ(mSiren->mSiren, nullptr);
    EXPECT_EQ(mOut[eVOL_SIREN_TRIGGER], 0);
    EXPECT_EQ(Released("SIREN"), 1);
    // Two slots come back, matching the sound's record and its library instance.
    EXPECT_EQ(LiveSlots(), live - 2);
    // An answer of -1 at index 0 means the siren asks for no controllers at all.
    EXPECT_EQ(mSiren->GetController(0), -1);
}

// The city's siren bank in the library: the wail the siren object starts is heard as the bank's
// sweep between its two frequencies, and nothing is heard once the siren is turned off.
std::vector<std::vector<uint64_t>> gSirenBankMemory;
void *SirenBankAlloc(ModuleBank *, int size, int)
{
    // Whole 64-bit words keep the block 8-byte aligned, and the extra word covers a size that is
    // not a multiple of 8. Growing the outer vector moves the inner ones without moving their
    // buffers, so addresses handed out earlier stay valid.
    gSirenBankMemory.emplace_back(static_cast<size_t>(size) / 8 + 1);
    return gSirenBankMemory.back().data();
}
void TapOutput(const s16 *stereo, u32, void *context)
{
    // The context is the test's sample buffer. Left and right are interleaved, hence two values
    // for each sample of the frame.
    auto *out = static_cast<std::vector<int16_t> *>(context);
    out->insert(out->end(), stereo, stereo + 2 * AX_SAMPLES_PER_FRAME);
}

TEST_F(SirenTest, TheWailSoundsAsTheBanksSweepUntilTurnedOff)
{
    using testsupport::CitySound;
    const std::vector<uint8_t> bytes = testsupport::CitySirenBank();
    gSirenBankMemory.emplace_back((bytes.size() + 7) / 8);
    // The bank is copied into storage that outlives the test body, because the library is given a
    // pointer into it.
    memcpy(gSirenBankMemory.back().data(), bytes.data(), bytes.size());
    const int bank =
        SNDSORQ_addmodulebank(reinterpret_cast<ModuleBank *>(gSirenBankMemory.back().data()), nullptr, 0, SirenBankAlloc);
    ASSERT_GT(bank, 0);
    MakeSiren();
    std::vector<int16_t> out;
    const auto listen = [&](int frames)
    {
        out.clear();
        // The tap is set only while this call runs and removed before the buffer is copied out, so
        // each recording holds its own frames.
        AXHostSetFrameTap(TapOutput, &out);
        for (int i = 0; i < frames; ++i)
        {
            Frame(0.02f);
            mProbe.Update(4);
        }
        AXHostSetFrameTap(nullptr, nullptr);
        testsupport::WavSignal s;
        s.rate = CitySound::kSampleRate;
        s.channels = 2;
        s.samples = out;
        return s;
    };
    const testsupport::WavSignal before = listen(10);
    EXPECT_LT(testsupport::Rms(before, 0, before.Frames()), 1.0) << "no siren before the wail";
    mCopCar->mSirenState = SIREN_WAIL;
    // Each frame is 20 ms, so this many frames cover two full sweeps and both extremes are sure to
    // occur.
    const testsupport::WavSignal wail = listen(2 * CitySound::kSirenPeriodMs / 20);
    const size_t window = CitySound::kSampleRate / 20;
    double low = 1e9, high = 0.0;
    // Windows of 50 ms, half overlapping, are short enough to follow the sweep. The first 50 ms
    // are skipped so that the start of the sound does not count.
    for (size_t at = window; at + window <= wail.Frames(); at += window / 2)
    {
        const double f = testsupport::PeakFrequency(wail, at, window, 300.0, 2000.0);
        low = std::min(low, f);
        high = std::max(high, f);
    }
    EXPECT_NEAR(low, CitySound::kSirenLowHz, 50.0);
    EXPECT_NEAR(high, CitySound::kSirenHighHz, 50.0);
    mCopCar->mSirenState = SIREN_OFF;
    // These 60 ms are thrown away to let the sound die out before silence is measured.
    listen(3);
    const testsupport::WavSignal after = listen(10);
    EXPECT_LT(testsupport::Rms(after, 0, after.Frames()), 1.0) << "the siren ends with its instance";
    // The siren object goes before its bank is removed, so it cannot outlast the data it plays
    // from.
    mSiren.reset();
    SNDSORQ_removemodulebank(bank);
}
} // namespace
