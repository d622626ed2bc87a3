#include "speech/roadblock_flow.h"

namespace Speech
{
void RoadblockFlow::Update()
{
    // TODO: the speech-flow work follows the current road block here and says its lines
    // (SyncRoadblock, Service); until then the flow only records what the suspect hit.
}

void RoadblockFlow::Reset()
{
    Terminal();
    ChangeStateTo(-1);
    mBusy = 0;
}

void RoadblockFlow::Terminal()
{
    mLoDist2RB = 32767.0f;
    mBusy = 0;
    mFlags = 0;
    mSpikeOffset = 0;
}

void RoadblockFlow::NailedSomethingInRB(unsigned bits)
{
    if ((mFlags & (OUTCOMETIMERSET | ENGAGED | AVERTED)) == 0)
    {
        mFlags |= OUTCOMETIMERSET;
        mT_engaged = WorldTimer;
    }
    mFlags |= ENGAGED | bits;
}
} // namespace Speech
