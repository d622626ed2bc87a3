#pragma once
// A race catalogue for the quick-race screens' tests: bins of races written with the race writer
// and a plain front-end database installed as FEDatabase for the test. The gameplay start-up keeps
// allocations of its own in the main pool, so suites on it run in a process of their own.
#include "attrib/attrib_key.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "profile/build_switches.h"
#include "profile/fe_database_entry.h"
#include "support/own_process.h"
#include "support/race_writer.h"
#include "ui/menu_screen.h"

#include <vector>

namespace qr_race_fixture
{
inline testsupport::RaceDesc Race(const char *name, const char *eventID, const char *type, bool reversible = false)
{
    testsupport::RaceDesc race(name, eventID);
    race.type = type;
    race.hasReverse = reversible;
    race.numLaps = 2;
    return race;
}

class QRRaceScreensOwnProcessTest : public testsupport::GameplayTest
{
  protected:
    void SetUp() override
    {
        SKIP_IN_A_SHARED_PROCESS();
        GameplayTest::SetUp();
        mSaved = FEDatabase;
        FEDatabase = &mDb;
        mSavedBuild = TobrinBuild;
    }
    void TearDown() override
    {
        if (testsupport::SharedProcess())
            return;
        FEDatabase = mSaved;
        UnlockAllThings = 0;
        TobrinBuild = mSavedBuild;
        GameplayTest::TearDown();
    }
    // One bin "bin_1" holding the races.
    void Build(const std::vector<testsupport::RaceDesc> &races)
    {
        testsupport::RaceBinDesc bin;
        bin.name = "bin_1";
        bin.vault = "bin1";
        bin.binIndex = 1;
        bin.races = races;
        BuildBins({bin});
    }
    // The bins; every race lives in the first bin's vault unless its bin names its own.
    void BuildBins(const std::vector<testsupport::RaceBinDesc> &bins)
    {
        testsupport::GameplayPackWriter pack;
        testsupport::DeclareRaceFields(pack);
        for (const testsupport::RaceBinDesc &bin : bins)
            testsupport::AddRaceBin(pack, bin);
        pack.Collection(bins.front().vault.c_str(), (bins.front().vault + "/act").c_str(), "activity");
        PutPack(pack);
        StartUp();
    }
    GRaceParameters *ByID(const char *id) { return GRaceDatabase::mObj->GetRaceFromHash(Attrib::StringHash32(id)); }
    ScreenConstructorData Data(const char *package) { return ScreenConstructorData{package, nullptr, 0}; }

    cFrontendDatabase mDb;
    cFrontendDatabase *mSaved = nullptr;
    int mSavedBuild = 0;
};
} // namespace qr_race_fixture
