#include "support/city_speech.h"

#include "audio/mix_shape.h"
#include "audio/snd_base.h"
#include "sfx/sfxctl_mastervol.h"
#include "speech/speech_module.h"
#include "speech/speech_types.h"
#include "support/city_nis_sound.h"
#include "support/city_volume_mix.h"
#include "support/mix_map_writer.h"
#include "support/speech_data_writer.h"
#include "support/stream_writer.h"

#include <cmath>
#include <string>

namespace testsupport
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
const char *const kDiscFolder = "Sound/Speech/";
const char *const kPathFolder = "Sound\\Speech\\";
const char *const kFile = "CopSpeech_EN";

constexpr signed char kMaxCityHeat = 10;
// How long no cop may have seen the player before the cops say they lost sight of it, s.
constexpr float kNoLOSCommentaryTime = 5.0f;

struct CityLine
{
    const char *name;
    uint32_t id;                             // the game's speech event id
    float cullingRange;                      // m: the farthest its speaking cop may be for the line to play
    std::vector<std::string> depFollow = {}; // the calls it answers: it waits to be said after one
};
// A radio line reaches the player's scanner from wherever its cop is: its range is the sound AI's
// farthest distance, the one it gives a chase with no cop at all.
constexpr float kRadioRange = 65535.0f;
// A cop's bullhorn carries about as far as a chase's cars keep apart.
constexpr float kBullhornRange = 50.0f;
// mph: faster than any car of the city goes, so no line waits for the player to slow down.
constexpr float kMaxPlayerSpeed = 500.0f;
// A pursuit's opening lines and the arrest's, the dispatcher's reply heard over its cut-scene.
// The dispatcher's go-ahead answers the opening call of a stop or a spotter: said without one (its
// call held back or gone), it waits and expires rather than answer nothing.
const std::vector<CityLine> kLines = {
    {"Setup_Spotter", kSPCH1_EventID_Spotter, kRadioRange},
    {"Setup_SpotterReply", kSPCH1_EventID_SpotterReply, kRadioRange},
    {"Setup_AttmptVehStp", kSPCH1_EventID_AttmptVehStp, kRadioRange},
    {"Setup_DispGoAhead", kSPCH1_EventID_DispGoAhead, kRadioRange, {"Setup_AttmptVehStp", "Setup_Spotter"}},
    {"AnytimeEvents_Spotted", kSPCH1_EventID_Spotted, kRadioRange},
    {"Arrest_BullhornArrest", kSPCH1_EventID_BullhornArrest, kBullhornRange},
    {"Arrest_Arrest", kSPCH1_EventID_Arrest, kRadioRange},
    {"Arrest_DispArrestReply", kSPCH1_EventID_DispArrestReply, kRadioRange},
};

// A line: the tones one after another, each faded at its ends, as a sound stream in data blocks
// of 1000 frames.
std::vector<uint8_t> ToneLine()
{
    const int toneFrames = CitySpeech::kLineRate * CitySpeech::kToneMs / 1000;
    const int fade = CitySpeech::kLineRate / 200;
    std::vector<int16_t> wave;
    for (float hz : CitySpeech::kLineToneHz)
        for (int i = 0; i < toneFrames; ++i)
        {
            const double edge = std::min(1.0, std::min(i, toneFrames - 1 - i) / double(fade));
            wave.push_back(static_cast<int16_t>(
                std::lround(9000.0 * edge * std::sin(2.0 * kPi * hz * i / CitySpeech::kLineRate))));
        }
    StreamFileWriter w;
    w.PcmHeader(1, CitySpeech::kLineRate, static_cast<int>(wave.size()));
    for (size_t at = 0; at < wave.size(); at += 1000)
        w.Data({std::vector<int16_t>(wave.begin() + static_cast<long>(at),
                                     wave.begin() + static_cast<long>(std::min(wave.size(), at + 1000)))});
    w.End();
    return w.Bytes();
}

