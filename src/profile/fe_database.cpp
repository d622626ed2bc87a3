// The front-end database: construction and defaults, profiles, the quick-race settings, the
// stable backup and the label helpers.
#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/bstring.h"
#include "base/crc32.h"
#include "cars/ride_info.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "profile/career_awards.h"
#include "profile/memory_card.h"
#include "profile/fe_database_entry.h"
#include "profile/unlock_system.h"
#include "sfx/sfxobj_wlmelvix.h"
#include "main/config_item.h"
#include "menus/in_game_screens_entry.h"
#include "ui/fe_hash.h"
#include "ui/feng.h"
#include "ui/feng_joy_input.h"
#include "ui/language.h"

#include <cstring>
#include <vector>

namespace
{
// Sets up and resets the state reached through FEDatabase. Default and DefaultProfile rebuild
// profile 0 first and the quick-race table after it, because the default car put into each race
// type is looked up in profile 0's stable. Cars are passed around as handles, which the ride
// builders resolve in a player's stable. The music song list is read once and shared by later
// profile resets. A stable backup is taken by BackupCarStable and used up by IsCarStableDirty. The
// label helpers at the end keep no state and turn numbers, types and event names into hashes.
constexpr uint32_t kAudioSystemKey = 0x7E4B0ED2u; // the audio system's collection
constexpr uint32_t kSongArrayKey = 0x737714DEu;   // the licensed music's song records

// A song record as the attribute data holds it.
struct SongRecord
{
    bPtr32<const char> SongName;
    bPtr32<const char> Artist;
    bPtr32<const char> Album;
    bPtr32<const char> DefPlay;
    int32_t PathEvent;
};
// Four 4-byte pointers and a 4-byte integer make 20. Records are read in place by index, so a
// pointer of the build's native width would shift the fields.
static_assert(sizeof(SongRecord) == 20, "SongRecord keeps the data's record size");

// sSongs holds the song entries and sSongList points at its elements, so sSongs must not grow or
// shrink once the list is filled.
std::vector<stSongInfo> sSongs;
std::vector<const stSongInfo *> sSongList;
bool sSongsRead = false;

const char *OrEmpty(const char *text)
{
    return text != nullptr ? text : "";
}

// Once per run: the song list of the licensed music.
void ReadSongList()
{
    if (sSongsRead)
        return;
    // Set before the read, so a run that finds no songs does not try again: Songs then stays null
    // and g_MaxSongs 0.
    sSongsRead = true;
    const Attrib::Gen::audiosystem system(kAudioSystemKey);
    const Attrib::RefSpec &ref = *static_cast<const Attrib::RefSpec *>(Attrib::Gen::ReadAttribute(
        system, Attrib::StringToKey("LicensedMusic"), 0, sizeof(Attrib::RefSpec)));
    const Attrib::Instance music(ref.GetCollection(), 0, nullptr);
    // A missing music collection counts as zero songs, and the loop below is skipped.
    const unsigned int count = music.IsValid() ? music.Get(kSongArrayKey).GetLength() : 0;
    for (unsigned int i = 0; i < count; ++i)
    {
        const SongRecord &song =
            *static_cast<const SongRecord *>(Attrib::Gen::ReadAttribute(music, kSongArrayKey, i, sizeof(SongRecord)));
        sSongs.push_back({OrEmpty(song.SongName.Get()), OrEmpty(song.Artist.Get()), OrEmpty(song.Album.Get()),
                          OrEmpty(song.DefPlay.Get()), song.PathEvent});
    }
    // A second pass, because push_back in the loop above can move the elements of sSongs and leave
    // pointers taken earlier dangling.
    for (const stSongInfo &song : sSongs)
        sSongList.push_back(&song);
    Songs = sSongList.empty() ? nullptr : sSongList.data();
    g_MaxSongs = static_cast<int>(sSongList.size());
}

// Turns a song's DefPlay code into a playlist setting. Text that is none of the three codes,
// including the empty text OrEmpty puts in place of null, gives ePLAY_OFF.
uint8_t Playability(const char *text)
{
    if (bStrICmp(text, "FE") == 0)
        return ePLAY_MENU;
    if (bStrICmp(text, "IG") == 0)
        return ePLAY_RACE;
    if (bStrICmp(text, "AL") == 0)
        return ePLAY_ALL;
    return ePLAY_OFF;
}
} // namespace

