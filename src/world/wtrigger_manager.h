#pragma once
// WTriggerManager: the world's trigger volumes, made with the collision assets when a region's
// world data opens and destroyed with them. Its update runs once per simulation step from the
// "WorldUpdate" task. Main thread only.
// TODO: the world triggers complete this (the trigger list from the world data, the tests of
// every body against the volumes and the events they fire); until then it holds no triggers and
// its update does nothing.
class WTriggerManager
{
  public:
    static void Init();
    static void Shutdown();
    static bool Exists() { return fgTriggerManager != nullptr; }
    static WTriggerManager &Get() { return *fgTriggerManager; }

    void Update(float dT);
    // Forgets the triggers whose exit events are still to fire (none are kept yet).
    void ClearAllFireOnExit() {}

  private:
    static WTriggerManager *fgTriggerManager;
};
