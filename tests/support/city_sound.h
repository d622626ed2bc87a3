#pragma once
// The sound of the synthesised city, test and demo data in the game's own formats, every sample
// generated:
//   - the "audiosystem" collection "kestrune" (AddCitySoundAttributes): the seven event-system
//     files, the common in-game bank names and the skid banks; an "engineaudio" record per city
//     car ("<car>_engine", the name its vehicle record gives) naming the engine bank;
//   - the files (CitySoundFiles): the event systems publishing every class the game's sound
//     objects create, each under its system; the module banks implementing the few that sound:
//     the engine "CAR" (a looped tone whose pitch follows the RPM it is sent), the skid "FX_SKID"
//     (band-limited noise), the collision "SORQ_StichCollision" (a decaying burst), the siren
//     "SIREN" in "sound\IG_Global\SIREN_MB.abk" (a tone swept between two frequencies); every other
//     listed bank holds no module; and the reverb presets of "sound\FXEdit\".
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
    // The skid: white noise through a band pass, looped while the tyres slip.
    static constexpr float kSkidLowHz = 2500.0f, kSkidHighHz = 4500.0f;
    // The siren: a tone swept up and down between the two frequencies, once per period.
    static constexpr float kSirenLowHz = 700.0f, kSirenHighHz = 1300.0f;
    static constexpr int kSirenPeriodMs = 1000;
    // The collision: a noise burst decaying over this time.
    static constexpr int kImpactMs = 120;
    static constexpr int kSampleRate = 32000;

    static constexpr const char *kEngineBank = "CITY_ENG.abk"; // in "sound\Engine\"
    static constexpr const char *kSkidBank = "CITY_SKID.abk";  // in "sound\Skids\"
    static constexpr const char *kStitchBank = "STITCH_0.abk"; // in "sound\IG_Global\"
};

// The event-system file names, by the game's event-system number.
const std::vector<std::string> &CitySoundEventSystems();

void AddCitySoundAttributes(VaultSchema &schema, VaultDesc &db);
std::vector<DiscFile> CitySoundFiles();

// The banks on their own, for tests of the modules.
std::vector<uint8_t> CityEngineBank();
std::vector<uint8_t> CitySirenBank();
std::vector<uint8_t> CitySkidBank();
std::vector<uint8_t> CityImpactBank();
// The mix maps' image.
std::vector<uint8_t> CityMixMap();
} // namespace testsupport
