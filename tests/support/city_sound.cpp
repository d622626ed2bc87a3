#include "support/city_sound.h"

#include "audio/mix_map.h"
#include "audio/mix_shape.h"
#include "audio/plexo_handles.h"
#include "audio/snd_base.h"
#include "audio/sound_control.h"
#include "sfx/carsfx_engine.h"
#include "sfx/carsfx_nitrous.h"
#include "sfx/carsfx_siren.h"
#include "sfx/carsfx_skids.h"
#include "sfx/carsfx_turbo.h"
#include "sfx/sfxctl.h"
#include "sfx/sfxctl_mastervol.h"
#include "sfx/sfxobj_collision.h"
#include "support/abk_writer.h"
#include "support/audio_data_writer.h"
#include "support/bank_writer.h"
#include "support/car_damage_writer.h"
#include "support/city_cars.h"
#include "support/city_music.h"
#include "support/city_volume_mix.h"
#include "support/engine_cycle_writer.h"
#include "support/mix_map_writer.h"
#include "support/stitch_writer.h"
#include "support/vault_once.h"

#include <cmath>
#include <utility>

namespace testsupport
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr int kUnityPitch = 4096; // a player's pitch input that plays a sample as recorded
constexpr int kFullVolume = 32767;
constexpr int kSilentLevel = -10000; // hundredths of a dB

// Node kinds of the module runtime.
enum NodeKind
{
    kClassDestructor = 0,
    kDestroy = 4,
    kScale = 21,
    kSubtract = 23,
    kPlayer = 27,
    kOscillator = 28,
    kMin2 = 33,
    kMax2 = 34,
    kAdd2 = 36,
};
// A stitch sample's member data: type, iD, vol, pitch, az, offset and four filter words.
constexpr uint32_t kStitchMemberWords = 10, kStitchVolWord = 2;
// Player input types.
constexpr int kInputPitch = 0, kInputVolume = 2;
constexpr uint8_t kTriangle = 3;

// The event systems in the game's numbering, each with the classes it publishes.
struct EventSystem
{
    const char *name;
    std::vector<const Plexo::InterfaceId *> classes;
    std::vector<const Plexo::InterfaceId *> functions;
};

const std::vector<EventSystem> &EventSystems()
{
    using namespace Plexo;
    static const std::vector<EventSystem> kSystems = {
        {"MAIN",
         {&FX_NITROUSId, &FX_PURGEId, &FX_SHIFTING_01Id, &FX_SPARKCHATTERId, &FX_SKIDId, &FX_HydraulicId,
          &FX_HelicopterId, &FX_Hydr_BounceId, &FX_CameraId, &FX_UVESId, &FX_RadarId, &FX_ScrapeId, &FX_ROADNOISEId,
          &FX_ROADNOISE_TRANSId, &FX_MAIN_MEMId, &FX_TRAFFICId, &FX_TRUCK_FXId},
         {}},
        {"FE", {&PlayCommonSampleId, &PlayFrontEndSampleId, &PlayFrontEndSample_RSId, &FEDriveOnId}, {}},
        {"ENGINE",
         {&CARId, &CAR_SWTNId, &CAR_WHINEId, &CAR_TRANNYId, &CAR_SputterId, &CAR_SputOutputId},
         {&Sputter_MessageId}},
        {"TURBO", {&FX_TURBO_01Id}, {}},
        {"ENVIRO", {&FX_WeatherId, &ENV_STATICId, &FX_WINDId, &FX_WIND_WeatherId}, {}},
        {"STITCH", {&SORQ_StichCollisionId, &SORQ_StichWooshId, &SORQ_StichStaticId}, {}},
        {"SIRENS", {&SIRENId, &SIREN_BEDId}, {}},
    };
    return kSystems;
}

std::vector<PlexoEntry> Entries(const std::vector<const Plexo::InterfaceId *> &ids, int16_t systemCrc)
{
    std::vector<PlexoEntry> entries;
    for (const Plexo::InterfaceId *id : ids)
        if (id->systemCrc == systemCrc)
            entries.push_back({id->pString, static_cast<uint16_t>(id->interfaceCrc)});
    return entries;
}

// One event system's file. The siren's class carries a check value of its own: when it differs
// from its system's, its block is published under it and the siren bed is left out.
std::vector<uint8_t> EventSystemFile(const EventSystem &system)
{
    int16_t crc = Plexo::SoundInterfaceCrc(system.name);
    if (std::string(system.name) == "SIRENS")
        crc = Plexo::SIRENId.systemCrc;
    return WriteEventSystemFile(static_cast<uint16_t>(crc), Entries(system.classes, crc),
                                Entries(system.functions, crc));
}

// ---- samples ----

// A sample looped whole: its loop holds whole cycles of every tone in it, so it joins cleanly.
SndSample Looped(std::vector<int16_t> wave)
{
    SndSample s;
    s.rate = CitySound::kSampleRate;
    s.sustainstart = 0;
    s.sustainend = static_cast<int>(wave.size()) - 1;
    s.channels.push_back(std::move(wave));
    return s;
}

// The engine recording: its tone and a quieter second harmonic, 25 ms (10 cycles): short, as
// every byte of the banks lengthens the race's load.
std::vector<int16_t> EngineWave(double level)
{
    const int n = CitySound::kSampleRate / 40;
    std::vector<int16_t> wave(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const double t = 2.0 * kPi * CitySound::kEngineToneHz * i / CitySound::kSampleRate;
        wave[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(level * (9000.0 * std::sin(t) + 3000.0 * std::sin(2 * t))));
    }
    return wave;
}

// A pure tone of hz for frames samples.
std::vector<int16_t> Tone(double hz, int frames, double amplitude)
{
    std::vector<int16_t> wave(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        wave[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * kPi * hz * i / CitySound::kSampleRate)));
    return wave;
}