std::string PathOf(const char *extension)
{
    return std::string(kPathFolder) + kFile + extension;
}
} // namespace

const std::vector<const char *> &CitySpeechEvents()
{
    static const std::vector<const char *> kNames = []
    {
        std::vector<const char *> names;
        for (const CityLine &line : kLines)
            names.push_back(line.name);
        return names;
    }();
    return kNames;
}

std::vector<SpeechAttribs> CitySpeechLines()
{
    std::vector<SpeechAttribs> attribs;
    for (const CityLine &line : kLines)
    {
        SpeechAttribs a;
        a.name = line.name;
        a.id = line.id;
        a.expiry = 30.0f;
        a.cullingRange = line.cullingRange;
        a.depFollow = line.depFollow;
        // Every heat the city's chases reach: a line outside its heat range waits for one in it.
        a.Set("MaxPlayback", -1)
            .Set("RadioChirp", 0)
            .Set("MinHeat", AttribValue::Of<signed char>(0))
            .Set("MaxHeat", AttribValue::Of<signed char>(kMaxCityHeat))
            .Set("MinPlayerSpeed", 0.0f)
            .Set("MaxPlayerSpeed", kMaxPlayerSpeed);
        attribs.push_back(a);
    }
    return attribs;
}

void AddCitySpeechAttributes(VaultSchema &schema, VaultDesc &db, AudioSystemDesc *sys)
{
    AudioSystemDesc locale;
    locale.name = CitySpeech::kLocale;
    locale.plxPath = PathOf(".plx");
    locale.bigPath = PathOf(".big");
    locale.idxPath = PathOf(".idx");
    locale.evtPath = PathOf(".evt");
    AddAudioSystemCollection(db, locale);
    sys->locales = {CitySpeech::kLocale};
    AddSpeechClasses(schema);
    AddSpeechCollections(db, CitySpeechLines()).Set("NoLOSCommentaryTime", kNoLOSCommentaryTime);
    AddCityNISSoundAttributes(db, sys);
}

void AddCitySpeechMix(MixMapWriter &map)
{
    // Every voice's level under the speech volume: the cops', the helicopter's, the dispatcher's,
    // the radio's and the other speakers'.
    std::vector<PresetEntryDesc> voices;
    for (int h = Speech::GameSpeech::eMAIN_COP_1; h <= Speech::GameSpeech::eREG_COP_3; ++h)
        voices.emplace_back(h);
    for (int h : {int(Speech::GameSpeech::eVOL_HELI_COP), int(Speech::GameSpeech::eVOL_DISPATCH),
                  int(Speech::GameSpeech::eVOL_CMN_RADIO_VOL), int(Speech::GameSpeech::eVOL_MISC_SPEECH)})
        voices.emplace_back(h);
    map.State(eMM_MAIN).masterMix.push_back(MasterMixDesc(eMM_MAIN, 0, SfxID(eMM_MAIN, SFXOBJ_SPEECH, 0),
                                                          {CityOptionVolume(eCTLOUT_SPEECH_MOVIE_VOL)}, DMX_VOL,
                                                          std::move(voices)));
    AddCityNISSoundMix(map);
}

void AddCitySpeechFiles(std::vector<DiscFile> *files)
{
    SpeechFiles speech = LayOutSpeechFiles({SpeechBankOf({ToneLine()})});
    std::vector<SpeechEventDesc> events;
    for (const CityLine &line : kLines)
        events.push_back({line.name, static_cast<uint16_t>(line.id), 1});
    const std::string base = std::string(kDiscFolder) + kFile;
    files->push_back({base + ".big", speech.big});
    files->push_back({base + ".idx", speech.index.Write()});
    files->push_back({base + ".evt", SpeechDatabase(events).Write()});
    std::vector<std::string> names(CitySpeechEvents().begin(), CitySpeechEvents().end());
    files->push_back({base + ".plx", SpeechPlexoBlock(names)});
    AddCityNISSoundFiles(files);
}
} // namespace testsupport
