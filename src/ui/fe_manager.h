#pragma once
// The front-end manager: the one object that updates and renders the front end each frame.
// TODO: the front-end framework completes this (start-up, the per-frame update, the pause
// requests, the controller-error screens and rendering the packages); until then Render only
// counts the frames it was asked to draw. Main thread only.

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

class FEManager
{
  public:
    static FEManager *Get();

    void Render() { ++mNumRenders; }
    int GetNumRenders() const { return mNumRenders; }
    void Update() {}
    void StartFE() { mStarted = true; }
    void StopFE() { mStarted = false; }
    // The garage background's file name for the current garage type.
    const char *GetGarageNameFromType() { return "FRONTEND\\GARAGE.BUN"; }
    void RequestPauseSimulation(const char *) { ++mPauseRequests; }
    void RequestUnPauseSimulation(const char *) { --mPauseRequests; }

    // True while the front end holds the simulation paused; with controllerError true a pending
    // controller-error message also counts.
    // TODO: the front-end framework completes this with its pause requests and error screens.
    bool ShouldPauseSimulation(bool controllerError)
    {
        if (controllerError)
            for (bool wanted : bWantControllerError)
                if (wanted)
                    return true;
        return mPauseRequests > 0;
    }
    // The front end may pause the simulation now for a screen.
    // TODO: the front-end framework completes this (refused while a screen, a fade or a controller
    // error holds the front end, or the game is not in a race or free roam); until then it
    // answers mOkayToRequestPause.
    bool IsOkayToRequestPauseSimulation(int, bool, bool) const { return mOkayToRequestPause; }

    // TODO: the front-end framework sets the garage type as its screens open and close.
    eGarageType GetGarageType() const { return mGarageType; }
    // Sets the garage type, remembering the one before.
    void SetGarageType(eGarageType type)
    {
        mPreviousGarageType = mGarageType;
        mGarageType = type;
    }
    // The name prefix of a garage type's textures; empty for none.
    static const char *GetGaragePrefixFromType(eGarageType type);

    bool bWantControllerError[FE_NUM_CONTROLLER_PORTS] = {};
    eGarageType mGarageType = GARAGETYPE_NONE;
    eGarageType mPreviousGarageType = GARAGETYPE_NONE;
    ResourceFile *mGarageBackground = nullptr;
    bool mStarted = false;
    bool mOkayToRequestPause = true;
    bool bSuppressControllerError = false; // a message screen is coming: hold the unplugged screen
    bool bAllowControllerError = true;     // cleared while a loading screen is up
    // The screen the front end opens with when it loads, its argument and controller mask.
    const char *mFirstScreen = nullptr;
    int mFirstScreenArg = 0;
    unsigned int mFirstScreenMask = 0;
    int mPauseRequests = 0;

  private:
    int mNumRenders = 0;
};
