#pragma once
// The game-flow manager and the global data loads as start-up and the frame loop call them.
// TODO: the game-flow and loading work completes these (the front-end, region and track loads,
// the boot loading screen, the embedded bundle A, the memory file, languages, textures, car parts
// and pool sizing); until then LoadFrontend only moves the state to the front end, and the global
// load reads the attribute vault "db", bundle B and the front-end vault, each of which must be on
// the disc (a missing one is reported by name and stops the program).
namespace Attrib
{
class Vault;
}

enum GameFlowState
{
    GAMEFLOW_STATE_NONE = 0,
    GAMEFLOW_STATE_LOADING_FRONTEND = 1,
    GAMEFLOW_STATE_UNLOADING_FRONTEND = 2,
    GAMEFLOW_STATE_IN_FRONTEND = 3,
    GAMEFLOW_STATE_LOADING_REGION = 4,
    GAMEFLOW_STATE_LOADING_TRACK = 5,
    GAMEFLOW_STATE_RACING = 6,
    GAMEFLOW_STATE_UNLOADING_TRACK = 7,
    GAMEFLOW_STATE_UNLOADING_REGION = 8,
    GAMEFLOW_STATE_EXIT_DEMO_DISC = 9,
};

class GameFlowManager
{
  public:
    void LoadFrontend();
    void Service();
    void CheckForDemoDiscTimeout();
    GameFlowState GetState() const { return CurrentGameFlowState; }
    void SetState(GameFlowState state) { CurrentGameFlowState = state; }

  private:
    GameFlowState CurrentGameFlowState = GAMEFLOW_STATE_NONE;
};
extern GameFlowManager TheGameFlowManager;

extern Attrib::Vault *gDatabaseVault;

void LoadGlobalAChunks();
void BootLoadingScreen();
void LoadGlobalChunks();
void LoadFrontEndVault(bool high);
void UnloadFrontEndVault();
void HandleTrackStreamerLoadingBar();
void MaybeDoMemoryProfile();

// Files the global load reads, in order.
extern const char *const kGlobalStartupFiles[4];
