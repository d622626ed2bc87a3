#pragma once
// GInfractionManager: the infractions of the current pursuit as a bit set. One instance while the
// gameplay runs; main thread only.
// TODO: the gameplay manager's infraction work completes this (created with the gameplay manager,
// PursuitStarted clearing the set, the speech and HUD notices of each new infraction); until then
// whoever needs it makes the instance and it only records.
#include "base/utl_listable.h"

class GInfractionManager : public UTL::Collections::Singleton<GInfractionManager>
{
  public:
    enum InfractionType : unsigned int
    {
        kInfraction_Assault = 8,
        kInfraction_HitAndRun = 16,
        kInfraction_Damage = 32,
        kInfraction_Resist = 64,
        kInfraction_OffRoad = 128,
    };

    GInfractionManager() : UTL::Collections::Singleton<GInfractionManager>(this) {}

    void PursuitStarted() { mInfractions = 0; }
    void ReportInfraction(InfractionType type) { mInfractions |= type; }
    unsigned int GetNumInfractions() const
    {
        unsigned int n = 0;
        for (unsigned int bits = mInfractions; bits != 0; bits &= bits - 1)
            ++n;
        return n;
    }

    unsigned int mInfractions = 0; // InfractionType bits
};
