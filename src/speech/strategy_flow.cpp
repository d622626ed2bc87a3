#include "speech/strategy_flow.h"

namespace Speech
{
void StrategyFlow::Update()
{
    // TODO: the speech-flow work runs the state of the flow here (solo check, waiting, call to
    // position, backup requests, outcome, outrun, lost); until then the flow says nothing.
}

void StrategyFlow::Reset()
{
    // TODO: the speech-flow work also clears the flow's counters and backup record (Terminal).
    ChangeStateTo(-1);
    mBusy = 0;
}
} // namespace Speech