const char *GetDefaultProfileName(bool isPlayerOne)
{
    // Before a language table is loaded there is no name; loading one names the profile then.
    const char *text = GetLocalizedString(isPlayerOne ? kDefaultPlayer1NameLabel : kDefaultPlayer2NameLabel);
    return text != nullptr ? text : "";
}

// ---- Options ----

void GameplaySettings::Default()
{
    *this = GameplaySettings();
    // No language chosen yet reads as English, the language the game starts in.
    const eLanguages language = GetCurrentLanguage();
    // Must follow the reset above, which puts the units back to 0.
    SpeedoUnits = language == eLANGUAGE_ENGLISH || language == eLANGUAGE_NONE ? 0 : 1;
}

// Fields are listed by hand: one added to GameplaySettings must be added here too, or a change to
// it goes unnoticed. HighlightCam is compared exactly, with no tolerance.
bool GameplaySettings::operator==(const GameplaySettings &o) const
{
    return AutoSaveOn == o.AutoSaveOn && RearviewOn == o.RearviewOn && Damage == o.Damage &&
           SpeedoUnits == o.SpeedoUnits && RacingMiniMapMode == o.RacingMiniMapMode &&
           ExploringMiniMapMode == o.ExploringMiniMapMode && MapItems == o.MapItems && LastMapZoom == o.LastMapZoom &&
           LastPursuitMapZoom == o.LastPursuitMapZoom && LastMapView == o.LastMapView && JumpCam == o.JumpCam &&
           HighlightCam == o.HighlightCam;
}

bool VideoSettings::operator==(const VideoSettings &o) const
{
    return FEScale == o.FEScale && ScreenOffsetX == o.ScreenOffsetX && ScreenOffsetY == o.ScreenOffsetY &&
           WideScreen == o.WideScreen;
}

void DefaultAudioSettings(AudioSettings &settings)
{
    settings = AudioSettings();
}

// The order of the arguments matters. With all else equal, a left mode of 0 equals a right mode of
// 2, but a left mode of 2 does not equal a right mode of 0.
bool AudioSettingsEqual(const AudioSettings &l, const AudioSettings &r)
{
    // Kept as the options screens compare: a left-hand mono or stereo matches any mode.
    const bool modeMatches = l.AudioMode == 0 || l.AudioMode == 1 || l.AudioMode == r.AudioMode;
    return l.MasterVol == r.MasterVol && l.SpeechVol == r.SpeechVol && l.FEMusicVol == r.FEMusicVol &&
           l.IGMusicVol == r.IGMusicVol && l.SoundEffectsVol == r.SoundEffectsVol && l.EngineVol == r.EngineVol &&
           l.CarVol == r.CarVol && l.AmbientVol == r.AmbientVol && l.SpeedVol == r.SpeedVol && modeMatches &&
           l.InteractiveMusicMode == r.InteractiveMusicMode && l.MelvixMode == r.MelvixMode &&
           l.PlayState == r.PlayState;
}

void OptionsSettings::Default()
{
    CurrentCategory = OC_AUDIO;
    TheVideoSettings.Default();
    DefaultAudioSettings(TheAudioSettings);
    TheGameplaySettings.Default();
    for (PlayerSettings &player : ThePlayerSettings)
        player.Default();
}

void RaceSettings::Default()
{
    // The assignment below resets every field, so the chosen event is carried across it. A caller
    // that wants no event must clear EventHash itself.
    const uint32_t eventHash = EventHash;
    *this = RaceSettings();
    EventHash = eventHash;
}

// ---- Profiles ----

UserProfile::UserProfile()
{
    // The member initialisers alone would leave the speedometer in mph; Default also looks at the
    // current language.
    TheOptionsSettings.Default();
}

ProfileNameText::ProfileNameText(const UserProfile &profile)
{
    // Copies all 32 bytes, since a full-length name has no terminator to stop at. The extra 33rd
    // byte of mText ends the string.
    memcpy(mText, profile.ProfileName, UserProfile::kNameSize);
    mText[UserProfile::kNameSize] = '\0';
}

