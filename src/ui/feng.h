#pragma once
// The front-end engine as the layers below it call it: the package stack's error packages, the
// game and package message queues, texts printed into a package's objects and the per-package tick.
// TODO: the front-end engine work completes this (packages and their objects, rendering, the
// message dispatch); until then cFEng keeps the pushed error packages, the queued messages and
// the printed texts, so that its callers' effects can be seen. Main thread only.

#include <cstdint>

struct FEObject;

enum FE_PACKAGE_PRIORITY
{
    FE_PACKAGE_PRIORITY_SECOND_CLOSEST = 103, // the fade screens: above every screen package
};

class cFEng
{
  public:
    static constexpr int kMaxErrorPackages = 4;
    static constexpr int kMaxQueuedMessages = 16;
    static constexpr int kMaxPrintedTexts = 8;
    static constexpr int kMaxTextLength = 256;

    struct QueuedMessage
    {
        unsigned message;
        const char *package;
        unsigned mask;
        FEObject *object;
        bool isGameMessage;
    };

    // The one engine, or null before the front end starts.
    static cFEng *mInstance;
    // TODO: the package command queue work makes the engine here and runs it.
    static void Init() {}
    void Service() {}
    void DrawForeground() {}
    void PopErrorPackage(int) { PopErrorPackage(); }
    class FEngine *mFEng = nullptr;

    static constexpr int kMaxPackages = 16;
    // Packages at or above this priority stay when the screen packages are popped.
    static constexpr int kPersistentPriority = 100;

    // Pushed as a package of the stack or as an error package.
    bool IsPackagePushed(const char *package) const;
    // The top of the package stack is in control.
    bool IsPackageInControl(const char *package) const;
    // Pops count packages below kPersistentPriority from the top, or all of them when count is 0.
    void QueuePackagePop(int count);
    // TODO: the front-end engine work completes this (the package loaded, started and given its
    // argument when the queue is serviced); until then it is recorded on the stack at once. The
    // argument is pointer-sized: some packages take the address of a record (an SMS record, a race
    // activity's instance), which a 32-bit int cannot hold.
    void QueuePackagePush(const char *package, intptr_t arg, unsigned long mask, bool, int priority = 0);
    void QueuePackageSwitch(const char *package, int, unsigned long, bool);
    // Pushes a package that takes no controller input at priority.
    void PushNoControlPackage(const char *package, int priority) { QueuePackagePush(package, 0, 0, false, priority); }
    void PopNoControlPackage(const char *package);
    void ServiceFengOnly() {}
    void Push(const char *package);
    void PushErrorPackage(const char *package, int arg, unsigned long mask);
    void PopErrorPackage();
    void MakeLoadedPackagesDirty() { ++mNumDirtyMarks; }
    void QueueGameMessage(unsigned message, const char *package, unsigned mask);
    void QueuePackageMessage(unsigned message, const char *package, FEObject *object);

    int GetNumErrorPackages() const { return mNumErrorPackages; }
    int GetNumQueuedMessages() const { return mNumQueuedMessages; }
    const QueuedMessage &GetQueuedMessage(int index) const { return mQueuedMessages[index]; }
    int GetNumDirtyMarks() const { return mNumDirtyMarks; }
    // The text last printed into the object of the package, or null.
    const char *GetObjectText(const char *package, unsigned objectHash) const;
    void SetObjectText(const char *package, unsigned objectHash, const char *text);
    // The last pass a package was ticked with, or -1.
    long GetLastTick(const char *package) const;
    void SetLastTick(const char *package, unsigned pass);

    // The script an object of a pushed package runs: started by FEngSetScript, asked by
    // FEngIsScriptSet. TODO: the front-end engine work completes this (the object found in the
    // loaded package and its script run frame by frame); until then the last script started on
    // each object is kept, with the count of starts.
    void SetObjectScript(const char *package, unsigned objectHash, unsigned scriptHash);
    bool IsObjectScriptSet(const char *package, unsigned objectHash, unsigned scriptHash) const;
    int GetNumScriptsStarted() const { return mNumScriptsStarted; }

    intptr_t GetPackageArg(int index) const { return mPackageArgs[index]; }
    unsigned long GetPackageMask(int index) const { return mPackageMasks[index]; }
    int GetPackagePriority(int index) const { return mPackagePriorities[index]; }

    const char *mPackages[kMaxPackages] = {};
    int mNumPackages = 0;

  private:
    int Find(const char *package) const;

    struct PrintedText
    {
        unsigned packageHash;
        unsigned objectHash;
        char text[kMaxTextLength];
    };

    void RemoveAt(int index);

    intptr_t mPackageArgs[kMaxPackages] = {};
    unsigned long mPackageMasks[kMaxPackages] = {};
    int mPackagePriorities[kMaxPackages] = {};
    const char *mErrorPackages[kMaxErrorPackages] = {};
    int mNumErrorPackages = 0;
    QueuedMessage mQueuedMessages[kMaxQueuedMessages] = {};
    int mNumQueuedMessages = 0;
    int mNumDirtyMarks = 0;
    PrintedText mTexts[kMaxPrintedTexts] = {};
    int mNumTexts = 0;
    struct ObjectScript
    {
        unsigned packageHash;
        unsigned objectHash;
        unsigned scriptHash;
    };
    static constexpr int kMaxObjectScripts = 8;
    ObjectScript mScripts[kMaxObjectScripts] = {};
    int mNumScripts = 0;
    int mNumScriptsStarted = 0;
    unsigned mTickedPackageHash = 0;
    long mLastTick = -1;
};

// Prints into a text object of a package (the base library's formats). Nothing without an engine.
void FEPrintf(const char *package, int objectHash, const char *format, ...);
// Advances one package's scripts by the pass number.
void FEngTickSinglePackage(const char *package, unsigned pass);
// Starts the script on the object of a pushed package; nothing when the package is not pushed.
void FEngSetScript(const char *package, unsigned objectHash, unsigned scriptHash, bool);
// The object of a pushed package runs the script.
bool FEngIsScriptSet(const char *package, unsigned objectHash, unsigned scriptHash);

// The name of the current loading-screen package, kept for the event that takes it down; empty
// before a loading screen is shown. The name is copied (at most 63 characters); null clears it.
void SetLoadingScreenPackageName(const char *package);
const char *GetLoadingScreenPackageName();

class TexturePack;
// Every font re-resolves its texture when a texture pack loads or unloads (feng_font.cpp).
void FEngFontNotifyTextureLoading(TexturePack *pack, bool loaded);
