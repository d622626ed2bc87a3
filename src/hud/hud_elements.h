/*
 * Defines the narrow interfaces through which game code hands values to HUD elements without
 * knowing their classes. A caller passes the player's HUD to FindHudElement, gets an interface
 * pointer or null, and pushes state through its setters; a few interfaces also take message
 * requests or answer queries. The interfaces are independent of one another, so a value that
 * several elements need, such as the pursuit state, has to be sent to each of them.
 */
#pragma once
// The element interfaces of a player's HUD, each found on the HUD's component object
// (IHud::GetCOMObject); a HUD type without an element simply lacks its interface. Speeds are
// metres per second, times seconds, fractions 0..1. Main thread only.
// FEngHud builds the elements of its type (hud/hud_race_elements.h, hud/hud_gauges.h); each adds
// its interface to the HUD's object under the interface's handle, the address of its _IHandle.
#include "base/string_hash.h"
#include "base/utl_com.h"
#include "hud/ihud.h"
#include "vehicle/itransmission.h"

class IPlayer;

// The element of a HUD, or null without a HUD, without elements or without that element.
template <typename T>
T *FindHudElement(const IHud *hud)
{
    // A null HUD and a HUD without a component object both end in a null result, so callers need
    // to test only the returned pointer.
    UTL::COM::Object *object = hud != nullptr ? hud->GetCOMObject() : nullptr;
    return object != nullptr ? object->Find<T>() : nullptr;
}

// Generates the handle, constructor and destructor of an interface, so Name must be the enclosing
// class. Each class gets its own static function, whose address serves as a key that needs no
// central list of ids. The constructor passes that key and the owner to the base. The macro leaves
// the access public for the methods that follow it.
#define HUD_ELEMENT_INTERFACE(Name)                                                                                    \
  public:                                                                                                              \
    static void *_IHandle()                                                                                            \
    {                                                                                                                  \
        return reinterpret_cast<void *>(&_IHandle);                                                                    \
    }                                                                                                                  \
    explicit Name(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}                                  \
    ~Name() override {}

// Callers pass raw metres per second and leave display units to the element: 27.78 m/s is 100
// km/h, or about 62 mph.
class ISpeedometer : public UTL::COM::IUnknown
{
    HUD_ELEMENT_INTERFACE(ISpeedometer)
    virtual void SetSpeed(float speed) = 0; // m/s
};

class ITachometer : public UTL::COM::IUnknown
{
    HUD_ELEMENT_INTERFACE(ITachometer)
    virtual void SetRpm(float rpm) = 0;
    // Both limits come in one call, so an element can rebuild its scale and red zone from a
    // matching pair.
    virtual void SetRevLimiter(float redline, float maxRpm) = 0;
    virtual void SetGear(GearID gear, ShiftPotential potential, bool show) = 0;
    virtual void SetShifting(bool shifting) = 0;
    virtual void SetInPerfectLaunchRange(bool inRange) = 0;
};

// SetGear takes a ShiftStatus that ITachometer::SetGear lacks. The two are different functions,
// and a gear change must be sent to both interfaces if both are to follow it.
class IShiftUpdater : public UTL::COM::IUnknown
{
    HUD_ELEMENT_INTERFACE(IShiftUpdater)
    virtual void SetGear(GearID gear, ShiftStatus status, ShiftPotential potential, bool show) = 0;
    virtual void SetEngineBlown(bool blown) = 0;
    virtual void SetEngineTemp(float heat) = 0;
};

class ITurbometer : public UTL::COM::IUnknown
{
    HUD_ELEMENT_INTERFACE(ITurbometer)
    virtual void SetInductionPsi(float psi) = 0;
};

// IShiftUpdater declares a setter of the same name and signature. Sending the heat to one
// interface does not reach the other, unless a single class implements both and overrides the two
// with one function.
class IEngineTempGauge : public UTL::COM::IUnknown
{
    HUD_ELEMENT_INTERFACE(IEngineTempGauge)
    virtual void SetEngineTemp(float heat) = 0;
};

class INos : public UTL::COM::IUnknown
{
    HUD_ELEMENT_INTERFACE(INos)
    virtual void SetNos(float capacity) = 0; // 0..1
};

class ISpeedBreakerMeter : public UTL::COM::IUnknown
{
    // The method name speaks of a pursuit level, but the value is the speed-breaker charge; it has
    // nothing to do with the heat values of IHeatMeter.
    HUD_ELEMENT_INTERFACE(ISpeedBreakerMeter)
    virtual void SetPursuitLevel(float charge) = 0; // the speed-breaker charge, 0..1
};

