#pragma once
// The synthesised city's music, reverb presets and common in-game banks, test and demo data in the
// game's own formats, every sample generated:
//   - the music in "sound\WLData\": the licensed project "ZEPH_Music.mpf", whose songs are the
//     disc's jukebox (kCitySongEvent, support/quick_race_pack.h) and whose every ambient zone
//     event plays one bar of the ambience, looped; the interactive projects "ZEPH_Mus_1.mpf" ..
//     "ZEPH_Mus_4.mpf" (one score in four copies, as the game picks one at random), whose start
//     event enters the score's part-4 entry node, which plays a calm bar while the music control is
//     below kTenseControl and a tense one from it on, and returns to the entry after each bar; the
//     pursuit-over and busted events end the piece with a final bar (the bust's at once) and call
//     back that the piece is done once that bar has played. Each map's ".mus" is the stream file
//     its track plays, one request per bar, 16-bit PCM.
//   - the reverb presets "sound\FXEdit\*.fx" (a unity amplifier for every channel count);
//   - the common in-game banks the region's load asks for by the "audiosystem" bank-name arrays:
//     module banks without modules, each a sample bank of one short silent sample.
// The constants say what a measurement of the output can expect: every tone is above the bands
// of the city's engines, skids and siren.
//
//   testsupport::AddCityMusicAttributes(schema, db, &sys);   // before sys is written
//   testsupport::AddCityMusicFiles(&files);
#include "support/audio_data_writer.h"
#include "support/mix_map_writer.h"
#include "support/quick_race_pack.h"

#include <array>
#include <cstdint>
#include <vector>

namespace testsupport
{
struct CityMusic
{
    static constexpr int kSampleRate = 32000;
    static constexpr int kBeatMs = 250; // four beats a bar
    static constexpr int kBeats = 4;
    static constexpr int kBarMs = kBeatMs * kBeats;
    // The licensed project in A major: the jukebox's two songs (four bars each, after which the
    // next song starts) and the ambience (one bar, looped).
    static constexpr std::array<float, 4> kSongHz[2] = {{5274.04f, 7040.00f, 8869.84f, 7040.00f},
                                                        {5919.91f, 7040.00f, 8869.84f, 5919.91f}};
    static constexpr int kSongBars = 4;
    static constexpr std::array<float, 4> kAmbienceHz = {7040.00f, 7040.00f, 5274.04f, 5274.04f};
    // The pursuit score in B flat major: the calm bar F, B flat, D, B flat; the tense bar G, C, E flat,
    // C; the final bar holds the D an octave below the calm bar's, above the skids' band.
    static constexpr std::array<float, 4> kCalmHz = {5587.65f, 7458.62f, 9397.27f, 7458.62f};
    static constexpr std::array<float, 4> kTenseHz = {6271.93f, 8372.02f, 9956.06f, 8372.02f};
    static constexpr float kFinalHz = 4698.64f;
    // The music control (0..127) from which the tense bar plays.
    static constexpr int kTenseControl = 32;
    static constexpr double kToneLevel = 8000.0; // peak of each recorded tone
};

// Names the common in-game banks in the audio system's bank-name arrays (the collision banks'
// first element is kept) and adds the cop speech's attributes (support/city_speech.h).
void AddCityCommonBanks(AudioSystemDesc *sys);
void AddCityMusicAttributes(VaultSchema &schema, VaultDesc &db, AudioSystemDesc *sys);
// The music object's channels of the mix maps: its front-end and in-game levels under the
// options' music volumes (support/city_volume_mix.h) and its music filter open, whatever the music
// plays.
void AddCityMusicMix(MixMapWriter &map);
// Appends the files, the cop speech's with them; paths below the root.
void AddCityMusicFiles(std::vector<DiscFile> *files);

// The parts on their own, for tests of the formats.
std::vector<uint8_t> CityLicensedMap();
std::vector<uint8_t> CityInteractiveMap();
std::vector<uint8_t> CityReverbPreset();
} // namespace testsupport
