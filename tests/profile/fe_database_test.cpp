// The front-end database: defaults, the stable hash, quick-race settings, profiles, the career
// settings and the label helpers.
#include "attrib/attrib_key.h"
#include "base/bmath.h"
#include "gameplay/race_parameters.h"
#include "main/game_flow.h"
#include "base/string_hash.h"
#include "main/config_item.h"
#include "menus/in_game_screens_entry.h"
#include "profile/career_awards.h"
#include "profile/fe_database_entry.h"
#include "profile/profile_startup.h"
#include "support/profile_fixture.h"
#include "ui/fe_hash.h"
#include "ui/feng.h"
#include "ui/feng_joy_input.h"
#include "ui/language.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace fe_database_test
{
// A language table holding only the two default profile names, installed for its lifetime.
class DefaultNamesTable
{
  public:
    // The saved table and count are set by member initialisers, which run before this body, so
    // they hold the old globals by the time these are replaced.
    DefaultNamesTable()
    {
        mRecords[0].Hash = kDefaultPlayer1NameLabel;
        mRecords[0].PackedString = kPlayerOne;
        mRecords[1].Hash = kDefaultPlayer2NameLabel;
        mRecords[1].PackedString = kPlayerTwo;
        RecordTable = mRecords;
        NumStringRecords = 2;
    }
    // RecordTable points into this object, so leaving it installed would make later label lookups
    // read a dead array.
    ~DefaultNamesTable()
    {
        RecordTable = mSavedTable;
        NumStringRecords = mSavedCount;
    }
    static constexpr char kPlayerOne[] = "FIRST RACER";
    static constexpr char kPlayerTwo[] = "SECOND RACER";

  private:
    // These initialisers must keep reading the globals at construction; moving them into the
    // constructor body after the assignments would save the test's own table.
    StringRecord *mSavedTable = RecordTable;
    int mSavedCount = NumStringRecords;
    StringRecord mRecords[2];
};

// Each test gets a loaded fixture and a freshly defaulted database. The globals the tests change
// (seed, language, markers and the two career switches) are put back in TearDown, so the order in
// which tests run doesn't matter.
class DatabaseTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFixture->IsLoaded());
        mSeed = bDefaultSeed;
        mLanguage = CurrentLanguage;
        // The language is set before Make() because the defaults depend on it, the speedometer
        // units for one.
        CurrentLanguage = eLANGUAGE_ENGLISH;
        TheFEMarkerManager.Default();
        Make();
    }
    void TearDown() override
    {
        // The global is cleared before the database it points to is destroyed.
        FEDatabase = nullptr;
        mDatabase.reset();
        CurrentLanguage = mLanguage;
        bDefaultSeed = mSeed;
        TheFEMarkerManager.Default();
        // Some tests set these switches to 1; left on, they would change how later careers start
        // and resume.
        SkipCareerIntro = 0;
        SkipDDayRaces = 0;
    }
    // Destroys the old database before building the next one, so two never exist together. The
    // global is set before Default() runs. The markers are emptied first because Default() awards
    // the starting marker: without that, a second Make() would leave two where the tests expect
    // one.
    void Make()
    {
        FEDatabase = nullptr;
        mDatabase.reset();
        mDatabase = std::make_unique<cFrontendDatabase>();
        FEDatabase = mDatabase.get();
        TheFEMarkerManager.Default();
        mDatabase->Default();
    }
    cFrontendDatabase &Db() { return *mDatabase; }
    CareerSettings &Career() { return Db().GetUserProfile(0)->TheCareerSettings; }

    // Created with the test object, before SetUp runs. A test that swaps it must destroy the
    // database first, build the new fixture, and then call Make() if it needs a database again.
    std::unique_ptr<testsupport::ProfileFixture> mFixture = std::make_unique<testsupport::ProfileFixture>();
    std::unique_ptr<cFrontendDatabase> mDatabase;
    unsigned int mSeed = 0;
    eLanguages mLanguage = eLANGUAGE_NONE;
};

