// The cop manager's road blocks.
#include "police/ai_cop_manager.h"

int AICopManager::CreateRoadBlock(IPursuit *, int, IVehicle *, std::vector<IVehicle *> *)
{
    // TODO: the road-block work builds the block across the target's road; until then none can be
    // built and the pursuit's request stays latched, reported with MReqRoadBlock 0 each step.
    return 0;
}

void AICopManager::UpdateRoadBlocks()
{
    // TODO: the road-block work keeps every live block: dodging, spike strips, and release once it
    // has no cops. No block is built yet, so the list stays empty.
}
