#pragma once
// The sound of the synthesised city, test and demo data in the game's own formats, every sample
// generated:
//   - the "audiosystem" collection "kestrune" (AddCitySoundAttributes): the seven event-system
//     files, the common in-game bank names and the skid banks; an "engineaudio" record per city
//     car ("<car>_engine", the name its vehicle record gives) naming its engine bank;
//   - the files (CitySoundFiles): the event systems publishing every class the game's sound
//     objects create, each under its system; the module banks implementing the few that sound:
//     the engines "CAR" (a looped tone whose pitch follows the RPM it is sent; the player's and
//     the rivals' banks differ in tone and level), the skid "FX_SKID"
//     (band-limited noise), the collision "SORQ_StichCollision" (a decaying burst), the siren
//     "SIREN" in "sound\IG_Global\SIREN_MB.abk" (a tone swept between two frequencies); every other
//     in-game bank name is left empty, as are the reverb presets (each file the region's load
//     reads delays the race's start); and the mix maps "SOUND\MixMaps\*.mxb" of all states.
// The constants say what a measurement of the output can expect.
//
//   testsupport::AddCitySoundAttributes(schema, db);     // with the disc's "db" vault
//   for (const DiscFile &file : testsupport::CitySoundFiles()) ...   // paths below the root
#include "support/quick_race_pack.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
struct CitySound
{
    // The engine's tone: its frequency is the RPM sent to the module over kEngineRPMPerHz, the
    // firing frequency of a twelve-cylinder four-stroke engine (six firings a turn).
    static constexpr float kEngineRPMPerHz = 10.0f;
    static constexpr float kEngineToneHz = 400.0f; // the recorded tone, played at pitch 4096
    static constexpr float kEngineMinRPM = 1000.0f, kEngineMaxRPM = 10000.0f;
    // The rivals' engines: six cylinders (three firings a turn), recorded 18 dB quieter, so that
    // the player's engine is the strongest of the race.
    static constexpr float kRivalEngineRPMPerHz = 20.0f;
    static constexpr double kRivalEngineLevel = 0.125;
    // The engines' sound classes ("CarID"): each bank plays the cars of its class.
    static constexpr int kPlayerEngineClass = 1, kRivalEngineClass = 2;
    // The skid: white noise through a band pass, looped while the tyres slip.
    static constexpr float kSkidLowHz = 2500.0f, kSkidHighHz = 4500.0f;
    // The siren: a tone swept up and down between the two frequencies, once per period.
    static constexpr float kSirenLowHz = 700.0f, kSirenHighHz = 1300.0f;
    static constexpr int kSirenPeriodMs = 1000;
    // The collision: a noise burst decaying over this time.
    static constexpr int kImpactMs = 120;
    static constexpr int kSampleRate = 32000;

    static constexpr const char *kEngineBank = "CITY_ENG.abk"; // in "sound\Engine\": the player's
    static constexpr const char *kRivalEngineBank = "CITY_ENG_V6.abk";
    static constexpr const char *kSkidBank = "CITY_SKID.abk";  // in "sound\Skids\"
    static constexpr const char *kStitchBank = "STITCH_0.abk"; // in "sound\IG_Global\"
};

// The event-system file names, by the game's event-system number.
const std::vector<std::string> &CitySoundEventSystems();

void AddCitySoundAttributes(VaultSchema &schema, VaultDesc &db);
std::vector<DiscFile> CitySoundFiles();

// The banks on their own, for tests of the modules.
std::vector<uint8_t> CityEngineBank();
std::vector<uint8_t> CityRivalEngineBank();
std::vector<uint8_t> CitySirenBank();
std::vector<uint8_t> CitySkidBank();
std::vector<uint8_t> CityImpactBank();
// The mix maps' image.
std::vector<uint8_t> CityMixMap();
} // namespace testsupport
