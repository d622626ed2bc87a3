#pragma once
// GroundSupportRequest: a pursuit's request for a heavy or a leader support group, its vehicles
// (filled by the cop manager) and how long it has left. One per pursuit, held by value. Main
// thread only.
// TODO: the ground-support work completes the choice of a group (AIPursuit::RequestGroundSupport)
// and the records' place in the pursuit-support data; until then no group is chosen and a request
// only ticks and resets.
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

    // Counts the pending or active request down; it resets once its time is over.
    void Update(float dT);
    // Ends the request: its vehicles lose their support goal and go back to their pursuit as
    // ordinary cops, except a heavy road block's, which belong to the road block.
    void Reset();

    const HeavySupport *mHeavySupport = nullptr;
    const LeaderSupport *mLeaderSupport = nullptr;
    std::vector<IVehicle *> mIVehicleList;
    std::vector<char *> mVehicleGoals;
    float mSupportTimer = 0.0f; // s
    Status mSupportRequestStatus = NOT_ACTIVE;
};