// Clears the buffer, then copies at most 32 bytes, so a short name is zero-padded and a
// 40-character one keeps its first 32 with no terminator. The name must not point into
// ProfileName, which is wiped before it is read.
void UserProfile::SetProfileName(const char *name, bool isPlayerOne)
{
    memset(ProfileName, 0, sizeof(ProfileName));
    m_bNamed = name != nullptr && name[0] != '\0';
    // GetDefaultProfileName answers an empty string rather than null, so the loop below can index
    // the text without a test.
    const char *text = m_bNamed ? name : GetDefaultProfileName(isPlayerOne);
    for (int i = 0; i < kNameSize && text[i] != '\0'; ++i)
        ProfileName[i] = text[i];
}

void UserProfile::Default(int player, bool)
{
    SetProfileName(nullptr, player == 0);
    PlayersCarStable.Default();
    // Only player 0 has options, career, high scores and playlist reset here. For player 1 those
    // records keep what they held.
    if (player == 0)
    {
        TheOptionsSettings.Default();
        TheCareerSettings.Default();
        HighScores.Default();
        CareerModeHasBeenCompletedAtLeastOnce = false;
        // Must come before the playlist is filled, as it sets Songs and g_MaxSongs.
        ReadSongList();
        for (JukeboxEntry &entry : Playlist)
            entry = JukeboxEntry();
        // Slot i gets song i, so the default order is that of the music data. Slots beyond the
        // last song keep the blank entry assigned above, and songs beyond kMaxPlaylistSongs are
        // left out.
        for (int i = 0; i < g_MaxSongs && i < kMaxPlaylistSongs; ++i)
            Playlist[i] = {static_cast<uint32_t>(i), Playability(Songs[i]->DefPlay)};
        InitializeMelvix(true);
    }
    PlayersCarStable.AwardBonusCars();
    TheCareerSettings.TryAwardDemoMarker();
}

// ---- The database ----

cFrontendDatabase::cFrontendDatabase()
{
    for (RaceSettings &settings : TheQuickRaceSettings)
    {
        // RaceSettings::Default keeps the event it finds, so the hash is given a known value
        // first.
        settings.EventHash = 0;
        settings.Default();
    }
}

cFrontendDatabase::~cFrontendDatabase()
{
    // The database owns its backups and the copied customisation. Deleting null does nothing, so
    // none of them has to exist.
    delete[] m_pCarStableBackup;
    DeallocBackupDB();
    delete SplitScreenCustomization;
}

void cFrontendDatabase::CreateMultiplayerProfile(int player)
{
    // A second call while profile 1 exists returns here and keeps that profile as it is, rather
    // than defaulting it again.
    if (player != 1 || mHasProfile1)
        return;
    mHasProfile1 = true;
    CurrentUserProfiles[1].Default(1, true);
}

void cFrontendDatabase::DeleteMultiplayerProfile(int player)
{
    if (player != 1 || !mHasProfile1)
        return;
    UserProfile &profile = CurrentUserProfiles[1];
    FEPlayerCarDB &stable = profile.PlayersCarStable;
    // The car and its customisation live in profile 1's stable, so both are read and copied before
    // the profile is overwritten at the end.
    const FECarRecord *car = stable.GetCarRecordByHandle(GetQuickRaceSettings(RaceMode)->SelectedCar[1]);
    memset(SplitScreenCarType, 0, sizeof(SplitScreenCarType));
    // The copy kept before is freed when replaced.
    delete SplitScreenCustomization;
    SplitScreenCustomization = nullptr;
    // With no car for the handle, the type name stays empty and the customisation null. A car
    // without a customisation record still leaves its type name.
    if (car != nullptr)
    {
        bSNPrintf(SplitScreenCarType, static_cast<int>(sizeof(SplitScreenCarType)), "%s", car->GetDebugName());
        if (const FECustomizationRecord *record = stable.GetCustomizationRecordByHandle(car->Customization))
            SplitScreenCustomization = new FECustomizationRecord(*record);
    }
    profile = UserProfile();
    mHasProfile1 = false;
}

