// The cop manager's road blocks: building one 250 m ahead of a pursuit's target, and keeping the
// live ones (dodging, release once no cop is left).
#include "police/ai_cop_manager.h"

#include "ai/ai_target.h"
#include "ai/iperpetrator.h"
#include "ai/ivehicle_ai.h"
#include "ai/roadblock_layouts.h"
#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "base/message.h"
#include "base/sim_random.h"
#include "base/string_hash.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/race_parameters.h"
#include "physics/iplaceable_scenery.h"
#include "physics/ivehicle.h"
#include "physics/vehicle_class.h"
#include "police/ai_road_block.h"
#include "police/ipursuit.h"
#include "police/ipursuit_ai.h"
#include "police/iroad_block.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "sim/sim_util.h"
#include "world/road_nav.h"
#include "world/road_network.h"
#include "world/wcollision_mgr.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
const float kRoadBlockAheadDistance = 250.0f; // m ahead of the target along its road
const float kMinSegmentLength = 40.0f;        // m of segment a road block needs
const float kWidthMargin = 1.0f;              // m added to the road's width
const float kMaxXScale = 1.14f;               // the most a layout is stretched across the road
// Indexed by a quarter of the width in whole steps, capped at the last entry: 17 m gives index 4
// and four cops, while 30 m gives 7, cut to 6, and five cops.
const int MinCopsForWidth[] = {2, 2, 3, 3, 4, 4, 5};
const int kMaxWidthClass = 6;
const char *const kBarrierModel = "XO_Sawhorse_1b_00";
const char *const kSpikeStripModel = "XO_SpikeBelt_1b_DW_00";

// The level of the target's perpetrator, or null when the pursuit has no target or no level.
const Attrib::Gen::pursuitlevels *TargetLevel(const IPursuit *pursuit, const AITarget *&target)
{
    // The target is handed back even when the level is null, and may then be null itself. A level
    // that is not null proves the target present and valid, which lets CreateRoadBlock use it
    // without another test.
    target = pursuit != nullptr ? pursuit->GetTarget() : nullptr;
    ISimable *simable = target != nullptr && target->IsValid() ? target->GetSimable() : nullptr;
    IPerpetrator *perp = nullptr;
    if (simable == nullptr || !simable->QueryInterface(&perp))
        return nullptr;
    return perp->GetPursuitLevelAttrib();
}

// A segment a road block may stand on: open, no decision, long enough, with lanes at the end.
bool IsUsableSegment(const WRoadNav &nav)
{
    const int index = nav.GetSegmentInd();
    if (!WRoadNetwork::Exists() || index < 0 || static_cast<unsigned int>(index) >= WRoadNetwork::GetNumSegments())
        return false;
    const WRoadSegment &segment = WRoadNetwork::GetSegment(static_cast<unsigned int>(index));
    if (!segment.IsTrafficAllowed() || segment.IsDecision() || segment.GetLength() < kMinSegmentLength)
        return false;
    return WRoadNetwork::Get().GetSegmentProfile(segment, nav.GetNodeInd()).fNumZones != 0;
}

// The forward direction turned about the vertical by turns.
UMath::Vector3 Turned(const UMath::Vector3 &forward, float turns)
{
    // One turn is a full circle: 0.25 takes forward (0, 0, 1) to (-1, 0, 0). The y part is left as
    // it is.
    const float a = turns * 2.0f * static_cast<float>(M_PI);
    const float c = std::cos(a);
    const float s = std::sin(a);
    return {forward.x * c - forward.z * s, forward.y, forward.x * s + forward.z * c};
}

void DeliverRoadBlockMessage(const char *port, int data)
{
    MReqRoadBlock message(data);
    message.SetPort(UCrc32(port));
    message.Deliver();
}

// A prop standing at position facing along facing, on the ground's slope where there is ground.
IPlaceableScenery *PlaceProp(bool spikes, const UMath::Vector3 &position, const UMath::Vector3 &facing)
{
    IPlaceableScenery *prop = IPlaceableScenery::CreateInstance(
        spikes ? kSpikeStripModel : kBarrierModel, Attrib::StringToKey(spikes ? "spikestrip" : "sawhorse"));
    if (prop == nullptr)
        return nullptr;
    WCollisionMgr ground(0, 3);
    float height = 0.0f;
    UMath::Vector3 normal = {0.0f, 1.0f, 0.0f};
    UMath::Matrix4 matrix;
    // Only the slope is taken from the ground; the prop keeps the height of the given position. A
    // normal pointing down is flipped, or the prop would be built upside down.
    if (ground.GetWorldHeightAtPointRigorous(position, height, &normal))
    {
        if (normal.y < 0.0f)
            normal = {-normal.x, -normal.y, -normal.z};
        Util_GenerateMatrix(matrix, facing, &normal);
    }
    else
        Util_GenerateMatrix(matrix, facing, nullptr);
    matrix.v3 = {position.x, position.y, position.z, 1.0f};
    prop->Place(matrix, true);
    return prop;
}

