/*
 * Keeps the kinds of offence seen in the current pursuit as bits of one mask, so that a repeated
 * kind still adds to the report count but is announced and tracked only once. PursuitStarted
 * zeroes the mask, the count and the flags; ReportInfraction fills mask and count after asking the
 * race status whether reports count now.
 */
#include "gameplay/ginfraction_manager.h"

#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmanager.h"

GInfractionManager *GInfractionManager::mObj = nullptr;

void GInfractionManager::Init()
{
    Shutdown();
    new GInfractionManager();
}

void GInfractionManager::Shutdown()
{
    delete mObj;
    mObj = nullptr;
}

GInfractionManager::~GInfractionManager()
{
    if (mObj == this)
        mObj = nullptr;
}

void GInfractionManager::PursuitStarted()
{
    mInfractions = 0;
    mNumThisPursuit = 0;
    mSpeeding = false;
    mDrivingRecklessly = false;
    mRacing = false;
}

void GInfractionManager::ReportInfraction(InfractionType type)
{
    const GRaceStatus *race = GRaceStatus::Get();
    if (race == nullptr)
        return;
    const GRaceParameters *parameters = race->GetRaceParameters();
    const bool counted = race->GetPlayMode() == GRaceStatus::kPlayMode_Roaming ||
                         (parameters != nullptr && parameters->GetIsPursuitRace());
    if (!counted)
        return;
    if (!DidInfractionOccur(type))
    {
        mInfractions |= type;
        new EReportInfraction(static_cast<int>(type));
        if (GManager::Exists())
            GManager::Get()->TrackValue("total_infractions", static_cast<float>(GetNumInfractions()));
    }
    ++mNumThisPursuit;
}

unsigned int GInfractionManager::GetNumInfractions() const
{
    unsigned int n = 0;
    // Each pass clears the lowest set bit: 13 becomes 12, 8, then 0, giving 3.
    for (uint32_t bits = mInfractions; bits != 0; bits &= bits - 1)
        ++n;
    return n;
}