TEST_F(DatabaseTest, DefaultsInEnglishAndInFrench)
{
    // Only the speedometer units differ between the two languages; the remaining defaults must
    // come out the same in both rounds.
    struct Case
    {
        eLanguages language;
        int speedoUnits;
    } cases[] = {{eLANGUAGE_ENGLISH, 0}, {eLANGUAGE_FRENCH, 1}};
    // Declared outside the loop so that both rounds can resolve the default name label.
    DefaultNamesTable names;
    for (const Case &c : cases)
    {
        CurrentLanguage = c.language;
        // The language has to be in place before the database is rebuilt, because an existing
        // database keeps the units it was given.
        Make();
        SCOPED_TRACE(c.language);
        const UserProfile &p = *Db().GetUserProfile(0);
        const OptionsSettings &o = p.TheOptionsSettings;
        EXPECT_EQ(o.TheGameplaySettings.SpeedoUnits, c.speedoUnits);
        EXPECT_EQ(o.TheVideoSettings.FEScale, 0.84f);
        EXPECT_EQ(o.TheGameplaySettings.HighlightCam, 127.5f);
        EXPECT_EQ(o.TheGameplaySettings.MapItems, 0xFFFFFFFFu);
        EXPECT_EQ(o.TheGameplaySettings.RacingMiniMapMode, 1);
        EXPECT_EQ(o.TheGameplaySettings.LastPursuitMapZoom, 2);
        EXPECT_TRUE(o.TheGameplaySettings.AutoSaveOn && o.TheGameplaySettings.JumpCam);
        EXPECT_EQ(o.TheAudioSettings.MasterVol, 1.0f);
        EXPECT_EQ(o.TheAudioSettings.FEMusicVol, 0.8f);
        EXPECT_EQ(o.TheAudioSettings.IGMusicVol, 0.8f);
        EXPECT_EQ(o.TheAudioSettings.SpeedVol, 1.0f);
        EXPECT_EQ(o.ThePlayerSettings[1].CurCam, PSC_CLOSE);
        EXPECT_EQ(Db().PlayerJoyports[0], 0);
        // -1 means no port: at first only player 1 has a controller.
        EXPECT_EQ(Db().PlayerJoyports[1], -1);
        EXPECT_EQ(Db().RaceMode, 1);
        EXPECT_EQ(Db().iNumPlayers, 1);
        EXPECT_TRUE(Db().bComingFromBoot);
        EXPECT_EQ(Db().FEGameMode, 0u);
        EXPECT_STREQ(ProfileNameText(p).Get(), DefaultNamesTable::kPlayerOne) << "the language table's label";
        EXPECT_FALSE(p.IsProfileNamed());
        EXPECT_EQ(p.TheCareerSettings.CurrentBin, 16);
        EXPECT_EQ(p.TheCareerSettings.CurrentCar, Db().GetDefaultCar());
        // The line above would also pass if both sides were the "no car" handle, so this one makes
        // sure a car was really found.
        EXPECT_NE(p.TheCareerSettings.CurrentCar, FECarRecord::kFreeHandle);
        EXPECT_TRUE(p.TheCareerSettings.Has(CS_AWARDED_BONUS_CARS));
        EXPECT_EQ(TheFEMarkerManager.GetNumMarkers(FEMarkerManager::MARKER_ENGINE, 0), 1) << "the starting marker";
        // Player 2's profile does not exist until CreateMultiplayerProfile is called.
        EXPECT_EQ(Db().GetMultiplayerProfile(1), nullptr);
    }
}

