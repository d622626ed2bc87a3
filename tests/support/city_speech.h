#pragma once
// The synthesised city's cop speech, test and demo data in the game's own formats, every sample
// generated: the locale collection "kestrune_en" of the audio system naming the four files of the
// cop speech module in "Sound\Speech\" (event database "CopSpeech_EN.evt", PLEXO speech block
// "CopSpeech_EN.plx", clump index "CopSpeech_EN.idx", speech sample file "CopSpeech_EN.big"),
// the "speech" collections of its events, and the files. Each event of a pursuit's opening and of
// an arrest says one sentence of one phrase from the one bank of lines, each line a short sequence
// of tones of its own (kLineToneHz, recorded at kLineRate). The radio's lines play from a cop at
// any distance and at any speed of the player; the arrest's bullhorn call plays only from a cop
// near the player; the dispatcher's go-ahead only right after the call it answers. The speech
// tuning says how long the cops go without seeing the player before they say they lost sight of it.
//
//   testsupport::AddCitySpeechAttributes(schema, db, &sys);  // before sys is written
//   testsupport::AddCitySpeechFiles(&files);
//   testsupport::AddCitySpeechMix(map);                     // with the mix map's other channels
#include "support/audio_data_writer.h"
#include "support/quick_race_pack.h"
#include "support/speech_data_writer.h"

#include <array>
#include <vector>

namespace testsupport
{
struct MixMapWriter;

struct CitySpeech
{
    static constexpr int kLineRate = 22050;
    static constexpr int kToneMs = 80; // each tone of a line
    static constexpr std::array<float, 3> kLineToneHz = {1800.0f, 2000.0f, 2200.0f};
    static constexpr const char *kLocale = "kestrune_en";
};

// The speech event names the database publishes (interface names), in its order.
const std::vector<const char *> &CitySpeechEvents();

// The lines' speech attributes, as AddCitySpeechAttributes writes them.
std::vector<SpeechAttribs> CitySpeechLines();
void AddCitySpeechAttributes(VaultSchema &schema, VaultDesc &db, AudioSystemDesc *sys);
void AddCitySpeechFiles(std::vector<DiscFile> *files);
// The speech object's channels of the mix maps: every voice at full level.
void AddCitySpeechMix(MixMapWriter &map);
} // namespace testsupport