void cFrontendDatabase::ReleaseSplitScreenCar()
{
    delete SplitScreenCustomization;
    // Cleared so that the destructor or the next DeleteMultiplayerProfile does not free the same
    // copy again.
    SplitScreenCustomization = nullptr;
}

void cFrontendDatabase::Default()
{
    bProfileLoaded = false;
    bIsOptionsDirty = false;
    bAutoSaveOverwriteConfirmed = false;
    iNumPlayers = 1;
    bComingFromBoot = true;
    CurrentUserProfiles[0].Default(0, true);
    FEGameMode = eFE_GAME_MODE_NONE;
    iCurPauseSubOptionType = 0;
    iCurPauseOptionType = 0;
    PlayerJoyports[0] = 0;
    PlayerJoyports[1] = -1;
    if (SkipFE && SkipFESplitScreen)
    {
        FEGameMode = eFE_GAME_MODE_QUICK_RACE;
        iNumPlayers = 2;
        // No front end asks the second player to press start: the second pad drives the second car.
        PlayerJoyports[1] = 1;
    }
    RaceMode = 1; // kRaceType_Circuit
    // Needs profile 0's stable from the Default call above, because the default car is searched
    // for there.
    DefaultRaceSettings();
    CurrentUserProfiles[0].TheCareerSettings.CurrentCar = GetDefaultCar();
    // 0 stands for not yet computed. Profile loading requires a save to carry this CRC, so a
    // change to the default stable, or to the point where its image is taken, makes earlier saves
    // fail that test.
    if (iDefaultStableHash == 0)
    {
        // Once per run, from the stable exactly as the defaults build it.
        std::vector<unsigned char> image(FEPlayerCarDB::kSaveBufferSize);
        CurrentUserProfiles[0].PlayersCarStable.SaveToBuffer(image.data(), static_cast<int>(image.size()));
        iDefaultStableHash = bCalculateCrc32(image.data(), static_cast<int>(image.size()), 0xFFFFFFFFu);
    }
}

// Resets the player's game but not the session: unlike Default, it does not itself touch the game
// mode, RaceMode, the number of players or the controller ports.
void cFrontendDatabase::DefaultProfile()
{
    CurrentUserProfiles[0].Default(0, true);
    bAutoSaveOverwriteConfirmed = false;
    DefaultRaceSettings();
    CurrentUserProfiles[0].TheCareerSettings.CurrentCar = GetDefaultCar();
    bIsOptionsDirty = false;
    CurrentUserProfiles[0].PlayersCarStable.Default();
    if (MemoryCard::s_pThis != nullptr)
        MemoryCard::s_pThis->SetCardRemovedWithAutoSaveEnabled(false);
    DefaultUnlockData();
    TheFEMarkerManager.Default();
    // The race database may not exist yet, in which case there are no scores to clear.
    if (GRaceDatabase::mObj != nullptr)
        GRaceDatabase::mObj->ClearRaceScores();
    ResetNewProfileGameplayData();
}

// Gives every race type the same defaults and then corrects the types that differ. The corrections
// must follow the loop, which would overwrite them. Each type's chosen event survives, as
// RaceSettings::Default keeps it.
void cFrontendDatabase::DefaultRaceSettings()
{
    const unsigned int car = GetDefaultCar();
    for (RaceSettings &settings : TheQuickRaceSettings)
    {
        settings.Default();
        settings.SelectedCar[0] = car;
        settings.SelectedCar[1] = car;
    }
    RaceSettings &knockout = TheQuickRaceSettings[GRace::kRaceType_Knockout];
    // Laps follow the opponents: the default 3 opponents give 3 laps in place of the usual 2.
    knockout.NumLaps = knockout.NumOpponents;
    TheQuickRaceSettings[GRace::kRaceType_Tollbooth].NumLaps = 1;
    TheQuickRaceSettings[GRace::kRaceType_Tollbooth].NumOpponents = 0;
    TheQuickRaceSettings[GRace::kRaceType_P2P].NumLaps = 1;
    TheQuickRaceSettings[GRace::kRaceType_Drag].NumLaps = 1;
    TheQuickRaceSettings[GRace::kRaceType_SpeedTrap].NumLaps = 1;
}

