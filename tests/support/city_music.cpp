#include "support/city_music.h"

#include "sfx/sfxctl_mastervol.h"
#include "sfx/sfxobj_wlmelvix.h"
#include "support/abk_writer.h"
#include "support/bank_writer.h"
#include "support/city_speech.h"
#include "support/city_volume_mix.h"
#include "support/fx_writer.h"
#include "support/music_map_writer.h"
#include "support/stream_writer.h"

#include <cmath>
#include <initializer_list>
#include <string>

namespace testsupport
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr int kBeatFrames = CityMusic::kSampleRate * CityMusic::kBeatMs / 1000;
constexpr int kFadeFrames = CityMusic::kSampleRate / 200; // 5 ms at each end of a beat
constexpr int kBlockFrames = 2000;                        // frames of one stream data block
constexpr uint32_t kStreamUnit = 128;                     // bytes of a sample-table offset unit

const char *const kFolderMusic = "sound/WLData/";
const char *const kFolderFXEdit = "sound/FXEdit/";
const char *const kFolderInGame = "sound/IG_Global/";
const char *const kFolderEngine = "sound/Engine/";

// Path action types and the callback code that tells the game the piece is over.
constexpr int kActionBranchTo = 4;
constexpr int kActionCallback = 13;
constexpr int kCallbackInteractiveDone = 2;
// Conditions: the while and its end, the comparisons, the track's playing node as an operand.
constexpr int kActionCondition = 1;
constexpr int kAssessWhile = 0, kAssessEnd = 4;
constexpr int kComparisonEquals = 1, kComparisonNotEqual = 2;
constexpr int kValueSpecial = 1, kSpecialPlayingNode = 16;
// The score's final bar, and the priority of the events that end the piece: odd, so that the
// first one queued purges a later one of the same priority.
constexpr int kFinalNode = 3;
constexpr int kEndPriority = 3;

// The licensed project's ambient zone events (low 24 bits), zone 0 first.
const uint32_t kAmbientEvents[] = {0x1BBC15,  0x1E40616, 0x1919B1B, 0x1C505B7, 0x134209F, 0x12F7671, 0x127205F,
                                   0x1B2D374, 0x19509F2, 0x146EDA3, 0x196E300, 0x17690D2, 0x1E6FF17, 0x1E45B3F};
// The splash screen's events: its music starts with the screen and ends when it closes.
constexpr uint32_t kSplashStart = 0xC53FC7, kSplashEnd = 0xC3FA91;
// The interactive projects' events (low 24 bits): the start of the piece, the four moods, then
// the two that end it (pursuit over, busted).
constexpr uint32_t kPieceStart = 0x6E7282;
const uint32_t kMoodEvents[] = {0xC0DC6F, 0xE9222F, 0x518C15, 0xB39639};
const uint32_t kEndEvents[] = {0xE2814E, 0x4C6876};

// One bar of beats, each a tone faded in and out so that the bar lines do not click.
std::vector<int16_t> Bar(const std::array<float, 4> &beats)
{
    std::vector<int16_t> wave;
    wave.reserve(static_cast<size_t>(kBeatFrames) * beats.size());
    for (float hz : beats)
        for (int i = 0; i < kBeatFrames; ++i)
        {
            const double edge = std::min(1.0, std::min(i, kBeatFrames - 1 - i) / double(kFadeFrames));
            wave.push_back(static_cast<int16_t>(
                std::lround(CityMusic::kToneLevel * edge * std::sin(2.0 * kPi * hz * i / CityMusic::kSampleRate))));
        }
    return wave;
}

// The stream file of bars: each a request of its own starting on a 128-byte unit; the sample
// table entries of the bars, in order.
std::vector<uint8_t> StreamOfBars(const std::vector<std::vector<int16_t>> &bars, std::vector<MapSample> *samples)
{
    StreamFileWriter w;
    for (const std::vector<int16_t> &bar : bars)
    {
        samples->push_back({static_cast<uint32_t>(w.Size() / kStreamUnit), static_cast<uint32_t>(CityMusic::kBarMs)});
        w.PcmHeader(1, CityMusic::kSampleRate, static_cast<int>(bar.size()));
        for (size_t at = 0; at < bar.size(); at += kBlockFrames)
        {
            const size_t n = std::min(bar.size() - at, size_t(kBlockFrames));
            w.Data(
                {std::vector<int16_t>(bar.begin() + static_cast<long>(at), bar.begin() + static_cast<long>(at + n))});
        }
        w.End();
        w.Bytes().resize((w.Size() + kStreamUnit - 1) / kStreamUnit * kStreamUnit, 0);
    }
    return w.Bytes();
}

