#pragma once
// The sound of the synthesised city, test and demo data in the game's own formats, every sample
// generated:
//   - the "audiosystem" collection "kestrune" (AddCitySoundAttributes): the seven event-system
//     files, the common in-game bank names and the skid banks; an "engineaudio" record per city
//     car ("<car>_engine", the name its vehicle record gives): each names the engine-cycle
//     recording, which the granular engine of the player's car plays, and the rivals' their engine
//     bank as well, which the racers of their class play; the effect and the
//     "audioimpact" of a car's hit on a wall;
//   - the files (CitySoundFiles): the event systems publishing every class the game's sound
//     objects create, each under its system; the module banks implementing the few that sound:
//     the rivals' engine "CAR" (a looped tone whose pitch follows the RPM it is sent), the skid
//     "FX_SKID" (band-limited noise) and, in the same bank, the nitrous "FX_NITROUS" and its purge
//     "FX_PURGE" (a hiss of band-limited noise, its start then its loop, and a decaying burst of
//     it; the nitrous's own bank names stay empty), the collision "SORQ_StichCollision" (a decaying burst), the
//     siren "SIREN" in "sound\IG_Global\SIREN_MB.abk" (a tone swept between two frequencies), the
//     menu sounds "PlayCommonSample" in "sound\Global\FE_COMMON.abk" and "PlayFrontEndSample" and
//     "PlayFrontEndSample_RS" in "sound\FE\FE_MAIN.abk" (a short fading tone each), the photo
//     finish's camera shot "FX_Camera" in FE_COMMON.abk too (two high clicks); the
//     player's recording "CITY_ENG_ACL.mdl" in "sound\Engine\"; the mix maps
//     "SOUND\MixMaps\*.mxb", whose channels route the player's engine, its skid, its nitrous,
//     the collisions, the menu sounds and the camera shot at full level, all but the menu sounds under the
//     options' volumes (support/city_volume_mix.h); and the files of city_music.h (the other
//     common in-game banks, the reverb presets, the music and the speech). Each file the region's
//     load reads delays the race's start.
// The constants say what a measurement of the output can expect.
//
//   testsupport::AddCitySoundAttributes(schema, db);     // with the disc's "db" vault
//   for (const DiscFile &file : testsupport::CitySoundFiles()) ...   // paths below the root
#include "support/quick_race_pack.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
struct CitySound
{
    // The player's engine is heard at the firing frequency of a twelve-cylinder four-stroke engine
    // (six firings a turn): its RPM over kEngineRPMPerHz. Every car's engine description maps the
    // audio RPM range onto the synthesiser's frequencies kEngineMinHz to kEngineMaxHz, which the
    // recording's sweep (kEngineCycleLowHz to kEngineCycleHighHz, past a few margin cycles) covers.
    static constexpr float kEngineRPMPerHz = 10.0f;
    static constexpr float kEngineMinRPM = 1000.0f, kEngineMaxRPM = 10000.0f;
    static constexpr float kEngineMinHz = kEngineMinRPM / kEngineRPMPerHz;
    static constexpr float kEngineMaxHz = kEngineMaxRPM / kEngineRPMPerHz;
    static constexpr int kEngineCycleRate = 22050;
    static constexpr float kEngineCycleLowHz = 90.0f, kEngineCycleHighHz = 1150.0f;
    // Between its jumps back the synthesiser plays up to a packet (11 ms) of the sweep past the
    // frequency asked for, so it sounds sharp by about half the sweep's rise over a packet: at
    // 1000 Hz, 5.5 cycles of 0.26 % each (1.4 %). A real recording rises as slowly.
    static constexpr int kEngineCycles = 1000;
    // Frequency segments of the recording's file: the synthesiser places a frequency linearly
    // within its segment, and the sweep's position grows with the period, not the frequency, so a
    // wide segment at the low end places idle (100 Hz) where the recording plays 96.5 Hz.
    static constexpr int kEngineSegments = 64;
    static constexpr float kEngineToneHz = 400.0f; // the rivals' recorded tone, played at pitch 4096
    // The rivals' engines: six cylinders (three firings a turn), recorded 18 dB quieter, so that
    // the player's engine is the strongest of the race.
    static constexpr float kRivalEngineRPMPerHz = 20.0f;
    static constexpr double kRivalEngineLevel = 0.125;
    // The engines' sound classes ("CarID"): each bank plays the cars of its class.
    static constexpr int kPlayerEngineClass = 1, kRivalEngineClass = 2;
    // The skid: white noise through a band pass, looped while the tyres slip.
    static constexpr float kSkidLowHz = 2500.0f, kSkidHighHz = 4500.0f;
    // The nitrous: the hiss, band-limited noise above the music's tones and below the camera's
    // clicks, rushing in at kNitrousRush times its level and settling over kNitrousStartMs, then
    // looped while the nitrous is held; the purge, a burst of the same band decaying over kPurgeMs.
    static constexpr float kNitrousLowHz = 12800.0f, kNitrousHighHz = 14800.0f;
    static constexpr int kNitrousStartMs = 100;
    static constexpr double kNitrousRush = 1.6;
    static constexpr int kPurgeMs = 200;
    // The turbo: its spool, a whine of kTurboSpoolHz looped while the turbo runs, at the level the
    // game gives for its charge; its blow-off, a burst of band noise (kTurboBlowoffLowHz to
    // kTurboBlowoffHighHz) decaying over kTurboBlowoffMs, each between the skid's band and the
    // nitrous's, clear of the engines, the music and the menus.
    static constexpr float kTurboSpoolHz = 7500.0f;
    static constexpr float kTurboBlowoffLowHz = 9000.0f, kTurboBlowoffHighHz = 10500.0f;
    static constexpr int kTurboBlowoffMs = 150;
    static constexpr const char *kTurboSound = "city_turbo"; // its "turbosfx" description
    static constexpr const char *kTurboBank = "CITY_TURBO.abk"; // in "sound\Turbo\"
    // Every car with a sound state plays the first car's turbo: the two players' and the four AI
    // racers', each a spool and at most one blow-off at a time.
    static constexpr int kTurboInstances = 2 * (2 + 4);
    // The siren: a tone swept up and down between the two frequencies, once per period.
    static constexpr float kSirenLowHz = 700.0f, kSirenHighHz = 1300.0f;
    static constexpr int kSirenPeriodMs = 1000;
    // The collision: a noise burst decaying over this time.
    static constexpr int kImpactMs = 120;
    // The menu sounds: a tone fading out over this time, the common ones (moves, accept, back) at
    // one frequency, the front end's own at another.
    static constexpr int kMenuSoundMs = 100;
    static constexpr float kMenuCommonHz = 3000.0f, kMenuFrontEndHz = 3400.0f;
    // The photo finish's camera shot: a click at each frequency, kShutterApartMs apart, each a tone
    // decaying over kShutterClickMs.
    static constexpr std::array<float, 2> kShutterClickHz = {12000.0f, 11000.0f};
    static constexpr int kShutterClickMs = 40, kShutterApartMs = 90;
    static constexpr int kSampleRate = 32000;

