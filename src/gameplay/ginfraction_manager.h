#pragma once
// GInfractionManager: the kinds of traffic offence committed during the current pursuit, a bit set,
// and how many reports counted. One instance, mObj, made by Init at start-up (an instance made
// otherwise takes that place while it lives); reports count only while roaming or in a pursuit
// race. Main thread only.
#include <cstdint>

class GInfractionManager
{
  public:
    enum InfractionType : unsigned int
    {
        kInfraction_Speeding = 1,
        kInfraction_Racing = 2,
        kInfraction_Reckless = 4,
        kInfraction_Assault = 8,
        kInfraction_HitAndRun = 16,
        kInfraction_Damage = 32,
        kInfraction_Resist = 64,
        kInfraction_OffRoad = 128,
    };

    // Makes the one instance, all zero (again, when one exists).
    static void Init();
    static void Shutdown();
    // An offence counts only when the pursuit's nearest cop is closer than this (m).
    static constexpr float kInfractionCopDistance = 25.0f;

    static GInfractionManager *Get() { return mObj; }
    static bool Exists() { return mObj != nullptr; }

    GInfractionManager() { mObj = this; }
    ~GInfractionManager();
    GInfractionManager(const GInfractionManager &) = delete;
    GInfractionManager &operator=(const GInfractionManager &) = delete;

    // A new pursuit: nothing recorded.
    void PursuitStarted();
    // One offence: a new kind is recorded, announced and tracked as "total_infractions"; every
    // counted report adds to mNumThisPursuit. Nothing outside free roam and pursuit races.
    void ReportInfraction(InfractionType type);
    unsigned int GetNumInfractions() const;
    bool DidInfractionOccur(InfractionType type) const { return (mInfractions & type) != 0; }
    unsigned int GetInfractions() const { return mInfractions; }
    void ClearInfractions() { mInfractions = 0; }

    void ReportSpeeding() { ReportInfraction(kInfraction_Speeding); }
    void ReportRacing() { ReportInfraction(kInfraction_Racing); }
    void ReportRecklessDriving() { ReportInfraction(kInfraction_Reckless); }
    void ReportAssaultingPoliceOfficer() { ReportInfraction(kInfraction_Assault); }
    void ReportHitAndRun() { ReportInfraction(kInfraction_HitAndRun); }
    void ReportDamageToProperty() { ReportInfraction(kInfraction_Damage); }
    void ReportResistingArrest() { ReportInfraction(kInfraction_Resist); }
    void ReportDrivingOffRoadWay() { ReportInfraction(kInfraction_OffRoad); }

    static GInfractionManager *mObj;

    uint32_t mInfractions = 0; // InfractionType bits
    uint32_t mNumThisPursuit = 0;
    bool mSpeeding = false;
    bool mDrivingRecklessly = false;
    bool mRacing = false;
};
