#include "support/city_nis_sound.h"

#include "audio/mix_shape.h"
#include "audio/snd_base.h"
#include "sfx/sfxctl_mastervol.h"
#include "sfx/sfxobj_nisstream.h"
#include "support/city_volume_mix.h"
#include "support/mix_map_writer.h"
#include "support/speech_data_writer.h"
#include "support/stream_writer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace testsupport
{
namespace
{
using NS = CityNISSound;
constexpr double kNISPi = 3.14159265358979323846;
const char *const kNISDiscFolder = "Sound/NIS/";
const char *const kNISPathFolder = "Sound\\NIS\\";
const char *const kNISFile = "NISSFX_EN";

// The selection's words after the event's own: scene, track, section; the section is the third.
constexpr uint8_t kSectionParm = 3;
// The sections a start asks for, as the bits of its section word: the scene's own piece and the
// countdown's (the piece a start skipped through, or restarted, asks for).
constexpr uint8_t kSceneSectionBit = 0;     // section 1
constexpr uint8_t kCountdownSectionBit = 2; // section 4
// The arrest's piece answers a value no start's section word has, so that a start never picks it;
// an end scene's phrase asks for that value alone.
constexpr uint8_t kArrestPieceBit = 5;
// The bank's type, apart from the cop speech's (type 1), so that neither module's phrases find the
// other's bank.
constexpr uint16_t kBankType = 2;

// A tone of ms milliseconds at hz written into wave from frame at, faded in and out over 5 ms.
void PieceTone(std::vector<int16_t> &wave, int at, float hz, int ms)
{
    const int frames = NS::kRate * ms / 1000, fade = NS::kRate / 200;
    for (int i = 0; i < frames; ++i)
    {
        const double edge = std::min(1.0, std::min(i, frames - 1 - i) / double(fade));
        wave.at(static_cast<size_t>(at + i)) =
            static_cast<int16_t>(std::lround(12000.0 * edge * std::sin(2.0 * kNISPi * hz * i / NS::kRate)));
    }
}

// 16-bit PCM as a sound stream in data blocks of 1000 frames.
std::vector<uint8_t> PieceStream(const std::vector<int16_t> &wave)
{
    StreamFileWriter w;
    w.PcmHeader(1, NS::kRate, static_cast<int>(wave.size()));
    for (size_t at = 0; at < wave.size(); at += 1000)
        w.Data({std::vector<int16_t>(wave.begin() + static_cast<long>(at),
                                     wave.begin() + static_cast<long>(std::min(wave.size(), at + 1000)))});
    w.End();
    return w.Bytes();
}

std::vector<uint8_t> ScenePiece()
{
    std::vector<int16_t> wave(static_cast<size_t>(NS::kRate * NS::kIntroMs / 1000), 0);
    PieceTone(wave, 0, NS::kIntroHz, NS::kIntroMs);
    return PieceStream(wave);
}

// The siren winding down from kArrestSirenHighHz to kArrestSirenLowHz and fading, then the
// bullhorn's calls of kBullhornHz (with its overtones, as a horn's buzz).
std::vector<uint8_t> ArrestPiece()
{
    const int siren = NS::kRate * NS::kArrestSirenMs / 1000, call = NS::kRate * NS::kBullhornCallMs / 1000;
    const int apart = NS::kRate * NS::kBullhornApartMs / 1000, fade = NS::kRate / 200;
    std::vector<int16_t> wave(static_cast<size_t>(siren + NS::kBullhornCalls * apart), 0);
    double phase = 0.0;
    for (int i = 0; i < siren; ++i)
    {
        const double t = double(i) / siren;
        phase +=
            2.0 * kNISPi * (NS::kArrestSirenHighHz + (NS::kArrestSirenLowHz - NS::kArrestSirenHighHz) * t) / NS::kRate;
        const double edge = std::min(1.0, (siren - 1 - i) / double(fade));
        wave.at(static_cast<size_t>(i)) =
            static_cast<int16_t>(std::lround(12000.0 * (1.0 - 0.6 * t) * edge * std::sin(phase)));
    }
    for (int n = 0; n < NS::kBullhornCalls; ++n)
        for (int i = 0; i < call; ++i)
        {
            const double edge = std::min(1.0, std::min(i, call - 1 - i) / double(fade));
            const double w = 2.0 * kNISPi * NS::kBullhornHz * i / NS::kRate;
            wave.at(static_cast<size_t>(siren + n * apart + i)) = static_cast<int16_t>(
                std::lround(9000.0 * edge * (std::sin(w) + 0.3 * std::sin(2.0 * w) + 0.15 * std::sin(3.0 * w))));
        }
    return PieceStream(wave);
}

std::vector<uint8_t> CountdownPiece()
{
    const int apart = NS::kRate * NS::kCountApartMs / 1000;
    std::vector<int16_t> wave(static_cast<size_t>(3 * apart + NS::kRate * NS::kGoMs / 1000), 0);
    for (int n = 0; n < 3; ++n)
        PieceTone(wave, n * apart, NS::kCountHz, NS::kCountMs);
    PieceTone(wave, 3 * apart, NS::kGoHz, NS::kGoMs);
    return PieceStream(wave);
}

std::string NISPathOf(const char *extension)
{
    return std::string(kNISPathFolder) + kNISFile + extension;
}
} // namespace

void AddCityNISSoundAttributes(VaultDesc &db, AudioSystemDesc *sys)
{
    AudioSystemDesc nis;
    nis.name = NS::kCollection;
    nis.plxPath = NISPathOf(".plx");
    nis.bigPath = NISPathOf(".big");
    nis.idxPath = NISPathOf(".idx");
    nis.evtPath = NISPathOf(".evt");
    AddAudioSystemCollection(db, nis);
    sys->nisSfxStreams = NS::kCollection;
}

void AddCityNISSoundMix(MixMapWriter &map)
{
    // The cut-scenes' sound under the speech and movie volume.
    map.State(eMM_MAIN).masterMix.push_back(MasterMixDesc(
        eMM_MAIN, 0, SfxID(eMM_MAIN, SFXOBJ_NISPROJ_STRMS, 0), {CityOptionVolume(eCTLOUT_SPEECH_MOVIE_VOL)}, DMX_VOL,
        {PresetEntryDesc(SFXObj_NISStream::eVOL_NIS_INTRO), PresetEntryDesc(SFXObj_NISStream::eVOL_NIS_END)}));
}

void AddCityNISSoundFiles(std::vector<DiscFile> *files)
{
    // Sample i of the bank carries the section bit it answers as its one parameter.
    SpeechBankData bank = SpeechBankOf({ScenePiece(), CountdownPiece(), ArrestPiece()});
    bank.bank.type = kBankType;
    bank.bank.samples.at(0).parms = {kSceneSectionBit};
    bank.bank.samples.at(1).parms = {kCountdownSectionBit};
    bank.bank.samples.at(2).parms = {kArrestPieceBit};
    SpeechFiles data = LayOutSpeechFiles({bank});

    // The start's one sentence: one piece of the bank, the one whose section bit the start's
    // section word has.
    // The end scenes' one sentence: the arrest's piece, for every arrest scene alike.
    SpeechDbWriter db = SpeechDatabase({{"NIS_Select_Start", 1, 1}, {"NIS_Select_End", 2, 1}});
    db.datID = 2; // the cop speech's database is 1
    SpeechPhrase &start = db.events.at(0).sentences.at(0).phrases.at(0);
    start.bankID = kBankType;
    start.filters = {SpeechFilter{0xFFFFFFFFu, kSectionParm, 255, 255}};
    SpeechPhrase &end = db.events.at(1).sentences.at(0).phrases.at(0);
    end.bankID = kBankType;
    end.filters = {SpeechFilter{1u << kArrestPieceBit, 0, 255, 255}};

    const std::string base = std::string(kNISDiscFolder) + kNISFile;
    files->push_back({base + ".big", data.big});
    files->push_back({base + ".idx", data.index.Write()});
    files->push_back({base + ".evt", db.Write()});
    files->push_back({base + ".plx", NISSFXPlexoBlock()});
}
} // namespace testsupport
