// The challenge series' lock texts and its activation of locked and open races.
#include "menus/ui_qr_challenge_series.h"

#include "ui/fe_joy_pad.h"

#include <gtest/gtest.h>

namespace ui_qr_challenge_series_test
{
constexpr uint32_t kOneRace = 0xCED8931E, kTwoRaces = 0xCED8931D;

TEST(ChallengeSeries, TheLockTextNamesTheRacesThatOpenTheSlot)
{
    struct
    {
        int n;
        uint32_t label;
        int first, second;
    } cases[] = {
        {6, kOneRace, 5, 0},   {7, kOneRace, 5, 0},   {8, kTwoRaces, 6, 7}, {9, kTwoRaces, 6, 7},
        {10, kTwoRaces, 8, 9}, {11, kOneRace, 10, 0}, {60, kTwoRaces, 58, 59}, {61, kOneRace, 60, 0},
        {64, kOneRace, 63, 0},
    };
    for (const auto &c : cases)
    {
        int first = -1, second = -1;
        EXPECT_EQ(UIQRChallengeSeries::LockText(c.n, &first, &second), c.label) << c.n;
        EXPECT_EQ(first, c.first) << c.n;
        EXPECT_EQ(second, c.second) << c.n;
    }
}

TEST(ChallengeSeries, ALockedRaceIsNeverPicked)
{
    GRaceParameters *race = reinterpret_cast<GRaceParameters *>(0x1000);
    ChallengeDatum open(0, 0, race);
    ChallengeDatum locked(0, 0, race);
    locked.locked = true;
    open.NotificationMessage(FE_MSG_BUTTON_PRESSED, nullptr, 0, 0);
    EXPECT_EQ(theChallengeRace, race);
    locked.NotificationMessage(FE_MSG_PAD_ACCEPT, nullptr, 0, 0);
    EXPECT_EQ(theChallengeRace, race) << "only the activate message picks";
    locked.NotificationMessage(FE_MSG_BUTTON_PRESSED, nullptr, 0, 0);
    EXPECT_EQ(theChallengeRace, nullptr);
}
} // namespace ui_qr_challenge_series_test
