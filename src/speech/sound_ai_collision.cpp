// The sound AI's collision commentary: what a collision of a listened car says on the radio.
#include "gameplay/iplayer.h"
#include "physics/iplaceable_scenery.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/vehicle_class.h"
#include "police/ai_road_block.h"
#include "police/iroad_block.h"
#include "sim/imodel.h"
#include "sim/isimable.h"
#include "sim/sim_collision.h"
#include "speech/jvx_cop.h"
#include "speech/pursuit_flow.h"
#include "speech/roadblock_flow.h"
#include "speech/sound_ai.h"
#include "speech/speech_manager.h"
#include "speech/speech_module.h"
#include "speech/speech_observer.h"
#include "vehicle/iinput.h"
#include "vehicle/input_controls.h"
#include "vehicle/irenderable.h"

#include <algorithm>
#include <cmath>

// 25 mph in m/s, squared: it is compared with the squared closing speed. Squaring it here (and not
// comparing the unsquared 11.18) keeps collisions slower than 25 mph (down to about 3.3 m/s) quiet.
float CopMinClosingVelSq = (25.0f * 0.44703f) * (25.0f * 0.44703f);

namespace
{
// Factor from mph to m/s, so 10 mph becomes 4.47 m/s; CollisionIntensity applies it to both ends
// of its tuned range.
constexpr float kMphToMps = 0.44703f;
// About the cosine of 45 degrees. ClassifyImpact uses it with both signs: 0.7 and above is the
// same way, -0.7 and below is head-on, and the band between is a crossing.
constexpr float kSameHeading = 0.7f; // heading dot product of cars going the same way
constexpr float kArmSide = 0.75f;    // share of the half-width of a side contact
constexpr float kArmEnd = 0.75f;     // share of the half-length of a nose or tail contact
constexpr float kArmTBone = 0.7f;    // share of the half-length of a T-boning nose
// Upper ends of the loudness bands in PlayerHitCop. Each end belongs to the lower band, so exactly
// 0.15 stays silent, exactly 0.5 is a normal line, and anything above 0.75 is the violent one.
constexpr float kQuietIntensity = 0.15f;
constexpr float kNormalIntensity = 0.5f;
constexpr float kHighIntensity = 0.75f;
// A draw below this picks the line that names the ram; a draw at or above it picks the expletive.
constexpr float kExpletiveChance = 0.67f;

// A null handle gives a null object instead of a lookup, so callers can pass either side of a
// collision without testing it first.
ISimable *SimableOf(HSIMABLE__ *handle)
{
    return handle != nullptr ? ISimable::FindInstance(handle) : nullptr;
}

// Null passes straight through, which lets the result of SimableOf be handed on unchecked. A null
// result means either no object or an object without that interface.
template <typename T>
T *Interface(ISimable *simable)
{
    return simable != nullptr ? simable->GetCOMObject()->Find<T>() : nullptr;
}

// An object that is missing or can't be rendered counts as out of view, so OnCollision can add up
// both sides blindly.
bool InView(ISimable *simable)
{
    IRenderable *renderable = Interface<IRenderable>(simable);
    return renderable != nullptr && renderable->InView();
}

// The contact arm in the body's own axes: x across, z along.
struct LocalArm
{
    // Signed, positive towards the body's right. The side test takes its magnitude, so either
    // flank counts.
    float x;
    // Signed, positive towards the nose and negative towards the tail. The sign is what separates
    // the car that rams from the one hit from behind.
    float z;
};

// Projects the world-space arm on the body's right and forward vectors and drops the vertical
// part. With a forward vector of (1, 0, 0), an arm of (2, 0, 0.5) gives z = 2, a contact two units
// ahead of the centre.
LocalArm ToLocal(const IRigidBody &body, const UMath::Vector3 &arm)
{
    UMath::Vector3 right;
    UMath::Vector3 forward;
    body.GetRightVector(right);
    body.GetForwardVector(forward);
    return {VU0_v3dotprod(arm, right), VU0_v3dotprod(arm, forward)};
}

// Matches the hashed key of three exact names; another heavy model has to be added here to be
// treated alike.
bool IsHeavyCop(const IVehicle &car)
{
    const unsigned int key = car.GetVehicleKey();
    return key == stringhash32("copsuv") || key == stringhash32("copsuvl") || key == stringhash32("copsuvpatrol");
}

// Any pressure on the foot brake or the handbrake counts. A car without an input interface is
// taken as not braking.
bool IsBraking(ISimable *car)
{
    const IInput *input = Interface<IInput>(car);
    if (input == nullptr)
        return false;
    const InputControls &controls = input->GetControls();
    return controls.fBrake > 0.0f || controls.fHandBrake > 0.0f;
}

// Null when there is no local player or the player has no car. Callers must test for that before
// comparing, because a collision side can be null too and would then match.
HSIMABLE__ *LocalPlayerHandle()
{
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    const ISimable *car = player != nullptr ? player->GetSimable() : nullptr;
    return car != nullptr ? car->GetOwnerHandle() : nullptr;
}

// The line of a ram by the player at the given intensity band.
void SayRam(JVXCop &cop, SoundAI::VehicleImpactType type, Type_intensity intensity, bool otherwiseExpletive)
{
    // The named cases are the impacts made by the player. Impacts made by the cop and kUnknown
    // share the default.
    switch (type)
    {
        case SoundAI::kPerpRECop:
            cop.RearEnded(intensity);
            break;
        case SoundAI::kPerpTBCop:
            cop.TBoned(intensity);
            break;
        case SoundAI::kPerpHOCop:
            cop.HeadOn(intensity);
            break;
        case SoundAI::kPerpSSCop:
            cop.SideSwiped(intensity);
            break;
        // Reached with the player at fault when both noses meet in a T-bone, since the type is
        // then kCopTBPerp. The normal band says nothing for it, while the high band falls back to
        // the expletive.
        default:
            if (otherwiseExpletive)
                cop.InterruptExpletive();
            break;
    }
}
} // namespace

