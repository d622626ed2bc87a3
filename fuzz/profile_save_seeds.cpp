// Seeds: profile save buffers from the test save writer, with the target's default-stable CRC: an
// empty profile's (every stable record free), one with a value in every block (career fields,
// messages, race records, unlocks, markers, name, playlist, options, stable records, high
// scores, selected cars) and a gameplay block, and a short buffer.
#include "seeds.h"

#include "profile_save_setup.h"
#include "support/gameplay_save_writer.h"
#include "support/save_writer.h"

namespace profile_save_seeds
{
void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    namespace L = testsupport::SaveLayout;
    testsupport::SaveWriter empty;
    empty.U32(L::kStableCrc, fuzz::kProfileSaveStableHash).FreeStable();
    seeds.push_back(empty.Build());

    testsupport::SaveWriter full = empty;
    full.gameplay = testsupport::GameplaySaveWriter().Build();
    full.U32(L::kCurrentCar, 0).U8(L::kCurrentBin, 12).U32(L::kCurrentCash, 25000).U32(L::kSpecialFlags, 0x60031);
    full.U8(L::kSMSMessages, 0).U8(L::kSMSMessages + 1, 2).U16(L::kSMSMessages + 2, 1).U16(L::kSMSSortOrder, 1);
    full.Text(L::kCaseFileName, "CD-2000-PLAYXXX", 16);
    full.U32(L::kRaceResults, 2).U32(L::kRaceResults + 4, 0x1234u).U32(L::kRaceResults + 8, 0xC);
    full.U32(L::kRaceResults + 20, 0x5678u).U32(L::kRaceResults + 24, 0x4);
    full.U32(L::kUnlocks + 8 * 8, 0x02020100u).U32(L::kUnlocks + 12 * 8 + 4, 0x03FF0000u);
    full.U32(L::kMarkers, 2).U32(L::kMarkers + 8, 1).U32(L::kMarkers + 12, 18).U32(L::kMarkers + 16, 0x1357u);
    full.Text(L::kName, "FUZZ", 32);
    full.U32(L::kOptions + L::kOptFEScale, 0x3F570A3Du).U32(L::kOptions + L::kOptAudioMode, 2);
    full.U32(L::kOptions + L::kOptPlayer1 + L::kPlayerConfig, 4)
        .U32(L::kOptions + L::kOptPlayer2 + L::kPlayerCurCam, 6);
    const size_t car0 = L::kStable, cz0 = L::kStable + L::kCustomizations, cr0 = L::kStable + L::kCareers;
    full.U32(car0, 0).U32(car0 + 4, 0xFE00u).U32(car0 + 12, 0x10002u).U8(car0 + 16, 0).U8(car0 + 17, 0);
    full.U8(cz0 + 404, 0).U16(cz0, 3).U32(cz0 + 396, 1).U8(cr0, 0).U8(cr0 + 2, 3).U32(cr0 + 16, 5000);
    full.U32(L::kCompleted, 1).U32(L::kHighScores + L::kHsTotalLosses, 3);
    full.Text(L::kHighScores + L::kHsTopEvaded, "PD-1A2B3C4D", 12).U32(L::kHighScores + L::kHsTopEvaded + 16, 900);
    full.U32(L::kSelectedCars, 0);
    seeds.push_back(full.Build());
    seeds.push_back(full.Build(L::kSize - 1));
}

fuzz::SeedRegistration reg("profile_save", &WriteSeeds);
} // namespace profile_save_seeds