// Noise from a fixed generator, so the disc is the same every time.
class Noise
{
  public:
    double Next()
    {
        mState = mState * 1664525u + 1013904223u;
        return static_cast<double>(mState >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
    }

  private:
    uint32_t mState = 0x5EED;
};

// Noise through a band pass between lowHz and highHz, peaking at amplitude: a sum of the band's
// cosines of random phase, each a whole number of cycles in the loop, so the loop joins.
std::vector<int16_t> BandNoiseLoop(double lowHz, double highHz, double amplitude)
{
    const int n = CitySound::kSampleRate / 20; // 50 ms: partials every 20 Hz
    const double step = static_cast<double>(CitySound::kSampleRate) / n;
    std::vector<double> sum(static_cast<size_t>(n), 0.0);
    Noise noise;
    for (double hz = lowHz; hz <= highHz; hz += step * 2)
    {
        const double phase = kPi * noise.Next();
        for (int i = 0; i < n; ++i)
            sum[static_cast<size_t>(i)] += std::cos(2.0 * kPi * hz * i / CitySound::kSampleRate + phase);
    }
    double peak = 0.0;
    for (double v : sum)
        peak = std::max(peak, std::fabs(v));
    std::vector<int16_t> wave(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        wave[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(amplitude * sum[static_cast<size_t>(i)] / peak));
    return wave;
}

// The skid's noise, looped while the tyres slip.
std::vector<int16_t> SkidWave()
{
    return BandNoiseLoop(CitySound::kSkidLowHz, CitySound::kSkidHighHz, 12000.0);
}

// The nitrous hiss: its start, the valve's rush (kNitrousStartMs, from kNitrousRush times the
// hiss's level down to it), then the hiss's loop, whole periods of the band's noise, so that the
// start runs into the loop and the loop into itself without a step.
SndSample NitrousHiss()
{
    const std::vector<int16_t> loop = BandNoiseLoop(CitySound::kNitrousLowHz, CitySound::kNitrousHighHz, 16000.0);
    const int n = static_cast<int>(loop.size());
    const int start = CitySound::kSampleRate * CitySound::kNitrousStartMs / 1000 / n * n;
    const int attack = CitySound::kSampleRate / 200; // 5 ms
    std::vector<int16_t> wave(static_cast<size_t>(start + n));
    for (int i = 0; i < start + n; ++i)
    {
        double gain = 1.0;
        if (i < start)
            gain = std::min(1.0, static_cast<double>(i) / attack) *
                   (1.0 + (CitySound::kNitrousRush - 1.0) * (1.0 - static_cast<double>(i) / start));
        wave[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(gain * loop[static_cast<size_t>(i % n)]));
    }
    SndSample s;
    s.adpcm = true;
    s.rate = CitySound::kSampleRate;
    s.sustainstart = start;
    s.sustainend = start + n - 1;
    s.channels.push_back(std::move(wave));
    return s;
}

// A band's noise at full once, decaying to nothing over ms.
SndSample NoiseBurst(double lowHz, double highHz, int ms)
{
    const std::vector<int16_t> loop = BandNoiseLoop(lowHz, highHz, 24000.0);
    const int frames = CitySound::kSampleRate * ms / 1000;
    std::vector<int16_t> wave(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        wave[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(loop[static_cast<size_t>(i) % loop.size()] * std::exp(-5.0 * i / frames)));
    SndSample s;
    s.adpcm = true;
    s.rate = CitySound::kSampleRate;
    s.channels.push_back(std::move(wave));
    return s;
}

// The purge: the nitrous's band at full once, decaying over kPurgeMs.
SndSample PurgeBurst()
{
    return NoiseBurst(CitySound::kNitrousLowHz, CitySound::kNitrousHighHz, CitySound::kPurgeMs);
}

// The turbo's spool whine: 64 samples of its tone, whole cycles (15 at 32 kHz), so the loop joins.
SndSample TurboSpool()
{
    constexpr int kFrames = 64;
    SndSample s = Looped(Tone(CitySound::kTurboSpoolHz, kFrames, 12000.0));
    s.adpcm = true;
    return s;
}

// The impact: broadband noise decaying to nothing, played once.
std::vector<int16_t> ImpactWave()
{
    const int n = CitySound::kSampleRate * CitySound::kImpactMs / 1000;
    std::vector<int16_t> wave(static_cast<size_t>(n));
    Noise noise;
    for (int i = 0; i < n; ++i)
        wave[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(28000.0 * noise.Next() * std::exp(-5.0 * i / n)));
    return wave;
}

// A sample bank of the samples, sample i played by patch i.
std::vector<uint8_t> PatchBank(const std::vector<SndSample> &samples)
{
    BankWriter w;
    for (const SndSample &sample : samples)
    {
        SndPatch p;
        p.timbres.push_back(SndTimbre().Sample(w.AddSample(sample)));
        w.AddPatch(p);
    }
    return w.Bytes();
}

std::vector<uint8_t> OneSampleBank(const SndSample &sample)
{
    return PatchBank({sample});
}

// ---- modules ----

// A sample group of one bank patch.
std::vector<uint8_t> PatchGroup(int patnum)
{
    BeBlock g;
    g.I32(0, 1).U8(4, 0).U8(5, 50).I32(8, patnum).Size(16);
    return g.Bytes();
}

// A module of the class: the class-destructor record at 0, which ends the instance (and so its
// sounds) when the game releases it, and the class data's first words at kData on. Build()
// closes its program with the destroy record after the calls the caller added.
class ModuleBuilder
{
  public:
    static constexpr uint32_t kData = 40; // the first word of the class data

    ModuleBuilder(const Plexo::InterfaceId &id, uint32_t words)
    {
        m.klass = AbkInterface{id.pString, id.systemCrc, id.interfaceCrc, 1};
        m.classDestructor = true;
        mAt = 20;
        if (words > 0)
        {
            m.classData = true;
            m.templ.U8(mAt + 16, words);
            mAt += 20 + 4 * words;
        }
        m.templ.Size(mAt);
        m.calls = {{kClassDestructor, 0, {}}};
    }
    // A record of size bytes; its offset.
    uint32_t Field(uint32_t size = 4)
    {
        const uint32_t at = mAt;
        mAt += size;
        m.templ.Size(mAt);
        return at;
    }
    uint32_t Constant(int32_t value)
    {
        const uint32_t at = Field();
        m.templ.I32(at, value);
        return at;
    }
    // A call; the index of its output.
    uint32_t Call(int kind, uint32_t record, std::vector<AbkWire> wires = {})
    {
        m.calls.push_back({kind, record, std::move(wires)});
        return static_cast<uint32_t>(m.calls.size() - 1);
    }
    // A player of the group, started on the module's first tick, with its inputs (type, value at
    // start), input i set each tick from sources[i] when there is one; played while the output
    // play is 1 when given.
    uint32_t Player(int group, const std::vector<std::pair<int, int32_t>> &inputs, const std::vector<AbkWire> &sources,
                    int play = -1)
    {
        const uint32_t rec = Field(28 + 12 * static_cast<uint32_t>(inputs.size()));
        m.templ.I32(rec + 8, -1).U8(rec + 14, static_cast<uint32_t>(inputs.size())).U8(rec + 16, 0xFF);
        std::vector<AbkWire> wires = {play >= 0 ? AbkWire{rec + 24, static_cast<uint32_t>(play)}
                                                : AbkWire{rec + 24, Constant(1), true}};
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            const uint32_t at = rec + 28 + 12 * static_cast<uint32_t>(i);
            m.templ.U8(at, static_cast<uint32_t>(inputs[i].first)).I32(at + 8, inputs[i].second);
            if (i < sources.size())
                wires.push_back({at + 8, sources[i].src, sources[i].field});
        }
        m.statics.push_back({rec + 4, group});
        m.players.push_back(rec);
        return Call(kPlayer, rec, std::move(wires));
    }
    BeBlock &Template() { return m.templ; }

    // Ends the instance when the game releases it, or (end given) once output end is non-zero.
    // A sound the game lets go of at once plays out: its instance ends only with output end.
    AbkModule Build(int end = -1, bool endsOnRelease = true)
    {
        uint32_t trigger = 0;
        if (end >= 0 && !endsOnRelease)
            trigger = static_cast<uint32_t>(end);
        else if (end >= 0)
        {
            const uint32_t either = Field(8);
            trigger = Call(kMax2, either, {{either, 0}, {either + 4, static_cast<uint32_t>(end)}});
        }
        const uint32_t destroy = Field(16);
        m.destroyoffset = destroy;
        Call(kDestroy, destroy, {{destroy + 12, trigger}});
        return m;
    }

  private:
    AbkModule m;
    uint32_t mAt = 0;
};

// The engine "CAR": the class data's RPM (word 1, the engine description's value, the engine's RPM
// over kEngineRPMPerHz) scaled onto the pitch of the looped tone, so that it sounds at the engine's
// RPM / rpmPerHz, at the engine's volume (word 4, an attenuation from 0 at full
// down to -32767). Every engine bank's module makes an instance for each car; only the one of the
// car's class (word 0) plays.
AbkWriter EngineBank(int carClass, float rpmPerHz, double level)
{
    AbkWriter w;
    w.sfxbank = OneSampleBank(Looped(EngineWave(level)));
    const int group = w.AddStatic(PatchGroup(0));
    constexpr uint32_t kCarWords = 5, kEngineVolWord = 4; // car_class, rPM, tRQ_ENG, tORQUE, vOL_ENG
    ModuleBuilder m(Plexo::CARId, kCarWords);
    const uint32_t lift = m.Field(8);
    m.Template().I32(lift + 4, kFullVolume);
    const uint32_t volume = m.Call(kAdd2, lift, {{lift, ModuleBuilder::kData + 4 * kEngineVolWord, true}});
    const uint32_t scale = m.Field(12);
    m.Template().U8(scale, 1).F32(scale + 4, kUnityPitch * CitySound::kEngineRPMPerHz /
                                                   (rpmPerHz * CitySound::kEngineToneHz));
    const uint32_t pitch = m.Call(kScale, scale, {{scale + 8, ModuleBuilder::kData + 4, true}});
    // Plays while 1 - min(|class - carClass|, 1).
    const uint32_t ours = m.Constant(carClass), one = m.Constant(1);
    const uint32_t up = m.Field(8), down = m.Field(8), apart = m.Field(8), capped = m.Field(8), same = m.Field(8);
    const uint32_t d1 = m.Call(kSubtract, up, {{up, ModuleBuilder::kData, true}, {up + 4, ours, true}});
    const uint32_t d2 = m.Call(kSubtract, down, {{down, ours, true}, {down + 4, ModuleBuilder::kData, true}});
    const uint32_t d = m.Call(kMax2, apart, {{apart, d1}, {apart + 4, d2}});
    const uint32_t c = m.Call(kMin2, capped, {{capped, d}, {capped + 4, one, true}});
    const uint32_t play = m.Call(kSubtract, same, {{same, one, true}, {same + 4, c}});
    m.Player(group, {{kInputPitch, kUnityPitch}, {kInputVolume, 0}}, {{0, pitch}, {0, volume}}, play);
    w.modules.push_back(m.Build());
    return w;
}

// The siren "SIREN": a triangle oscillator sweeping the pitch of a tone between the two
// frequencies, one period up and down, at the volume the game gives (member data word 0).
AbkWriter SirenBank()
{
    AbkWriter w;
    const double mid = (CitySound::kSirenLowHz + CitySound::kSirenHighHz) / 2.0;
    w.sfxbank = OneSampleBank(Looped(Tone(mid, CitySound::kSampleRate / 40, 12000.0)));
    const int group = w.AddStatic(PatchGroup(0));
    constexpr uint32_t kSirenWords = 1; // vOL
    ModuleBuilder m(Plexo::SIRENId, kSirenWords);
    const int32_t low = static_cast<int32_t>(std::lround(kUnityPitch * CitySound::kSirenLowHz / mid));
    const int32_t high = static_cast<int32_t>(std::lround(kUnityPitch * CitySound::kSirenHighHz / mid));
    const uint32_t osc = m.Field(16), add = m.Field(8);
    m.Template()
        .U8(osc, kTriangle)
        .F32(osc + 4, 0.0f)
        .I32(osc + 8, CitySound::kSirenPeriodMs)
        .I32(osc + 12, high - low);
    m.Template().I32(add + 4, low);
    const uint32_t sweep = m.Call(kOscillator, osc);
    const uint32_t pitch = m.Call(kAdd2, add, {{add, sweep}});
    m.Player(group, {{kInputPitch, low}, {kInputVolume, 0}}, {{0, pitch}, {0, ModuleBuilder::kData, true}});
    w.modules.push_back(m.Build());
    return w;
}

// A one-shot: the sample once at the volume the game gives (member data word volWord), the
// instance ended with it. The game releases a menu sound as soon as it has made it, so that one
// plays out; one the game holds and stops (the rap sheet's, the purge) ends when released too.
// words: the class's member data words (a menu sound's: id, volume, pitch, azimuth).
AbkModule OneShotModule(const Plexo::InterfaceId &id, int group, bool playsOut, uint32_t words = 4,
                        uint32_t volWord = 1)
{
    ModuleBuilder m(id, words);
    const uint32_t playing = m.Player(group, {{kInputVolume, 0}}, {{0, ModuleBuilder::kData + 4 * volWord, true}});
    const uint32_t one = m.Constant(1), over = m.Field(8);
    const uint32_t ended = m.Call(kSubtract, over, {{over, one, true}, {over + 4, playing}});
    return m.Build(static_cast<int>(ended), !playsOut);
}

// The turbo "FX_TURBO_01": an instance of id 0 (word 0) is the spool, the whine (group spool)
// looped at the lower of the volume the game gives (word 1) and its charge (word 2, pSI, 0 to
// 1024, onto the full range), so it rises with the boost, until the game lets it go; one of id 1
// to 3 a blow-off, the burst (group blowoff) once at its volume, the instance ended with it (the
// game lets a blow-off go as soon as it has made it, and waits for the module to end it).
AbkModule TurboModule(int spool, int blowoff)
{
    constexpr uint32_t kTurboWords = 6, kTurboVolWord = 1, kTurboPsiWord = 2; // id, volume, pSI, azimuth, rotation, rPM
    constexpr float kFullPsi = 1024.0f;
    ModuleBuilder m(Plexo::FX_TURBO_01Id, kTurboWords);
    const uint32_t one = m.Constant(1);
    // A blow-off while min(id, 1), the spool while 1 - that.
    const uint32_t capped = m.Field(8), rest = m.Field(8);
    const uint32_t isBlowoff = m.Call(kMin2, capped, {{capped, ModuleBuilder::kData, true}, {capped + 4, one, true}});
    const uint32_t isSpool = m.Call(kSubtract, rest, {{rest, one, true}, {rest + 4, isBlowoff}});
    const AbkWire volume{0, ModuleBuilder::kData + 4 * kTurboVolWord, true};
    const uint32_t scale = m.Field(12);
    m.Template().U8(scale, 1).F32(scale + 4, kFullVolume / kFullPsi);
    const uint32_t charge = m.Call(kScale, scale, {{scale + 8, ModuleBuilder::kData + 4 * kTurboPsiWord, true}});
    const uint32_t lower = m.Field(8);
    const uint32_t spoolVolume = m.Call(kMin2, lower, {{lower, volume.src, true}, {lower + 4, charge}});
    m.Player(spool, {{kInputVolume, 0}}, {{0, spoolVolume}}, static_cast<int>(isSpool));
    // The game makes a blow-off at no volume and gives it its volume after: it starts with that.
    const uint32_t audible = m.Field(8), go = m.Field(8);
    const uint32_t given = m.Call(kMin2, audible, {{audible, volume.src, true}, {audible + 4, one, true}});
    const uint32_t start = m.Call(kMin2, go, {{go, isBlowoff}, {go + 4, given}});
    const uint32_t playing = m.Player(blowoff, {{kInputVolume, 0}}, {volume}, static_cast<int>(start));
    // The module holds the instance until it ends: a blow-off once its burst is over (min(started,
    // 1 - playing)), which the game waits for; the spool, or a blow-off the game has silenced,
    // once the game lets it go (output 0).
    const uint32_t over = m.Field(8), done = m.Field(8), silent = m.Field(8), let = m.Field(8), either = m.Field(8);
    const uint32_t played = m.Call(kSubtract, over, {{over, one, true}, {over + 4, playing}});
    const uint32_t burstOver = m.Call(kMin2, done, {{done, start}, {done + 4, played}});
    const uint32_t unheard = m.Call(kSubtract, silent, {{silent, one, true}, {silent + 4, start}});
    const uint32_t letGo = m.Call(kMin2, let, {{let, unheard}, {let + 4, 0}});
    const uint32_t ended = m.Call(kMax2, either, {{either, burstOver}, {either + 4, letGo}});
    AbkModule module = m.Build(static_cast<int>(ended), false);
    // A blow-off made while the racers' spools fill the module would get no sound of its own.
    module.maxinstances = CitySound::kTurboInstances;
    return module;
}

// "CITY_SKID.abk", the player car's effects: the skid "FX_SKID" (patch 0), the band-limited noise
// at the louder of the forward and sideways slip volumes the game sends (words 0 and 1); the
// nitrous "FX_NITROUS" (patch 1), the hiss from its start into its loop at the volume the game
// gives (word 1, nIT_volume), ended when the game asks it to stop (word 3, nIT_STOP) or lets it
// go; and its purge "FX_PURGE" (patch 2), the burst once at its volume (word 0, pURGE_volume).
// The nitrous shares the bank that every race's load reads already: a bank of its own would be
// one more file the load reads, which holds the race's start back; its samples are ADPCM, as the
// bank's download takes longer with every byte.
AbkWriter SkidBank()
{
    constexpr uint32_t kSkidWords = 2;
    constexpr uint32_t kNitrousWords = 9, kNitrousVolWord = 1, kNitrousStopWord = 3;
    constexpr uint32_t kPurgeWords = 8, kPurgeVolWord = 0;
    AbkWriter w;
    w.sfxbank = PatchBank({Looped(SkidWave()), NitrousHiss(), PurgeBurst()});
    ModuleBuilder skid(Plexo::FX_SKIDId, kSkidWords);
    const uint32_t louder = skid.Field(8);
    const uint32_t volume =
        skid.Call(kMax2, louder, {{louder, ModuleBuilder::kData, true}, {louder + 4, ModuleBuilder::kData + 4, true}});
    skid.Player(w.AddStatic(PatchGroup(0)), {{kInputVolume, 0}}, {{0, volume}});
    w.modules.push_back(skid.Build());

    ModuleBuilder hiss(Plexo::FX_NITROUSId, kNitrousWords);
    hiss.Player(w.AddStatic(PatchGroup(1)), {{kInputVolume, 0}},
                {{0, ModuleBuilder::kData + 4 * kNitrousVolWord, true}});
    const uint32_t asked = hiss.Field(8); // max(nIT_STOP, 0): the stop word as an output
    const uint32_t stop = hiss.Call(kMax2, asked, {{asked, ModuleBuilder::kData + 4 * kNitrousStopWord, true}});
    w.modules.push_back(hiss.Build(static_cast<int>(stop)));
    w.modules.push_back(
        OneShotModule(Plexo::FX_PURGEId, w.AddStatic(PatchGroup(2)), false, kPurgeWords, kPurgeVolWord));
    return w;
}

// "CITY_TURBO.abk", the turbo's bank, which a car with the turbo fitted loads (its description
// names it): the spool (patch 0) and the blow-off (patch 1) of "FX_TURBO_01". The turbo makes its
// spool as soon as its own bank is in, so its class cannot wait in a bank another object loads.
AbkWriter TurboBank()
{
    AbkWriter w;
    w.sfxbank = PatchBank({TurboSpool(), NoiseBurst(CitySound::kTurboBlowoffLowHz, CitySound::kTurboBlowoffHighHz,
                                                    CitySound::kTurboBlowoffMs)});
    w.modules.push_back(TurboModule(w.AddStatic(PatchGroup(0)), w.AddStatic(PatchGroup(1))));
    return w;
}

// The collision "SORQ_StichCollision": the burst once when it is made, at the volume of the
// stitch's sample (its member data's word 2), the instance ended with it. The member data's client
// holds the instance while it plays, as the stitches' samples expect of a sound that plays.
AbkWriter ImpactBank()
{
    AbkWriter w;
    SndSample burst;
    burst.rate = CitySound::kSampleRate;
    burst.channels.push_back(ImpactWave());
    w.sfxbank = OneSampleBank(burst);
    const int group = w.AddStatic(PatchGroup(0));
    ModuleBuilder m(Plexo::SORQ_StichCollisionId, kStitchMemberWords);
    const uint32_t playing =
        m.Player(group, {{kInputVolume, 0}}, {{0, ModuleBuilder::kData + 4 * kStitchVolWord, true}});
    const uint32_t one = m.Constant(1), over = m.Field(8);
    const uint32_t ended = m.Call(kSubtract, over, {{over, one, true}, {over + 4, playing}});
    w.modules.push_back(m.Build(static_cast<int>(ended)));
    return w;
}

// A short tone at hz, fading out over the menu sound's length.
SndSample MenuBlip(double hz)
{
    const int n = CitySound::kSampleRate * CitySound::kMenuSoundMs / 1000;
    std::vector<int16_t> wave = Tone(hz, n, 20000.0);
    for (int i = 0; i < n; ++i)
        wave[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(wave[static_cast<size_t>(i)] * std::exp(-3.0 * i / n)));
    SndSample s;
    s.rate = CitySound::kSampleRate;
    s.channels.push_back(std::move(wave));
    return s;
}

// The camera's shutter: its clicks, each a high tone decaying over kShutterClickMs, above every
// other sound of the city.
SndSample ShutterClicks()
{
    const int click = CitySound::kSampleRate * CitySound::kShutterClickMs / 1000;
    const int apart = CitySound::kSampleRate * CitySound::kShutterApartMs / 1000;
    const int n = static_cast<int>(CitySound::kShutterClickHz.size());
    std::vector<int16_t> wave(static_cast<size_t>((n - 1) * apart + click), 0);
    for (int c = 0; c < n; ++c)
    {
        std::vector<int16_t> tone = Tone(CitySound::kShutterClickHz[static_cast<size_t>(c)], click, 20000.0);
        for (int i = 0; i < click; ++i)
            wave[static_cast<size_t>(c * apart + i)] =
                static_cast<int16_t>(std::lround(tone[static_cast<size_t>(i)] * std::exp(-4.0 * i / click)));
    }
    SndSample s;
    s.rate = CitySound::kSampleRate;
    s.channels.push_back(std::move(wave));
    return s;
}

// "FE_COMMON.abk": the common interface sounds, in the front end and in game (patch 0), and the
// photo finish's camera shot (patch 1), whose class has the camera's eight member words.
AbkWriter CommonSoundBank()
{
    constexpr uint32_t kCameraMemberWords = 8;
    AbkWriter w;
    w.sfxbank = PatchBank({MenuBlip(CitySound::kMenuCommonHz), ShutterClicks()});
    w.modules.push_back(OneShotModule(Plexo::PlayCommonSampleId, w.AddStatic(PatchGroup(0)), true));
    w.modules.push_back(OneShotModule(Plexo::FX_CameraId, w.AddStatic(PatchGroup(1)), true, kCameraMemberWords));
    return w;
}

// "FE_MAIN.abk": the front end's own sounds and the rap sheet's.
AbkWriter FrontEndSoundBank()
{
    AbkWriter w;
    w.sfxbank = OneSampleBank(MenuBlip(CitySound::kMenuFrontEndHz));
    const int group = w.AddStatic(PatchGroup(0));
    w.modules.push_back(OneShotModule(Plexo::PlayFrontEndSampleId, group, true));
    w.modules.push_back(OneShotModule(Plexo::PlayFrontEndSample_RSId, group, false));
    return w;
}

// ---- mix map ----

// The sound categories the sound control states suppress (the pause menu, the photo finish, the
// screens over the race): the game-state controller publishes each as a word, 0x7FFF while it is
// suppressed. An envelope of the main state follows each word, holding its category down to
// silence while the word is set, fading it out over kFadeOutFrames when it sets and back in over
// kFadeInFrames when it clears (through the equal-power curve, whose level in dB leaves and
// reaches full gently); each channel of the category takes the envelope's level as an input. The front end's own sounds
// (the menu sounds) are left out: they sound over the pause.
constexpr int kFadeOutFrames = 6, kFadeInFrames = 15;
enum CategoryFade
{
    kPlayerCarFade,
    kAICarFade,
    kSfxFade,
};
constexpr int kFadedCategories[] = {SFX_STATE_PLAYER_CAR, SFX_STATE_AI_CAR, SFX_STATE_SFX}; // by CategoryFade

void AddCategoryFades(MixMapWriter &map)
{
    for (int category : kFadedCategories)
        map.State(eMM_MAIN).events.emplace_back(DMENV_ATR, kSilentLevel,
                                                SfxCtlID(eMM_MAIN, SFXCTL_GAME_STATE, category), kFadeOutFrames,
                                                SHAPE_DWN_EQPWR, 0, kFadeInFrames, SHAPE_DWN_EQPWR);
}

int Fade(CategoryFade fade)
{
    return EventID(eMM_MAIN, fade);
}

// A master channel at unity writing one level to the halfwords of the object's input block.
MasterMixDesc UnityChannel(int state, int object, const std::vector<int> &halfwords, std::vector<int> inputs = {})
{
    std::vector<PresetEntryDesc> presets;
    for (int h : halfwords)
        presets.emplace_back(h);
    return MasterMixDesc(state, 0, SfxID(state, object, 0), std::move(inputs), DMX_VOL, std::move(presets));
}

// The player's car: the synthesised engine at full volume, the skid at the level of the slip the
// skid object publishes (its word 3, the larger of the forward and sideways slip, Q15), read
// through a linear curve onto the full range of levels, so that no slip is silence, and the
// nitrous's hiss and purge and the turbo's spool and blow-offs at full under the effects volume.
void AddPlayerCarMix(MixMapWriter &map)
{
    MixStateDesc &car = map.State(eMM_PLAYERCAR);
    car.masterMix.push_back(UnityChannel(eMM_PLAYERCAR, eCARSFX_SINGLE_MANDOLO,
                                         {eENGINE_IN_ENGINE_VOL, eENGINE_IN_SYNTH_VOL, eENGINE_IN_TRANNY_VOL},
                                         {Fade(kPlayerCarFade), CityOptionVolume(eCTLOUT_ENGINE_VOL)}));
    car.mixCtls.emplace_back(SfxID(eMM_PLAYERCAR, eCARSFX_SKIDS, 3, SHAPE_UP_LINEAR), kSilentLevel);
    car.masterMix.push_back(
        UnityChannel(eMM_PLAYERCAR, eCARSFX_SKIDS, {eVOL_SKIDS_LEFT_FWD, eVOL_SKIDS_LEFT_BACK, eVOL_SKIDS_LEFT_SIDE},
                     {MixCtlID(eMM_PLAYERCAR, 0), Fade(kPlayerCarFade), CityOptionVolume(eCTLOUT_TIRE_VOL)}));
    car.masterMix.push_back(UnityChannel(eMM_PLAYERCAR, eCARSFX_NITRO, {eVOL_NITROUS_MAIN, eVOL_NITROUS_PURGE},
                                         {Fade(kPlayerCarFade), CityOptionVolume(eCTLOUT_SFX_VOL)}));
    car.masterMix.push_back(UnityChannel(eMM_PLAYERCAR, eCARSFX_TURBOS,
                                         {eVOL_TURBO_SPOOLING, eVOL_TURBO_BLOWOFF1, eVOL_TURBO_BLOWOFF2},
                                         {Fade(kPlayerCarFade), CityOptionVolume(eCTLOUT_SFX_VOL)}));
}

// The rivals' and the cops' engines at full volume, under the car volume as the player's is, and
// the cops' siren, an effect.
void AddOtherCarsMix(MixMapWriter &map)
{
    for (int state : {eMM_AIRACECAR, eMM_COPCAR})
        map.State(state).masterMix.push_back(UnityChannel(state, eCARSFX_SORQ_ENGINE, {eENGINE_IN_ENGINE_VOL},
                                                          {Fade(kAICarFade), CityOptionVolume(eCTLOUT_ENGINE_VOL)}));
    map.State(eMM_COPCAR)
        .masterMix.push_back(UnityChannel(eMM_COPCAR, eCARSFX_SIREN, {eVOL_SIREN_MAIN},
                                          {Fade(kAICarFade), CityOptionVolume(eCTLOUT_SFX_VOL)}));
}

// The collisions: every impact kind at full volume (each event's own volume still scales it).
void AddCollisionMix(MixMapWriter &map)
{
    std::vector<int> kinds;
    for (int h = eVOL_COLLISION_CAR_FRONT; h <= eVOL_COLLISION_SCRAPE; ++h)
        kinds.push_back(h);
    map.State(eMM_COLLISION)
        .masterMix.push_back(
            UnityChannel(eMM_COLLISION, eCOLSFX_COLLISION, kinds, {Fade(kSfxFade), CityOptionVolume(eCTLOUT_SFX_VOL)}));
}

// The HUD object's levels of the common, front-end and radar sounds at full, and the common
// object's camera shot under the effects volume. The shot is taken as the photo finish's card
// pauses the race's sound, so it follows no category's fade.
void AddMenuSoundMix(MixMapWriter &map)
{
    constexpr int kCommonVol = 1, kFrontEndVol = 2, kRadarVol = 3, kCameraShotVol = 0;
    map.State(eMM_MAIN).masterMix.push_back(
        UnityChannel(eMM_MAIN, SFXOBJ_FEHUD, {kCommonVol, kFrontEndVol, kRadarVol}));
    map.State(eMM_MAIN).masterMix.push_back(
        UnityChannel(eMM_MAIN, SFXOBJ_COMMON, {kCameraShotVol}, {CityOptionVolume(eCTLOUT_SFX_VOL)}));
}

// ---- the player's engine ----

// The recording the granular engine plays: the sweep over the synthesiser's range and past it.
EngineCycleRecording CityEngineRecording()
{
    EngineSweep sweep;
    sweep.sampleRate = CitySound::kEngineCycleRate;
    sweep.lowHz = CitySound::kEngineCycleLowHz;
    sweep.highHz = CitySound::kEngineCycleHighHz;
    sweep.cycles = CitySound::kEngineCycles;
    sweep.segments = CitySound::kEngineSegments;
    sweep.variation = 0.1f;
    return MakeEngineSweep(sweep);
}

// ---- attributes ----

const char *const kFolderEvtSys = "sound/evt_sys/";
const char *const kFolderInGame = "sound/IG_Global/";
const char *const kFolderEngine = "sound/Engine/";
const char *const kFolderSkids = "sound/Skids/";
const char *const kFolderTurbo = "sound/Turbo/";
const char *const kFolderGlobal = "sound/Global/";
const char *const kFolderFrontEnd = "sound/FE/";

// Of the common in-game banks only the collisions' has something the city plays; the others stay
// unnamed, so that the region's load does not wait for banks that hold nothing.
const std::vector<std::string> kStitchBanks = {CitySound::kStitchBank};
const char *const kSkidBanksKey = "SORQ_SkidBanks";

// The hybrid motor's shares of the synthesiser: accelerating at low and high delta RPM, and
// decelerating.
const char *const kSynthMixes[] = {"MANDOLOMix_S_RPM", "MANDOLOMix_L_RPM", "Mandolo_ACL_Neg_S_RPM"};

// A car's hit on a wall: the effect the cars' "OnHitWorld" table links to the buildings' "wall"
// surface, whose sound is the impact below (no visuals); any hit from a walking pace on plays it
// at full strength. A car's hit on another car or any object ("OnHitObject", every surface) has
// an effect and impact of its own, described as a car's, with the same sound.
const char *const kWallHitEffect = "city_wall_hit";
const char *const kWallImpact = "city_wall_impact";
const char *const kObjectHitEffect = "city_object_hit";
const char *const kObjectImpact = "city_object_impact";
constexpr float kWallHitLowSpeed = 0.5f, kWallHitFullSpeed = 1.0f;
// The impact's one strength level plays stitch 0 of the collision stitches, at full volume.
constexpr int kWallStitch = 0;

void AddHitEffect(VaultDesc &db, const char *effect, const char *impact, std::vector<AttribValue> description)
{
    db.Collection("audioimpact", impact)
        .SetArray("DESCRIPTION", std::move(description))
        .SetArray("STITCH_LEVEL_0", {kWallStitch})
        .SetArray("Volumes", {AttribValue::Of(StitchCollisionVol{kFullVolume, kFullVolume, kFullVolume, kFullVolume})});
    db.Collection("effects", effect)
        .Set("EmitterQuadratic", AttribValue::Of(UMath::Vector4{0.0f, 0.0f, 0.0f, 0.0f}))
        .Set("AudioCullDist", 1000.0f)
        .Set("AudioFX_DEFAULT", AttribValue::Ref("audioimpact", impact));
}

void AddWallHit(VaultSchema &schema, VaultDesc &db)
{
    for (const auto &[type, size] : {std::pair<const char *, uint32_t>{"STICH_COLLISION_TYPE", 4},
                                     std::pair<const char *, uint32_t>{"StitchCollisionVol", 8}})
        if (!schema.HasType(type))
            schema.Type(type, size);
    ClassDesc &impact = schema.Class("audioimpact");
    DeclareOnce(impact, "DESCRIPTION", "Attrib::StringKey", true);
    DeclareOnce(impact, "STITCH_LEVEL_0", "STICH_COLLISION_TYPE", true);
    DeclareOnce(impact, "Volumes", "StitchCollisionVol", true);
    ClassDesc &effects = schema.Class("effects");
    DeclareOnce(effects, "EmitterQuadratic", "UMath::Vector4");
    DeclareOnce(effects, "AudioCullDist", "float");
    DeclareOnce(effects, "AudioFX_DEFAULT", "Attrib::RefSpec");
    ExportOnce(db, "audioimpact");
    ExportOnce(db, "effects");
    AddHitEffect(db, kWallHitEffect, kWallImpact,
                 {AttribValue::Key("WALL"), AttribValue::Key("CAR"), AttribValue::Key("FRONT")});
    AddHitEffect(db, kObjectHitEffect, kObjectImpact, {AttribValue::Key("CAR"), AttribValue::Key("SIDE")});
}

// The turbo's sound description: the spool at full, a full charge after about a second of boost
// (the charge gains a hundredth of the engine's torque each frame), leaking away in about as long
// without, and the blow-offs at full; its bank the one string key it holds. The player car's
// induction levels choose it (stock the "default" one: no turbo sound, and no bank to load).
void AddTurboSound(VaultSchema &schema, VaultDesc &db)
{
    ClassDesc &turbo = schema.Class("turbosfx");
    DeclareOnce(turbo, "BankName", "Attrib::StringKey");
    for (const char *field : {"Vol_Spool", "Vol_Blowoff1", "Vol_Blowoff2"})
        DeclareOnce(turbo, field, "int");
    for (const char *field : {"ChargeTime", "Leak_Rate"})
        DeclareOnce(turbo, field, "float");
    ExportOnce(db, "turbosfx");
    db.Collection("turbosfx", "default");
    db.Collection("turbosfx", CitySound::kTurboSound)
        .Set("BankName", AttribValue::Key(CitySound::kTurboBank))
        .Set("Vol_Spool", kFullVolume)
        .Set("ChargeTime", 60.0f)
        .Set("Leak_Rate", 1.0f)
        .Set("Vol_Blowoff1", kFullVolume)
        .Set("Vol_Blowoff2", kFullVolume);
}

void AddEngineAudio(VaultSchema &schema, VaultDesc &db)
{
    ClassDesc &engine = schema.Class("engineaudio");
    if (!schema.HasType("eENGINE_GROUP"))
        schema.Type("eENGINE_GROUP", 4);
    DeclareOnce(engine, "EngType", "eENGINE_GROUP");
    DeclareOnce(engine, "Priority", "float");
    DeclareOnce(engine, "MaybeV8", "bool");
    DeclareOnce(engine, "MinRPM", "float");
    DeclareOnce(engine, "MaxRPM", "float");
    DeclareOnce(engine, "CarID", "int");
    DeclareOnce(engine, "BankName_auxRAM", "Attrib::StringKey");
    DeclareOnce(engine, "BankName_mainRAM", "Attrib::StringKey");
    DeclareOnce(engine, "Filename_MandoloAccel", "Attrib::StringKey");
    for (const char *mix : kSynthMixes)
        DeclareOnce(engine, mix, "float");
    DeclareOnce(engine, "MANDOLOAccelVol", "int");
    ExportOnce(db, "engineaudio");
    float priority = 1.0f;
    for (const CityCarSpec &spec : CityCarSpecs())
    {
        const std::string name = std::string(spec.name) + "_engine";
        const bool player = std::string(spec.name) == kCityPlayerCar;
        // The player's engine first in priority, the rivals after in their order.
        CollectionDesc &c = db.Collection("engineaudio", name.c_str())
                                .Set("EngType", 1)
                                .Set("Priority", priority)
                                .Set("MaybeV8", 0)
                                .Set("CarID", player ? CitySound::kPlayerEngineClass : CitySound::kRivalEngineClass);
        priority -= 0.1f;
        // Whichever car the player drives plays the granular engine, at full volume whether the
        // engine pulls or not: every description maps the audio RPM onto the recording's
        // frequencies, and the rivals' bank reads that value for the racers of its class
        // (EngineBank). The player's class has no bank: its "CAR" plays nothing beside it.
        c.Set("MinRPM", CitySound::kEngineMinHz)
            .Set("MaxRPM", CitySound::kEngineMaxHz)
            .Set("Filename_MandoloAccel", AttribValue::Key(CitySound::kEngineRecording))
            .Set("MANDOLOAccelVol", 32767);
        for (const char *mix : kSynthMixes)
            c.Set(mix, 1.0f);
        if (!player)
            c.Set("BankName_auxRAM", AttribValue::Key(CitySound::kRivalEngineBank))
                .Set("BankName_mainRAM", AttribValue::Key(CitySound::kRivalEngineBank));
    }
}
} // namespace

const std::vector<std::string> &CitySoundEventSystems()
{
    static const std::vector<std::string> kNames = []
    {
        std::vector<std::string> names;
        for (const EventSystem &system : EventSystems())
            names.push_back(std::string(system.name) + ".ebb");
        return names;
    }();
    return kNames;
}

void AddCitySoundAttributes(VaultSchema &schema, VaultDesc &db)
{
    ClassDesc &audio = AddAudioSystemClass(schema);
    DeclareOnce(audio, kSkidBanksKey, "Attrib::StringKey", true);
    ExportOnce(db, "audiosystem");
    AudioSystemDesc sys;
    sys.evtSys = CitySoundEventSystems();
    sys.stitchBanks = kStitchBanks;
    AddCityMusicAttributes(schema, db, &sys);
    AddAudioSystemCollection(db, sys).SetArray(
        kSkidBanksKey, {AttribValue::Key(CitySound::kSkidBank), AttribValue::Key(CitySound::kSkidBank)});
    AddEngineAudio(schema, db);
    AddWallHit(schema, db);
    AddTurboSound(schema, db);
}

std::vector<AttribValue> CityCarHitEffects()
{
    return EffectTableValues({{"wall", kWallHitEffect, kWallHitLowSpeed, kWallHitFullSpeed}});
}

std::vector<AttribValue> CityCarHitObjectEffects()
{
    return EffectTableValues({{"default", kObjectHitEffect, kWallHitLowSpeed, kWallHitFullSpeed}});
}

std::vector<uint8_t> CityStitchContainer()
{
    StitchContainerDesc stitches;
    stitches.stitches.push_back(IndexedStitch(kWallStitch, 0, true)); // a collision stitch, sample 0
    return WriteStitchContainer(stitches);
}

std::vector<uint8_t> CityRivalEngineBank()
{
    return EngineBank(CitySound::kRivalEngineClass, CitySound::kRivalEngineRPMPerHz, CitySound::kRivalEngineLevel)
        .Bytes();
}
std::vector<uint8_t> CitySirenBank()
{
    return SirenBank().Bytes();
}
std::vector<uint8_t> CitySkidBank()
{
    return SkidBank().Bytes();
}
std::vector<uint8_t> CityTurboBank()
{
    return TurboBank().Bytes();
}
std::vector<uint8_t> CityImpactBank()
{
    return ImpactBank().Bytes();
}

void AddCityOptionVolumes(MixMapWriter &map)
{
    // Control i reads word i, so that a word names its control.
    for (int word = eCTLOUT_FE_MUSIC_VOL; word <= eCTLOUT_ENGINE_VOL; ++word)
        map.State(eMM_MAIN).mixCtls.emplace_back(SfxCtlID(eMM_MAIN, SFXCTL_MASTER_VOLUME, word, SHAPE_DWN_LINEAR),
                                                 kSilentLevel);
}

int CityOptionVolume(int word)
{
    return MixCtlID(eMM_MAIN, word);
}

std::vector<uint8_t> CityMixMap()
{
    MixMapWriter map;
    for (void (*part)(MixMapWriter &) : {&AddCityOptionVolumes, &AddCategoryFades, &AddPlayerCarMix, &AddOtherCarsMix,
                                         &AddCollisionMix, &AddMenuSoundMix, &AddCityMusicMix})
        part(map);
    return map.Bytes();
}

std::vector<DiscFile> CitySoundFiles()
{
    std::vector<DiscFile> files;
    const std::vector<EventSystem> &systems = EventSystems();
    for (size_t i = 0; i < systems.size(); ++i)
        files.push_back({kFolderEvtSys + CitySoundEventSystems()[i], EventSystemFile(systems[i])});
    files.push_back({kFolderInGame + kStitchBanks[0], CityImpactBank()});
    files.push_back({std::string(kFolderInGame) + "SIREN_MB.abk", CitySirenBank()});
    files.push_back(
        {std::string(kFolderEngine) + CitySound::kEngineRecording, WriteEngineCycleFile(CityEngineRecording())});
    files.push_back({std::string(kFolderEngine) + CitySound::kRivalEngineBank, CityRivalEngineBank()});
    files.push_back({std::string(kFolderSkids) + CitySound::kSkidBank, CitySkidBank()});
    files.push_back({std::string(kFolderTurbo) + CitySound::kTurboBank, CityTurboBank()});
    files.push_back({std::string(kFolderGlobal) + CitySound::kCommonSoundBank, CommonSoundBank().Bytes()});
    files.push_back({std::string(kFolderFrontEnd) + CitySound::kFrontEndSoundBank, FrontEndSoundBank().Bytes()});
    AddCityMusicFiles(&files);
    const std::vector<uint8_t> map = CityMixMap();
    for (const char *name : {"MAPOUTPUT", "MAPOUTPUTDRG", "MAPOUTPUT2CR", "MAPOUTPUT2DR"})
        files.push_back({std::string("SOUND/MixMaps/") + name + ".mxb", map});
    return files;
}
} // namespace testsupport
