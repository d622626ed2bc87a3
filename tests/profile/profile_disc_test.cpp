// The program on the synthesised disc: the default profile that start-up builds from the disc's
// vaults (its stable, default car and songs), with the gameplay manager and the race catalogue
// running, goes through the save buffer and back unchanged, and a changed profile is restored.
#include "gameplay/gmanager.h"
#include "gameplay/race_database_entry.h"
#include "main/main_loop.h"
#include "main/main_program.h"
#include "profile/fe_database_entry.h"
#include "profile/jukebox.h"
#include "profile/save_buffer.h"
#include "support/disc_writer.h"
#include "support/own_process.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace profile_disc_test
{
// Carries what AtFrame sees inside the running program out to the test, which checks it after
// CitydriveMain has returned. The hook's signature has no room for a context pointer, so the one
// instance is a global.
struct RoundTrip
{
    bool done = false;
    bool gameplayRunning = false;
    int stockCars = 0;
    unsigned int defaultCar = 0;
    uint32_t stableHash = 0;
    int songs = 0;
    uint32_t savedScores = 0;
    bool loaded = false;
    bool sameAgain = false;
    // Cash after loading minus cash before the change: 0 if the load restored it, 12345 if it left
    // the change in place.
    unsigned int restoredCash = 0;
};
RoundTrip gTrip;

// Reads four bytes, highest first, so 00 00 01 02 gives 258. The caller must make sure that at + 3
// is inside the buffer.
uint32_t Be32(const std::vector<unsigned char> &b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// Once, in the tenth frame: the profile as the program holds it, saved, changed, loaded back.
void AtFrame(const char *call, float)
{
    static int frames = 0;
    // Only MainLoopBreakpoint calls are counted, as the name is compared before the increment. If
    // FEDatabase is still null on the tenth, the count goes on and a later call does the work.
    if (gTrip.done || strcmp(call, "MainLoopBreakpoint") != 0 || ++frames < 10 || FEDatabase == nullptr)
        return;
    gTrip.done = true;
    cFrontendDatabase &db = *FEDatabase;
    UserProfile &profile = *db.GetUserProfile(0);
    gTrip.gameplayRunning = GManager::Exists() && GRaceDatabase::mObj != nullptr;
    gTrip.stockCars = profile.PlayersCarStable.GetNumCars(0xF0001u);
    gTrip.defaultCar = db.GetDefaultCar();
    gTrip.stableHash = db.iDefaultStableHash;
    gTrip.songs = g_MaxSongs;
    std::vector<unsigned char> saved(static_cast<size_t>(db.GetUserProfileSaveSize(false)));
    db.SaveUserProfileToBuffer(saved.data(), static_cast<int>(saved.size()));
    // Taken from the first save, before the profile is touched.
    gTrip.savedScores = Be32(saved, ProfileSave::kRaceResultsOffset);
    const unsigned int cash = profile.TheCareerSettings.CurrentCash;
    // Without a change, a load that did nothing would look like a successful restore.
    profile.TheCareerSettings.CurrentCash = cash + 12345;
    gTrip.loaded = db.LoadUserProfileFromBuffer(saved.data(), static_cast<int>(saved.size()), 0);
    gTrip.restoredCash = profile.TheCareerSettings.CurrentCash - cash;
    std::vector<unsigned char> again(saved.size());
    db.SaveUserProfileToBuffer(again.data(), static_cast<int>(again.size()));
    // Compares every byte of the two saves, so a field that is saved but not restored alike shows
    // up here.
    gTrip.sameAgain = again == saved;
}

TEST(ProfileSaveOwnProcessTest, TheDiscsDefaultProfileRoundTrips)
{
    SKIP_IN_A_SHARED_PROCESS();
    testsupport::ScratchFolder folder("citydrive_profile_save");
    std::string error;
    ASSERT_TRUE(testsupport::WriteQuickRaceFrontEndDisc(folder.Path(), &error)) << error;
    // The string must live through the run, since argv keeps a pointer into it.
    const std::string disc = folder.Path();
    // Twelve frames leave room for the hook's tenth call.
    const char *argv[] = {"citydrive", "--disc", disc.c_str(), "--headless", "--frames", "12",
                          "--video",   "none",   "--clock",    "stepped",    nullptr};
    MainSetCallLog(&AtFrame);
    // The 10 counts the strings and leaves out the closing null pointer.
    EXPECT_EQ(CitydriveMain(10, const_cast<char **>(argv)), 0);
    MainSetCallLog(nullptr);

    // Checked first, because a hook that never ran would leave restoredCash at 0 and pass that
    // check.
    ASSERT_TRUE(gTrip.done);
    EXPECT_TRUE(gTrip.gameplayRunning);
    EXPECT_GT(gTrip.stockCars, 0);
    EXPECT_NE(gTrip.defaultCar, 0xFFFFFFFFu);
    EXPECT_NE(gTrip.stableHash, 0u);
    EXPECT_EQ(gTrip.songs, 2);
    EXPECT_GT(gTrip.savedScores, 0u) << "the disc's race catalogue's records are saved";
    EXPECT_TRUE(gTrip.loaded);
    EXPECT_EQ(gTrip.restoredCash, 0u);
    EXPECT_TRUE(gTrip.sameAgain);
}
} // namespace profile_disc_test
