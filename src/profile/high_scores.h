#pragma once
// The profile's record of the player's police pursuits: career totals per pursuit statistic, the
// best single-pursuit value of each with the car that set it, the five evaded pursuits with the
// highest bounty, the cost-to-state totals and the car pursued last; with the race counts and lap
// records it is saved as one 3,032-byte image. A plain record; main thread only.
#include <cstdint>

class IPursuit;

enum ePursuitDetailTypes : int
{
    PD_PURUSIT_LENGTH = 0,
    PD_COPS_INVOLVED = 1,
    PD_COPS_DAMAGED = 2,
    PD_COPS_DESTROYED = 3,
    PD_SPIKESTRIPS_DODGED = 4,
    PD_ROADBLOCKS_DODGED = 5,
    PD_HELICOPTERS_INVOLVED = 6,
    PD_COST_TO_STATE = 7,
    PD_NUM_INFRACTIONS = 8,
    PD_BOUNTY = 9,
    PD_NUM_CAREER_TO_STORE = 8,
    PD_NUM_SINGLE_PURSUIT_TO_STORE = 10,
    PD_NUM_PD_TYPES = 10,
};

// The rows of the cost-to-state sheet.
enum RAP_CTS_ITEM : int
{
    RAP_CTS_HELI_SPAWN = 0,
    RAP_CTS_SUPPORT_VEHICLE_DEPLOYED = 1,
    RAP_CTS_COP_CAR_DEPLOYED = 2,
    RAP_CTS_COP_DESTROYED = 3,
    RAP_CTS_COP_DAMAGED = 4,
    RAP_CTS_ROADBLOCK_DEPLOYED = 5,
    RAP_CTS_SPIKE_STRIP_DEPLOYED = 6,
    RAP_CTS_HELI_SPIKE_STRIP_DEPLOYED = 7,
    RAP_CTS_TRAFFIC_CAR_HIT = 8,
    RAP_CTS_PROPERTY_DAMAGE = 9,
};

struct TrackHighScore
{
    int16_t TrackNumber = 0;
    int8_t NumLaps = 0;
    int8_t Direction = 0;
    int32_t BestLapTime = 0;
};

struct RaceTypeHighScores
{
    int32_t TotalStarts = 0;
    int32_t TotalWins = 0;
};

// One evaded pursuit among the five with the highest bounty.
struct TopEvadedPursuitDetail
{
    static constexpr int kNameSize = 12;

    // A two-letter title code, "-", then four digit-letter pairs: 11 characters and the terminator.
    void GeneratePursuitID();

    char PursuitName[kNameSize] = {};
    uint32_t CarFEKey = 0;
    int32_t Bounty = 0;
    int32_t Length = 0; // Timer ticks
    int32_t NumCops = 0;
    int32_t NumCopsDamaged = 0;
    int32_t NumCopsDestroyed = 0;
    int32_t NumRoadblocksDodged = 0;
    int32_t NumSpikeStripsDodged = 0;
    int32_t TotalCostToState = 0;
    int32_t NumInfractions = 0;
    int32_t NumHelicopters = 0;
};

struct CareerPursuitScores
{
    void IncValue(int type, int amount);
    // Types 0..7 the stored totals; infractions and bounty from profile 0's stable.
    int GetValue(int type) const;

    int32_t Value[PD_NUM_CAREER_TO_STORE] = {};
};

struct PursuitScore
{
    uint32_t CarFEKey = 0;
    int32_t Value = 0;
};

struct CostToStateScores
{
    int32_t mNumRoadblocksDeployed = 0;
    int32_t mNumTrafficCarsHit = 0;
    int32_t mNumSpikeStripsDeployed = 0;
    int32_t mNumHeliSpikeStripsDeployed = 0;
    int32_t mNumCopCarsDeployed = 0;
    int32_t mNumSupportVehiclesDeployed = 0;
    int32_t mPropertyDamageValue = 0;
    int32_t mNumPropertiesDamaged = 0;
};

struct HighScoresDatabase
{
    static constexpr int kNumTrackScores = 320;
    static constexpr int kNumTopEvaded = 5;
    static constexpr int kSaveBufferSize = 3032;
    static constexpr int kNumRankThresholds = 15;
    static constexpr int kUnranked = 16;

    void Default() { *this = HighScoresDatabase(); }
    void CommitHighScoresPauseQuit() { ++TotalLosses; }
    // The pursuit of the car (front-end key) has ended: a busted one is only the last car; an
    // evaded one adds to the totals, the best values and the top five.
    void CommitPursuitInfo(const IPursuit *pursuit, uint32_t car, int32_t bounty, uint32_t infractions);
    // 1 to 15 against the "frontend" thresholds of the type, 16 unranked.
    int CalcPursuitRank(int type, bool career) const;
    unsigned int GetPreviouslyPursuedCarNameHash() const;
    void GetCareerCST(int item, int &count, uint32_t &cost) const;

    TrackHighScore TrackHighScoreTable[kNumTrackScores];
    float TotalOdometer = 0.0f;
    int32_t TotalStarts = 0;
    int32_t TotalWins = 0;
    int32_t TotalLosses = 0;
    RaceTypeHighScores RaceTypeScores[2];
    RaceTypeHighScores SplitScreenScores;
    int32_t TotalDragTotalled = 0;
    TopEvadedPursuitDetail TopEvadedPursuitScores[kNumTopEvaded];
    CareerPursuitScores CareerPursuitDetails;
    PursuitScore BestPursuitRankings[PD_NUM_SINGLE_PURSUIT_TO_STORE];
    CostToStateScores CostToStateDetails;
    uint32_t PreviouslyPursuedCarFEKey = 0;
};