// The tracked value grows only in roaming, in pursuit races or without a race status, while the
// pursuit is told of the strips in any mode.
void CountSpikesDodged(IRoadBlock *roadBlock, IPursuit *pursuit)
{
    const GRaceStatus *status = GRaceStatus::Get();
    const GRaceParameters *race = status != nullptr ? status->GetRaceParameters() : nullptr;
    GManager *manager = GManager::Get();
    if (manager != nullptr && (status == nullptr || status->GetPlayMode() == GRaceStatus::kPlayMode_Roaming ||
                               (race != nullptr && race->GetIsPursuitRace())))
    {
        // A stored value below zero counts as none: -1 and a block with two strips give 2, not 1.
        const float dodged = std::max(0.0f, manager->GetValue("tire_spikes_dodged"));
        manager->TrackValue("tire_spikes_dodged", dodged + static_cast<float>(roadBlock->GetNumSpikeStrips()));
    }
    pursuit->NotifySpikeStripsDodged(roadBlock->GetNumSpikeStrips());
}

// Once the target has passed the block's centre along the road, the block is dodged.
void CheckDodged(IRoadBlock *roadBlock)
{
    IPursuit *pursuit = roadBlock->GetPursuit();
    const AITarget *target = pursuit != nullptr ? pursuit->GetTarget() : nullptr;
    if (roadBlock->GetDodged() || target == nullptr || !target->IsValid())
        return;
    UMath::Vector3 toCentre, direction;
    VU0_v3sub(roadBlock->GetRoadBlockCentre(), target->GetPosition(), toCentre);
    VU0_v3unit(toCentre, direction);
    // The block's direction is the road's forward direction where it was built. Well before the
    // centre the two vectors point alike and the product is near 1; beyond it the product turns
    // negative. Written as a negation, the test also returns on a result that is not a number.
    if (!(VU0_v3dotprod(direction, roadBlock->GetRoadBlockDir()) < 0.0f))
        return;
    roadBlock->SetDodged(true);
    pursuit->NotifyRoadblockDodged();
    if (GManager *manager = GManager::Get())
        manager->IncValue("roadblocks_dodged");
    DeliverRoadBlockMessage("Dodged", 0);
    if (roadBlock->GetNumSpikeStrips() > 0)
        CountSpikesDodged(roadBlock, pursuit);
}
} // namespace

// Building.

int AICopManager::RoadBlockCopsForWidth(float width)
{
    return MinCopsForWidth[std::min(static_cast<int>(width * 0.25f), kMaxWidthClass)];
}

// CreateRoadBlock fills this once from the road, and BuildRoadBlock uses it to turn each element's
// offsets into a world position.
struct AICopManager::RoadBlockFrame
{
    UMath::Vector3 centre;  // world m: half the layout's width in from the road edge nearer the target
    UMath::Vector3 forward; // unit, the road's forward direction
    UMath::Matrix4 orient;  // the road's frame at the centre
    float xScale;           // the stretch of the layout's offsets across the road
};

int AICopManager::RoadBlockCops::Count() const
{
    return static_cast<int>((suvList != nullptr ? suvList->size() : cache.size()) + outOfView.size());
}

// A block that then cannot be built must cost its pursuit no car: the cache's cars go back at once
// and the heavy support's and the active ones stay as they are until TakeRoadBlockCops.
bool AICopManager::GatherRoadBlockCops(int wanted, std::vector<IVehicle *> *suvList, RoadBlockCops &cops)
{
    // One cop more than needed is sought, but the wanted number is enough. With 3 wanted and two
    // cars from the cache, up to two out-of-view cars are added; one makes three and passes, none
    // fails.
    cops.suvList = suvList;
    if (suvList == nullptr)
    {
        // Activated, each answers the cache as asked for, so the next ask finds another.
        for (int i = 0; i < wanted + 1; ++i)
        {
            if (IVehicle *vehicle = GetAvailableCopVehicleByClass(VehicleClass::CAR, true))
            {
                vehicle->Activate();
                cops.cache.push_back(vehicle);
            }
        }
        // The cars go back only after the last ask; given back inside the loop, the same car could
        // be found again.
        for (IVehicle *vehicle : cops.cache)
            if (IVehicleAI *ai = vehicle->GetAIVehiclePtr())
                ai->UnSpawn();
    }
    const int more = wanted + 1 - cops.Count();
    if (more > 0)
    {
        cops.outOfView = OutOfViewCopVehicles(VehicleClass::CAR);
        if (static_cast<int>(cops.outOfView.size()) > more)
            cops.outOfView.resize(static_cast<std::size_t>(more));
    }
    return cops.Count() >= wanted;
}

