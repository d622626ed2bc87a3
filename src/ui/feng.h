#pragma once
// The game's side of the UI engine. cFEng is the one wrapper around the engine (FEngine, mFEng),
// which it creates and owns: every subsystem pushes, pops and switches packages, queues messages
// and raises error screens through it, with the game's rules on top (the first screen pushed in a
// race pauses the simulation, hides every HUD and brings the in-game background; front-end pad
// input follows the screens; error packages sit above everything at FE_PACKAGE_PRIORITY_ERROR and
// put the engine in error-screen mode). The FEng* functions find objects of loaded packages by
// package name and name hash and read or change them, marking each change dirty for the renderer;
// a null object, or a package or object that is not found, is ignored (null, 0, false or -1).
// Localised texts used as formats go through the checked formatter (ui/fe_checked_format.h).
// Main thread only; FEPrintf's 1024-character buffer is shared and not reentrant.

#include "ui/fe_types.h"

#include <cstdint>

struct FEObject;
struct FEGroup;
struct FEImage;
struct FEMultiImage;
struct FEMovie;
struct FEString;
struct FEPackage;
class FEngine;
class FEGameInterface;

// The priorities of the packages that are no screens of the stack; screens stay below 100.
enum FE_PACKAGE_PRIORITY
{
    FE_PACKAGE_PRIORITY_FIFTH_CLOSEST = 100, // no-control packages: HUD, overlays, fades, caption
    FE_PACKAGE_PRIORITY_FOURTH_CLOSEST = 101,
    FE_PACKAGE_PRIORITY_THIRD_CLOSEST = 102,
    FE_PACKAGE_PRIORITY_SECOND_CLOSEST = 103, // the fade screens: above every screen package
    FE_PACKAGE_PRIORITY_CLOSEST = 104,
    FE_PACKAGE_PRIORITY_ERROR = 105, // error packages, above everything
};

class cFEng
{
  public:
    // Packages at or above this priority are no screens of the stack: pops leave them.
    static constexpr int kPersistentPriority = FE_PACKAGE_PRIORITY_FIFTH_CLOSEST;
    static constexpr int kMaxErrorPackages = 8;
    static constexpr const char *kInGameBackground = "InGameBackground.fng";

    // The one instance, or null before the front-end manager makes it.
    static cFEng *mInstance;
    static cFEng *Get() { return mInstance; }
    // Makes the instance once, on the game interface singleton.
    static void Init();
    // When set, each push and switch is reported as it is queued, one line each (the program's
    // run output names the packages it went through, apart from its closing report).
    static inline bool bReportPackages = false;

    // The engine on gameInterface, with two pads, in its initial state and executing.
    explicit cFEng(FEGameInterface *gameInterface);
    ~cFEng();
    cFEng(const cFEng &) = delete;
    cFEng &operator=(const cFEng &) = delete;

    // One engine update with the frame's real time (1200 ticks a second), animation running
    // only while racing with world time passing; the queued commands are carried out in it.
    void Service();
    // One update of zero time: queued messages and package commands only.
    void ServiceFengOnly();
    void DrawForeground();

    // ---- the package stack ----
    // The argument is pointer-sized: some screens take the address of a record (an SMS record,
    // a race activity's instance). In a race, unless suppressed, the first screen requests the
    // pause, hides every HUD and brings kInGameBackground behind it.
    void QueuePackagePush(const char *pPackageName, intptr_t pArg, unsigned long ControlMask, bool pSuppressSimPause);
    // Replaces the top screen.
    void QueuePackageSwitch(const char *pPackageName, intptr_t pArg, unsigned long ControlMask, bool pSuppressSimPause);
    // Pops that many screens; 0 or less, or more than there are, pops all of them. A pop that
    // would leave kInGameBackground alone takes it as well.
    void QueuePackagePop(int numPackagesToPop);
    // At once, at the priority, taking no pad input; never pauses or touches pad input.
    void PushNoControlPackage(const char *pPackageName, int pPriority);
    void PopNoControlPackage(const char *pPackageName);
    // At once at FE_PACKAGE_PRIORITY_ERROR; the engine then updates only error screens and
    // holds queued commands. Pauses the game unless something else paused it first.
    void PushErrorPackage(const char *pPackageName, intptr_t pArg, unsigned long ControlMask);
    // Pops the newest error package this pushed (not whatever holds control) and lifts the pause
    // only when its push added one. The port form is the controller-unplugged screen's: it
    // clears that port's controller-error flag (4 all, -1 none) first.
    void PopErrorPackage();
    void PopErrorPackage(int port);
    // Pops the newest error package of that name, wherever it sits among the error packages.
    void PopErrorPackageNamed(const char *pPackageName);
    // An error package leaving the engine by another way than these pops (its bundle unloads,
    // every package is closed): its entry goes, the error mode with the last one, and a pause its
    // push added is lifted, as a pop would.
    void ErrorPackageUnloading(FEPackage *package);
    void PauseAllSystems();
    void ResumeAllSystems(bool flushActions);
    int GetNumErrorPackages() const;

