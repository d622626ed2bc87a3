// The profile save buffer: the layout at its documented offsets (against the test writer's own
// table), round trips, the refusals that leave the live profile as it was, and player 2's load.
#include "profile/save_buffer.h"

#include "data/md5.h"
#include "profile/career_awards.h"
#include "profile/fe_database_entry.h"
#include "profile/unlock_system.h"
#include "support/profile_fixture.h"
#include "support/save_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace L = testsupport::SaveLayout;
using testsupport::SaveWriter;
using Bytes = std::vector<uint8_t>;

// Each test gets a profile database of its own in mProfile. The unlock table and the marker
// manager are globals outside it, so a test that remakes the database also calls DefaultUnlockData
// before it compares or loads anything.
class SaveBufferTest : public ::testing::Test
{
  protected:
    // A fatal failure here keeps GoogleTest from running the test body, so no test dereferences a
    // profile that was never loaded.
    void SetUp() override { ASSERT_TRUE(mProfile.IsLoaded()); }
    cFrontendDatabase &Db() { return mProfile.Db(); }
    UserProfile &Profile() { return *Db().GetUserProfile(0); }
    CareerSettings &Career() { return Profile().TheCareerSettings; }
    Bytes Save()
    {
        // The fill is not zero on purpose: a byte the save forgets to write stays 0xEE, so the
        // checks for blocks of zeros can't pass by luck.
        Bytes buffer(static_cast<size_t>(cFrontendDatabase::GetUserProfileSaveSize(false)), 0xEE);
        Db().SaveUserProfileToBuffer(buffer.data(), static_cast<int>(buffer.size()));
        return buffer;
    }
    bool Load(const Bytes &buffer, int player = 0)
    {
        // The size goes along with the data, and the load refuses a buffer even one byte shorter
        // or longer than a full save. A refusal comes back as false.
        return Db().LoadUserProfileFromBuffer(buffer.data(), static_cast<int>(buffer.size()), player);
    }

    // Distinct values in the fields the golden layout checks.
    void Distinguish()
    {
        // GoldenTable holds the same values as raw bytes, so a change here needs the matching
        // change there.
        CareerSettings &c = Career();
        c.CurrentCar = 0x11223344u;
        c.CurrentBin = 7;
        c.CurrentCash = 0xA1B2C3D4u;
        // A negative value shows how the sign is stored: -2 goes out as the 16-bit 0xFFFE.
        c.AdaptiveDifficulty = -2;
        c.SpecialFlags = 0x00162030u; // with the demo marker and the bonus cars given
        c.SMSMessages[5] = {5, 4, 0x1234};
        c.SMSSortOrder = 0x4321;
        strcpy(c.CaseFileName, "CD-1234-ABCX");
        // UNLOCK_IS_OLD goes out as the byte 0xFF, which the load takes back, while the refusal
        // test shows that 0xFE is out of range.
        TheUnlockData[UNLOCKABLE_THING_SPOILERS] = {3, 2, 1, 0, 4, UNLOCK_IS_OLD, 3, 0};
        TheFEMarkerManager.OwnedMarkers[7] = {FEMarkerManager::MARKER_CASH, 1500, FEMarkerManager::MARKER_STATE_OWNED};
        Profile().SetProfileName("Golden Racer", true);
        OptionsSettings &o = Profile().TheOptionsSettings;
        o.TheVideoSettings.FEScale = 0.5f;
        o.TheVideoSettings.WideScreen = true;
        o.TheGameplaySettings.LastMapView = 9;
        o.ThePlayerSettings[1].Config = 3;
        FEPlayerCarDB &s = Profile().PlayersCarStable;
        s.CarTable[0] = {0x01020304u, 0x05060708u, 0x090A0B0Cu, 0x0D0E0F10u, 17, 18, 0x1314};
        FECustomizationRecord &cz = s.Customizations[3];
        // Default comes first so that the fields not set below hold valid values; the load checks
        // ranges and would refuse the whole buffer for one bad field. The handle set below is the
        // record's own index, 3.
        cz.Default();
        cz.InstalledPartIndices[0] = -2;
        cz.Tunings[1].Value[2] = 1.5f;
        cz.Preset = 0x778899AA;
        cz.Handle = 3;
        FECareerRecord &cr = s.CareerTable[4];
        cr.Default();
        cr.Handle = 4;
        cr.TheImpoundData.MaxBusted = 5;
        cr.VehicleHeat = 2.25f;
        cr.Bounty = 0x00C0FFEEu;
        cr.UnservedInfractions.Speeding = 9;
        cr.ServedInfractions.OffRoad = 7;
        Profile().CareerModeHasBeenCompletedAtLeastOnce = true;
        HighScoresDatabase &h = Profile().HighScores;
        h.TotalLosses = 77;
        h.TopEvadedPursuitScores[1].Bounty = 0x5151;
        h.PreviouslyPursuedCarFEKey = 0xFACE0FFu;
        Db().TheQuickRaceSettings[4].SelectedCar[0] = 0xCAFEF00Du;
    }