TEST_F(DatabaseTest, RaceSettingsAndTheirOverrides)
{
    const unsigned int car = Db().GetDefaultCar();
    for (int type = 0; type < cFrontendDatabase::kNumRaceTypes; ++type)
    {
        const RaceSettings &s = Db().TheQuickRaceSettings[type];
        EXPECT_EQ(s.SelectedCar[0], car);
        EXPECT_EQ(s.SelectedCar[1], car);
        const int laps = type == GRace::kRaceType_Knockout ? 3 : type == GRace::kRaceType_Circuit ? 2 : 2;
        // The four types left out here run a single lap and are checked separately below.
        if (type != GRace::kRaceType_P2P && type != GRace::kRaceType_Drag && type != GRace::kRaceType_SpeedTrap &&
            type != GRace::kRaceType_Tollbooth)
            EXPECT_EQ(s.NumLaps, laps) << type;
    }
    EXPECT_EQ(Db().TheQuickRaceSettings[GRace::kRaceType_Knockout].NumOpponents, 3);
    EXPECT_EQ(Db().TheQuickRaceSettings[GRace::kRaceType_Tollbooth].NumLaps, 1);
    EXPECT_EQ(Db().TheQuickRaceSettings[GRace::kRaceType_Tollbooth].NumOpponents, 0);
    for (int type : {GRace::kRaceType_P2P, GRace::kRaceType_Drag, GRace::kRaceType_SpeedTrap})
        EXPECT_EQ(Db().TheQuickRaceSettings[type].NumLaps, 1) << type;
    Db().RaceMode = GRace::kRaceType_Drag;
    // Index 11 has no settings of its own: it resolves to those of the current RaceMode, here
    // Drag. An index as far out as 200 ends up in the same place, while 10 is still an ordinary
    // slot.
    EXPECT_EQ(Db().GetQuickRaceSettings(11), &Db().TheQuickRaceSettings[GRace::kRaceType_Drag]);
    EXPECT_EQ(Db().GetQuickRaceSettings(200), Db().GetQuickRaceSettings(11));
    EXPECT_EQ(Db().GetQuickRaceSettings(10), &Db().TheQuickRaceSettings[10]);
}

TEST_F(DatabaseTest, TheDefaultCarIsNoneWithoutTheVehicle)
{
    FEPlayerCarDB &stable = Db().GetUserProfile(0)->PlayersCarStable;
    const unsigned int car = Db().GetDefaultCar();
    ASSERT_NE(stable.GetCarRecordByHandle(car), nullptr);
    EXPECT_EQ(stable.GetCarRecordByHandle(car)->VehicleKey, Attrib::StringToKey("pf_racer"));
    // The default car is looked up again on each call, so emptying the stable shows at once; a
    // cached handle would still name the deleted car.
    stable.DeleteAllCars();
    EXPECT_EQ(Db().GetDefaultCar(), FECarRecord::kFreeHandle) << "0 would be car record 0";
}

TEST_F(DatabaseTest, TheStableHashIsStableAndFollowsTheStockRecords)
{
    // The reference value for the rest of the test; `first` is a copy, so it survives the
    // databases destroyed below.
    const uint32_t first = Db().iDefaultStableHash;
    EXPECT_NE(first, 0u);
    Make();
    EXPECT_EQ(Db().iDefaultStableHash, first) << "the same defaults give the same hash";
    // Computed once: a later Default keeps it even when the stable changed.
    Db().GetUserProfile(0)->PlayersCarStable.CarTable[0].FilterBits ^= 1;
    // Runs on the same database, whose hash is already set. The bit flipped just before must not
    // reach it, whereas a new database computes the hash afresh.
    Db().Default();
    EXPECT_EQ(Db().iDefaultStableHash, first);
    // The database goes before the fixture whose data it was built from, and the global is cleared
    // along with it. The same sequence comes before each change of fixture below.
    mDatabase.reset();
    FEDatabase = nullptr;
    mFixture.reset();
    testsupport::ProfileFixtureOptions cheaper;
    // The one change in this fixture, so an equal hash shows that the cost takes no part in it.
    cheaper.racerCost = 19999; // no field of the image
    mFixture = std::make_unique<testsupport::ProfileFixture>(cheaper);
    Make();
    EXPECT_EQ(Db().iDefaultStableHash, first) << "the cost is not in the stable image";
    mDatabase.reset();
    FEDatabase = nullptr;
    mFixture.reset();
    testsupport::ProfileFixtureOptions otherRegion;
    otherRegion.racerRegion = 1; // one stock record's filter bits
    mFixture = std::make_unique<testsupport::ProfileFixture>(otherRegion);
    Make();
    EXPECT_NE(Db().iDefaultStableHash, first) << "one changed stock record, another hash";
    mDatabase.reset();
    FEDatabase = nullptr;
    mFixture.reset();
    testsupport::ProfileFixtureOptions noPresets;
    // Changes which cars the stable holds, where the region case above changed a field inside one
    // record.
    noPresets.withPresets = false;
    mFixture = std::make_unique<testsupport::ProfileFixture>(noPresets);
    Make();
    EXPECT_NE(Db().iDefaultStableHash, first) << "another car list, another hash";
}

