#include "ui/ui_startup.h"

void FEPackageManager::Init() {}

void FEManagerInit() {}

void FEManagerInitInput() {}

void FEManagerUpdate(FEManager *) {}

unsigned int FEngGetActiveScreensChecksum()
{
    return 0;
}

void RaceStarter::StartSkipFERace() {}