class IPursuitBoard : public UTL::COM::IUnknown
{
    HUD_ELEMENT_INTERFACE(IPursuitBoard)
    virtual void SetInPursuit(bool inPursuit) = 0;
    virtual void SetIsHiding(bool hiding) = 0;
    virtual void SetTimeUntilHidden(float time) = 0;
    // The busted state travels with the time here, while IBustedMeter takes it through a separate
    // SetIsBusted call.
    virtual void SetTimeUntilBusted(float time, bool busted) = 0;
    virtual void SetTimeUntilBackup(float time) = 0;
    virtual void SetIsInView(bool inView) = 0;
    virtual void SetPursuitDuration(float time) = 0;
    virtual void SetCooldownTimeRemaining(float time) = 0;
    // Remaining time alone gives no proportion. With 20 seconds required and 5 remaining, 15 / 20
    // = 0.75 of the cooldown has passed.
    virtual void SetCooldownTimeRequired(float time) = 0;
    virtual void SetNumCopsInPursuit(int count) = 0;
    // Count, type, multiplier and points arrive together, so an element need not match them up
    // from separate calls. The type is a string hash, to be compared with other hashes and not
    // used as an index.
    virtual void SetNumCopsDestroyed(int count, UCrc32 type, int multiplier, int points) = 0;
    virtual void SetNumCopsDamaged(int count) = 0;
    virtual void SetTotalNumCopsInvolved(int count) = 0;
    virtual void SetHeliInvolvedInPursuit(bool involved) = 0;
    virtual void SetPursuitRep(int points) = 0;
};

// A milestone is described by several calls that share an index, and no call marks the description
// as complete. An implementation must therefore cope with a slot that is only partly filled.
class IMilestoneBoard : public UTL::COM::IUnknown
{
    HUD_ELEMENT_INTERFACE(IMilestoneBoard)
    virtual void SetInPursuit(bool inPursuit) = 0;
    virtual void SetChallengeSeries(bool challenge) = 0;
    virtual void SetNumberOfMilestones(int count) = 0;
    virtual void SetMilestoneIconHash(unsigned char index, unsigned int textureHash) = 0;
    virtual void SetMilestoneType(unsigned char index, unsigned int type) = 0;
    virtual void SetMilestoneGoal(unsigned char index, float goal) = 0;
    virtual void SetMilestoneComplete(unsigned char index, bool complete) = 0;
    virtual void SetMilestoneCurrValue(unsigned char index, float value) = 0;
    virtual void SetMilestoneHeaderHash(unsigned char index, unsigned int label) = 0;
};

class IBustedMeter : public UTL::COM::IUnknown
{
    HUD_ELEMENT_INTERFACE(IBustedMeter)
    virtual void SetInPursuit(bool inPursuit) = 0;
    virtual void SetIsHiding(bool hiding) = 0;
    virtual void SetTimeUntilBusted(float time) = 0;
    virtual void SetIsBusted(bool busted) = 0;
};

// SetPlayerLapTime supplies a running value, whereas RequestTimeExtensionMessage reports a single
// event and should be called once for each extension.
class ITimeExtension : public UTL::COM::IUnknown
{
    HUD_ELEMENT_INTERFACE(ITimeExtension)
    virtual void SetPlayerLapTime(float time) = 0;
    virtual void RequestTimeExtensionMessage(IPlayer *player, float seconds) = 0;
};

class IRaceInformation : public UTL::COM::IUnknown
{
    HUD_ELEMENT_INTERFACE(IRaceInformation)
    virtual void SetNumRacers(int count) = 0;
    virtual void SetNumLaps(int count) = 0;
    virtual void SetPlayerPosition(int ranking) = 0;
    virtual void SetPlayerLapNumber(int lap) = 0;
    virtual void SetPlayerLapTime(float time) = 0;
    virtual void SetSuddenDeathMode(bool suddenDeath) = 0;
    virtual void SetPlayerPercentComplete(float percent) = 0;
    virtual void SetPlayerTollboothsCrossed(int count) = 0;
    virtual void SetNumTollbooths(int count) = 0;
    // What the player has collected in a checkpoint (points) or cash-grab (cash) race.
    virtual void SetPlayerPointTotal(float points) = 0;
};

// Rows and rankings are separate numbers: SetRacerNum(2, 3) gives row 2 the ranking 3. Keep the
// row the same across the setters that describe one racer, or the name and the progress of
// different racers get mixed.
class ILeaderBoard : public UTL::COM::IUnknown
{
    HUD_ELEMENT_INTERFACE(ILeaderBoard)
    virtual void SetNumRacers(int count) = 0;
    virtual void SetNumLaps(int count) = 0;
    virtual void SetPlayerIndex(int row) = 0;
    virtual void SetRacerName(int row, const char *name) = 0;
    virtual void SetRacerNum(int row, int ranking) = 0;
    virtual void SetRacerTotalPoints(int row, int points) = 0;
    virtual void SetRacerNumLapsCompleted(int row, int laps, float lapTime, IPlayer *player) = 0;
    virtual void SetRacerPercentComplete(int row, float percent, float raceTime, IPlayer *player) = 0;
    virtual void SetRacerHasHeadset(int row, bool headset) = 0;
    virtual void SetRacerIsBusted(int row, bool busted) = 0;
    virtual void SetRacerIsKoed(int row, bool knockedOut) = 0;
};