    // ---- look-ups ----
    FEPackage *FindPackage(const char *pPackageName) const;
    FEPackage *FindPackageActive(const char *pPackageName) const;
    FEPackage *FindPackageIdle(const char *pPackageName) const;
    // On the active list (idle packages do not count).
    bool IsPackagePushed(const char *pPackageName) const;
    // The package with control has exactly this name.
    bool IsPackageInControl(const char *pPackageName) const;
    // How many screens of the active list lie above the package; 0 when it is not pushed.
    int NumScreensAbove(const char *pPackageName) const;
    void PrintLoadedPackages() const {}

    // ---- messages ----
    // With a package name: to that package (dropped when it is not loaded); without: to every
    // active package, top first.
    void QueueMessage(unsigned int pMessage, const char *pPackageName, FEObject *to, unsigned int controlMask);
    void QueueGameMessage(unsigned int pMessage, const char *pPackageName, unsigned int controlMask);
    void QueueGameMessagePkg(unsigned int pMessage, FEPackage *topkg);
    // To the object's responses, or with a null object to the package itself.
    void QueuePackageMessage(unsigned int pMessage, const char *pPackageName, FEObject *obj);
    void QueueSoundMessage(unsigned int pMessage, const char *pPackageName);
    // Every object of every active package rebuilt at the next frame.
    void MakeLoadedPackagesDirty();

    FEngine *mFEng;
    bool bWasPaused = false; // an error package paused the game once

  private:
    struct ErrorPackage
    {
        FEPackage *package;
        bool addedPause;
    };
    void QueuePush(const char *pPackageName, intptr_t pArg, unsigned long ControlMask, bool pSuppressSimPause,
                   bool switching);
    // Takes the newest error package off the engine; false when none is up.
    bool UnloadNewestErrorPackage(bool &addedPause);
    bool UnloadErrorPackageAt(int index, bool &addedPause);
    // Takes the entry out of the list; whether its push added a pause.
    bool DropErrorEntry(int index);
    void LeaveErrorModeAfterTheLast();
    void LiftErrorPause();
    void PopErrorPackageAt(int index);
    // After an update has carried out every queued command: when the screen that the in-race
    // pause was taken for never came, the background left alone is popped and the pause lifted.
    void LeaveABackgroundLeftAlone();
    // Popping that many screens (none queued before) would leave kInGameBackground alone.
    bool OnlyTheBackgroundBelow(int popped) const;

    // The screen whose push took the in-race pause, until the commands queued with it have run.
    char mAwaitedScreen[128] = {};
    ErrorPackage mErrorPackages[kMaxErrorPackages] = {};
    int mNumErrorPackages = 0;
};

// ---- finding objects ----
FEObject *FEngFindObject(const char *pkg_name, unsigned int obj_hash);
FEGroup *FEngFindGroup(const char *pkg_name, unsigned int grp_hash);
FEImage *FEngFindImage(const char *pkg_name, unsigned int name_hash); // plain images only
FEString *FEngFindString(const char *pkg_name, unsigned int name_hash);

// ---- visibility ----
// Hidden and dirty, a group with every descendant.
void FEngSetInvisible(FEObject *obj);
// Shown and dirty, a group with every descendant, except objects flagged 0x8 (not on this
// platform), which stay hidden.
void FEngSetVisible(FEObject *obj);
void FEngSetAllObjectsInPackageVisibility(const char *pkg_name, bool visible);

// ---- scripts ----
// Makes the script current without restarting it when it already is; start_at_beginning sets
// its time to 0. Null when the object has no such script.
FEObject *FEngSetScript(FEObject *object, unsigned int script_hash, bool start_at_beginning);
FEObject *FEngSetScript(const char *pkg_name, unsigned int obj_hash, unsigned int script_hash, bool start_at_beginning);
struct FEScript *FEngGetScript(FEObject *object, unsigned int script_hash);
struct FEScript *FEngGetScript(const char *pkg_name, unsigned int obj_hash, unsigned int script_hash);
bool FEngIsScriptSet(FEObject *obj, unsigned int script_hash);
bool FEngIsScriptSet(const char *pkg_name, unsigned int obj_hash, unsigned int script_hash);
// The current script has that hash and has not passed its length (true at CurTime == Length).
bool FEngIsScriptRunning(FEObject *object, unsigned int script_hash);
bool FEngIsScriptRunning(const char *pkg_name, unsigned int obj_hash, unsigned int script_hash);

