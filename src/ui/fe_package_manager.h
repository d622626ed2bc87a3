#pragma once
// The package manager: one data record (FEPackageData) per UI package chunk the resource loader
// has loaded, whether or not the package is on the UI engine's stack. It hands the engine a
// package's data by name, binds each loaded package to its record (which builds the screen),
// forwards the engine's messages and the per-frame tick to the screens, and closes packages
// whose chunks unload. Look-ups by name (directory or base name, case ignored) move the record
// found to the head, so the broadcast order follows use. One instance (mInstance, made by Init,
// never destroyed); the static calls act on it and do nothing before Init. Main thread only.
#include "base/blist.h"

#include <cstdint>

struct bChunk;
struct FEObject;
struct FEPackage;
class FEPackageData;
class MenuScreen;

class FEPackageManager
{
  public:
    // A broadcast reaches at most this many records.
    static constexpr int kMaxBroadcast = 32;
    static constexpr uint32_t kTickMessage = 0xC98356BA;
    static constexpr uint32_t kErrorTickMessage = 0xD0678849;

    static void Init();
    static FEPackageManager *Get() { return mInstance; }
    virtual ~FEPackageManager();

    // A package chunk read and registered; false, with a report and no record, for a chunk
    // whose fields do not fit it.
    static bool Loader(bChunk *chunk, bool hotChunking);
    // Package chunks refused, or kept with no name, since start-up, and the file of the last one
    // (empty when unknown): the front end's loader stops on one in its bundles.
    static unsigned int GetUnusableChunkCount() { return sUnusableChunks; }
    static const char *GetLastUnusableFile() { return sUnusableFile; }
    // Queued commands first, then the record's package closed and the record deleted.
    static void UnLoader(bChunk *chunk, bool hotChunking);

    static FEPackageData *FindFEPackageData(const char *name);
    static FEPackageData *FindFEPackageData(bChunk *chunk);
    static FEPackage *FindPackage(const char *name);
    // The package's data and its size; null when no record, or for a package loaded already (a
    // second copy would take over its record).
    static unsigned char *GetPackageData(const char *name, unsigned int &size);
    static MenuScreen *FindScreen(const char *name);
    static bool GetVisibility(const char *name);
    // The package's record is loaded and visible (packages without a record are drawn).
    static bool GetVisibility(FEPackage *package);
    static bool SetPackageDataArg(const char *name, intptr_t arg);
    // The argument stored in the package's record; 0 without one.
    static intptr_t GetPackageDataArg(const char *name);
    // The part after the last backslash.
    static const char *GetBasePkgName(const char *name);

    static void PackageWasLoaded(FEPackage *package);
    static void PackageWillBeUnloaded(FEPackage *package);
    static void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2);
    static void NotifySoundMessage(uint32_t msg, FEObject *object, uint32_t controlMask, uintptr_t package);
    static void BroadcastMessage(uint32_t msg);
    static void Tick() { BroadcastMessage(kTickMessage); }
    static void ErrorTick() { BroadcastMessage(kErrorTickMessage); }
    // Closes every package, but only frees the render objects of permanent ones unless
    // close_permanent.
    static void CloseAllPackages(int close_permanent);
    // The wrapping sum of bStringHash of every bound package's file name (from its header) but
    // the music screen's.
    static unsigned int GetActiveScreensChecksum();

    static int GetNumRecords();
    static FEPackageData *GetFirstRecord();

  private:
    FEPackageData *FindRecord(FEPackage *package);

    static inline FEPackageManager *mInstance = nullptr;
    bTList<FEPackageData> ScreenList;
    static void NoteUnusableChunk();
    static inline unsigned int sUnusableChunks = 0;
    static inline char sUnusableFile[64] = "";
};

// The screen object of a loaded package, or null.
MenuScreen *FEngFindScreen(const char *name);
unsigned int FEngGetActiveScreensChecksum();