TEST_F(DatabaseTest, TheStableBackupComparesImages)
{
    EXPECT_FALSE(Db().IsCarStableDirty()) << "no backup";
    Db().BackupCarStable();
    EXPECT_FALSE(Db().IsCarStableDirty());
    // Needed again because the dirty test on the line above has already freed the first backup.
    // Without it the next check would find nothing to compare with and return false.
    Db().BackupCarStable();
    // Adding a career car is enough to make the stable's image differ from the backup.
    Db().GetUserProfile(0)->PlayersCarStable.CreateNewCareerCar(Db().GetDefaultCar());
    EXPECT_TRUE(Db().IsCarStableDirty());
    EXPECT_FALSE(Db().IsCarStableDirty()) << "the dirty test frees the backup";
}

TEST_F(DatabaseTest, RandomRaceOptionsDrawInOrder)
{
    struct Case
    {
        int type;
    } cases[] = {{GRace::kRaceType_Circuit}, {GRace::kRaceType_Knockout}, {GRace::kRaceType_Drag}};
    for (const Case &c : cases)
    {
        // Reset for each case so that the function's draws and the local replay below start from
        // the same seed.
        bDefaultSeed = 0x2468ACE1u;
        unsigned int seed = 0x2468ACE1u;
        // The replay has to draw in the same order as the function: cops, opponents, laps,
        // traffic. Swapping two draws would give different numbers from the same seed.
        const int cops = bRandom(4, &seed);
        const int opponents = 1 + bRandom(3, &seed);
        // Only the circuit draws its laps. The knockout reuses the number of opponents and other
        // types run one lap, so for them traffic takes the third draw instead of the fourth.
        const int laps = c.type == GRace::kRaceType_Circuit ? 1 + bRandom(5, &seed)
                         : c.type == GRace::kRaceType_Knockout ? opponents
                                                               : 1;
        const int traffic = bRandom(4, &seed);
        RaceSettings out;
        // Deliberately set to something other than the expected results, so the checks below prove
        // that both fields are written.
        out.CatchUp = false;
        out.AISkill = 2;
        Db().GetRandomRaceOptions(&out, c.type);
        EXPECT_EQ(out.CopDensity, cops) << c.type;
        EXPECT_EQ(out.NumOpponents, opponents);
        EXPECT_EQ(out.NumLaps, laps);
        EXPECT_EQ(out.TrafficDensity, traffic);
        EXPECT_EQ(out.TrackDirection, 0);
        EXPECT_TRUE(out.CatchUp);
        EXPECT_EQ(out.AISkill, 1);
    }
}

TEST_F(DatabaseTest, DeletingACarResetsOnlyTheSlotsHoldingIt)
{
    const unsigned int def = Db().GetDefaultCar();
    // 77 is the handle to be deleted and 78 a bystander. Deleted handles sit in both player slots
    // and in two race types, which shows that the whole table is searched.
    Db().TheQuickRaceSettings[3].SelectedCar[1] = 77;
    Db().TheQuickRaceSettings[5].SelectedCar[0] = 77;
    Db().TheQuickRaceSettings[5].SelectedCar[1] = 78;
    Db().NotifyDeleteCar(77);
    EXPECT_EQ(Db().TheQuickRaceSettings[3].SelectedCar[1], def);
    EXPECT_EQ(Db().TheQuickRaceSettings[5].SelectedCar[0], def);
    // Shares its settings with a slot that was reset, so the reset works on single slots and not
    // on the whole entry.
    EXPECT_EQ(Db().TheQuickRaceSettings[5].SelectedCar[1], 78u);
}

TEST_F(DatabaseTest, TheAudioModeComparesOnOneSideOnly)
{
    // Both sides start from equal defaults, so only the mode can decide the first two comparisons.
    // The order of the arguments matters to the result.
    AudioSettings left, right;
    left.AudioMode = AUDIO_MODE_MONO;
    right.AudioMode = AUDIO_MODE_SURROUND;
    EXPECT_TRUE(AudioSettingsEqual(left, right)) << "a left-hand mono matches any mode";
    EXPECT_FALSE(AudioSettingsEqual(right, left));
    // With equal modes the speech volume alone decides, which shows that a mono left side excuses
    // the mode but not the other fields.
    right.AudioMode = AUDIO_MODE_MONO;
    right.SpeechVol = 0.5f;
    EXPECT_FALSE(AudioSettingsEqual(left, right));
    PlayerSettings a, b;
    EXPECT_TRUE(a == b);
    b.GaugesOn = false;
    EXPECT_FALSE(a == b);
    // Brings the gauges back in line with `a` before the next step changes other fields.
    b = a;
    b.Rumble = false;
    b.Config = 3;
    b.CurCam = PSC_FAR;
    // A partial reset: the camera returns to its default, while rumble and the controller
    // configuration keep the player's choices.
    b.DefaultFromOptionsScreen();
    EXPECT_FALSE(b.Rumble);
    EXPECT_EQ(b.Config, 3);
    EXPECT_EQ(b.CurCam, PSC_CLOSE);
}

