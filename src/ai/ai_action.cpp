#include "ai/ai_action.h"

#include "ai/ivehicle_ai.h"
#include "base/fastmem.h"
#include "physics/ivehicle.h"
#include "sim/isimable.h"

#include <algorithm>

namespace
{
// 5 km/h in m/s: the gap at which the limit sinks towards the requested speed within one second.
constexpr float kLimiterGapScale = 5.0f * 0.2777778f;
} // namespace

void *AIAction::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "AIAction");
}

void AIAction::operator delete(void *action, std::size_t size)
{
    gFastMem.Free(action, static_cast<unsigned>(size), "AIAction");
}

AIAction::AIAction(AIActionParams *params, float score)
    : Sim::Object(0), mActionParams(*params), mActionNameString(nullptr), mActionNameCrc(), mVehicle(nullptr),
      mAI(nullptr), mScore(score)
{
    if (mActionParams.mOwner != nullptr)
    {
        mActionParams.mOwner->QueryInterface(&mVehicle);
        mActionParams.mOwner->QueryInterface(&mAI);
    }
}

AIAction::~AIAction() {}

void AIAction::SetActionName(const char *name)
{
    mActionNameString = name;
    mActionNameCrc = UCrc32(name);
}

void performance_limiter::update(float speed, float maxspeed, float maxaccel, float dt)
{
    if (speed > 0.0f)
    {
        if (speed < speed_limit)
        {
            float gap = speed_limit - speed;
            float t = gap / kLimiterGapScale;
            speed_limit -= std::min(dt * t * t, 1.0f) * gap;
        }
        speed_limit = std::min(std::max(speed, speed_limit) + maxaccel * dt, maxspeed);
        return;
    }
    // In reverse the limit bounds the magnitude of the speed. A stored limit below the requested
    // speed (from an init with a negative speed) is not carried over: it would push the limit past
    // the requested magnitude.
    speed_limit = std::min(-speed + maxaccel * dt, maxspeed);
}