// Commits the gathered cops to the block, so CreateRoadBlock calls it only after its last check.
// The result's order decides who is placed first: cars from the cache or the heavy support, then
// those from out of view.
std::vector<IVehicle *> AICopManager::TakeRoadBlockCops(const RoadBlockCops &cops)
{
    std::vector<IVehicle *> taken = cops.cache;
    if (cops.suvList != nullptr)
    {
        for (IVehicle *vehicle : *cops.suvList)
        {
            IPursuitAI *pursuitAI = nullptr;
            if (vehicle->QueryInterface(&pursuitAI))
                pursuitAI->SetSupportGoal(UCrc32());
            vehicle->Activate();
            taken.push_back(vehicle);
        }
    }
    // They wait, unspawned, until the layout places them.
    for (IVehicle *vehicle : taken)
    {
        if (IVehicleAI *ai = vehicle->GetAIVehiclePtr())
            ai->UnSpawn();
        SendUnspawnCop(vehicle, kUnspawnRoadBlock);
    }
    for (IVehicle *vehicle : cops.outOfView)
    {
        TakeOutOfViewCop(vehicle);
        taken.push_back(vehicle);
    }
    return taken;
}

// Returns 1 when a block was built, else 0, on which StepPursuit keeps its latch and tries again.
// The road, the cops, the layout and the activity must all be in order before the cops are taken
// for good.
int AICopManager::CreateRoadBlock(IPursuit *pursuit, int, IVehicle *, std::vector<IVehicle *> *suvList)
{
    // The registry has room for kRoadBlocks; a block beyond it would be unknown to the sirens.
    if (IRoadBlock::Count() >= UTL::Limits::kRoadBlocks)
        return 0;
    const AITarget *target = nullptr;
    const Attrib::Gen::pursuitlevels *levels = TargetLevel(pursuit, target);
    if (levels == nullptr)
        return 0;
    WRoadNavWithCookies nav;
    nav.SetPathType(WRoadNav::kPathCop);
    nav.SetNavType(WRoadNav::kTypeDirection);
    nav.InitAtPoint(target->GetPosition(), target->GetDirection(), false, 0.0f);
    if (!nav.IsValid())
        return 0;
    // The distance runs along the road, so on a bend the block is less than 250 m away in a
    // straight line. The move can leave the nav invalid, hence the second test.
    nav.IncNavPosition(kRoadBlockAheadDistance, UMath::Vector3{0.0f, 0.0f, 0.0f}, 0.0f);
    if (!nav.IsValid() || !IsUsableSegment(nav))
        return 0;

    // The bare width crW places the centre, while crWidth, with the margin, picks the number of
    // cops, the layout and the stretch.
    const float crW = VU0_sqrt(VU0_v3distancesquare(nav.GetLeftPosition(), nav.GetRightPosition()));
    const float crWidth = crW + kWidthMargin;
    const int numCopsToAskFor = RoadBlockCopsForWidth(crWidth);
    RoadBlockCops cops;
    if (!GatherRoadBlockCops(numCopsToAskFor, suvList, cops))
        return 0;

    // Scales the draw to percent: 32768 gives 50, which allows spikes at a chance of 60 but not at
    // 50, as the comparison is strict.
    const float simProb = static_cast<float>(Sim::GetRandom().SimRandom_Generate()) * 100.0f / 65536.0f;
    const float spikeChance = levels->Get(Attrib::StringToKey("roadblockspikechance")).Get<float>();
    const bool spikes = simProb < spikeChance && pursuit->GetPursuitStatus() != PS_COOL_DOWN;
    // The number of cops found is passed, not the number asked for, so the extra one counts when a
    // layout is picked.
    const RoadblockSetup *setup = PickRoadblockSetup(crWidth, cops.Count(), spikes);
    if (setup == nullptr)
        return 0;

    RoadBlockFrame frame;
    VU0_v3unit(nav.GetForwardVector(), frame.forward);
    const UMath::Vector3 &left = nav.GetLeftPosition();
    const UMath::Vector3 &right = nav.GetRightPosition();
    const UMath::Vector3 &at = target->GetPosition();
    const bool leftNearer = VU0_v3distancesquare(left, at) <= VU0_v3distancesquare(right, at);
    const UMath::Vector3 &near = leftNearer ? left : right;
    const UMath::Vector3 &far = leftNearer ? right : left;
    UMath::Vector3 across;
    VU0_v3sub(far, near, across);
    // The vector across is crW long, so the factor moves the centre half the layout's width in
    // metres. A 12 m layout on a 16 m road gives 6 / 16 = 0.375, which is 6 m in from the near
    // edge.
    VU0_v3scaleadd(across, setup->mMinimumWidthRequired * 0.5f / crW, near, frame.centre);
    // A layout is not squeezed, and is stretched by 14 percent at most: for a crWidth of 17 m, a
    // 16 m layout gets 1.0625, while a 12 m one would get 1.417 and is cut to 1.14.
    frame.xScale = std::clamp(crWidth / setup->mMinimumWidthRequired, 1.0f, kMaxXScale);
    Util_GenerateMatrix(frame.orient, frame.forward, nullptr);

    Sim::IActivity *activity = Sim::IActivity::CreateInstance(UCrc32("AIRoadBlock"), Sim::Param());
    IRoadBlock *roadBlock = nullptr;
    if (activity == nullptr || !activity->QueryInterface(&roadBlock))
    {
        if (activity != nullptr)
            activity->Release();
        return 0;
    }
    BuildRoadBlock(pursuit, roadBlock, *setup, frame, TakeRoadBlockCops(cops));
    return 1;
}