// Searches profile 0's stable in table order, whichever player the car is meant for. With no
// match, callers store kFreeHandle as the selected car, so code that uses a selection must cope
// with a handle that names no car.
unsigned int cFrontendDatabase::GetDefaultCar()
{
    const Attrib::Gen::frontend fe(Attrib::StringToKey("default"));
    const uint32_t vehicle = fe.default_car().GetCollectionKey();
    if (vehicle == 0)
        return FECarRecord::kFreeHandle;
    // 0 is the handle of car record 0: no car answers 0xFFFFFFFF.
    for (const FECarRecord &car : CurrentUserProfiles[0].PlayersCarStable.CarTable)
        if (car.IsValid() && car.VehicleKey == vehicle)
            return car.Handle;
    return FECarRecord::kFreeHandle;
}

void cFrontendDatabase::SetPlayersJoystickPort(int player, int port)
{
    if (player != 0 && player != 1)
        return;
    // The old port is released before it is overwritten, since afterwards nothing here remembers
    // which one it was. Moving straight from one port to another releases nothing.
    if (port == -1 && PlayerJoyports[player] != -1)
        cFEngJoyInput::SetRequiredJoy(PlayerJoyports[player], false);
    PlayerJoyports[player] = static_cast<signed char>(port);
}

RaceSettings *cFrontendDatabase::GetQuickRaceSettings(int type)
{
    // Negative types fall back to RaceMode as well: with RaceMode 1, both -1 and 11 give entry 1.
    // The result is never null and points into the table, so writes through it change the stored
    // settings.
    if (type < 0 || type >= kNumRaceTypes)
        type = RaceMode;
    // A damaged RaceMode reads the circuit's settings rather than past the table.
    if (type < 0 || type >= kNumRaceTypes)
        type = GRace::kRaceType_Circuit;
    return &TheQuickRaceSettings[type];
}

// Fills only the fields drawn or fixed here. CopsOn, IsLapKO, the region filter, the event and the
// selected cars keep the caller's values.
void cFrontendDatabase::GetRandomRaceOptions(RaceSettings *out, int type)
{
    if (out == nullptr)
        return;
    out->CatchUp = true;
    out->CopDensity = static_cast<uint8_t>(bRandom(4));
    out->AISkill = 1;
    // Drawn before the laps, because a knockout copies this number as its lap count.
    out->NumOpponents = static_cast<uint8_t>(1 + bRandom(3));
    if (type == GRace::kRaceType_Circuit)
        out->NumLaps = static_cast<uint8_t>(1 + bRandom(5));
    else if (type == GRace::kRaceType_Knockout)
        out->NumLaps = out->NumOpponents;
    else
        out->NumLaps = 1;
    out->TrafficDensity = static_cast<uint8_t>(bRandom(4));
    out->TrackDirection = static_cast<uint8_t>(bRandom(1));
}

void cFrontendDatabase::FillCustomRace(GRaceCustom *race, const RaceSettings *s)
{
    if (race == nullptr || s == nullptr)
        return;
    race->SetCatchUp(s->CatchUp);
    race->SetCopsEnabled(s->CopsOn);
    // With cops off, the race keeps whatever heat level it already had.
    if (s->CopsOn)
        race->SetHeatLevel(s->CopDensity);
    race->SetDifficulty(static_cast<GRace::Difficulty>(s->AISkill));
    race->SetNumLaps(s->NumLaps);
    race->SetNumOpponents(s->NumOpponents);
    // Percentages for densities 0 to 3: a setting of 2 becomes 30. A value above 3 gives 0 instead
    // of reading past the table.
    static constexpr int kTrafficPercent[4] = {0, 10, 30, 50};
    race->SetTrafficDensity(s->TrafficDensity <= 3 ? kTrafficPercent[s->TrafficDensity] : 0);
    race->SetReversed(s->TrackDirection == 1);
}

// The replacement is looked up at the time of the call, so the car must already have left the
// stable; otherwise the search can return the very handle being deleted. The career's CurrentCar
// is not changed here.
void cFrontendDatabase::NotifyDeleteCar(unsigned int handle)
{
    const unsigned int car = GetDefaultCar();
    for (RaceSettings &settings : TheQuickRaceSettings)
        for (uint32_t &selected : settings.SelectedCar)
            if (selected == handle)
                selected = car;
}

