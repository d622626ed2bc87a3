// The disc's HUD packages answer the HUD's layout messages: "WIDESCREEN_MODE" moves each corner's
// objects out to their side of the narrowed wide-screen view while the middle's stay, and
// "NORMAL_MODE" brings them back; the minimap is left to the game, which moves it itself.
#include "support/fe_rig.h"
#include "support/hud_disc_writer.h"
#include "support/hud_drag_disc_writer.h"
#include "support/hud_package_builder.h"
#include "ui/fe_hash.h"
#include "ui/fe_message_queue.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fengine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace testsupport
{
namespace
{
// Positive x is to the right, so the left corner's shift is the negative one. With the builder's
// constant that is 320 * 640 / 481.88 - 320, about 105 units each way. Both expectations follow
// that constant if it changes.
constexpr float kLeft = -hudpkg::Builder::kWideShift, kRight = hudpkg::Builder::kWideShift;

// One expectation for one object. The hash identifies it, as some objects are known by a hash
// alone. The number is a difference from the object's own starting x, so 0 means that it must not
// move.
struct Placed
{
    uint32_t hash;
    float wideX; // how far along x the object stands from its 4:3 place in wide screen
};

// A package and the objects to check in it. The list is a selection, so an object left out of it
// is not checked at all.
struct HudCase
{
    FngPackage package;
    std::vector<Placed> placed;
};

// Where the object of that hash stands along x: its position with what the groups above it add.
std::optional<float> PlacedX(FEObject *first, uint32_t hash, float above)
{
    // Walks one list of siblings depth first. When two objects share a hash, the first one met in
    // this order gives the answer.
    for (FEObject *object = first; object != nullptr; object = object->GetNext())
    {
        // Only positions are added up; a group's size or turn plays no part. A child at 30 in a
        // group at -105 stands at -75, so a move made by a group above shows in what it holds.
        const float x = above + object->GetObjData()->Pos.x;
        // Tested before the type, so a group can itself be the object looked for.
        if (object->NameHash == hash)
            return x;
        // The cast below is valid for groups alone.
        if (object->Type != FE_Group)
            continue;
        // The optional is tested, not the number in it, so an object standing at exactly 0 still
        // counts as found.
        if (std::optional<float> found = PlacedX(static_cast<FEGroup *>(object)->GetFirstChild(), hash, x))
            return found;
    }
    // Nothing in this list or below it; a caller one level up goes on with its next sibling.
    return std::nullopt;
}

// Builds the six HUD packages anew on each call. An object that moves to another corner in its
// package needs its side changed here too.
std::vector<HudCase> Huds()
{
    // Hashes without a known name string, so they are written out instead of going through
    // FEHashUpper.
    const uint32_t kHeatMeter = 0xC46A80A9, kReputation = 0xEA903012, kSpeedBreakerBar = 0x82D60021;
    const auto h = [](const char *name) { return FEHashUpper(name); };
    // Shared by both split-screen packages, so the two halves must keep the same sides. 0x87C38E97
    // is expected on the left here but on the right in the single race.
    const std::vector<Placed> split = {{h("SpeedometerGroup"), kLeft}, {0x87C38E97, kLeft},
                                       {h("LeaderBoardGroup"), kLeft}, {h("RaceInformationGroup"), kLeft},
                                       {h("LBBacking_2"), kLeft},      {h("OL_ICON_3"), kLeft},
                                       {h("GaugeCluster"), kRight},    {h("TURBO_GROUP"), kRight},
                                       {h("GENERICMESSAGE"), 0},
                                       {h("321_GO_GROUP"), 0},         {h("WRONGWAYIMAGE"), 0}};
    // The drag's split screen has its own list: the rev counter's parts stand on the right in
    // place of GaugeCluster, and SHIFT_GROUP stays in the middle.
    const std::vector<Placed> dragSplit = {{h("SpeedometerGroup"), kLeft}, {0x87C38E97, kLeft},
                                           {h("RPM"), kRight},             {h("Shift_light"), kRight},
                                           {h("Engine_Heat_Meter_Group"), kRight}, {h("TURBO_GROUP"), kRight},
                                           {h("SHIFT_GROUP"), 0},
                                           {h("GENERICMESSAGE"), 0}};
    return {
        {HudSingleRacePackage(),
         {{h("SpeedometerGroup"), kLeft},
          {h("LeaderBoardGroup"), kLeft},
          {h("LBBacking_4"), kLeft},
          {h("OL_ICON_5"), kLeft},
          {h("RaceInformationGroup"), kLeft},
          {h("MILESTONE_INFO_GROUP"), kLeft},
          {h("MILESTONE_ICON_GROUP"), kLeft},
          {h("INFRACTIONS_HEADER_GROUP"), kLeft},
          {h("INFRACTION_GROUP_4"), kLeft},
          {h("GaugeCluster"), kRight},
          {kHeatMeter, kRight},
          {h("CTS_GROUP"), kRight},
          {kReputation, kRight},
          {0x87C38E97, kRight}, // the nitrous gauge
          {h("Speedbreaker_Meter_Group"), kRight},
          {h("TURBO_GROUP"), kRight},
          {kSpeedBreakerBar, 0},
          {h("TRACK_MAP"), 0},
          {h("PLAYERCARINDICATOR"), 0},
          {h("321_GO_GROUP"), 0},
          {h("GENERICMESSAGE"), 0},
          {0xDE89E070, 0}, // the pursuit board
          {0x062743F5, 0}, // the radar detector
          {h("Engage_Mechanic"), 0}}},
        {HudDragRacePackage(),
         {{h("SpeedometerGroup"), kLeft},
          {0x87C38E97, kLeft},
          {h("Speedbreaker_Meter_Group"), kLeft},
          {kSpeedBreakerBar, 0},
          {h("RPM"), kRight},
          {h("Shift_light"), kRight},
          {h("Engine_Heat_Meter_Group"), kRight},
          {h("TURBO_GROUP"), kRight},
          {h("SHIFT_GROUP"), 0},
          {h("321_GO_GROUP"), 0},
          {h("GENERICMESSAGE"), 0}}},
        {HudSplitScreenPackage(0), split},
        {HudSplitScreenPackage(1), split},
        {HudDragSplitScreenPackage(0), dragSplit},
        {HudDragSplitScreenPackage(1), dragSplit},
    };
}

// For each HUD it records where the listed objects stand, then sends the layout messages in turn
// and compares each object with its own record. Absolute positions are not checked, so a corner
// can be rearranged without touching this test.
TEST(HudPackageLayout, TheWideScreenMessageMovesTheCornersOutAndTheNormalOneBack)
{
    for (const HudCase &hud : Huds())
    {
        const std::string &name = hud.package.name;
        // A new rig for each package, so no layout state carries over from the HUD before.
        FERig rig;
        FngPackage package = hud.package;
        rig.AddPackage(name, package.Write());
        FEPackage *pushed = rig.Push(name, 0);
        ASSERT_NE(pushed, nullptr) << name;
        // The starting places are read after this step, because the "INIT" script of an object
        // that answers the layout messages sets its position too.
        rig.Step(2, 1, false);
        std::vector<float> normalX;
        for (const Placed &p : hud.placed)
        {
            const std::optional<float> x = PlacedX(pushed->GetFirstObject(), p.hash, 0.0f);
            // Ends the test when an object is missing. expectAt dereferences the same lookups
            // without a check and relies on this one.
            ASSERT_TRUE(x.has_value()) << name << " has no object 0x" << std::hex << p.hash;
            normalX.push_back(*x);
        }
        // Compares the distance from the start: with wide set, an object of the right corner that
        // began at 200 must stand at about 305, and with it unset at 200 again.
        const auto expectAt = [&](bool wide)
        {
            for (size_t i = 0; i < hud.placed.size(); ++i)
                EXPECT_FLOAT_EQ(*PlacedX(pushed->GetFirstObject(), hud.placed[i].hash, 0.0f) - normalX[i],
                                wide ? hud.placed[i].wideX : 0.0f)
                    << name << (wide ? " wide" : " normal") << ": object 0x" << std::hex << hud.placed[i].hash;
        };
        // The second wide pass starts from the restored layout. It shows that the move can be
        // repeated and ends at one shift from the start, not two.
        for (const bool wide : {true, false, true})
        {
            // Sent to the package as a whole, which hands it to the objects that answer it; no
            // single object is named as the target.
            rig.engine.QueueMessage(FEHashUpper(wide ? "WIDESCREEN_MODE" : "NORMAL_MODE"), nullptr, pushed,
                                    FEMsgTargetObject(FE_MSG_TARGET_PACKAGE), 0xFF);
            // The message is only queued above, so the positions are read after the engine has
            // stepped.
            rig.Step(2, 1, false);
            expectAt(wide);
        }
    }
}
} // namespace
} // namespace testsupport