// Links the block to the manager and to its pursuit before placing anything, then walks the layout
// in order. Cars take vehicles from the front of the list; props are created on the spot and given
// to the block, which lets go of them in UpdateRoadBlocks.
void AICopManager::BuildRoadBlock(IPursuit *pursuit, IRoadBlock *roadBlock, const RoadblockSetup &setup,
                                  const RoadBlockFrame &frame, const std::vector<IVehicle *> &vehicles)
{
    Attach(roadBlock);
    pursuit->AddRoadBlock(roadBlock);
    roadBlock->SetPursuit(pursuit);
    roadBlock->SetRoadBlockCentre(frame.centre, frame.forward);
    std::size_t nextVehicle = 0;
    for (const RoadblockElement &element : setup.mContents)
    {
        if (element.mElementType == RoadblockElement::kNone)
            break;
        UMath::Vector3 offset, position;
        // Only the offset across the road is stretched: 5 m at a scale of 1.14 becomes 5.7 m,
        // while the offset along the road stays as it is.
        VU0_MATRIX3x4_vect3mult({element.mOffsetX * frame.xScale, 0.0f, element.mOffsetZ}, frame.orient, offset);
        VU0_v3add(frame.centre, offset, position);
        const UMath::Vector3 facing = Turned(frame.forward, element.mAngle);
        if (element.mElementType == RoadblockElement::kCar)
        {
            // When the vehicles run out, the remaining car places stay empty and the props are
            // still set.
            if (nextVehicle < vehicles.size())
                PlaceRoadBlockCar(roadBlock, vehicles[nextVehicle++], position, facing);
            continue;
        }
        const bool spikes = element.mElementType == RoadblockElement::kSpikeStrip;
        if (spikes)
            DeliverRoadBlockMessage("Position", static_cast<int>(element.mOffsetX));
        if (IPlaceableScenery *prop = PlaceProp(spikes, position, facing))
        {
            roadBlock->AddSmackable(prop, spikes);
            if (spikes)
                pursuit->NotifySpikeStripDeployed();
        }
    }
    pursuit->NotifyRoadblockDeployed();
}

// Ends the unspawned wait begun in TakeRoadBlockCops. The active count goes up here, so cars at a
// block use up the cap that StepPursuit and SpawnPatrolCar test.
void AICopManager::PlaceRoadBlockCar(IRoadBlock *roadBlock, IVehicle *vehicle, const UMath::Vector3 &position,
                                     const UMath::Vector3 &facing)
{
    vehicle->Activate();
    if (IVehicleAI *ai = vehicle->GetAIVehiclePtr())
    {
        ai->ResetVehicleToRoadPos(position, facing);
        ai->SetSpawned();
    }
    roadBlock->AddVehicle(vehicle);
    ++mNumActiveCopCars;
}

// Upkeep.

void AICopManager::UpdateRoadBlocks()
{
    // Empty blocks are closed after the walk, so releasing one cannot disturb it. The dodge check
    // also runs for a block without cops, so passing it in the step that closes it still counts.
    std::vector<IRoadBlock *> empty;
    const std::vector<IRoadBlock *> roadBlocks = mRoadBlockList;
    for (IRoadBlock *roadBlock : roadBlocks)
    {
        if (roadBlock->GetNumCops() == 0)
            empty.push_back(roadBlock);
        CheckDodged(roadBlock);
    }
    for (IRoadBlock *roadBlock : empty)
    {
        // The props go first, while the block still exists, then the manager lets go of it. The
        // activity is released last, because the calls before it still need the block.
        roadBlock->ReleaseAllSmackables();
        Sim::IActivity *activity = nullptr;
        Detach(roadBlock);
        if (roadBlock->QueryInterface(&activity))
            activity->Release();
    }
}
