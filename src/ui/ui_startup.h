#pragma once
// The front-end engine's entry points as start-up and the frame loop call them.
// TODO: the front-end engine completes these (packages, the screen manager's start-up, its input
// and its per-frame update as FEManager::Init, FEManager::InitInput and FEManager::Update, the
// screens' checksum); until then the manager has no screens, the
// checksum is 0 and the calls do nothing.
class FEManager;

class FEPackageManager
{
  public:
    static void Init();
};

// FEManager::Init, FEManager::InitInput and FEManager::Update, until the manager has them.
void FEManagerInit();
void FEManagerInitInput();
void FEManagerUpdate(FEManager *manager);

unsigned int FEngGetActiveScreensChecksum();

namespace RaceStarter
{
void StartSkipFERace();
}