TEST_F(DatabaseTest, TheDriveCameraStepsPastTheOnesTheCarDoesNotOffer)
{
    struct Case
    {
        // The offered cameras form a ring of close, pursuit and hood. Stepping back from close
        // wraps round to hood, and the bumper camera is passed over. Only 1 and -1 move the
        // camera; 0 and 2 leave it alone.
        int from, direction, to;
    } cases[] = {{PSC_PURSUIT, 1, PSC_HOOD}, {PSC_HOOD, -1, PSC_PURSUIT}, {PSC_CLOSE, 1, PSC_PURSUIT},
                 {PSC_CLOSE, -1, PSC_HOOD}, {PSC_CLOSE, 2, PSC_CLOSE}, {PSC_CLOSE, 0, PSC_CLOSE}};
    for (const Case &c : cases)
    {
        PlayerSettings settings;
        settings.CurCam = c.from;
        settings.ScrollDriveCam(c.direction);
        EXPECT_EQ(settings.CurCam, c.to) << c.from << " by " << c.direction;
    }
    EXPECT_FALSE(IsPlayerCameraSelectable(PSC_BUMPER));
    EXPECT_TRUE(IsPlayerCameraSelectable(PSC_HOOD));
    // With no camera offered at all the step ends after one turn round the seven.
    mDatabase.reset();
    // The database is already gone here, and no new one is made because the settings below are a
    // plain local object.
    FEDatabase = nullptr;
    mFixture.reset();
    testsupport::ProfileFixtureOptions none;
    // Without a limit the search for the next offered camera would never finish on this fixture.
    none.noCamerasOffered = true;
    mFixture = std::make_unique<testsupport::ProfileFixture>(none);
    PlayerSettings settings;
    settings.CurCam = PSC_FAR;
    settings.ScrollDriveCam(1);
    // The camera stays on far even though the car doesn't offer it: after a full turn the setting
    // is back where it began.
    EXPECT_EQ(settings.CurCam, PSC_FAR);
}

TEST_F(DatabaseTest, TheGarageShowsTheModesCurrentCar)
{
    FEPlayerCarDB &stable = Db().GetUserProfile(0)->PlayersCarStable;
    // The career drives a preset car (on RACER01's vehicle), the quick race the stock RACER00.
    Career().CurrentCar = FEHashUpper("HEROCAREERSTART");
    // Cleared first, so a type found afterwards must come from the refresh.
    TopOrFullScreenRide.Type = CARTYPE_NONE;
    // In safehouse mode the ride comes from the career's CurrentCar; once the mode is reset, the
    // same call takes the quick race's car instead.
    Db().SetGameMode(eFE_GAME_MODE_SAFEHOUSE);
    Db().RefreshCurrentRide();
    EXPECT_NE(TopOrFullScreenRide.Type, CARTYPE_NONE);
    EXPECT_EQ(CarViewer::GetRideInfo(CarViewer::eCARVIEWER_PLAYER1_CAR)->Type, stable.GetCarRecordByHandle(Career().CurrentCar)->GetType());
    // Pins the actual type, since the comparison above would also pass if both sides were wrong in
    // the same way.
    EXPECT_EQ(CarViewer::GetRideInfo(CarViewer::eCARVIEWER_PLAYER1_CAR)->Type, CARTYPE_RACER01);
    Db().ResetGameMode();
    Db().RefreshCurrentRide();
    EXPECT_EQ(CarViewer::GetRideInfo(CarViewer::eCARVIEWER_PLAYER1_CAR)->Type, CARTYPE_RACER00);
}

