#include "menus/boot_flow_manager.h"

#include "ui/fe_manager.h"
#include "ui/feng.h"

void BootFlowManager::Init()
{
    if (!mInstance)
        mInstance = new BootFlowManager;
    FEManager::Get()->SetFirstScreen(kHeadScreen, 0, 0);
}

void BootFlowManager::Destroy()
{
    delete mInstance;
    mInstance = nullptr;
}

void BootFlowManager::JumpToHead()
{
    if (cFEng::mInstance)
        cFEng::mInstance->QueuePackageSwitch(kHeadScreen, 0, 0, false);
}