    testsupport::ProfileDatabase mProfile;
};

uint32_t FloatBits(float f)
{
    // The writer puts integers, so a float is compared by its bit pattern, and memcpy gets that
    // without breaking the aliasing rules. 0.5f gives 0x3F000000 and 1.5f gives 0x3FC00000.
    uint32_t bits;
    memcpy(&bits, &f, 4);
    return bits;
}

// The same values as Distinguish, at their documented offsets.
SaveWriter GoldenTable(uint32_t stableCrc)
{
    // The stable's CRC is a parameter because it comes from the database under test, while the
    // other values are fixed here.
    SaveWriter t;
    // Offsets of customisation record 3, career record 4 and the high scores. The first two are a
    // table's start inside the stable plus index times record size.
    const size_t opt = L::kOptions, car0 = L::kStable,
                 cz3 = L::kStable + L::kCustomizations + 3 * L::kCustomizationRecord,
                 cr4 = L::kStable + L::kCareers + 4 * L::kCareerRecord, hs = L::kHighScores;
    t.U32(L::kCurrentCar, 0x11223344u).U8(L::kCurrentBin, 7).U32(L::kCurrentCash, 0xA1B2C3D4u);
    t.U16(L::kAdaptiveDifficulty, 0xFFFE).U32(L::kSpecialFlags, 0x00162030u);
    // A text message takes 4 bytes, so message 5 starts at 5 * 4 = 20: two single bytes, then the
    // 16-bit sort order.
    t.U8(L::kSMSMessages + 20, 5).U8(L::kSMSMessages + 21, 4).U16(L::kSMSMessages + 22, 0x1234);
    t.U16(L::kSMSSortOrder, 0x4321).Text(L::kCaseFileName, "CD-1234-ABCX", 16);
    // An unlock entry takes 8 bytes, and the spoilers are entry 12, so theirs starts 96 bytes into
    // the block. The two words below are its eight single-byte fields in order, first field in the
    // highest byte.
    const size_t spoilers = L::kUnlocks + 12 * 8;
    t.U32(spoilers, 0x03020100u).U32(spoilers + 4, 0x04FF0300u);
    // A marker slot is three 32-bit words: kind, parameter and state. Slot 7 starts at 7 * 12 =
    // 84, with MARKER_CASH stored as 19 and the owned state as 1.
    t.U32(L::kMarkers + 7 * 12, 19).U32(L::kMarkers + 7 * 12 + 4, 1500).U32(L::kMarkers + 7 * 12 + 8, 1);
    t.U32(L::kStableCrc, stableCrc).Text(L::kName, "Golden Racer", 32);
    t.U32(opt + L::kOptFEScale, FloatBits(0.5f)).U32(opt + L::kOptWideScreen, 1).U8(opt + L::kOptLastMapView, 9);
    t.U32(opt + L::kOptPlayer2 + L::kPlayerConfig, 3);
    t.U32(car0, 0x01020304u).U32(car0 + 4, 0x05060708u).U32(car0 + 8, 0x090A0B0Cu).U32(car0 + 12, 0x0D0E0F10u);
    t.U8(car0 + 16, 17).U8(car0 + 17, 18).U16(car0 + 18, 0x1314);
    // The tunings start at 312 in the record, 28 bytes each, with 4-byte values, so
    // Tunings[1].Value[2] is at 312 + 28 + 8 = 348.
    t.U16(cz3, 0xFFFE).U16(cz3 + 278, 0).U32(cz3 + 312 + 28 + 8, FloatBits(1.5f)).U32(cz3 + 400, 0x778899AAu);
    // The handle is the single byte at 404. Writing it as the word 0x03000000 also checks that the
    // three bytes after it are zero.
    t.U32(cz3 + 404, 0x03000000u);
    t.U16(cr4, 0x0400).U8(cr4 + 2, 5).U16(cr4 + 10, 0).U32(cr4 + 12, FloatBits(2.25f)).U32(cr4 + 16, 0x00C0FFEEu);
    // The unserved infractions start at 24 and the served ones at 40, so each set takes 16 bytes.
    // Speeding is at the start of its set and OffRoad 14 bytes in.
    t.U16(cr4 + 24, 9).U16(cr4 + 40 + 14, 7);
    // The evaded pursuit scores are 56 bytes each with the bounty 16 bytes in, so score 1 has its
    // bounty at 56 + 16 = 72.
    t.U32(L::kCompleted, 1).U32(hs + L::kHsTotalLosses, 77).U32(hs + L::kHsTopEvaded + 56 + 16, 0x5151);
    t.U32(hs + L::kHsPreviousCar, 0xFACE0FFu).U32(L::kSelectedCars + 4 * 4, 0xCAFEF00Du);
    return t;
}