MapNode Playable(int sample, std::vector<MapBranch> branches)
{
    MapNode n;
    n.index = sample + 1;
    n.beats = CityMusic::kBeats;
    n.bars = 1;
    n.branches = std::move(branches);
    return n;
}

// An immediate branch stops what the track has queued and plays the node at once.
MapAction BranchTo(int node, bool immediate = false)
{
    MapAction a;
    a.type = kActionBranchTo;
    a.Act(31, 16, node).Act(15, 8, -1).Act(7, 7, immediate ? 1 : 0);
    return a;
}

// A loop that holds its event while the track's playing node is (kComparisonEquals) or is not
// (kComparisonNotEqual) the final bar; EndWhile closes it.
MapAction WhilePlaying(int comparison)
{
    MapAction a;
    a.type = kActionCondition;
    a.assess = kAssessWhile;
    a.comparison = comparison;
    a.leftvaluetype = kValueSpecial;
    a.Act(31, 16, kSpecialPlayingNode).Act(15, 0, kFinalNode);
    return a;
}

MapAction EndWhile()
{
    MapAction a;
    a.type = kActionCondition;
    a.assess = kAssessEnd;
    return a;
}

MapEvent Event(uint32_t id, std::vector<MapAction> actions)
{
    MapEvent e;
    e.eventID = static_cast<int>(id);
    e.actions = std::move(actions);
    return e;
}

// The licensed project: node 0 enters the ambience bar (node 1), which repeats; each song is an
// entry node followed by its bars, the last of which ends the track. The splash plays the
// ambience, and its end the first song's last bar, after which the jukebox takes over.
MusicMapWriter LicensedMap(std::vector<uint8_t> *stream)
{
    MusicMapWriter m;
    m.projectID = 0;
    MapNode ambience;
    ambience.index = 0;
    ambience.branches = {{0, 127, 1}};
    m.nodes = {ambience, Playable(0, {{0, 127, 1}})};
    for (uint32_t e : kAmbientEvents)
        m.events.push_back(Event(e & 0xFFFFFF, {BranchTo(0)}));
    std::vector<std::vector<int16_t>> bars = {Bar(CityMusic::kAmbienceHz)};
    for (int song = 0; song < 2; ++song)
    {
        const int entry = static_cast<int>(m.nodes.size());
        MapNode start;
        start.index = 0;
        start.partID = entry;
        start.branches = {{0, 127, entry + 1}};
        m.nodes.push_back(start);
        for (int bar = 0; bar < CityMusic::kSongBars; ++bar)
        {
            std::vector<MapBranch> next;
            if (bar + 1 < CityMusic::kSongBars)
                next = {{0, 127, entry + 2 + bar}};
            m.nodes.push_back(Playable(song + 1, next));
            m.nodes.back().partID = entry;
        }
        m.events.push_back(Event((kCitySongEvent + song) & 0xFFFFFF, {BranchTo(entry)}));
        bars.push_back(Bar(CityMusic::kSongHz[song]));
        if (song == 0)
            m.events.push_back(Event(kSplashEnd, {BranchTo(entry + CityMusic::kSongBars)}));
    }
    m.events.push_back(Event(kSplashStart, {BranchTo(0)}));
    m.tracks.push_back(MapTrack{});
    *stream = StreamOfBars(bars, &m.samples);
    return m;
}

