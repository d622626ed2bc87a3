#pragma once
// The attributes and car data the profile and menu tests read, built with the vault writer and
// the car writer, loaded by the constructor and unloaded by the destructor:
//
//   "pvehicle": "pf_racer" (model RACER00, listed, frontend "fe_racer": region 0, customisable,
//   cost 20000, maker 1, "RACER"), "pf_lot" (model RACER01, listed, "fe_lot": region 3, not
//   customisable), "pf_template" (listed but not instantiable), "pf_nomodel" (listed, no model) and
//   "pf_racer05" (model RACER05, not listed, "fe_late": region 0, available from bin 2);
//   ProfileFixtureOptions::racerCost and racerRegion change the racer's "frontend" record.
//   "frontend" "default": default_car = "pf_racer".
//   "presetride" "herocareerstart" (engine 1) and "bl2" (engine 2, tires 1).
//   "pursuitlevels" "default": EventWinHeatAdjust 0.5, EvadeSuccessHeatAdjust 0.75.
//   "fecooling" "default": NewPaint 0.5, NewVinyl 0.25, the others 1.
//   "infractions": "speeding" 100, "racing" 250, "reckless_driving" 400 and "assault" 700 (the
//   other types missing).
//   "ecar" "default": the bumper, far, super-far and drift cameras not selectable, the hood only
//   full screen, close and pursuit always.
//   "gameplay" awards: "pf_award_pinkslip", "pf_award_cash" (1500.75) and "pf_award_nos"; upgrades
//   "pf_upgrade_decals1", "pf_upgrade_decals3" and "pf_upgrade_decals5" ("decals" levels 1, 3 and 5),
//   "pf_upgrade_Tires".
//   "frontend" part prices under "carparts": "pf_spoilers" (entity 12: level 1 1500.9, level 2
//   2500) and "pf_engine" (entity 8: level 3 7000); "pf_bodykit" (entity 11) is not under it.
//   "frontend" rank thresholds (200 down by 10): "cops_involved" and "pursuit_length_in_pursuit"
//   15 values, "cops_damaged" 14 and "cops_destroyed" 16.
//   Every car has three upgrade levels per part.
//   Presets (car type RACER00 on "fe_lot"/"pf_lot", filter bits 0x10010): "HEROCAREERSTART", the rival presets
//   "BL2".."BL15", "E3_DEMO_CAR" and "OTHERPRESET" (neither bonus nor start).
#include "support/car_writer.h"

#include <memory>
#include <vector>

class cFrontendDatabase;

namespace testsupport
{
// A price row under "carparts": the entity's part info at a level.
struct FixturePartPrice
{
    int entity;
    int level;
    float cost;
};

struct ProfileFixtureOptions
{
    int racerCost = 20000;
    unsigned char racerRegion = 0;
    bool withPresets = true;
    bool noCamerasOffered = false; // every view of "ecar" "default" not selectable
    // "fecooling" factors apart: NewDecal 0.9, NewBodyKit 0.8, NewHood 0.7, NewRim 0.6, NewRimPaint
    // 0.45, NewRoofScoop 0.4, NewSpoiler 0.35, NewWindowTint 0.3 (paint and vinyl as ever).
    bool distinctCooling = false;
    int racerTireLevels = 3;       // "pf_racer"'s tire upgrade levels
    bool racerJunkmanEngine = false; // "pf_racer" takes the junkman engine
    std::vector<CarPartDesc> extraParts;   // added to the part pack behind the body kit
    std::vector<FixturePartPrice> extraPrices; // one "carparts" collection each
};

class ProfileFixture
{
  public:
    explicit ProfileFixture(const ProfileFixtureOptions &options = {});
    ~ProfileFixture();
    ProfileFixture(const ProfileFixture &) = delete;
    ProfileFixture &operator=(const ProfileFixture &) = delete;

    bool IsLoaded() const { return mLoaded; }
    // The preset names in chunk order.
    static std::vector<std::string> PresetNames();

  private:
    std::unique_ptr<CarVault> mVault;
    std::unique_ptr<CarDataChunks> mData;
    bool mLoaded = false;
};

// The fixture's data with a front-end database made as start-up makes it (Default, then
// DefaultProfile), installed as FEDatabase with a fresh marker inventory and unlock table; the
// destructor clears FEDatabase, the inventory, the unlock table and UnlockAllThings.
class ProfileDatabase
{
  public:
    explicit ProfileDatabase(const ProfileFixtureOptions &options = {});
    ~ProfileDatabase();
    ProfileDatabase(const ProfileDatabase &) = delete;
    ProfileDatabase &operator=(const ProfileDatabase &) = delete;

    bool IsLoaded() const { return mFixture.IsLoaded(); }
    cFrontendDatabase &Db() { return *mDatabase; }
    // A new database in place of the old one.
    void Remake();

  private:
    ProfileFixture mFixture;
    std::unique_ptr<cFrontendDatabase> mDatabase;
};
} // namespace testsupport