// Registers the pair of this object and the vehicle; OnVehicleRemoved undoes it with the same
// pair, so the two calls must stay matched.
void SoundAI::OnVehicleAdded(IVehicle *vehicle)
{
    Sim::Collision::AddListener(this, vehicle, "SoundAI");
}

void SoundAI::OnVehicleRemoved(IVehicle *vehicle)
{
    Sim::Collision::RemoveListener(this, vehicle);
    const ISimable *simable = vehicle != nullptr ? vehicle->GetSimable() : nullptr;
    // The observer holds a plain pointer to the ram cop, so it is detached when that cop's vehicle
    // goes. The cop is found by owner handle, which needs its entry in mActors to be there still.
    // The null test on ramCop keeps two nulls from counting as a match.
    const JVXCop *ramCop = mObserver != nullptr ? mObserver->GetRamCop() : nullptr;
    if (simable != nullptr && ramCop != nullptr && ramCop == mActors.Find(simable->GetOwnerHandle()))
        mObserver->DetachRamCop();
}

// Maps the sum of both impulses linearly from the tuned range to 0..1. With a range of 10 to 60
// mph the ends are 4.47 and 26.82, so a sum of 15.65 gives 0.5.
float SoundAI::CollisionIntensity(const Sim::Collision::Info &info) const
{
    const float lo = mTune.PlayerSmashSpeedRange(0) * kMphToMps;
    const float hi = mTune.PlayerSmashSpeedRange(1) * kMphToMps;
    const float impulse = info.impulseA + info.impulseB;
    // An empty range is a step at its end rather than a division by zero.
    if (hi <= lo)
        return impulse >= hi ? 1.0f : 0.0f;
    // The clamp keeps the result within the range the band limits are written for, however hard
    // the hit.
    return std::clamp((impulse - lo) / (hi - lo), 0.0f, 1.0f);
}

