#pragma once
// The front-end engine as the loading chains reach it: the manager, the package stack, objects,
// localisation and the loading-screen packages.
// TODO: the front-end engine completes these (packages, their objects and messages, the
// manager's screens, garage types and pause requests, the localised string tables); until then
// the package stack is a list of names and the rest keeps only what the chains read back.
#include <cstring>

class ResourceFile;
struct FEObject;

constexpr int FE_NUM_CONTROLLER_PORTS = 8;

class FEManager
{
  public:
    static FEManager *Get()
    {
        static FEManager manager;
        return &manager;
    }
    void Update() {}
    void StartFE() { mStarted = true; }
    void StopFE() { mStarted = false; }
    // The garage background's file name for the current garage type.
    const char *GetGarageNameFromType() { return "FRONTEND\\GARAGE.BUN"; }
    void RequestPauseSimulation(const char *) { ++mPauseRequests; }
    void RequestUnPauseSimulation(const char *) { --mPauseRequests; }

    bool bWantControllerError[FE_NUM_CONTROLLER_PORTS] = {};
    ResourceFile *mGarageBackground = nullptr;
    bool mStarted = false;
    int mPauseRequests = 0;
};

class cFEng
{
  public:
    static constexpr int kMaxPackages = 16;

    bool IsPackagePushed(const char *package) const { return Find(package) >= 0; }
    // The top of the stack is in control.
    bool IsPackageInControl(const char *package) const
    {
        return mNumPackages > 0 && package && strcmp(mPackages[mNumPackages - 1], package) == 0;
    }
    void QueuePackagePop(int) { mNumPackages -= mNumPackages > 0; }
    void QueuePackageSwitch(const char *package, int, unsigned long, bool)
    {
        if (mNumPackages > 0)
            --mNumPackages;
        Push(package);
    }
    void PopNoControlPackage(const char *package)
    {
        int at = Find(package);
        if (at < 0)
            return;
        for (int i = at; i + 1 < mNumPackages; ++i)
            mPackages[i] = mPackages[i + 1];
        --mNumPackages;
    }
    void ServiceFengOnly() {}
    void Push(const char *package)
    {
        if (mNumPackages < kMaxPackages)
            mPackages[mNumPackages++] = package;
    }

    static cFEng *mInstance;

    const char *mPackages[kMaxPackages] = {};
    int mNumPackages = 0;

  private:
    int Find(const char *package) const
    {
        for (int i = 0; package && i < mNumPackages; ++i)
            if (strcmp(mPackages[i], package) == 0)
                return i;
        return -1;
    }
};
inline cFEng TheFEng;
inline cFEng *cFEng::mInstance = &TheFEng;

// Null when the package holds no such object.
inline FEObject *FEngFindObject(const char *, unsigned int)
{
    return nullptr;
}
inline void FEngSetInvisible(FEObject *) {}

inline const char *GetLoadingScreenPackageName()
{
    return "Loading.fng";
}
inline void InitLocalization() {}
inline void LoadCurrentLanguage() {}
inline void LoadLanguageResources(bool, bool, bool, bool) {}