TEST_F(SaveBufferTest, SizesOfTheBuffer)
{
    // The flag selects a smaller buffer, 41465 bytes. The save and load tests here use the full
    // size, 62653.
    EXPECT_EQ(UserProfile::GetSaveBufferSize(false), 62653);
    EXPECT_EQ(UserProfile::GetSaveBufferSize(true), 41465);
    Bytes header(8);
    ProfileSave::WriteSaveHeader(header.data(), 62653);
    // The last four bytes are the size, highest byte first: 62653 is 0x0000F4BD.
    EXPECT_EQ(header, (Bytes{0, 0, 0x01, 0x0D, 0, 0, 0xF4, 0xBD}));
}

TEST_F(SaveBufferTest, GoldenLayoutAtTheDocumentedOffsetsAndReadBack)
{
    Distinguish();
    const Bytes saved = Save();
    ASSERT_EQ(saved.size(), L::kSize);
    const Bytes expected = GoldenTable(Db().iDefaultStableHash).Build();
    // Only the bytes that the table names are compared. Whatever else Build puts into its buffer
    // proves nothing about the save, so the loop goes over the entries and not over the whole
    // size.
    for (const SaveWriter::Entry &e : GoldenTable(Db().iDefaultStableHash).entries)
        for (int i = 0; i < e.width; ++i)
            EXPECT_EQ(saved[e.offset + i], expected[e.offset + i]) << "byte " << e.offset + i;
    // No gameplay manager and no race catalogue: zeros, and the later blocks stay where they are.
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 16400), Bytes(16400, 0));
    // The block is a 4-byte count and room for 300 records of 16 bytes: 4 + 4800 = 4804.
    EXPECT_EQ(Bytes(saved.begin() + L::kRaceResults, saved.begin() + L::kUnlocks), Bytes(4804, 0));
    MD5 digest;
    // The digest starts at byte 16, past the header, and stops where it is itself stored. This is
    // why a changed header still loads and any other changed byte does not.
    digest.Update(saved.data() + 16, static_cast<int>(L::kDigest - 16));
    EXPECT_EQ(memcmp(saved.data() + L::kDigest, digest.GetRaw(), 16), 0);

    // The same bytes read back into a fresh database give equal records.
    mProfile.Remake();
    // Distinguish wrote into this global table. With its old values still there, the unlock check
    // below could pass even if the load had restored nothing.
    DefaultUnlockData();
    ASSERT_TRUE(Load(saved));
    EXPECT_EQ(Career().CurrentCash, 0xA1B2C3D4u);
    EXPECT_EQ(Career().AdaptiveDifficulty, -2);
    EXPECT_EQ(Career().SMSMessages[5].SortOrder, 0x1234);
    EXPECT_EQ(TheUnlockData[UNLOCKABLE_THING_SPOILERS].QuickRaceIsNewPart, UNLOCK_IS_OLD);
    EXPECT_EQ(TheFEMarkerManager.OwnedMarkers[7].Param, 1500);
    EXPECT_EQ(Profile().TheOptionsSettings.ThePlayerSettings[1].Config, 3);
    EXPECT_EQ(Profile().PlayersCarStable.Customizations[3].Tunings[1].Value[2], 1.5f);
    EXPECT_EQ(Profile().PlayersCarStable.CareerTable[4].ServedInfractions.OffRoad, 7);
    EXPECT_EQ(Profile().HighScores.PreviouslyPursuedCarFEKey, 0xFACE0FFu);
    EXPECT_EQ(Db().TheQuickRaceSettings[4].SelectedCar[0], 0xCAFEF00Du);
    // Saving again covers the fields that have no check of their own above: a field that was saved
    // but not read back would give different bytes.
    EXPECT_EQ(Save(), saved);
}