// Filters out weak contacts, finds the cop voices and drivers on both sides, and hands the event
// to one handler. The order of the tests matters: a cop's voice on either side takes the event
// before the local player is looked at.
void SoundAI::OnCollision(const Sim::Collision::Info &info)
{
    if (VU0_v3lengthsquare(info.closingVel) < CopMinClosingVelSq)
        return;
    ISimable *simA = SimableOf(info.objA);
    ISimable *simB = SimableOf(info.objB);
    if (simA == nullptr && simB == nullptr)
        return;
    // A null voice means this side is not one of the cops in mActors; the branches below choose by
    // that.
    JVXCop *copA = simA != nullptr ? mActors.Find(info.objA) : nullptr;
    JVXCop *copB = simB != nullptr ? mActors.Find(info.objB) : nullptr;
    // Ranges from 0 to 2. The world branch uses it to keep unseen cop crashes quiet.
    const int inView = static_cast<int>(InView(simA)) + static_cast<int>(InView(simB));
    const float intensity = CollisionIntensity(info);

    switch (info.Type())
    {
        case Sim::Collision::Info::OBJECT:
        {
            // Two cops bumping each other get no commentary.
            if (copA != nullptr && copB != nullptr)
                return;
            if (copA != nullptr || copB != nullptr)
            {
                // Sorts the sides into cop and other once, so that the handlers need just the
                // copIsA flag to pick the right arm and handle.
                const bool copIsA = copA != nullptr;
                IVehicle *copCar = Interface<IVehicle>(copIsA ? simA : simB);
                IVehicle *other = Interface<IVehicle>(copIsA ? simB : simA);
                // A cop that hits something other than a vehicle, such as a prop, ends here
                // without a line.
                if (copCar == nullptr || other == nullptr)
                    return;
                JVXCop *cop = copIsA ? copA : copB;
                if (other->GetDriverClass() == DRIVER_HUMAN)
                    PlayerHitCop(info, cop, copCar, copIsA, intensity);
                else if (other->GetDriverClass() == DRIVER_TRAFFIC)
                    CopHitTraffic(cop, intensity);
                return;
            }
            // No cop voice is involved, so the event matters only if the local player's car is one
            // of the two sides.
            HSIMABLE__ *player = LocalPlayerHandle();
            if (player == nullptr || (info.objA != player && info.objB != player))
                return;
            SuspectCollision(info, info.objA == player, intensity);
            return;
        }
        case Sim::Collision::Info::WORLD:
            // For a world hit the car is read from side A alone, and WorldCollision relies on that
            // when it asks for side A's velocity.
            WorldCollision(info, Interface<IVehicle>(simA), copA, inView, intensity);
            return;
        default:
            return;
    }
}

