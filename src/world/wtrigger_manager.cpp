#include "world/wtrigger_manager.h"

WTriggerManager *WTriggerManager::fgTriggerManager = nullptr;

void WTriggerManager::Init()
{
    if (fgTriggerManager == nullptr)
        fgTriggerManager = new WTriggerManager;
}

void WTriggerManager::Shutdown()
{
    delete fgTriggerManager;
    fgTriggerManager = nullptr;
}

void WTriggerManager::Update(float)
{
    // TODO: the world triggers test the bodies against their volumes here.
}