TEST_F(SaveBufferTest, ValuesPutByTheWriterAreReadIntoTheirFields)
{
    Bytes buffer = Save();
    SaveWriter put;
    const size_t cz3 = L::kStable + L::kCustomizations + 3 * L::kCustomizationRecord;
    // The top bit is the sign: 0x8001 is 32769, and 32769 - 65536 = -32767.
    put.U32(L::kCurrentCash, 4242).U8(L::kCurrentBin, 3).U16(L::kAdaptiveDifficulty, 0x8001);
    put.U8(L::kUnlocks + 8 * 8 + 4, 6); // the engine's quick-race level
    // 32 characters fill the name field and leave no room for a terminating zero, so the text is
    // read through ProfileNameText below and not as a plain C string.
    put.Text(L::kName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 32);
    put.U32(L::kOptions + L::kOptFEScale, FloatBits(1.25f)).U32(L::kOptions + L::kOptPlayer1 + L::kPlayerCurCam, 5);
    // The handle is put as 3 to match the record's index. The physics parts are 32-bit values from
    // 280 on, so part 2 is at 288, and Junkman follows at 308.
    put.U8(cz3 + 404, 3).U32(cz3 + 280 + 8, 2).U32(cz3 + 308, 0x41);
    put.U32(L::kHighScores + L::kHsTotalLosses, 12).U32(L::kSelectedCars + 10 * 4, 0xBEEFu);
    // Apply also signs the buffer again. These bytes are under the digest, so without a new one
    // the load would refuse the buffer before any value reached its field.
    put.Apply(buffer);
    ASSERT_TRUE(Load(buffer));
    EXPECT_EQ(Career().CurrentCash, 4242u);
    EXPECT_EQ(Career().CurrentBin, 3);
    EXPECT_EQ(Career().AdaptiveDifficulty, -32767);
    EXPECT_EQ(TheUnlockData[UNLOCKABLE_THING_PUT_ENGINE].QuickRaceUnlockLevel, 6);
    EXPECT_EQ(std::string(ProfileNameText(Profile()).Get()), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    EXPECT_EQ(Profile().TheOptionsSettings.TheVideoSettings.FEScale, 1.25f);
    EXPECT_EQ(Profile().TheOptionsSettings.ThePlayerSettings[0].CurCam, 5);
    const FECustomizationRecord &cz = Profile().PlayersCarStable.Customizations[3];
    EXPECT_EQ(cz.Handle, 3);
    EXPECT_EQ(cz.InstalledPhysics.Part[2], 2);
    EXPECT_EQ(cz.InstalledPhysics.Junkman, 0x41);
    EXPECT_EQ(Profile().HighScores.TotalLosses, 12);
    EXPECT_EQ(Db().TheQuickRaceSettings[10].SelectedCar[0], 0xBEEFu);
}

TEST_F(SaveBufferTest, AFreshProfileRoundTripsAndBecomesNamed)
{
    const Bytes saved = Save();
    EXPECT_FALSE(Profile().IsProfileNamed());
    // A full copy of the profile as it was saved, to compare with after the live one has been
    // changed and loaded over.
    const UserProfile before = Profile();
    Career().CurrentCash = 99;
    // Flipping one bit is sure to make the key differ from the saved one, whatever its value, so
    // the check below proves that the load wrote it.
    Profile().PlayersCarStable.CarTable[1].FEKey ^= 1;
    ASSERT_TRUE(Load(saved));
    // A successful load marks the profile as named even though the one saved was not. The refusal
    // test uses this as a second sign that nothing was loaded.
    EXPECT_TRUE(Profile().IsProfileNamed());
    EXPECT_EQ(Career().CurrentCash, before.TheCareerSettings.CurrentCash);
    EXPECT_EQ(Career().CurrentCar, before.TheCareerSettings.CurrentCar);
    EXPECT_EQ(Profile().PlayersCarStable.CarTable[1].FEKey, before.PlayersCarStable.CarTable[1].FEKey);
    EXPECT_TRUE(Profile().TheOptionsSettings.ThePlayerSettings[0] == before.TheOptionsSettings.ThePlayerSettings[0]);
    EXPECT_TRUE(Profile().TheOptionsSettings.TheGameplaySettings == before.TheOptionsSettings.TheGameplaySettings);
    EXPECT_EQ(Save(), saved);
}

// Every refused buffer leaves the live profile, the unlock table and the marker inventory as
// they were: the profile's own save before and after is the same.
TEST_F(SaveBufferTest, RefusedBuffersChangeNothing)
{
    Distinguish();
    const Bytes good = Save();
    const uint32_t crc = Db().iDefaultStableHash;
    mProfile.Remake();
    DefaultUnlockData();
    Career().CurrentCash = 31337;
    // The live profile differs from the saved one in many fields, its cash for one (31337 against
    // 0xA1B2C3D4), so even a load that stops halfway shows up as a changed save.
    const Bytes live = Save();

    struct Case
    {
        const char *name;
        Bytes buffer;
    };
    std::vector<Case> cases;
    // The offsets are spread over the buffer's blocks, from byte 16, the first that the digest
    // covers. These copies keep the old digest, so one flipped bit is enough to refuse them.
    for (size_t offset : {size_t(16), size_t(16405), size_t(17033), size_t(21837), size_t(23049), size_t(23517),
                          size_t(59561), size_t(62636)})
    {
        Bytes b = good;
        b[offset] ^= 0x40;
        cases.push_back({"flipped byte", b});
    }
    Bytes digest = good;
    digest[L::kDigest + 3] ^= 1;
    cases.push_back({"flipped digest", digest});
    // Makes a copy of the good save with one change and a fresh digest. The digest then matches,
    // and only the check on the value itself can refuse the buffer.
    const auto resigned = [&good](const SaveWriter &w)
    {
        Bytes b = good;
        w.Apply(b);
        return b;
    };
    cases.push_back({"another stable CRC", resigned(SaveWriter().U32(L::kStableCrc, crc + 1))});
    cases.push_back({"one byte short", Bytes(good.begin(), good.end() - 1)});
    Bytes longer = good;
    longer.push_back(0);
    cases.push_back({"one byte long", longer});
    const size_t car5 = L::kStable + 5 * L::kCarRecord, cz0 = L::kStable + L::kCustomizations,
                 cr0 = L::kStable + L::kCareers;
    // Each row puts one value that the load must refuse. Negative values are given as bits of the
    // field's width: 0xFE is -2 in one byte and 0xFFFFFFFF is -1 in four. In the last row a letter
    // takes the place of the name's ending zero.
    const struct
    {
        const char *name;
        size_t offset;
        int width;
        uint32_t value;
    } bounds[] = {{"car's customisation 75", car5 + 16, 1, 75},
                  {"car's career record 25", car5 + 17, 1, 25},
                  {"customisation handle 75", cz0 + 404, 1, 75},
                  {"career handle 25", cr0, 1, 25},
                  {"marker kind 22", L::kMarkers + 12, 4, 22},
                  {"marker state 3", L::kMarkers + 8, 4, 3},
                  {"unlock level 8", L::kUnlocks + 4 * 8, 1, 8},
                  {"unlock new -2", L::kUnlocks + 4 * 8 + 5, 1, 0xFE},
                  {"unlock visits 4", L::kUnlocks + 4 * 8 + 2, 1, 4},
                  {"text message 150", L::kSMSMessages + 4 * 9, 1, 150},
                  {"song playability 4", L::kPlaylist + 4, 1, 4},
                  {"song index past the list", L::kPlaylist + 8 * 29, 4, 1000},
                  {"controller configuration 5", L::kOptions + L::kOptPlayer1 + L::kPlayerConfig, 4, 5},
                  {"camera -1", L::kOptions + L::kOptPlayer2 + L::kPlayerCurCam, 4, 0xFFFFFFFFu},
                  {"audio mode 3", L::kOptions + L::kOptAudioMode, 4, 3},
                  {"pursuit name unterminated", L::kHighScores + L::kHsTopEvaded + 11, 1, 'Z'}};
    for (const auto &b : bounds)
        cases.push_back({b.name, resigned(SaveWriter().Put(b.offset, b.width, b.value))});

    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Load(c.buffer));
        // The save takes in the profile, the unlock table and the marker inventory, so this one
        // comparison covers all three. It runs after each case, so a partial load is reported
        // under the case that caused it.
        EXPECT_EQ(Save(), live);
        EXPECT_FALSE(Profile().IsProfileNamed());
    }
    // The header is not covered: a flipped header byte loads.
    Bytes header = good;
    header[3] ^= 0xFF;
    EXPECT_TRUE(Load(header));
    EXPECT_EQ(Career().CurrentCash, 0xA1B2C3D4u);
}

