#pragma once
// The front-end engine's entry points as start-up and the frame loop call them.
// TODO: the front-end engine completes these (packages, the screen manager's start-up, its input
// and its per-frame update as FEManager::Init, FEManager::InitInput and FEManager::Update, the
// screens' checksum); until then the manager has no screens, the
// checksum is 0 and the calls do nothing.
#include <cstdint>

class FEManager;
struct FEObject;
struct FEPackage;

class FEPackageManager
{
  public:
    static void Init();
    // The package manager as the UI engine's game interface calls it.
    // TODO: the package manager completes these (one data record per package chunk, bound to its
    // package with its screen object, messages to that screen, visibility per record); until
    // then no chunk is loaded (no data), packages are visible, and messages reach no screen.
    static unsigned char *GetPackageData(const char *pPackageName, unsigned int &size);
    static void PackageWasLoaded(FEPackage *pPackage);
    static void PackageWillBeUnloaded(FEPackage *pPackage);
    static void NotificationMessage(unsigned int Message, FEObject *pObject, unsigned int Param1,
                                    uintptr_t Param2);
    static void NotifySoundMessage(unsigned int Message, FEObject *pObject, unsigned int ControlMask,
                                   uintptr_t pPackagePtr);
    // Whether the package's record is loaded and marked visible.
    static bool GetVisibility(FEPackage *pPackage);
    // The argument for a package's screen, kept in its record; false when it has none.
    // TODO: the package manager completes these (the argument kept in the package's data record,
    // refused when no record is loaded, handed to the screen it builds); until then the arguments
    // of the last kMaxPackageArgs package names are kept by name.
    static constexpr int kMaxPackageArgs = 32;
    static bool SetPackageDataArg(const char *pPackageName, intptr_t arg);
    // The argument kept for the package, 0 when none.
    static intptr_t GetPackageDataArg(const char *pPackageName);
};

// FEManager::Init, FEManager::InitInput and FEManager::Update, until the manager has them.
void FEManagerInit();
void FEManagerInitInput();
void FEManagerUpdate(FEManager *manager);

unsigned int FEngGetActiveScreensChecksum();

// The ways the front end (or the development switch at start-up) leaves for a race or free roam.
namespace RaceStarter
{
// A race set up by the race screens: the race parameters at their defaults on the open world,
// then out through the front end's unload.
void StartRace();
// The development race in place of the front end: the race parameters and the first profile's
// pad and camera settings from the SkipFE items, then the load as for free roam.
void StartSkipFERace();
// Free roam of the career: from the front end through its unload, otherwise straight to the track.
void StartCareerFreeRoam();
} // namespace RaceStarter