// The pursuit score: node 0 is the entry of part 4 (the neutral part in every project's table),
// choosing the calm bar (node 1) or the tense bar (node 2) by the control, each back to the entry;
// node 3 is the final bar, after which the track ends.
MusicMapWriter InteractiveMap(std::vector<uint8_t> *stream)
{
    MusicMapWriter m;
    m.projectID = 1;
    MapNode entry;
    entry.index = 0;
    entry.branches = {{0, CityMusic::kTenseControl - 1, 1}, {CityMusic::kTenseControl, 127, 2}};
    m.nodes = {entry, Playable(0, {{0, 127, 0}}), Playable(1, {{0, 127, 0}}), Playable(2, {})};
    static_assert(kFinalNode == 3, "the final bar is the fourth node");
    m.events.push_back(Event(kPieceStart, {BranchTo(0)}));
    for (uint32_t e : kMoodEvents)
        m.events.push_back(Event(e, {BranchTo(0)}));
    // An end plays the final bar, after the bars queued when the pursuit is over and at once on a
    // bust, and tells the game that the piece is over only once that bar has been heard; the first
    // end to come pushes out a later one, which would queue the bar again.
    MapAction done;
    done.type = kActionCallback;
    done.Act(31, 16, 0).Act(15, 0, kCallbackInteractiveDone);
    for (uint32_t e : kEndEvents)
    {
        MapEvent end = Event(e, {BranchTo(kFinalNode, e == kEndEvents[1]), WhilePlaying(kComparisonNotEqual),
                                 EndWhile(), WhilePlaying(kComparisonEquals), EndWhile(), done});
        end.priority = kEndPriority;
        m.events.push_back(end);
    }
    m.tracks.push_back(MapTrack{});
    const std::array<float, 4> final = {CityMusic::kFinalHz, CityMusic::kFinalHz, CityMusic::kFinalHz,
                                        CityMusic::kFinalHz};
    *stream = StreamOfBars({Bar(CityMusic::kCalmHz), Bar(CityMusic::kTenseHz), Bar(final)}, &m.samples);
    return m;
}

// A module bank of no modules: its sample bank holds one short silent sample.
std::vector<uint8_t> EmptyModuleBank()
{
    BankWriter bank;
    SndSample s;
    s.rate = CityMusic::kSampleRate;
    s.channels.push_back(std::vector<int16_t>(64, 0));
    SndPatch p;
    p.timbres.push_back(SndTimbre().Sample(bank.AddSample(s)));
    bank.AddPatch(p);
    AbkWriter w;
    w.sfxbank = bank.Bytes();
    return w.Bytes();
}

const char *const kReverbPresets[] = {"City_Dense.fx", "Alley.fx",         "City_Open.fx",         "Garage.fx",
                                      "Garage_sml.fx", "Simple_Tunnel.fx", "Simple_Tunnel_Sml.fx", "Hills_Close.fx",
                                      "Hills.fx"};

// The common banks by array; the folder each element is read from, none for the elements the
// region's load does not read.
struct CommonBank
{
    const char *name;
    const char *folder;
};
// The front end's banks hold the menu sounds: city_sound.cpp writes them.
const std::vector<CommonBank> kFEBanks = {{"FE_MAIN.abk", nullptr}, {"FE_COMMON.abk", nullptr}};
const std::vector<CommonBank> kEnvBanks = {{"ENV_CITY.abk", kFolderInGame}};
const std::vector<CommonBank> kMiscBanks = {{"MISC_0.abk", nullptr},       {"MISC_1.abk", kFolderInGame},
                                            {"MISC_2.abk", kFolderInGame}, {"MISC_3.abk", kFolderInGame},
                                            {"MISC_4.abk", kFolderInGame}, {"MISC_5.abk", kFolderInGame},
                                            {"MISC_6.abk", kFolderEngine}, {"MISC_7.abk", kFolderEngine}};
const std::vector<CommonBank> kRNBanks = {{"ROADNOISE.abk", kFolderInGame}};
const std::vector<CommonBank> kMoreStitchBanks = {{"STITCH_1.abk", kFolderInGame}, {"STITCH_2.abk", kFolderInGame}};
const std::vector<CommonBank> kWNBanks = {{"WIND.abk", kFolderInGame}};

std::vector<std::string> Names(const std::vector<CommonBank> &banks)
{
    std::vector<std::string> names;
    for (const CommonBank &b : banks)
        names.push_back(b.name);
    return names;
}
} // namespace

