#pragma once
// The front end's top object, where the main loop enters the user interface: start-up of the
// front-end singletons, the per-frame update (card tick, wheel forces, pad input, one
// controller-error check, the UI engine's update, the screens' tick, garage loaders, movies, the
// one-shot music caption), drawing the packages, starting and stopping the front end, and three
// pieces of game-wide state: the counted pause requests of the simulation, the per-port
// controller-error flags, and the garage type. One instance (Get), never destroyed.
// Main thread only.

class ResourceFile;

constexpr int FE_NUM_CONTROLLER_PORTS = 8;

enum eGarageType
{
    GARAGETYPE_NONE = 0,
    GARAGETYPE_MAIN_FE = 1,
    GARAGETYPE_CAREER_SAFEHOUSE = 2,
    GARAGETYPE_CUSTOMIZATION_SHOP = 3,
    GARAGETYPE_CUSTOMIZATION_SHOP_BACKROOM = 4,
    GARAGETYPE_CAR_LOT = 5,
};

// While set, the front end is drawn.
extern int DrawFEng;
// A one-shot request to show the music caption, taken by the first full update.
extern int SummonChyronNow;

class FEManager
{
  public:
    static constexpr int kMaxPauseReasons = 8;
    static constexpr const char *kControllerUnpluggedPackage = "ControllerUnplugged.fng";

    FEManager();

    // Start-up: the manager, the UI memory pool, the reserved screens, the game interface, the
    // engine, the render back end, the garage type and the rival flow.
    static void Init();
    // The front end's pad input.
    static void InitInput();
    static FEManager *Get();

    void Update();
    void Render();
    void StartFE();
    void StopFE();

    eGarageType GetGarageType() const { return mGarageType; }
    void SetGarageType(eGarageType type)
    {
        mPreviousGarageType = mGarageType;
        mGarageType = type;
    }
    eGarageType GetPreviousGarageType() const { return mPreviousGarageType; }
    ResourceFile *GetGarageBackground() const { return mGarageBackground; }
    void SetGarageBackground(ResourceFile *file) { mGarageBackground = file; }
    // The garage platform file of the current garage type; empty for none.
    const char *GetGarageNameFromType() const;
    // The environment-map prefix of a garage type; empty for none.
    static const char *GetGaragePrefixFromType(eGarageType type);

    void SetFirstScreen(const char *name, int arg, unsigned int mask)
    {
        mFirstScreen = name;
        mFirstScreenArg = arg;
        mFirstScreenMask = mask;
    }
    bool IsFirstBoot() const { return mFirstBoot; }

    // Pause requests are a count with a record of the first kMaxPauseReasons reasons, not matched
    // pairs: the reason of an unpause is not looked at.
    static void RequestPauseSimulation(const char *reason);
    // Never takes the count below 0: an unbalanced unpause is a caller's fault.
    static void RequestUnPauseSimulation(const char *reason);
    static bool ShouldPauseSimulation(bool useControllerErrors);
    static bool IsOkayToRequestPauseSimulation(int playerIndex, bool useControllerErrors, bool okIfAutoSaveActive);
    static bool IsPaused() { return mPauseRequests > 0; }
    static int GetNumPauseRequests() { return mPauseRequests; }
    // The reason of request i, or null.
    static const char *GetPauseReason(int i);

    // A pad that a player needs is missing on the port (-1 ignored).
    void WantControllerError(int port);
    bool WaitingForControllerError() const;
    // Clears the port's flag; 4 clears all eight, -1 none.
    void ClearControllerError(int port);
    void SuppressControllerError(bool suppress) { bSuppressControllerError = suppress; }
    void AllowControllerError(bool allow) { bAllowControllerError = allow; }
    bool IsAllowingControllerError() const { return bAllowControllerError; }

    // The front end's music button: the music system hears it at once.
    void SetMelvixSecondButton();

    // A call log of Update's steps for tests and profilers: each step names itself while a sink
    // is installed.
    using UpdateTraceSink = void (*)(void *context, const char *step);
    static void SetUpdateTraceSink(UpdateTraceSink sink, void *context);

    bool bSuppressControllerError = false;
    bool bAllowControllerError = false;
    bool bWantControllerError[FE_NUM_CONTROLLER_PORTS] = {};
    const char *mFirstScreen = nullptr;
    int mFirstScreenArg = 0;
    unsigned int mFirstScreenMask = 0xFF;
    eGarageType mGarageType = GARAGETYPE_NONE;
    eGarageType mPreviousGarageType = GARAGETYPE_NONE;
    ResourceFile *mGarageBackground = nullptr;
    bool mFirstBoot = true;

    static inline int mPauseRequests = 0;
    static inline const char *mPauseReason[kMaxPauseReasons] = {};

  private:
    void TickMemoryCard();
    void StopWheelForces();
    void ScanControllerErrors();
    void ShowControllerError(int port);
    void RestartFrontEnd();
};

// Which local player uses the port: 0, 1, or -1 when neither.
int GetPortsPlayer(int port);