TEST_F(DatabaseTest, LabelHashes)
{
    // Dots in the event name become underscores before hashing, so "1.8.1" is looked up as
    // RACE_NAME_1_8_1.
    EXPECT_EQ(cFrontendDatabase::CalcLanguageHash("RACE_NAME_", "1.8.1"), FEHashUpper("RACE_NAME_1_8_1"));
    // Written out as numbers instead of being hashed here, so a change to the label behind it
    // fails the test.
    EXPECT_EQ(cFrontendDatabase::GetRaceNameHash(GRace::kRaceType_Checkpoint), 0x7818F85Eu);
    EXPECT_EQ(cFrontendDatabase::GetRaceIconHash(GRace::kRaceType_JumpToMilestone), 0x1A091045u);
    EXPECT_EQ(cFrontendDatabase::GetBountyIconHash(4), 0x8A21B882u);
    EXPECT_EQ(cFrontendDatabase::GetBountyIconHash(5), 0x895EC0AEu);
    EXPECT_EQ(cFrontendDatabase::GetBountyIconHash(9), 0x9129E7FBu);
    EXPECT_EQ(cFrontendDatabase::GetSafehouseIconHash("SafeHouse"), 0x0ED39F69u);
    // The number is padded to two digits: 3 gives the ending "03".
    EXPECT_EQ(cFrontendDatabase::GetChallengeDescHash(3), bStringHash("CHALLENGE_SERIES_DESC_03"));
}