void cFrontendDatabase::BuildCurrentRideForPlayer(int player, RideInfo *ride)
{
    if (player != 0 && player != 1)
        return;
    // Game modes are bits that can be set together, and any one of these three takes precedence
    // over a career bit. In every other mode the handle is the career car of profile 0, whichever
    // player is asked for.
    const unsigned int handle = MatchesGameMode(eFE_GAME_MODE_QUICK_RACE | eFE_GAME_MODE_LAN | eFE_GAME_MODE_ONLINE)
                                    ? GetQuickRaceSettings(RaceMode)->SelectedCar[player]
                                    : CurrentUserProfiles[0].TheCareerSettings.CurrentCar;
    CurrentUserProfiles[player].PlayersCarStable.BuildRideForPlayer(handle, player, ride);
}

void cFrontendDatabase::RefreshCurrentRide()
{
    RideInfo ride;
    // The career branch goes through BuildCurrentRideForPlayer, which tests the mode bits again,
    // so a quick race, LAN or online bit set at the same time still shows the quick-race car.
    if (MatchesGameMode(eFE_GAME_MODE_CAREER | eFE_GAME_MODE_SAFEHOUSE | eFE_GAME_MODE_CAREER_MANAGER))
        BuildCurrentRideForPlayer(0, &ride);
    else
        CurrentUserProfiles[0].PlayersCarStable.BuildRideForPlayer(GetQuickRaceSettings(RaceMode)->SelectedCar[0], 0,
                                                                   &ride);
    CarViewer::SetRideInfo(&ride, CarViewer::SET_RIDE_INFO_REASON_CATCHALL, CarViewer::eCARVIEWER_PLAYER1_CAR);
}

void cFrontendDatabase::BackupCarStable()
{
    // An existing backup is kept, so after two calls in a row the comparison is still made against
    // the first state.
    if (m_pCarStableBackup != nullptr)
        return;
    m_pCarStableBackup = new unsigned char[FEPlayerCarDB::kSaveBufferSize];
    CurrentUserProfiles[0].PlayersCarStable.SaveToBuffer(m_pCarStableBackup, FEPlayerCarDB::kSaveBufferSize);
}

// Compares the stable with the backup and then frees it, so the answer can be had once per
// BackupCarStable. Without a backup, and so on a second call, the answer is false.
bool cFrontendDatabase::IsCarStableDirty()
{
    if (m_pCarStableBackup == nullptr)
        return false;
    std::vector<unsigned char> now(FEPlayerCarDB::kSaveBufferSize);
    CurrentUserProfiles[0].PlayersCarStable.SaveToBuffer(now.data(), static_cast<int>(now.size()));
    const bool dirty = memcmp(now.data(), m_pCarStableBackup, now.size()) != 0;
    delete[] m_pCarStableBackup;
    m_pCarStableBackup = nullptr;
    return dirty;
}

// ---- Labels and icons ----

namespace
{
// Formats one number into a label and hashes it. The format must take exactly one int; %02d pads
// to two digits, so bounty 3 with the _DESC format hashes BLACKLIST_BOUNTY_SPAWN_POINT_03_DESC.
unsigned int HashFormat(const char *format, int n)
{
    char text[256];
    bSNPrintf(text, static_cast<int>(sizeof(text)), format, n);
    return bStringHash(text);
}
} // namespace

unsigned int cFrontendDatabase::GetChallengeHeaderHash(int n)
{
    return HashFormat("CHALLENGE_SERIES_DESC_%02d_HEADER", n);
}
unsigned int cFrontendDatabase::GetChallengeDescHash(int n)
{
    return HashFormat("CHALLENGE_SERIES_DESC_%02d", n);
}
unsigned int cFrontendDatabase::GetBountyHeaderHash(int n)
{
    return HashFormat("BLACKLIST_BOUNTY_SPAWN_POINT_%02d", n);
}
unsigned int cFrontendDatabase::GetBountyDescHash(int n)
{
    return HashFormat("BLACKLIST_BOUNTY_SPAWN_POINT_%02d_DESC", n);
}
unsigned int cFrontendDatabase::GetBountyIconHash(int n)
{
    // Three icons by range: up to 4, 5 to 8, and 9 upwards. Zero and negative numbers take the
    // first.
    if (n <= 4)
        return 0x8A21B882u;
    return n <= 8 ? 0x895EC0AEu : 0x9129E7FBu;
}
unsigned int cFrontendDatabase::GetMilestoneDescHash(int n)
{
    return HashFormat("BLACKLIST_PURSUIT_MILESTONES_%02d", n);
}

