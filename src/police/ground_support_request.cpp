#include "police/ground_support_request.h"

#include "ai/ivehicle_ai.h"
#include "base/string_hash.h"
#include "physics/ivehicle.h"
#include "police/ipursuit.h"
#include "police/ipursuit_ai.h"

void GroundSupportRequest::Update(float dT)
{
    if (mSupportRequestStatus == NOT_ACTIVE)
        return;
    mSupportTimer -= dT;
    if (mSupportTimer < 0.0f)
        Reset();
}

void GroundSupportRequest::Reset()
{
    const bool keep = mSupportRequestStatus == ACTIVE && mHeavySupport != nullptr &&
                      mHeavySupport->HeavyStrategy == HEAVY_ROADBLOCK;
    mLeaderSupport = nullptr;
    mSupportTimer = 0.0f;
    mSupportRequestStatus = NOT_ACTIVE;
    mHeavySupport = nullptr;
    if (!keep)
        for (IVehicle *vehicle : mIVehicleList)
        {
            IPursuitAI *pursuitAI = nullptr;
            if (!vehicle->QueryInterface(&pursuitAI))
                continue;
            pursuitAI->SetSupportGoal(UCrc32()); // the hash of no name: no support goal
            IVehicleAI *ai = vehicle->GetAIVehiclePtr();
            if (vehicle->IsActive() && ai != nullptr && ai->GetPursuit() != nullptr)
                ai->GetPursuit()->AddVehicleToContingent(vehicle);
        }
    mIVehicleList.clear();
}