TEST_F(DatabaseTest, ProfilesAndPorts)
{
    UserProfile &p = *Db().GetUserProfile(0);
    // Runs before any names table is installed, which is why the default name comes out empty; the
    // table declared further down must not be moved above this.
    p.SetProfileName("", true);
    EXPECT_FALSE(p.IsProfileNamed());
    EXPECT_STREQ(ProfileNameText(p).Get(), "") << "no language table, no default name";
    DefaultNamesTable names;
    // A null name selects the default label, and the false flag picks player 2's, where the
    // defaults use player 1's.
    p.SetProfileName(nullptr, false);
    EXPECT_STREQ(ProfileNameText(p).Get(), DefaultNamesTable::kPlayerTwo);
    // 36 characters, of which 32 are kept, so the stored name ends at the digit 5. It fills the
    // whole field, and the reader must stop at the length because no terminator follows.
    const char longName[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    p.SetProfileName(longName, true);
    EXPECT_TRUE(p.IsProfileNamed());
    EXPECT_EQ(std::string(ProfileNameText(p).Get()), std::string(longName, 32)) << "32 bytes, no terminator";
    Db().CreateMultiplayerProfile(1);
    ASSERT_NE(Db().GetMultiplayerProfile(1), nullptr);
    // Slot 1 is player 2's car. It has to be chosen before the profile is deleted, because the
    // deletion is what sets its customisation aside.
    Db().GetQuickRaceSettings(11)->SelectedCar[1] = FEHashUpper("HEROCAREERSTART"); // a customised car
    EXPECT_STREQ(ProfileNameText(*Db().GetMultiplayerProfile(1)).Get(), DefaultNamesTable::kPlayerTwo);
    Db().DeleteMultiplayerProfile(1);
    EXPECT_EQ(Db().GetMultiplayerProfile(1), nullptr);
    // After the deletion GetMultiplayerProfile reports null, yet GetUserProfile still returns an
    // object for player 2, so the two are not interchangeable as a test for a second player.
    EXPECT_NE(Db().GetUserProfile(1), nullptr);
    ASSERT_NE(Db().SplitScreenCustomization, nullptr) << "player 2's customisation is kept";
    // Preset is a signed field, hence the cast of the unsigned hash.
    EXPECT_EQ(Db().SplitScreenCustomization->Preset, static_cast<int32_t>(bStringHashUpper("HEROCAREERSTART")));
    Db().ReleaseSplitScreenCar();
    EXPECT_EQ(Db().SplitScreenCustomization, nullptr);

    Db().SetPlayersJoystickPort(1, 2);
    cFEngJoyInput::SetRequiredJoy(2, true);
    // Moving the player to no port must also drop the requirement on port 2, or the game would go
    // on demanding a controller that nobody uses.
    Db().SetPlayersJoystickPort(1, -1);
    EXPECT_FALSE(cFEngJoyInput::IsJoyRequired(2)) << "the old port released";
    EXPECT_EQ(Db().GetPlayersJoystickPort(1), -1);
    // Two players are not enough for split screen; the game mode must be quick race as well.
    Db().iNumPlayers = 2;
    EXPECT_FALSE(Db().IsSplitScreenMode());
    Db().SetGameMode(eFE_GAME_MODE_QUICK_RACE);
    EXPECT_TRUE(Db().IsSplitScreenMode());
}

// ---- Career ----

TEST_F(DatabaseTest, CashAndFlags)
{
    Career().CurrentCash = 100;
    // Cash is unsigned, so 100 - 101 would wrap to a huge sum; overspending must stop at 0.
    Career().SpendCash(101);
    EXPECT_EQ(Career().CurrentCash, 0u);
    Career().CurrentCash = 100;
    Career().SpendCash(40);
    EXPECT_EQ(Career().CurrentCash, 60u);
    Career().AwardOneTimeCashBonus(true);
    // The bonus is 10000 on top of the 60 left over.
    EXPECT_EQ(Career().CurrentCash, 10060u);
    EXPECT_TRUE(Career().HasCashBonusBeenAwarded());
    // The "19.8.69" pursuit challenge sets 0x8000; the special challenge event is 0x2000.
    Career().SpecialFlags |= CS_BEATEN_SPECIAL_CHALLENGE_EVENT;
    // The similarly named flag set above is a different bit, so it must not count as having beaten
    // the event.
    EXPECT_FALSE(Career().HasBeatenSpecialChallengeEvent());
    Career().SetHasBeatenSpecialChallengeEvent();
    EXPECT_EQ(Career().SpecialFlags & 0x2000u, 0x2000u);
    EXPECT_TRUE(Career().HasBeatenSpecialChallengeEvent());
    // Two kinds of failure: an index out of range gives null, while a slot in range gives a
    // message that reports itself invalid. Callers need to check both.
    EXPECT_EQ(Career().GetSMSMessage(150), nullptr);
    EXPECT_FALSE(Career().GetSMSMessage(3)->IsValid()) << "no language label: no message";
}

TEST_F(DatabaseTest, TheCaseFileName)
{
    Db().GetUserProfile(0)->SetProfileName("Maxwell", true);
    bDefaultSeed = 0x13572468u;
    unsigned int seed = 0x13572468u;
    // Replays the number drawn by GenerateCaseFileName from the same seed.
    const int number = 1069 + bRandom(6579, &seed);
    Career().GenerateCaseFileName();
    char want[32];
    snprintf(want, sizeof(want), "CD-%d-MAXW", number);
    // Cuts to the 12 characters a case file name holds: "CD-", four digits, a dash and four
    // letters of the profile name in upper case.
    want[12] = '\0';
    EXPECT_STREQ(Career().GetCaseFileName(), want);
    Db().GetUserProfile(0)->SetProfileName("Jo", true);
    // The seed has moved on, so the number isn't predicted and only the shape is checked. "Jo" is
    // too short for the letters, so X fills the gap and the name contains -JOX.
    Career().GenerateCaseFileName();
    const std::string name = Career().GetCaseFileName();
    EXPECT_EQ(name.size(), 12u);
    EXPECT_EQ(name.substr(0, 3), "CD-");
    EXPECT_NE(name.find("-JOX"), std::string::npos) << name;
}

TEST_F(DatabaseTest, TheDemoMarkerComesOnce)
{
    // Default() has already awarded the starting marker and set its flag, so the first attempt
    // below must add nothing.
    EXPECT_EQ(TheFEMarkerManager.GetNumMarkers(FEMarkerManager::MARKER_ENGINE, 0), 1);
    Career().TryAwardDemoMarker();
    EXPECT_EQ(TheFEMarkerManager.GetNumMarkers(FEMarkerManager::MARKER_ENGINE, 0), 1);
    // Clearing the flag makes the award due again. The count then reaches 2, which shows that the
    // flag decides and not the number of markers held.
    Career().SpecialFlags &= ~static_cast<unsigned int>(CS_AWARDED_DEMO_MARKER);
    Career().TryAwardDemoMarker();
    EXPECT_EQ(TheFEMarkerManager.GetNumMarkers(FEMarkerManager::MARKER_ENGINE, 0), 2);
    EXPECT_TRUE(Career().HasBeenAwardedDemoMarker());
}

TEST_F(DatabaseTest, ANewCareerWithTheSwitchesStaysInTheSafehouse)
{
    // Both switches are on, so neither the intro nor the opening races stand between a new career
    // and bin 15; the default is 16.
    SkipCareerIntro = 1;
    SkipDDayRaces = 1;
    Career().StartNewCareer(false); // made, not started: at the first rival's bin all the same
    EXPECT_EQ(Career().CurrentBin, 15);
    // The true argument is what starts the career and puts the game into career mode.
    Career().StartNewCareer(true);
    EXPECT_TRUE(Career().HasCareerStarted());
    EXPECT_EQ(Career().CurrentBin, 15);
    EXPECT_EQ(Db().FEGameMode, static_cast<unsigned int>(eFE_GAME_MODE_CAREER));
    const FECarRecord *car = Db().GetUserProfile(0)->PlayersCarStable.GetCarRecordByHandle(Career().CurrentCar);
    ASSERT_NE(car, nullptr);
    // The car must be a career car, not one of the stock records that the default car comes from.
    EXPECT_TRUE(car->IsCareer());
}

TEST_F(DatabaseTest, ResumingTheCareerTakesOneOfThreeWays)
{
    // The opening is done (switch) at bin 16: the free roam; a later bin without a pending finale:
    // the safehouse; the career bit in every case.
    SkipDDayRaces = 1;
    Career().CurrentBin = 16;
    // A mode without the career bit, so the check below shows the bit being added while the
    // manager bit stays.
    Db().FEGameMode = eFE_GAME_MODE_CAREER_MANAGER;
    Career().ResumeCareer();
    EXPECT_EQ(Db().FEGameMode, static_cast<unsigned int>(eFE_GAME_MODE_CAREER | eFE_GAME_MODE_CAREER_MANAGER));
    Career().CurrentBin = 15;
    Career().ResumeCareer();
    // Here the mode is replaced, not extended: the manager bit left by the previous resume is
    // gone.
    EXPECT_EQ(Db().FEGameMode, static_cast<unsigned int>(eFE_GAME_MODE_CAREER)) << "the safehouse";
    // Not done: the starting car is chosen.
    SkipDDayRaces = 0;
    Career().CurrentBin = 16;
    // A handle that is not the starting car, so the check below can pass only if resuming assigns
    // one.
    Career().CurrentCar = 0;
    Career().ResumeCareer();
    EXPECT_EQ(Career().CurrentCar, FEHashUpper("HEROCAREERSTART"));
    // The starting car also goes into the current race mode's settings, which index 11 resolves
    // to.
    EXPECT_EQ(Db().GetQuickRaceSettings(11)->SelectedCar[0], FEHashUpper("HEROCAREERSTART"));
}
// From the front end the opening race and a resumed free roam leave through the front end's unload.
TEST_F(DatabaseTest, TheCareerLeavesTheFrontEndForItsFreeRoam)
{
    // A copy of the whole manager, put back before each row and at the end, so a requested
    // transition can't leak into the next row or another test.
    const GameFlowManager saved = TheGameFlowManager;
    struct Row
    {
        const char *name;
        std::function<void(CareerSettings &)> start;
    };
    // Both rows run on the same database, so the resume follows the career started by the first
    // row and only the bin is set back to 16.
    const Row rows[] = {
        {"new career", [](CareerSettings &c) { c.StartNewCareer(true); }},
        {"resumed at bin 16", [](CareerSettings &c) { c.CurrentBin = 16; c.ResumeCareer(); }},
    };
    for (const Row &row : rows)
    {
        TheGameFlowManager = saved;
        TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
        // Cleared so that a name left over from earlier can't satisfy the checks below.
        TheGameFlowManager.pSingleFunctionName = nullptr;
        row.start(Career());
        // Stops the test before the string comparison would receive a null name.
        ASSERT_NE(TheGameFlowManager.pSingleFunctionName, nullptr) << row.name;
        EXPECT_STREQ(TheGameFlowManager.pSingleFunctionName, "UnloadingFrontEnd") << row.name;
    }
    TheGameFlowManager = saved;
}

} // namespace fe_database_test
