#pragma once
// The synthesised city's cut-scene sound effects, test and demo data in the game's own formats,
// every sample generated: the audio system's collection "kestrune_nissfx", which the sound
// manager's "nissfxstreams" names, with the four files of the cut-scene sound-effect module in
// "Sound\NIS\" (event database "NISSFX_EN.evt", PLEXO block "NISSFX_EN.plx", clump index
// "NISSFX_EN.idx", sample file "NISSFX_EN.big"). The race start's selection picks its piece by
// the section the start asks for, for every start scene alike:
// - section 1, the start cut-scene itself: a low hum of kIntroHz for kIntroMs;
// - section 4, the countdown that follows it: a beep of kCountHz for each of 3, 2 and 1, a second
//   apart, then a longer one of kGoHz for GO, as the HUD counts (its first beep at the piece's start).
// The end scenes' selection picks the arrest's piece for every arrest scene: the siren winding down
// from kArrestSirenHighHz to kArrestSirenLowHz over kArrestSirenMs, then kBullhornCalls calls of the
// bullhorn at kBullhornHz, kBullhornCallMs each, kBullhornApartMs apart.
//
//   testsupport::AddCityNISSoundAttributes(db, &sys);  // before sys is written
//   testsupport::AddCityNISSoundFiles(&files);
//   testsupport::AddCityNISSoundMix(map);            // with the mix map's other channels
#include "support/audio_data_writer.h"
#include "support/quick_race_pack.h"

#include <vector>

namespace testsupport
{
struct MixMapWriter;

struct CityNISSound
{
    static constexpr int kRate = 22050;
    static constexpr float kIntroHz = 700.0f;
    static constexpr int kIntroMs = 800;
    static constexpr float kCountHz = 1500.0f;
    static constexpr int kCountMs = 250; // each of 3, 2 and 1
    static constexpr float kGoHz = 2500.0f;
    static constexpr int kGoMs = 600;
    static constexpr int kCountApartMs = 1000; // from one count's start to the next
    static constexpr float kArrestSirenHighHz = 1300.0f;
    static constexpr float kArrestSirenLowHz = 500.0f;
    static constexpr int kArrestSirenMs = 2500;
    static constexpr float kBullhornHz = 420.0f;
    static constexpr int kBullhornCalls = 3;
    static constexpr int kBullhornCallMs = 400;
    static constexpr int kBullhornApartMs = 600; // from one call's start to the next
    static constexpr const char *kCollection = "kestrune_nissfx";
};

void AddCityNISSoundAttributes(VaultDesc &db, AudioSystemDesc *sys);
void AddCityNISSoundFiles(std::vector<DiscFile> *files);
// The cut-scene stream object's volumes of the start's and the end scenes' pieces in the mix map,
// at full.
void AddCityNISSoundMix(MixMapWriter &map);
} // namespace testsupport