// ---- geometry (screen units; images by their centre and size, strings by their font) ----
void FEngGetTopLeft(FEObject *object, float &x, float &y);
void FEngSetTopLeft(FEObject *object, float x, float y);
void FEngGetBottomRight(FEObject *object, float &x, float &y);
void FEngSetBottomRight(FEObject *object, float x, float y);
void FEngGetCenter(FEObject *object, float &x, float &y);
void FEngSetCenter(FEObject *object, float x, float y);
void FEngGetSize(FEObject *object, float &x, float &y);
void FEngSetSize(FEObject *object, float x, float y);
float FEngGetScaleX(FEObject *object);
float FEngGetScaleY(FEObject *object);
void FEngSetScaleX(FEObject *object, float x);
void FEngSetScaleY(FEObject *object, float y);

// ---- texture coordinates, rotation, colour, textures ----
// The bottom-right corner in texels.
void FEngGetBottomRightUV(FEImage *img, float &u, float &v);
void FEngSetBottomRightUV(FEImage *img, float u, float v);
void FEngSetMultiImageBottomRightUVs(FEMultiImage *image, FEVector2 &bottomRightUVs, int textureNumber);
void FEngSetMultiImageRot(FEMultiImage *image, float angle_degrees);
// A rotation about the screen's z axis.
void FEngSetRotationZ(FEObject *obj, float angle_degrees);
// color: a packed ARGB word.
void FEngSetColor(FEObject *object, unsigned int color);
FEColor FEngGetObjectColor(FEObject *obj);
unsigned int FEngGetTextureHash(FEImage *image);
// Dirty only when the hash changes.
void FEngSetTextureHash(FEImage *image, unsigned int texture_hash);
void FEngSetButtonTexture(FEImage *img, unsigned int tex_hash);
// At most 256 characters into the movie's name buffer.
void FEngSetMovieName(FEMovie *movie, const char *name);

// ---- text ----
// The string shows the localised text of the label (the label callback told).
void FEngSetLanguageHash(FEString *text, unsigned int hash);
// A string, or every string among a group's descendants.
void FEngSetLanguageHash(const char *pkg_name, unsigned int obj_hash, unsigned int language);
// The string shows this text of its own.
void FESetString(FEString *text, const uint16_t *string);
// Formats with the base library's print engine (bSNPrintf, within the 1024-character buffer)
// and assigns the result as the string's own text, cut to the room its buffer has.
void FEPrintf(FEString *text, const char *fmt, ...);
// -1 when the object is not found, else 0; a group: the text goes to every string among its
// descendants.
int FEPrintf(const char *pkg_name, int object_hash, const char *fmt, ...);
int FEPrintf(const char *pkg_name, FEObject *obj, const char *fmt, ...);
// A printed text assigned as FEPrintf assigns it, to a string or every string of a group.
void FEngSetPrintedText(FEObject *obj, const char *printed);
// At most buf_size bytes, the terminator included.
int FEngSNPrintf(char *buffer, int buf_size, const char *fmt, ...);
// bStringHash of the formatted text (at most 255 characters).
unsigned int FEngHashString(const char *fmt, ...);
// One '*' per input character, at most out_buf_size - 1, and a terminator; returns the input's
// length.
int FEngSNMakeHidden(char *outBuffer, int out_buf_size, const char *strInput);
int FEngSNMakeHidden(char *outBuffer, int out_buf_size, const uint16_t *strInput);

// ---- buttons ----
void FEngSetCurrentButton(const char *pkg_name, unsigned int hash);
FEObject *FEngGetCurrentButton(const char *pkg_name);
void FEngSetButtonState(const char *pkg_name, unsigned int button_hash, bool enabled);

// ---- other ----
// Advances every top-level object of the package by ticks, for a package the engine is not
// updating (the disc-error screen).
void FEngTickSinglePackage(const char *pkg_name, unsigned int ticks);
// The point lies inside the object's 2-D extent, edges included.
bool FEngTestForIntersection(float xPos, float yPos, FEObject *obj);
// The object's extent plus offset (a group: widened by each child's); false for null objects,
// effects and types without an extent.
bool FEngGet2DExtentsForMouse(FEObject *pObject, FERect &Rect, FEVector2 offset);
void FixInvertedRect(FERect &rect);

// The name of the current loading-screen package, kept for the event that takes it down; empty
// before a loading screen is shown. The name is copied (at most 63 characters); null clears it.
void SetLoadingScreenPackageName(const char *package);
const char *GetLoadingScreenPackageName();

class TexturePack;
// Every font re-resolves its texture when a texture pack loads or unloads (feng_font.cpp).
void FEngFontNotifyTextureLoading(TexturePack *pack, bool loaded);
