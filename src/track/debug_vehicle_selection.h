#pragma once
// DebugVehicleSelection: a development aid that swaps the local player's car for the next car of
// the "pvehicle" collections (those with a model under the player-car parent) each time the
// tweak flag ChangePlayerVehicle is set. One instance, made once by Init; it is also a vehicle
// cache that keeps no vehicle. Main thread only.
#include "base/utl_com.h"
#include "physics/ivehicle_cache.h"

#include <vector>

class DebugVehicleSelection : public UTL::COM::Object, public IVehicleCache
{
  public:
    DebugVehicleSelection();
    ~DebugVehicleSelection() override;

    static void Init();
    // Switches to the next vehicle when the flag is set, then clears it.
    void Service();
    void InitSelectionList();
    bool SwitchPlayerVehicle(const char *name);

    const char *GetCacheName() const override { return "DebugVehicleSelection"; }
    eVehicleCacheResult OnQueryVehicleCache(const IVehicle *, const IVehicleCache *) const override
    {
        return VCR_DONTCARE;
    }
    void OnRemovedVehicleCache(IVehicle *) override {}

    unsigned int mSelectionIndex = 0;
    std::vector<const char *> mSelectionList; // collection names
    const char *mCollisionObject = "";
    const char *mCollisionSurface = "";

    static DebugVehicleSelection *mThis;
    static int mOnOff; // 1 while the instance exists
};

extern int ChangePlayerVehicle; // tweak flag
