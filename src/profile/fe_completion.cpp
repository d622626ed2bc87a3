// The career's completion figures and the milestone texts of the career screens.
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_key.h"
#include "base/bprintf.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmilestone.h"
#include "gameplay/iplayer.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "physics/ivehicle.h"
#include "police/ipursuit.h"
#include "profile/fe_database_entry.h"
#include "sim/isimable.h"

#include <cstring>

namespace
{
// Races of the bins, then milestones: the career's total and completed counts.
void CountCareer(int &total, int &completed)
{
    // Without a race database the milestones below are still counted. Both counters are added to,
    // not set, so the caller starts them at zero.
    GRaceDatabase *races = GRaceDatabase::mObj;
    if (races != nullptr)
    {
        for (int binNumber = 1; binNumber <= 16; ++binNumber)
        {
            const GRaceBin *bin = races->GetBinNumber(binNumber);
            // A bin number with no bin is skipped, so gaps do not end the count.
            if (bin == nullptr)
                continue;
            // Takes one race hash into both counts. Completion is looked up in the career context,
            // so a quick race result does not count here. A hash listed twice would count twice.
            const auto count = [&](uint32_t hash)
            {
                ++total;
                completed += races->CheckRaceScoreFlags(hash, GRaceDatabase::kCompleted_ContextCareer) ? 1 : 0;
            };
            for (unsigned int i = 0; i < bin->GetBossRaceCount(); ++i)
                count(bin->GetBossRaceHash(i));
            for (unsigned int i = 0; i < bin->GetWorldRaceCount(); ++i)
                count(bin->GetWorldRaceHash(i));
        }
    }
    if (GManager *manager = GManager::Get())
        for (GMilestone *m = manager->GetFirstMilestone(false, 0); m != nullptr;
             m = manager->GetNextMilestone(m, false, 0))
        {
            ++total;
            completed += m->GetIsAwarded() ? 1 : 0;
        }
}

void CountChallenges(int &total, int &completed)
{
    GRaceDatabase *races = GRaceDatabase::mObj;
    if (races == nullptr)
        return;
    for (unsigned int i = 0; i < races->GetRaceCount(); ++i)
    {
        const GRaceParameters *race = races->GetRaceParameters(i);
        // The ID may be null, and strcmp must not receive a null pointer, so it is tested before
        // the comparison below. The one excluded ID is left out of both counts and so cannot hold
        // the percentage under 100.
        const char *id = race != nullptr ? race->GetEventID() : nullptr;
        if (race == nullptr || !race->GetIsChallengeSeriesRace() || (id != nullptr && strcmp(id, "19.8.31") == 0))
            continue;
        ++total;
        completed +=
            races->CheckRaceScoreFlags(race->GetEventHash(), GRaceDatabase::kCompleted_ContextQuickRace) ? 1 : 0;
    }
}

// Multiplying first keeps the integer division from dropping everything: 3 of 8 is 300 / 8 = 37,
// where 3 / 8 would give 0. The result is rounded down, so 199 of 200 shows 99 and 100 needs every
// item. An empty whole gives 0 rather than a division by zero.
int Percent(int part, int whole)
{
    return whole > 0 ? part * 100 / whole : 0;
}

// Seconds of the first local player's pursuit; 0 without one.
float FirstPlayersPursuitDuration()
{
    IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    ISimable *simable = player != nullptr ? player->GetSimable() : nullptr;
    IVehicle *vehicle = nullptr;
    // Each link from player to pursuit can be missing, and each gap ends in 0. The vehicle pointer
    // is used only after QueryInterface reports success.
    if (simable == nullptr || !simable->QueryInterface(&vehicle))
        return 0.0f;
    IVehicleAI *ai = vehicle->GetAIVehiclePtr();
    IPursuit *pursuit = ai != nullptr ? ai->GetPursuit() : nullptr;
    return pursuit != nullptr ? pursuit->GetPursuitDuration() : 0.0f;
}

// Taking the array by reference fixes its size at 32, so a shorter buffer does not compile.
void TimeText(char (&out)[32], float seconds)
{
    Timer().SetTime(seconds).PrintToString(out, 0);
}
} // namespace

GameCompletionStats cFrontendDatabase::GetGameCompletionStats() const
{
    GameCompletionStats stats;
    int total = 0, completed = 0, challenges = 0, challengesDone = 0;
    CountCareer(total, completed);
    CountChallenges(challenges, challengesDone);
    // Rank 1 gives 14 points, rank 15 none, and an unranked statistic nothing: at most 140.
    int points = 0;
    // The rankings come from the first user profile, whichever player is asking.
    const HighScoresDatabase &scores = CurrentUserProfiles[0].HighScores;
    for (int type = 0; type < PD_NUM_PD_TYPES; ++type)
    {
        // Rank 3 gives 12 points; a rank past 15 turns negative and is raised to 0 in the next
        // line.
        const int p = 15 - scores.CalcPursuitRank(type, true);
        points += p > 0 ? p : 0;
    }
    // The percentages stay ints until the weighted sum below. Career 50, challenge 25 and rap
    // sheet 40 give (350 + 50 + 40) / 10 = 44. Rounding down means the overall figure reaches 100
    // only when all three do.
    const int rapSheet = Percent(points, 140);
    const int career = Percent(completed, total);
    const int challenge = Percent(challengesDone, challenges);
    stats.m_nRapSheetRankings = static_cast<uint8_t>(rapSheet);
    stats.m_nCareer = static_cast<uint8_t>(career);
    stats.m_nChallenge = static_cast<uint8_t>(challenge);
    stats.m_nTotalChallengeRaces = static_cast<uint8_t>(challenges);
    stats.m_nCompletedChallengeRaces = static_cast<uint8_t>(challengesDone);
    // The weights 0.7, 0.2 and 0.1 in whole tenths: in floats 10 x 0.7 truncates to 6.
    stats.m_nOverall = static_cast<uint8_t>((career * 7 + challenge * 2 + rapSheet) / 10);
    return stats;
}

void cFrontendDatabase::SetMilestoneDescriptionString(char *out, int outSize, unsigned int typeKey, float current,
                                                      float goal, bool progress)
{
    if (out == nullptr || outSize <= 0)
        return;
    // Progress never reads beyond its target: 12 of 10 is shown as 10/10. Without progress only
    // the goal is printed, so current does not matter.
    if (progress && current > goal)
        current = goal;
    const bool evasion = typeKey == Attrib::StringHash32("pursuit_evasion_time");
    if (typeKey == Attrib::StringHash32("pursuit_length") || evasion)
    {
        // An evasion time of exactly 0 is replaced by the time still to go in the running pursuit:
        // a goal of 300 seconds after 120 seconds of pursuit gives 180, and an overrun gives 0.
        // With no pursuit the duration is 0, so the full goal appears.
        if (evasion && current == 0.0f)
        {
            const float left = goal - FirstPlayersPursuitDuration();
            current = left > 0.0f ? left : 0.0f;
        }
        char now[32], target[32];
        TimeText(now, current);
        TimeText(target, goal);
        if (progress)
            bSNPrintf(out, outSize, "%s/%s", now, target);
        else
            bSNPrintf(out, outSize, "%s", target);
        return;
    }
    // Other milestone types are plain numbers without decimals. The $ in these formats is for
    // bSNPrintf; standard printf does not accept it in this form.
    if (progress)
        bSNPrintf(out, outSize, "%$0.0f/%$0.0f", current, goal);
    else
        bSNPrintf(out, outSize, "%$0.0f", goal);
}