// Chooses the impact type from the angle between the cars first, then from where each was touched
// or how fast each moved along the contact normal. If no test matches, the result is kUnknown with
// the player not at fault.
SoundAI::VehicleImpactType SoundAI::ClassifyImpact(const Sim::Collision::Info &info, const IRigidBody &player,
                                                   const IRigidBody &cop, bool copIsA, bool &atFault)
{
    UMath::Vector3 playerFW;
    UMath::Vector3 copFW;
    player.GetForwardVector(playerFW);
    cop.GetForwardVector(copFW);
    const float d = VU0_v3dotprod(playerFW, copFW);
    // Speeds along the contact normal without their sign: they compare how hard each car drove
    // into the contact, not its total speed.
    const float cn = std::fabs(VU0_v3dotprod(cop.GetLinearVelocity(), info.normal));
    const float pn = std::fabs(VU0_v3dotprod(player.GetLinearVelocity(), info.normal));
    const LocalArm copArm = ToLocal(cop, copIsA ? info.armA : info.armB);
    const LocalArm playerArm = ToLocal(player, copIsA ? info.armB : info.armA);
    // Used as half extents, because the arms are measured from the centre of the body.
    const UMath::Vector3 copHalf = cop.GetDimension();
    const UMath::Vector3 playerHalf = player.GetDimension();

    VehicleImpactType type = kUnknown;
    atFault = false;
    if (d >= kSameHeading)
    {
        // Both cars must be touched near their flanks. With a half-width of 1.0 an arm of 0.8
        // passes the 0.75 limit and 0.7 does not.
        if (std::fabs(copArm.x) > kArmSide * copHalf.x && std::fabs(playerArm.x) > kArmSide * playerHalf.x)
        {
            // The car moving faster along the normal did the swiping. Equal speeds go to the
            // player.
            type = cn > pn ? kCopSSPerp : kPerpSSCop;
            atFault = type == kPerpSSCop;
        }
        else
        {
            // The cop's nose at the player's tail. Fault stays false, so PlayerHitCop says no ram
            // line for it.
            if (copArm.z >= kArmEnd * copHalf.z && playerArm.z <= -kArmEnd * playerHalf.z)
                type = kCopREperp;
            if (playerArm.z >= kArmEnd * playerHalf.z && copArm.z <= -kArmEnd * copHalf.z)
            {
                type = kPerpRECop;
                // The type stays a rear-end by the player even at equal or lower speed, but blame
                // needs the player to be the faster car.
                atFault = player.GetSpeed() > cop.GetSpeed();
            }
        }
    }
    else if (d <= -kSameHeading)
    {
        // Here equal speeds go to the cop, unlike in the side-swipe test.
        type = pn > cn ? kPerpHOCop : kCopHOPerp;
        atFault = type == kPerpHOCop;
    }
    else
    {
        if (playerArm.z >= kArmTBone * playerHalf.z)
        {
            type = kPerpTBCop;
            atFault = true;
        }
        // Kept as the system has it: when both noses meet, the cop's T-bone wins the type while
        // the player stays at fault.
        if (copArm.z >= kArmTBone * copHalf.z)
            type = kCopTBPerp;
    }
    return type;
}

// Works in stages: an early ram may restart the pursuit's opening speech, then the observer or the
// road block flow is told, and last the rammed cop may speak. Each stage has its own exits, so an
// early return skips just the later ones.
void SoundAI::PlayerHitCop(const Sim::Collision::Info &info, JVXCop *cop, IVehicle *copCar, bool copIsA,
                           float intensity)
{
    ISimable *copSim = copCar->GetSimable();
    ISimable *playerSim = SimableOf(copIsA ? info.objB : info.objA);
    const bool braking = IsBraking(copSim);

    // Only while the opening flow is in focus, and once per setup, may a ram turn the pursuit into
    // one for assaulting a cop.
    if (mFocus == kPursuitFlow && (mFlags & SETUP_RESTARTED) == 0)
    {
        const Speech::PursuitFlow::PursuitCause cause = mPursuitFlow->GetPursuitCause();
        if (cause != Speech::PursuitFlow::kScripted && cause != Speech::PursuitFlow::kCopAssaulted &&
            cause != Speech::PursuitFlow::kCopAssaultedScripted && mPursuitFlow->RequiresRestart())
        {
            if (Speech::Module *module = Speech::Manager::GetSpeechModule(Speech::COPSPEECH_MODULE))
            {
                Speech::Manager::ClearPlayback();
                module->ReleaseResource();
                mT_lastCopNailed = WorldTimer;
                cop->WasRammed();
                // Kept as the system has it: a scripted cause never gets here.
                mPursuitFlow->SetPursuitCause(cause == Speech::PursuitFlow::kScripted
                                                  ? Speech::PursuitFlow::kCopAssaultedScripted
                                                  : Speech::PursuitFlow::kCopAssaulted);
                // The cause is set before the state change and the update, so the restarted flow
                // already runs with the new cause.
                mPursuitFlow->ChangeStateTo(Speech::PursuitFlow::kPrimaryBranch);
                mPursuitFlow->Update();
                // Stops a second ram from restarting the setup again. It is set inside the module
                // test, so a ram without the speech module leaves the restart open.
                mFlags |= SETUP_RESTARTED;
            }
        }
    }

    IRoadBlock *roadblock = GetRoadblock();
    // Asks whether the rammed cop car itself belongs to the road block, not merely whether one
    // exists.
    const bool inRB = roadblock != nullptr && roadblock->IsComprisedOf(copIsA ? info.objA : info.objB) != nullptr;
    if (inRB)
        mRoadblockFlow->NailedSomethingInRB(Speech::RoadblockFlow::NAILED_VEHICLE);
    else
        mObserver->Observe(Speech::Collision_Cop_Suspect, -1, intensity);
    const bool heavy = IsHeavyCop(*copCar);

    const IRigidBody *playerBody = playerSim != nullptr ? playerSim->GetRigidBody() : nullptr;
    const IRigidBody *copBody = copSim != nullptr ? copSim->GetRigidBody() : nullptr;
    // The event has been reported by now; only the classification and the spoken reaction need
    // both bodies.
    if (playerBody == nullptr || copBody == nullptr)
        return;
    bool atFault = false;
    const VehicleImpactType type = ClassifyImpact(info, *playerBody, *copBody, copIsA, atFault);
    if (!atFault)
        return;
    // Stamped before the exclusions below, so ramming a braking, heavy or road block car still
    // counts as the latest hit on a cop.
    mT_lastCopNailed = WorldTimer;
    if (inRB || heavy || braking || (mFlags & COPS_IMMUNE) != 0)
        return;
    cop->WasRammed();
    // WasRammed has been recorded already; these tests only keep the voice quiet, for instance
    // while the pursuit's opening flow has the focus.
    if (mFocus == kPursuitFlow || mFocus == kTerminal || cop->IsDead() || !cop->IsActive())
        return;

    if (intensity <= kQuietIntensity)
        return;
    if (intensity <= kNormalIntensity)
        SayRam(*cop, type, Type_intensity_Normal, false);
    else if (intensity <= kHighIntensity)
    {
        if (bRandom(1.0f) >= kExpletiveChance)
            cop->InterruptExpletive();
        else
            SayRam(*cop, type, Type_intensity_High, true);
    }
    else
        cop->InterruptViolent();
}