TEST_F(SaveBufferTest, PlayerTwoLoadsWithoutCareerIntoSlotOne)
{
    Distinguish();
    const Bytes saved = Save();
    mProfile.Remake();
    DefaultUnlockData();
    // These three values differ from the saved ones. If player 2's load touched player 1's career,
    // unlocks or cars, the comparisons below would show it.
    Career().CurrentCash = 5;
    TheUnlockData[UNLOCKABLE_THING_HOODS].CareerUnlockLevel = 2;
    Db().TheQuickRaceSettings[4].SelectedCar[0] = 0x1234u;
    EXPECT_FALSE(Load(saved, 1)) << "no player 2 profile yet";
    Db().CreateMultiplayerProfile(1);
    // Taken after player 2's profile is created, so that the comparison covers the load alone.
    const Bytes before = Save();
    ASSERT_TRUE(Load(saved, 1));

    const UserProfile &two = *Db().GetMultiplayerProfile(1);
    EXPECT_EQ(std::string(ProfileNameText(two).Get()), "Golden Racer");
    EXPECT_EQ(two.PlayersCarStable.CareerTable[4].Bounty, 0x00C0FFEEu);
    EXPECT_EQ(two.HighScores.TotalLosses, 77);
    // The name, the stable and the high scores come over, but the career does not.
    EXPECT_NE(two.TheCareerSettings.CurrentCash, 0xA1B2C3D4u);
    for (int type = 0; type < cFrontendDatabase::kNumRaceTypes; ++type)
    {
        // The saved car of each race type is a 32-bit word, highest byte first. It was saved from
        // player 1's slot and must arrive in slot 1, with slot 0 left alone.
        const uint8_t *at = saved.data() + L::kSelectedCars + 4 * type;
        const uint32_t car = (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | at[3];
        EXPECT_EQ(Db().TheQuickRaceSettings[type].SelectedCar[1], car) << type;
    }
    EXPECT_EQ(Db().TheQuickRaceSettings[4].SelectedCar[1], 0xCAFEF00Du);
    EXPECT_EQ(Db().TheQuickRaceSettings[4].SelectedCar[0], 0x1234u);
    // Profile 0 keeps its career, unlocks, markers and the rest; only its second player's
    // controls come from player 2's profile.
    EXPECT_TRUE(Profile().TheOptionsSettings.ThePlayerSettings[1] == two.TheOptionsSettings.ThePlayerSettings[0]);
    const Bytes after = Save();
    // The options block is left out between the two comparisons, since player 2's controls do
    // change there. The header is left out as well.
    for (size_t i = 16; i < L::kOptions; ++i)
        ASSERT_EQ(after[i], before[i]) << "byte " << i;
    EXPECT_EQ(Bytes(after.begin() + L::kStable, after.begin() + L::kDigest),
              Bytes(before.begin() + L::kStable, before.begin() + L::kDigest));
}

TEST_F(SaveBufferTest, TheBackupRestoresTheProfileItWasTakenFrom)
{
    Career().CurrentCash = 777;
    Db().AllocBackupDB(true);
    Career().CurrentCash = 1;
    // If this call took a new backup, the restore below would bring back 1 and not 777.
    Db().AllocBackupDB(true); // one backup only: the first stays
    ASSERT_NE(Db().m_pDBBackup, nullptr);
    Career().CurrentCash = 2;
    Db().RestoreFromBackupDB();
    EXPECT_EQ(Career().CurrentCash, 777u);
    // A restore uses the backup up, so a new one can be taken afterwards.
    EXPECT_EQ(Db().m_pDBBackup, nullptr);
    Db().AllocBackupDB(false);
    EXPECT_EQ(Db().m_pDBBackup, nullptr);
}

TEST_F(SaveBufferTest, StableAndMarkerImagesReadBackOrNotAtAll)
{
    const int size = FEPlayerCarDB::kSaveBufferSize;
    Bytes image(static_cast<size_t>(size));
    // Saving and loading return the position just past what they handled, which lets blocks be
    // chained. A refused load returns null.
    ASSERT_EQ(Profile().PlayersCarStable.SaveToBuffer(image.data(), size), image.data() + size);
    auto copy = std::make_unique<FEPlayerCarDB>();
    ASSERT_EQ(copy->LoadFromBuffer(image.data(), size), image.data() + size);
    Bytes again(image.size());
    copy->SaveToBuffer(again.data(), size);
    EXPECT_EQ(again, image);
    image[17] = 25; // car 0's career record past the table
    // A value the image does not hold, so that a refused load which had already written some cars
    // would be noticed at the end.
    copy->CarTable[1].FEKey = 0x99u;
    EXPECT_EQ(copy->LoadFromBuffer(image.data(), size), nullptr);
    EXPECT_EQ(copy->LoadFromBuffer(again.data(), size - 1), nullptr);
    EXPECT_EQ(copy->CarTable[1].FEKey, 0x99u);

    TheFEMarkerManager.Default();
    TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_PINK_SLIP, 0x1234);
    Bytes markers(static_cast<size_t>(FEMarkerManager::GetSaveBufferSize()));
    TheFEMarkerManager.SaveToBuffer(markers.data());
    // The words are stored highest byte first. A small kind therefore sits in byte 3, and the
    // parameter 0x1234 in bytes 4 to 7 has its 0x12 in byte 6.
    EXPECT_EQ(markers[3], FEMarkerManager::MARKER_PINK_SLIP);
    EXPECT_EQ(markers[6], 0x12);
    FEMarkerManager other;
    ASSERT_NE(other.LoadFromBuffer(markers.data()), nullptr);
    EXPECT_EQ(other.GetNumMarkers(FEMarkerManager::MARKER_PINK_SLIP, 0x1234), 1);
    // The second slot starts at 12, and its state is the word at 8 to 11 within it, so this is the
    // state's lowest byte. One bad slot refuses the whole image.
    markers[12 + 11] = 3; // the second slot's state
    EXPECT_EQ(other.LoadFromBuffer(markers.data()), nullptr);
    // The manager is a global, so the pink slip is taken out again for the tests that follow in
    // the same process.
    TheFEMarkerManager.Default();
}

TEST(SaveSomeData, CopiesOnlyWithinTheEnd)
{
    unsigned char buffer[8] = {};
    const unsigned char src[4] = {1, 2, 3, 4};
    EXPECT_EQ(SaveSomeData(buffer + 4, src, 4, buffer + 8), buffer + 8);
    // 5 + 4 = 9 is past the end at 8. The refusal returns the position it was given, so a caller
    // can tell it from a copy that was made.
    EXPECT_EQ(SaveSomeData(buffer + 5, src, 4, buffer + 8), buffer + 5);
    EXPECT_EQ(buffer[7], 4);
    EXPECT_EQ(buffer[5], 2) << "the refused copy wrote nothing";
    unsigned char out[4] = {9, 9, 9, 9};
    // Loading differs from saving here: 4 + 4 = 8 is past the end at 6 and nothing is copied, yet
    // the returned position still moves on by 4. The returned position alone does not tell whether
    // the data was read.
    EXPECT_EQ(LoadSomeData(out, buffer + 4, 4, buffer + 6), buffer + 8);
    EXPECT_EQ(out[0], 9);
}
} // namespace