    static constexpr const char *kEngineRecording = "CITY_ENG_ACL.mdl"; // in "sound\Engine\": the player's
    static constexpr const char *kRivalEngineBank = "CITY_ENG_V6.abk";
    static constexpr const char *kSkidBank = "CITY_SKID.abk";        // in "sound\Skids\"
    static constexpr const char *kStitchBank = "STITCH_0.abk";       // in "sound\IG_Global\"
    static constexpr const char *kCommonSoundBank = "FE_COMMON.abk"; // in "sound\Global\"
    static constexpr const char *kFrontEndSoundBank = "FE_MAIN.abk"; // in "sound\FE\"
};

// The event-system file names, by the game's event-system number.
const std::vector<std::string> &CitySoundEventSystems();

void AddCitySoundAttributes(VaultSchema &schema, VaultDesc &db);
// With the files of city_music.h (music, reverb presets, common banks, speech).
std::vector<DiscFile> CitySoundFiles();

// The banks on their own, for tests of the modules.
std::vector<uint8_t> CityRivalEngineBank();
std::vector<uint8_t> CitySirenBank();
std::vector<uint8_t> CitySkidBank();
// The turbo's bank: its spool and blow-off ("FX_TURBO_01").
std::vector<uint8_t> CityTurboBank();
std::vector<uint8_t> CityImpactBank();
// The mix maps' image.
std::vector<uint8_t> CityMixMap();

// What makes a car's hit on a building heard: the cars' "OnHitWorld" table (linking the "wall"
// surface to the hit's effect, which AddCitySoundAttributes adds with its impact), and the
// collision stitches' chunk, which the region's bundle carries; and on another car or an object:
// the cars' "OnHitObject" table (every surface, by its "default" link).
std::vector<AttribValue> CityCarHitEffects();
std::vector<AttribValue> CityCarHitObjectEffects();
std::vector<uint8_t> CityStitchContainer();
} // namespace testsupport