// The observer and the cop are told of the hit in any state. The bailout call and a possible
// denial need an active pursuit run by the strategy flow and an active cop.
void SoundAI::CopHitTraffic(JVXCop *cop, float intensity)
{
    mObserver->Observe(Speech::Collision_Cop_Traffic, -1, intensity);
    cop->JustHitTraffic();
    if (mPursuitState == kActive && mFocus == kStrategyFlow && cop->IsActive())
    {
        cop->BailoutTraffic();
        RandomBailoutDeny(cop);
    }
}

// Compares the body's speed now with its speed at impact. From 30 to 18 the ratio is 0.6, which is
// a crash for a slowdown share of 0.3 because 0.6 < 0.7. A car that stood still gets a ratio of 1,
// which avoids the division by zero.
bool SoundAI::CrashSlowedPlayer(const Sim::Collision::Info &info, bool playerIsA) const
{
    ISimable *player = SimableOf(playerIsA ? info.objA : info.objB);
    const IRigidBody *body = player != nullptr ? player->GetRigidBody() : nullptr;
    if (body == nullptr)
        return false;
    const UMath::Vector3 &v = playerIsA ? info.objAVel : info.objBVel;
    const float atImpact = VU0_sqrt(VU0_v3lengthsquare(v));
    const float ratio = atImpact > 0.0f ? body->GetSpeed() / atImpact : 1.0f;
    return ratio < 1.0f - mTune.CrashSlowdownPct();
}