bool cFrontendDatabase::IsMilestoneTimeFormat(unsigned int typeKey)
{
    // Key 0 is ruled out first, so a milestone without a type is not shown as a time.
    return typeKey != 0 &&
           (typeKey == Attrib::StringHash32("pursuit_length") || typeKey == Attrib::StringHash32("pursuit_evasion_time"));
}

unsigned int cFrontendDatabase::GetRaceNameHash(int type)
{
    switch (type)
    {
        case GRace::kRaceType_P2P:
            return 0xB94FD70Eu;
        case GRace::kRaceType_Circuit:
            return 0x034FA2C1u;
        case GRace::kRaceType_Drag:
            return 0x6F547E4Cu;
        case GRace::kRaceType_Knockout:
            return 0x4930F5FCu;
        case GRace::kRaceType_Tollbooth:
            return 0xA15E4505u;
        case GRace::kRaceType_SpeedTrap:
            return 0xEE1EDC76u;
        case GRace::kRaceType_Challenge:
            return 0x213CC8D1u;
        default:
            // Types without a case of their own, such as JumpToSpeedTrap and JumpToMilestone,
            // share this label, although GetRaceIconHash does give those two an icon.
            return 0x7818F85Eu;
    }
}

unsigned int cFrontendDatabase::GetRaceIconHash(int type)
{
    switch (type)
    {
        case GRace::kRaceType_P2P:
            return 0x2521E5EBu;
        case GRace::kRaceType_Circuit:
            return 0xE9638D3Eu;
        case GRace::kRaceType_Drag:
            return 0xAAAB31E9u;
        case GRace::kRaceType_Knockout:
            return 0x3A015595u;
        case GRace::kRaceType_Tollbooth:
        case GRace::kRaceType_JumpToMilestone:
            return 0x1A091045u;
        case GRace::kRaceType_SpeedTrap:
        case GRace::kRaceType_JumpToSpeedTrap:
            return 0x66C9A7B6u;
        default:
            // 0 means no icon. Challenge has a name above but ends up here.
            return 0;
    }
}

unsigned int cFrontendDatabase::GetSafehouseIconHash(const char *name)
{
    if (name == nullptr)
        return 0;
    if (bStrICmp(name, "carlot") == 0)
        return 0x4EAEE18Bu;
    if (bStrICmp(name, "safehouse") == 0)
        return 0x0ED39F69u;
    if (bStrICmp(name, "customshop") == 0)
        return 0x0CF07089u;
    // An unknown name gives the same 0 as a null one.
    return 0;
}

// Joins prefix and event, turns dots into underscores and hashes the result: "A_" with "1.8.1"
// hashes as "A_1_8_1". Dots in the prefix change too. The text buffer has 64 bytes, terminator
// included, so the two parts together must stay below that to be hashed whole. A null part counts
// as empty.
unsigned int cFrontendDatabase::CalcLanguageHash(const char *prefix, const char *eventId)
{
    char text[64] = {};
    bSNPrintf(text, static_cast<int>(sizeof(text)), "%s%s", prefix != nullptr ? prefix : "",
              eventId != nullptr ? eventId : "");
    // Runs over the whole buffer, not just the text; the bytes past the end were zeroed and hold
    // no dots.
    for (char &c : text)
        if (c == '.')
            c = '_';
    return FEHashUpper(text);
}

unsigned int cFrontendDatabase::CalcLanguageHash(const char *prefix, const GRaceParameters *race)
{
    // A null race hashes the prefix alone. The conditional yields a string pointer, which selects
    // the overload above and not this one.
    return CalcLanguageHash(prefix, race != nullptr ? race->GetEventID() : nullptr);
}