void AddCityCommonBanks(AudioSystemDesc *sys)
{
    sys->feBanks = Names(kFEBanks);
    sys->envBanks = Names(kEnvBanks);
    sys->miscBanks = Names(kMiscBanks);
    sys->rnBanks = Names(kRNBanks);
    sys->stitchBanks.resize(1);
    for (const std::string &name : Names(kMoreStitchBanks))
        sys->stitchBanks.push_back(name);
    sys->wnBanks = Names(kWNBanks);
}

void AddCityMusicAttributes(VaultSchema &schema, VaultDesc &db, AudioSystemDesc *sys)
{
    AddCityCommonBanks(sys);
    AddCitySpeechAttributes(schema, db, sys);
}

void AddCityMusicMix(MixMapWriter &map)
{
    // The music manager's state and its one object: the front end's levels (licensed and ambience)
    // under the front-end music volume, the game's (licensed, composed, ambience) under the race
    // music volume, and its filter open.
    constexpr int kMusicState = 1, kMusicObject = 1;
    constexpr int kVol = 0, kFreq = 2; // the mixer's value formats
    const int object = SfxID(kMusicState, kMusicObject, 0);
    const auto levels = [&](std::initializer_list<int> halfwords, int volume)
    {
        std::vector<PresetEntryDesc> presets;
        for (int halfword : halfwords)
            presets.push_back({halfword, 0});
        return MasterMixDesc(kMusicState, 0, object, {CityOptionVolume(volume)}, kVol, std::move(presets));
    };
    // One object's channels in a row, so that they write into one input block.
    MixStateDesc &state = map.State(kMusicState);
    state.masterMix.push_back(levels({eVOL_FE_LICENSED, eVOL_FE_AMBIENCE}, eCTLOUT_FE_MUSIC_VOL));
    state.masterMix.push_back(levels({eVOL_IG_LICENSED, eVOL_IG_COMPOSED, eVOL_IG_AMBIENCE}, eCTLOUT_GAME_MUSIC_VOL));
    state.masterMix.push_back({kMusicState, 0, object, {}, kFreq, {{eFLT_MUSIC_FILTER, 0}}});
    AddCitySpeechMix(map);
}

std::vector<uint8_t> CityLicensedMap()
{
    std::vector<uint8_t> stream;
    return LicensedMap(&stream).Bytes();
}

std::vector<uint8_t> CityInteractiveMap()
{
    std::vector<uint8_t> stream;
    return InteractiveMap(&stream).Bytes();
}

std::vector<uint8_t> CityReverbPreset()
{
    // One structure serves every channel count: the wet send a quarter as loud, on every output.
    std::array<FxStructure, 6> structures = {};
    structures[0] = FxAmpStructure(64);
    return FxDefinition(structures);
}

void AddCityMusicFiles(std::vector<DiscFile> *out)
{
    std::vector<DiscFile> &files = *out;
    std::vector<uint8_t> stream;
    std::vector<uint8_t> map = LicensedMap(&stream).Bytes();
    files.push_back({std::string(kFolderMusic) + "ZEPH_Music.mpf", map});
    files.push_back({std::string(kFolderMusic) + "ZEPH_Music.mus", stream});
    map = InteractiveMap(&stream).Bytes();
    for (int i = 1; i <= 4; ++i)
    {
        const std::string base = std::string(kFolderMusic) + "ZEPH_Mus_" + std::to_string(i);
        files.push_back({base + ".mpf", map});
        files.push_back({base + ".mus", stream});
    }
    const std::vector<uint8_t> preset = CityReverbPreset();
    for (const char *name : kReverbPresets)
        files.push_back({std::string(kFolderFXEdit) + name, preset});
    const std::vector<uint8_t> bank = EmptyModuleBank();
    for (const std::vector<CommonBank> *banks :
         {&kFEBanks, &kEnvBanks, &kMiscBanks, &kRNBanks, &kMoreStitchBanks, &kWNBanks})
        for (const CommonBank &b : *banks)
            if (b.folder != nullptr)
                files.push_back({std::string(b.folder) + b.name, bank});
    AddCitySpeechFiles(&files);
}
} // namespace testsupport