void SoundAI::SuspectCollision(const Sim::Collision::Info &info, bool playerIsA, float intensity)
{
    // Comes before the test of the other side, so the crash is timed even if that object can't be
    // found.
    if (CrashSlowedPlayer(info, playerIsA))
        mT_lastCrashed = WorldTimer;
    ISimable *other = SimableOf(playerIsA ? info.objB : info.objA);
    if (other == nullptr)
        return;

    const IModel *model = other->GetModel();
    // Adds the prop's cost to the tally that Report911IfDue compares with its limit. It grows only
    // outside a pursuit; SyncPursuit zeroes it once one is active or searching.
    if (model != nullptr && model->IsRootModel() && mPursuitState == kInactive)
        mCTS911 += Attrib::Gen::smackable(other->GetAttributes()).COST_TO_STATE();

    if (IRoadBlock *roadblock = GetRoadblock())
        for (IPlaceableScenery *prop : roadblock->GetSmackables())
        {
            // A prop is recognised by comparing its simulated object with the one that was hit;
            // props without one never match, as the other side is not null here.
            if (prop == nullptr || prop->GetCOMObject()->Find<ISimable>() != other)
                continue;
            if (other->GetAttributes().GetCollection() == Attrib::StringToKey("spikestrip"))
            {
                mRoadblockFlow->NailedSomethingInRB(Speech::RoadblockFlow::NAILED_SPIKES);
                const JVXCop *cop = FindClosestCop(false, true);
                // The nearest cop's ID is passed as the speaker, or -1 when there is none.
                mObserver->Observe(Speech::Collision_Suspect_Spikebelt, cop != nullptr ? cop->GetSpeakerID() : -1,
                                   intensity);
            }
            else
                mRoadblockFlow->NailedSomethingInRB(Speech::RoadblockFlow::NAILED_OTHEROBJ);
        }

    const IVehicle *car = Interface<IVehicle>(other);
    // Props are finished at this point; the rest is about vehicles.
    if (car == nullptr)
        return;
    const DriverClass driver = car->GetDriverClass();
    // Driverless cars are handled like traffic below, while a car with a cop driver but no voice
    // gets no line.
    if (driver == DRIVER_HUMAN)
        mObserver->Observe(Speech::Collision_Suspect_Suspect, -1, intensity);
    else if (driver == DRIVER_TRAFFIC || driver == DRIVER_NONE)
    {
        const float minSmash = mTune.MinIntensityTrafficSmash();
        mObserver->Observe(Speech::Collision_Suspect_Traffic, -1, intensity);
        const JVXCop *witness = FindClosestCop(true, true);
        const int speaker = witness != nullptr ? witness->GetSpeakerID() : -1;
        const UCrc32 &vclass = car->GetVehicleClass();
        if (vclass == VehicleClass::TRACTOR || vclass == VehicleClass::TRAILER)
        {
            // Tractors and trailers are reported as a semi only from the smash limit upwards.
            if (intensity >= minSmash)
                mObserver->Observe(Speech::Collision_Suspect_Semi, speaker, intensity);
        }
        else
            mObserver->Observe(Speech::Collision_Suspect_Traffic, speaker, intensity);
        // Counts civilian hits for the 911 report, with the same limit as the semi line.
        if (intensity >= minSmash)
            ++mTrafficHits911;
    }
}

void SoundAI::WorldCollision(const Sim::Collision::Info &info, IVehicle *car, JVXCop *cop, int inView, float intensity)
{
    if (car == nullptr)
        return;
    if (car->GetDriverClass() == DRIVER_HUMAN)
    {
        // Scraping a wall without losing enough speed is ignored: no crash time and no line.
        if (!CrashSlowedPlayer(info, true))
            return;
        mT_lastCrashed = WorldTimer;
        // The crash is timed in any state, but it takes an active pursuit and a random active cop
        // as witness to comment on it.
        if (mPursuitState == kActive && mFocus == kStrategyFlow)
            if (const JVXCop *witness = GetRandomActiveCop(0, true))
                mObserver->Observe(Speech::Collision_Suspect_World, witness->GetSpeakerID(), intensity);
        return;
    }
    // A cop's own crash needs a voice, an active unit and at least one side in view.
    if (car->GetDriverClass() != DRIVER_COP || cop == nullptr || inView == 0 || !cop->IsActive())
        return;
    if (intensity >= mTune.MinIntensityCopSmash())
    {
        if (mObserver->WeatherExists())
            cop->BailoutBadRoad();
        else
            cop->Bailout();
        // The size test makes sure the formation holds more than the crashed cop before a denial
        // is considered.
        if (cop->GetInFormation() && mCopsInFormation.size() > 1)
            RandomBailoutDeny(cop);
    }
    // Reported at any intensity, unlike the bailout above.
    mObserver->Observe(Speech::Collision_Cop_World, cop->GetSpeakerID(), intensity);
}
