// The city's module banks run by the sound library: the engine's pitch follows the RPM it is
// sent, the siren sweeps between its two frequencies at its rate, the skid follows the slip
// volume, the nitrous hisses until it is asked to stop and its purge bursts once, the turbo's
// spool follows its charge and its blow-off bursts once, and the collision bursts once.
#include "audio/plexo_handles.h"
#include "host/ax.h"
#include "snd_sorq_fixture.h"
#include "sound/snd_drv.h"
#include "sound/snd_sys_voice.h"
#include "support/city_sound.h"
#include "support/wav_measure.h"

#include <cmath>

namespace city_sound_banks_test
{
using testsupport::CitySound;

const int kN = AX_SAMPLES_PER_FRAME;

class CitySoundBanks : public sndtest::SorqTest
{
  protected:
    void SetUp() override
    {
        SorqTest::SetUp();
        // The game's event systems of the classes the banks implement.
        for (const testsupport::DiscFile &file : testsupport::CitySoundFiles())
            if (file.first.find("evt_sys/") != std::string::npos &&
                (file.first.find("ENGINE") != std::string::npos || file.first.find("SIRENS") != std::string::npos ||
                 file.first.find("MAIN") != std::string::npos || file.first.find("STITCH") != std::string::npos ||
                 file.first.find("TURBO") != std::string::npos))
                Publish(file.second);
    }
    void TearDown() override
    {
        AXHostSetFrameTap(nullptr, nullptr);
        for (Plexo::Class *c : mGame)
            c->Release();
        mGame.clear();
        for (auto &[block, size] : mBlocks)
        {
            Plexo::System::Unsubscribe(block);
            operator delete[](block, std::align_val_t(16));
        }
        mBlocks.clear();
        SorqTest::TearDown();
    }
    void Publish(const std::vector<uint8_t> &b)
    {
        auto *block = new (std::align_val_t(16)) unsigned char[b.size()];
        memcpy(block, b.data(), b.size());
        Plexo::BlockError error;
        ASSERT_EQ(Plexo::System::Subscribe(block, static_cast<unsigned>(b.size()), &error), Plexo::RESULT_OK)
            << error.mText;
        mBlocks.push_back({block, static_cast<unsigned>(b.size())});
    }
    Plexo::Class *Make(const Plexo::InterfaceId &id, std::vector<int32_t> data)
    {
        Plexo::ClassHandle handle;
        EXPECT_EQ(handle.Set(&id), Plexo::RESULT_OK) << id.pString;
        mData.push_back(data);
        Plexo::Class *c = nullptr;
        EXPECT_EQ(Plexo::Class::CreateInstance(&handle, reinterpret_cast<Plexo::Parameter *>(mData.back().data()), &c),
                  Plexo::RESULT_OK);
        if (c)
            mGame.push_back(c);
        return c;
    }
    void Send(Plexo::Class *c, std::vector<int32_t> data)
    {
        mData.push_back(data);
        c->SetMemberData(reinterpret_cast<Plexo::Parameter *>(mData.back().data()));
    }
    static void Tap(const s16 *stereo, u32, void *context)
    {
        auto *out = static_cast<std::vector<int16_t> *>(context);
        out->insert(out->end(), stereo, stereo + 2 * kN);
    }
    // The output of frames 5-ms frames.
    std::vector<int16_t> Listen(int frames)
    {
        std::vector<int16_t> out;
        AXHostSetFrameTap(Tap, &out);
        AXHostPumpFrames(frames);
        AXHostSetFrameTap(nullptr, nullptr);
        return out;
    }
    static testsupport::WavSignal Signal(const std::vector<int16_t> &stereo)
    {
        testsupport::WavSignal s;
        s.rate = CitySound::kSampleRate;
        s.channels = 2;
        s.samples = stereo;
        return s;
    }

