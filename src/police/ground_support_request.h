#pragma once
// GroundSupportRequest: a pursuit's request for a heavy or a leader support group, its vehicles
// (filled by the cop manager) and how long it has left. One per pursuit, held by value. The chosen
// group points into the "pursuitsupport" collection it was read from, which the request keeps
// open (one reference) until the group is cleared. Main thread only.
#include "attrib/instance.h"

#include <cstdint>
#include <vector>

class IVehicle;

enum HeavySupportStrategy
{
    E_BRAKE = 1,
    COORDINATED_E_BRAKE = 2,
    RAM = 3,
    HEAVY_ROADBLOCK = 4,
};

enum LeaderSupportStrategy
{
    CROSS_FOLLOW = 5,
    CROSS_BRAKE = 6,
    CROSS_PLUS_V_BLOCK = 7,
};

enum AirSupportStrategy
{
    HI_PATROL = 0,
    PURSUIT = 1,
    SKID_HIT = 2,
    SPIKE_DROP = 3,
};

// A heavy group of the pursuit-support data.
struct HeavySupport
{
    uint32_t HeavyStrategy; // HeavySupportStrategy
    uint32_t Chance;        // percent weight
    float Duration;         // s
    uint32_t ChanceBigSUV;  // percent
};
static_assert(sizeof(HeavySupport) == 16, "HeavySupport is 16 bytes");

// A leader group of the pursuit-support data.
struct LeaderSupport
{
    uint32_t LeaderStrategy; // LeaderSupportStrategy
    uint32_t Chance;         // percent weight
    float Duration;          // s
    uint32_t PriorityChance; // percent
    float PriorityTime;      // s of pursuit
};
static_assert(sizeof(LeaderSupport) == 20, "LeaderSupport is 20 bytes");

// A helicopter strategy of the pursuit-support data.
struct AirSupport
{
    uint32_t HeliStrategy; // AirSupportStrategy
    uint32_t Chance;       // percent weight
    float Duration;        // s
};
static_assert(sizeof(AirSupport) == 12, "AirSupport is 12 bytes");

// The support arrays of a "pursuitsupport" collection, read by key: an element beyond the array
// reads the attribute system's zero data.
unsigned int NumHeavySupportOptions(const Attrib::Instance &support);
const HeavySupport &HeavySupportOptions(const Attrib::Instance &support, unsigned int index);
unsigned int NumLeaderSupportOptions(const Attrib::Instance &support);
const LeaderSupport &LeaderSupportOptions(const Attrib::Instance &support, unsigned int index);
unsigned int NumAirSupportOptions(const Attrib::Instance &support);
const AirSupport &AirSupportOptions(const Attrib::Instance &support, unsigned int index);

class GroundSupportRequest
{
  public:
    enum Status
    {
        NOT_ACTIVE = 0,
        PENDING = 1,
        ACTIVE = 2,
    };

    GroundSupportRequest() = default;
    GroundSupportRequest(const GroundSupportRequest &) = delete;
    GroundSupportRequest &operator=(const GroundSupportRequest &) = delete;

    // Counts the pending or active request down; it resets once its time is over.
    void Update(float dT);
    // Ends the request: its vehicles lose their support goal and go back to their pursuit as
    // ordinary cops, except a heavy road block's, which belong to the road block.
    void Reset();

    // The pursuit's choice, one draw (0..99) each. The priority walk takes the first leader group
    // whose PriorityTime has passed by pursuitTime and whose PriorityChance beats roll, and sets
    // priorityCheckDone at the first whose time has passed. The chance walks subtract each
    // group's Chance from roll and take the group that brings it below 0; they answer the roll
    // left. A taken group makes the request PENDING for its Duration.
    bool ChoosePriorityLeader(const Attrib::Instance &support, int roll, float pursuitTime,
                              bool &priorityCheckDone);
    long long ChooseHeavy(const Attrib::Instance &support, long long roll);
    long long ChooseLeader(const Attrib::Instance &support, long long roll);

    const HeavySupport *mHeavySupport = nullptr;
    const LeaderSupport *mLeaderSupport = nullptr;
    std::vector<IVehicle *> mIVehicleList;
    std::vector<char *> mVehicleGoals;
    float mSupportTimer = 0.0f; // s
    Status mSupportRequestStatus = NOT_ACTIVE;

  private:
    void Pend(const Attrib::Instance &support, float duration);

    Attrib::Instance mSupportAttrib; // holds the chosen group's collection open
};
