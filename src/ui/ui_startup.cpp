#include "ui/ui_startup.h"

namespace
{
FEManager gFEManager;
}

void FEPackageManager::Init() {}

void FEManager::Init() {}

void FEManager::InitInput() {}

FEManager *FEManager::Get()
{
    return &gFEManager;
}

void FEManager::Update() {}

unsigned int FEngGetActiveScreensChecksum()
{
    return 0;
}

void RaceStarter::StartSkipFERace() {}