    std::vector<std::pair<unsigned char *, unsigned>> mBlocks;
    std::deque<std::vector<int32_t>> mData;
};

TEST_F(CitySoundBanks, RivalEngineSoundsAtTheFiringFrequencyOfTheRPMItIsSent)
{
    ASSERT_GT(Add(testsupport::CityRivalEngineBank()), 0);
    std::vector<int32_t> car(26, 0);
    car[0] = CitySound::kRivalEngineClass;
    Plexo::Class *engine = Make(Plexo::CARId, car);
    ASSERT_NE(engine, nullptr);

    for (int rpm : {1500, 3000, 6000, 9000})
    {
        // The engine description's value: the engine's RPM over the granular engine's RPM per Hz.
        car[1] = static_cast<int32_t>(rpm / CitySound::kEngineRPMPerHz);
        Send(engine, car);
        Listen(20); // the module's tick and the voice's pitch settle
        const testsupport::WavSignal s = Signal(Listen(40));
        const double expected = rpm / CitySound::kRivalEngineRPMPerHz;
        EXPECT_NEAR(testsupport::PeakFrequency(s, 0, s.Frames(), 50.0, 2000.0), expected, expected * 0.03)
            << rpm << " rpm";
        EXPECT_GT(testsupport::Rms(s, 0, s.Frames()), 100.0);
    }
    // The engine's volume (word 4, an attenuation): half way down halves it, all the way silences it.
    constexpr int kEngineVolWord = 4;
    const testsupport::WavSignal full = Signal(Listen(40));
    car[kEngineVolWord] = -16384;
    Send(engine, car);
    Listen(20);
    const testsupport::WavSignal half = Signal(Listen(40));
    EXPECT_NEAR(testsupport::Rms(half, 0, half.Frames()) / testsupport::Rms(full, 0, full.Frames()), 0.5, 0.05);
    car[kEngineVolWord] = -32767;
    Send(engine, car);
    Listen(20);
    const testsupport::WavSignal muted = Signal(Listen(40));
    EXPECT_LT(testsupport::Rms(muted, 0, muted.Frames()), 1.0) << "silent at the engine's lowest volume";
    car[kEngineVolWord] = 0;
    // The player's car (its own class) plays nothing of the rivals' bank: its engine is the
    // synthesiser's.
    car[0] = CitySound::kPlayerEngineClass;
    Send(engine, car);
    Listen(20);
    const testsupport::WavSignal player = Signal(Listen(40));
    EXPECT_LT(testsupport::Rms(player, 0, player.Frames()), 1.0);
}

TEST_F(CitySoundBanks, SirenSweepsBetweenItsFrequenciesAtItsRate)
{
    ASSERT_GT(Add(testsupport::CitySirenBank()), 0);
    std::vector<int32_t> data(9, 0); // vOL first
    Plexo::Class *siren = Make(Plexo::SIRENId, data);
    ASSERT_NE(siren, nullptr);
    Listen(10);
    const testsupport::WavSignal silent = Signal(Listen(20));
    EXPECT_LT(testsupport::Rms(silent, 0, silent.Frames()), 1.0) << "silent at volume 0";
    data[0] = 32767;
    Send(siren, data);
    const int frames = 2 * CitySound::kSirenPeriodMs / 5;
    const testsupport::WavSignal s = Signal(Listen(frames));
    const size_t window = CitySound::kSampleRate / 20; // 50 ms
    double low = 1e9, high = 0.0;
    size_t lowAt = 0, highAt = 0;
    for (size_t at = window; at + window <= s.Frames(); at += window / 2)
    {
        const double f = testsupport::PeakFrequency(s, at, window, 300.0, 2000.0);
        if (f < low)
            low = f, lowAt = at;
        if (f > high)
            high = f, highAt = at;
    }
    EXPECT_NEAR(low, CitySound::kSirenLowHz, 40.0);
    EXPECT_NEAR(high, CitySound::kSirenHighHz, 40.0);
    // Half a period from the lowest to the highest pitch.
    const double apart = std::fabs(double(highAt) - double(lowAt)) * 1000.0 / CitySound::kSampleRate;
    EXPECT_NEAR(std::fmod(apart, CitySound::kSirenPeriodMs), CitySound::kSirenPeriodMs / 2.0, 60.0);

    Release(siren);
    Listen(10);
    const testsupport::WavSignal after = Signal(Listen(20));
    EXPECT_LT(testsupport::Rms(after, 0, after.Frames()), 1.0) << "the siren stops with its instance";
}

TEST_F(CitySoundBanks, SkidFollowsTheSlipVolumeInItsBand)
{
    ASSERT_GT(Add(testsupport::CitySkidBank()), 0);
    std::vector<int32_t> skid(16, 0);
    Plexo::Class *tyres = Make(Plexo::FX_SKIDId, skid);
    ASSERT_NE(tyres, nullptr);
    Listen(10);
    const testsupport::WavSignal grip = Signal(Listen(20));
    EXPECT_LT(testsupport::Rms(grip, 0, grip.Frames()), 1.0) << "silent while the tyres grip";
    skid[1] = 32767; // sideways slip
    Send(tyres, skid);
    Listen(10);
    const testsupport::WavSignal slip = Signal(Listen(40));
    const double in = testsupport::BandEnergy(slip, 0, slip.Frames(), CitySound::kSkidLowHz, CitySound::kSkidHighHz);
    const double below = testsupport::BandEnergy(slip, 0, slip.Frames(), 200.0, 2000.0);
    EXPECT_GT(in, 20.0 * below) << "the skid's energy is in its band";
    EXPECT_GT(testsupport::Rms(slip, 0, slip.Frames()), 1000.0);
}

// The burst at the volume of the stitch sample's member data; its module holds the instance while
// it plays (a stitch counts its sample playing while more than the game and the module's
// destructor hold it) and ends once the burst has played, so that the stitch ends.
TEST_F(CitySoundBanks, CollisionBurstsOnceAtItsVolumeAndEnds)
{
    ASSERT_GT(Add(testsupport::CityImpactBank()), 0);
    const size_t ms10 = CitySound::kSampleRate / 100;
    const auto loudest = [&](const testsupport::WavSignal &s, size_t frames)
    {
        double most = 0.0;
        for (size_t at = 0; at + ms10 <= frames; at += ms10)
            most = std::max(most, testsupport::Rms(s, at, ms10));
        return most;
    };
    std::vector<int32_t> data(10, 0);
    data[2] = 32767; // vol
    Plexo::Class *full = Make(Plexo::SORQ_StichCollisionId, data);
    ASSERT_NE(full, nullptr);
    int refs = 0;
    full->GetRefCount(&refs);
    EXPECT_GT(refs, 2) << "the module holds the playing instance";
    const testsupport::WavSignal s = Signal(Listen(2 * CitySound::kImpactMs / 5));
    const double first = loudest(s, s.Frames() / 4);
    EXPECT_GT(first, 3000.0);
    const size_t tail = s.Frames() - 2 * ms10;
    EXPECT_LT(testsupport::Rms(s, tail, 2 * ms10), first / 20.0) << "played once, not looped";
    full->GetRefCount(&refs);
    EXPECT_EQ(refs, 1) << "the module let the instance go once the burst had played";

    data[2] = 32767 / 4;
    ASSERT_NE(Make(Plexo::SORQ_StichCollisionId, data), nullptr);
    const testsupport::WavSignal quarter = Signal(Listen(2 * CitySound::kImpactMs / 5));
    EXPECT_NEAR(loudest(quarter, quarter.Frames() / 4), first / 4.0, first / 16.0);
}

// The hiss, in its band, rushes in and settles to its loop, which holds at the volume the game
// sends until nIT_STOP ends it (the module lets the instance go, as the game waits for); the
// purge bursts once at its volume (word 0) and ends.
TEST_F(CitySoundBanks, NitrousHissesUntilAskedToStopAndItsPurgeBurstsOnce)
{
    ASSERT_GT(Add(testsupport::CitySkidBank()), 0); // the nitrous shares the skid's bank
    const size_t ms10 = CitySound::kSampleRate / 100;
    const auto band = [](const testsupport::WavSignal &s, size_t at, size_t frames)
    { return std::sqrt(testsupport::BandEnergy(s, at, frames, CitySound::kNitrousLowHz, CitySound::kNitrousHighHz)); };
    constexpr int kVolWord = 1, kStopWord = 3;
    std::vector<int32_t> nitrous(9, 0);
    nitrous[kVolWord] = 32767;
    Plexo::Class *hiss = Make(Plexo::FX_NITROUSId, nitrous);
    ASSERT_NE(hiss, nullptr);
    const testsupport::WavSignal s = Signal(Listen(CitySound::kNitrousStartMs / 5 + 100));
    const double rush = band(s, ms10, 3 * ms10);
    const size_t loopAt = static_cast<size_t>(CitySound::kSampleRate * CitySound::kNitrousStartMs / 1000) + ms10;
    const double first = band(s, loopAt, 10 * ms10), later = band(s, s.Frames() - 10 * ms10, 10 * ms10);
    EXPECT_GT(first, 1200.0);
    EXPECT_GT(rush, 1.3 * first) << "the start rushes in above the loop";
    EXPECT_NEAR(later / first, 1.0, 0.05) << "the loop holds its level";
    EXPECT_GT(testsupport::BandEnergy(s, loopAt, 10 * ms10, CitySound::kNitrousLowHz, CitySound::kNitrousHighHz),
              20.0 * testsupport::BandEnergy(s, loopAt, 10 * ms10, 200.0, 11000.0))
        << "the hiss's energy is in its band, clear of the engines, tyres and music";
    nitrous[kVolWord] = 32767 / 4;
    Send(hiss, nitrous);
    Listen(10);
    const testsupport::WavSignal quarter = Signal(Listen(20));
    EXPECT_NEAR(band(quarter, 0, quarter.Frames()) / first, 0.25, 0.05) << "at the volume sent";
    int refs = 0;
    hiss->GetRefCount(&refs);
    EXPECT_GT(refs, 1) << "held while it hisses";
    nitrous[kStopWord] = 1;
    Send(hiss, nitrous);
    Listen(10);
    const testsupport::WavSignal stopped = Signal(Listen(20));
    EXPECT_LT(testsupport::Rms(stopped, 0, stopped.Frames()), 1.0) << "silent once asked to stop";
    hiss->GetRefCount(&refs);
    EXPECT_EQ(refs, 1) << "the module let the stopped hiss go";

    std::vector<int32_t> purge(8, 0);
    purge[0] = 32767;
    Plexo::Class *burst = Make(Plexo::FX_PURGEId, purge);
    ASSERT_NE(burst, nullptr);
    const testsupport::WavSignal p = Signal(Listen(2 * CitySound::kPurgeMs / 5));
    EXPECT_GT(band(p, 0, 5 * ms10), 1200.0);
    EXPECT_LT(testsupport::Rms(p, p.Frames() - 5 * ms10, 5 * ms10), 1.0) << "played once, not looped";
    burst->GetRefCount(&refs);
    EXPECT_EQ(refs, 1) << "the module let the purge go once it had played";
}

// The turbo's spool whines in its band at the lower of its volume and its charge (pSI, word 2),
// silent at no charge, for as long as the game holds it; a blow-off (id 1) bursts once in its own
// band, the module holding the instance until the burst is over and then letting it go, as the
// game waits for.
TEST_F(CitySoundBanks, TurboSpoolFollowsItsChargeAndItsBlowoffBurstsOnce)
{
    ASSERT_GT(Add(testsupport::CityTurboBank()), 0);
    const size_t ms10 = CitySound::kSampleRate / 100;
    const auto spoolBand = [](const testsupport::WavSignal &s)
    { return std::sqrt(testsupport::BandEnergy(s, 0, s.Frames(), CitySound::kTurboSpoolHz - 200.0,
                                               CitySound::kTurboSpoolHz + 200.0)); };
    constexpr int kIdWord = 0, kVolWord = 1, kPsiWord = 2;
    std::vector<int32_t> spool(6, 0);
    spool[kVolWord] = 32767;
    spool[kPsiWord] = 1024;
    Plexo::Class *whine = Make(Plexo::FX_TURBO_01Id, spool);
    ASSERT_NE(whine, nullptr);
    Listen(10);
    const testsupport::WavSignal full = Signal(Listen(20));
    EXPECT_GT(spoolBand(full), 1200.0);
    EXPECT_GT(testsupport::BandEnergy(full, 0, full.Frames(), CitySound::kTurboSpoolHz - 200.0,
                                      CitySound::kTurboSpoolHz + 200.0),
              20.0 * testsupport::BandEnergy(full, 0, full.Frames(), 200.0, 6000.0))
        << "the whine's energy is in its band, clear of the engines, tyres and music";
    spool[kPsiWord] = 256;
    Send(whine, spool);
    Listen(10);
    EXPECT_NEAR(spoolBand(Signal(Listen(20))) / spoolBand(full), 0.25, 0.05) << "at a quarter charge";
    spool[kPsiWord] = 1024;
    spool[kVolWord] = 32767 / 2;
    Send(whine, spool);
    Listen(10);
    EXPECT_NEAR(spoolBand(Signal(Listen(20))) / spoolBand(full), 0.5, 0.05) << "at half its volume";
    spool[kPsiWord] = 0;
    Send(whine, spool);
    Listen(10);
    const testsupport::WavSignal none = Signal(Listen(20));
    EXPECT_LT(testsupport::Rms(none, 0, none.Frames()), 1.0) << "silent without charge";
    int refs = 0;
    whine->GetRefCount(&refs);
    EXPECT_GT(refs, 1) << "the spool held while the game holds it";

    // As the game makes it: at no volume, which its first update then sets.
    std::vector<int32_t> blowoff(6, 0);
    blowoff[kIdWord] = 1;
    Plexo::Class *burst = Make(Plexo::FX_TURBO_01Id, blowoff);
    ASSERT_NE(burst, nullptr);
    Listen(1);
    blowoff[kVolWord] = 32767;
    Send(burst, blowoff);
    burst->GetRefCount(&refs);
    EXPECT_GT(refs, 1) << "held while it bursts";
    const testsupport::WavSignal b = Signal(Listen(2 * CitySound::kTurboBlowoffMs / 5));
    EXPECT_GT(std::sqrt(testsupport::BandEnergy(b, 0, 5 * ms10, CitySound::kTurboBlowoffLowHz,
                                                CitySound::kTurboBlowoffHighHz)),
              1200.0);
    EXPECT_LT(testsupport::BandEnergy(b, 0, 5 * ms10, CitySound::kTurboSpoolHz - 200.0, CitySound::kTurboSpoolHz + 200.0),
              testsupport::BandEnergy(b, 0, 5 * ms10, CitySound::kTurboBlowoffLowHz, CitySound::kTurboBlowoffHighHz) /
                  20.0)
        << "no whine from a blow-off";
    EXPECT_LT(testsupport::Rms(b, b.Frames() - 5 * ms10, 5 * ms10), 1.0) << "played once, not looped";
    burst->GetRefCount(&refs);
    EXPECT_EQ(refs, 1) << "the module let the blow-off go once it had played";
}

// Every car with a sound state plays the first car's turbo, so each of the two players' and the
// four AI racers' cars holds a spool for the whole race: the module still plays each car's
// blow-off beside them (the game lets a blow-off go once the module holds it no more).
TEST_F(CitySoundBanks, TurboBlowoffsPlayBesideEveryCarsSpool)
{
    ASSERT_GT(Add(testsupport::CityTurboBank()), 0);
    constexpr int kCars = 2 + 4;
    constexpr int kIdWord = 0;
    for (int car = 0; car < kCars; ++car)
        ASSERT_NE(Make(Plexo::FX_TURBO_01Id, std::vector<int32_t>(6, 0)), nullptr);
    Listen(1);
    for (int car = 0; car < kCars; ++car)
    {
        std::vector<int32_t> blowoff(6, 0);
        blowoff[kIdWord] = 1;
        Plexo::Class *burst = Make(Plexo::FX_TURBO_01Id, blowoff);
        ASSERT_NE(burst, nullptr);
        int refs = 0;
        burst->GetRefCount(&refs);
        EXPECT_GT(refs, 1) << "car " << car << "'s blow-off played by the module";
    }
}
} // namespace city_sound_banks_test