class ICostToState : public UTL::COM::IUnknown
{
    HUD_ELEMENT_INTERFACE(ICostToState)
    virtual void SetCostToState(int cost) = 0;
    virtual void SetInPursuit(bool inPursuit) = 0;
};

class IWrongWay : public UTL::COM::IUnknown
{
    HUD_ELEMENT_INTERFACE(IWrongWay)
    virtual void SetWrongWay(bool wrongWay) = 0;
};

// The heat of the vehicle and the heat of the pursuit are kept apart, so updating one does not
// replace the other.
class IHeatMeter : public UTL::COM::IUnknown
{
    HUD_ELEMENT_INTERFACE(IHeatMeter)
    virtual void SetVehicleHeat(float heat) = 0;
    virtual void SetPursuitHeat(float heat) = 0;
};

class IGetAwayMeter : public UTL::COM::IUnknown
{
    HUD_ELEMENT_INTERFACE(IGetAwayMeter)
    virtual void SetGetAwayDistance(float distance) = 0; // m
};

// Career and pursuit points are separate inputs. IPursuitBoard has its own SetPursuitRep, which
// this interface does not feed.
class IReputation : public UTL::COM::IUnknown
{
    HUD_ELEMENT_INTERFACE(IReputation)
    virtual void SetReputationCareer(int points) = 0;
    virtual void SetReputationPursuit(int points) = 0;
};

// Marks the drag form of the tachometer; it has no operations of its own.
class ITachometerDrag : public UTL::COM::IUnknown
{
    HUD_ELEMENT_INTERFACE(ITachometerDrag)
};

enum RadarTarget
{
    kTargetNone = 0,
    kTargetCop = 1,
    kTargetSpeedTrap = 2,
};

// As an example for SetTarget, distance 0.25 with angle -1.57 means a target at a quarter of the
// detector's range, about 90 degrees to the left.
class IRadarDetector : public UTL::COM::IUnknown
{
    HUD_ELEMENT_INTERFACE(IRadarDetector)
    // distance: fraction 0..1 of the detector's range; angle: radians, positive to the right.
    virtual void SetTarget(RadarTarget target, float distance, float angle) = 0;
    virtual void SetInPursuit(bool inPursuit) = 0;
    virtual void SetIsCoolingDown(bool coolingDown) = 0;
};

// The values run opposite to the names: Priority_1 is 5 and Priority_5 is 1. Compare the values,
// where larger wins, and keep None at 0 so that a free slot ranks below every real message.
enum GenericMessage_Priority
{
    GenericMessage_Priority_None = 0, // the slot is free
    GenericMessage_Priority_5 = 1, // the lowest
    GenericMessage_Priority_4 = 2,
    GenericMessage_Priority_3 = 3,
    GenericMessage_Priority_2 = 4,
    GenericMessage_Priority_1 = 5, // the highest
};

// A request can be refused, so callers that must get their text shown have to check the result.
// While a Priority_3 message (3) shows, Priority_4 (2) is turned down, but Priority_3 or
// Priority_1 (5) is accepted. The limit of 63 characters leaves room for a terminator in 64 bytes.
class IGenericMessage : public UTL::COM::IUnknown
{
    HUD_ELEMENT_INTERFACE(IGenericMessage)
    // False when a message of higher priority is showing; at most 63 characters of text are kept.
    virtual bool RequestGenericMessage(const char *text, bool oneFrame, unsigned int messageScript,
                                       unsigned int iconTexture, unsigned int iconScript,
                                       GenericMessage_Priority priority) = 0;
    // Plays the message root's zoom-out; the argument is not used.
    virtual void RequestGenericMessageZoomOut(unsigned int) = 0;
    virtual bool IsGenericMessageShowing() const = 0;
    virtual GenericMessage_Priority GetCurrentGenericMessagePriority() const = 0;
};

// Unlike a generic message, a request here returns nothing, so the caller cannot tell whether or
// when the text is shown.
class IInfractions : public UTL::COM::IUnknown
{
    HUD_ELEMENT_INTERFACE(IInfractions)
    virtual void RequestInfraction(const char *text) = 0;
};

class ICountdown : public UTL::COM::IUnknown
{
    HUD_ELEMENT_INTERFACE(ICountdown)
    virtual void BeginCountdown() = 0;
    // Seconds left before the start the countdown shows.
    virtual float GetSecondsBeforeRaceStart() const = 0;
    // The countdown is running (3, 2 or 1 still to show).
    virtual bool IsActive() const = 0;
};

// The request names a player, but the dismissal and the query do not: they refer to the one
// message this element holds.
class IRaceOverMessage : public UTL::COM::IUnknown
{
    HUD_ELEMENT_INTERFACE(IRaceOverMessage)
    virtual void RequestRaceOverMessage(IPlayer *player) = 0;
    virtual void DismissRaceOverMessage() = 0;
    virtual bool ShouldShowRaceOverMessage() const = 0;
};

#undef HUD_ELEMENT_INTERFACE
