#pragma once
// The front-end manager: the one object that updates and renders the front end each frame.
// TODO: the front-end framework completes this (start-up, the per-frame update, the pause
// requests, the controller-error screens and rendering the packages); until then Render only
// counts the frames it was asked to draw. Main thread only.

class ResourceFile;

constexpr int FE_NUM_CONTROLLER_PORTS = 8;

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

    bool bWantControllerError[FE_NUM_CONTROLLER_PORTS] = {};
    ResourceFile *mGarageBackground = nullptr;
    bool mStarted = false;
    int mPauseRequests = 0;

  private:
    int mNumRenders = 0;
};
