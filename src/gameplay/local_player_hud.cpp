// The local player's HUD feed: once per task the car, race, pursuit and milestone state goes to the
// HUD's elements, the radar detector looks for the nearest speed trap or cop ahead, entering a
// neighbourhood shows its name and a close pursuit sees the car's speed infractions.
#include "gameplay/local_player.h"

#include "ai/ihuman_ai.h"
#include "ai/iperpetrator.h"
#include "ai/ivehicle_ai.h"
#include "gameplay/g_race_status.h"
#include "gameplay/ginfraction_manager.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmilestone.h"
#include "gameplay/gspeed_trap.h"
#include "gameplay/gtrigger.h"
#include "hud/hud_elements.h"
#include "hud/ihud.h"
#include "hud/post_race_pursuit_screen.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/vehicle_class.h"
#include "police/ipursuit.h"
#include "profile/fe_database_entry.h"
#include "sim/iactivity.h"
#include "sim/isimable.h"
#include "track/track_path.h"
#include "ui/language.h"
#include "vehicle/icar_audio.h"
#include "vehicle/idrag_engine.h"
#include "vehicle/iengine.h"
#include "vehicle/iengine_damage.h"
#include "vehicle/iinductable.h"
#include "vehicle/irace_engine.h"
#include "vehicle/isuspension.h"
#include "vehicle/itransmission.h"

#include <cmath>

struct LocalPlayer::HudCar
{
    ISimable *simable = nullptr;
    IVehicle *vehicle = nullptr;
    IHumanAI *human = nullptr;
    IEngine *engine = nullptr;
    ITransmission *transmission = nullptr;
    IDragEngine *drag = nullptr;         // may be null
    IEngineDamage *damage = nullptr;     // may be null
    IInductable *inductable = nullptr;   // may be null
    IPursuit *pursuit = nullptr;         // may be null
    IPerpetrator *perpetrator = nullptr; // may be null
    bool inPursuit = false;              // a pursuit that is not bailed
};

namespace
{
template <typename T>
T *FindOn(const UTL::COM::IUnknown *object)
{
    T *out = nullptr;
    if (object != nullptr)
        object->QueryInterface(&out);
    return out;
}

template <typename T>
T *FindOn(const UTL::COM::Object *object)
{
    return object != nullptr ? object->Find<T>() : nullptr;
}

float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

GRaceStatus *RaceStatus()
{
    return GRaceStatus::Exists() ? GRaceStatus::Get() : nullptr;
}

bool IsRoaming(const GRaceStatus *race)
{
    return race != nullptr && race->GetPlayMode() == GRaceStatus::kPlayMode_Roaming;
}

bool IsRacing(const GRaceStatus *race)
{
    return race != nullptr && race->GetPlayMode() == GRaceStatus::kPlayMode_Racing;
}

bool IsPursuitRace(const GRaceStatus *race)
{
    return race != nullptr && race->GetRaceParameters() != nullptr && race->GetRaceParameters()->GetIsPursuitRace();
}

float TimeLimit(const GRaceStatus &race)
{
    return race.GetRaceParameters() != nullptr ? race.GetRaceParameters()->GetTimeLimit() : 0.0f;
}

int NumLaps(const GRaceStatus &race)
{
    return race.GetRaceParameters() != nullptr ? race.GetRaceParameters()->GetNumLaps() : 0;
}

void FeedTachometer(UTL::COM::Object *hud, const LocalPlayer::HudCar &car)
{
    ITachometer *tach = FindOn<ITachometer>(hud);
    if (tach == nullptr)
        return;
    const bool staging = car.vehicle->IsStaging();
    float rpm = car.engine->GetRPM();
    const ICarAudio *audio = FindOn<ICarAudio>(car.simable);
    // The needle follows the engine sound, except at a drag start where the launch rpm matters.
    if (!staging && car.vehicle->GetDriverStyle() != STYLE_DRAG && audio != nullptr)
        rpm = audio->GetRPM();
    tach->SetRpm(rpm);
    tach->SetRevLimiter(car.engine->GetRedline(), car.engine->GetMaxRPM());
    tach->SetGear(car.transmission->GetGear(), car.transmission->GetShiftPotential(), true);
    tach->SetShifting(car.transmission->IsGearChanging());
    tach->SetInPerfectLaunchRange(false);
    IRaceEngine *raceEngine = staging ? FindOn<IRaceEngine>(car.engine) : nullptr;
    if (raceEngine == nullptr)
        return;
    float width = 0.0f;
    const float start = raceEngine->GetPerfectLaunchRange(width);
    if (width > 0.0f && start > 0.0f && start <= rpm && rpm <= start + width)
        tach->SetInPerfectLaunchRange(true);
}

void FeedShiftIndicator(UTL::COM::Object *hud, const LocalPlayer::HudCar &car)
{
    IShiftUpdater *shift = FindOn<IShiftUpdater>(hud);
    if (shift == nullptr)
        return;
    shift->SetGear(car.transmission->GetGear(), car.transmission->GetShiftStatus(),
                   car.transmission->GetShiftPotential(), !car.vehicle->IsStaging());
    if (car.drag != nullptr)
        shift->SetEngineTemp(car.drag->GetHeat());
    if (car.damage != nullptr)
        shift->SetEngineBlown(car.damage->IsBlown());
}

// The car's gauges: speedometer, tachometer, shift indicator, turbo, engine temperature and nitrous.
void FeedGauges(IHud &hudOwner, UTL::COM::Object *hud, const LocalPlayer::HudCar &car)
{
    if (ISpeedometer *speedo = FindOn<ISpeedometer>(hud))
        speedo->SetSpeed(car.vehicle->GetSpeed());
    FeedTachometer(hud, car);
    FeedShiftIndicator(hud, car);
    if (car.inductable != nullptr)
    {
        hudOwner.SetHasTurbo(car.inductable->InductionType() != INDUCTION_NONE);
        if (ITurbometer *turbo = FindOn<ITurbometer>(hud))
            turbo->SetInductionPsi(car.inductable->GetInductionPSI());
    }
    IEngineTempGauge *temp = FindOn<IEngineTempGauge>(hud);
    if (temp != nullptr && car.drag != nullptr)
        temp->SetEngineTemp(car.drag->GetHeat());
    if (INos *nos = FindOn<INos>(hud))
        nos->SetNos(car.engine->GetNOSCapacity());
}

void FeedPursuitNumbers(IPursuitBoard &board, const IPursuit &pursuit)
{
    board.SetIsInView(pursuit.IsPerpInSight());
    board.SetPursuitDuration(pursuit.GetPursuitDuration());
    board.SetCooldownTimeRemaining(pursuit.GetCoolDownTimeRemaining());
    board.SetCooldownTimeRequired(pursuit.GetCoolDownTimeRequired());
    board.SetNumCopsInPursuit(pursuit.GetNumCopsRemainingInWave());
    board.SetNumCopsDestroyed(pursuit.GetNumCopsDestroyed(), pursuit.GetMostRecentCopDestroyedType(),
                              static_cast<int>(pursuit.GetCopDestroyedBonusMultiplier()),
                              pursuit.GetMostRecentCopDestroyedRepPoints());
    board.SetNumCopsDamaged(pursuit.GetNumCopsDamaged());
    board.SetTotalNumCopsInvolved(pursuit.GetTotalNumCopsInvolved());
    board.SetHeliInvolvedInPursuit(pursuit.IsHeliInPursuit());
    board.SetTimeUntilBusted(pursuit.TimeUntilBusted(), pursuit.IsPerpBusted());
    board.SetTimeUntilBackup(pursuit.GetTimeToBackupSpawned());
}

// The pursuit board: only in free roam or a pursuit race.
void FeedPursuitBoard(IHud &hudOwner, UTL::COM::Object *hud, const GRaceStatus *race, const LocalPlayer::HudCar &car)
{
    if (!IsRoaming(race) && !IsPursuitRace(race))
        return;
    hudOwner.SetInPursuit(car.inPursuit);
    IPursuitBoard *board = FindOn<IPursuitBoard>(hud);
    if (board == nullptr)
        return;
    board->SetInPursuit(car.inPursuit);
    if (car.pursuit == nullptr)
        return;
    FeedPursuitNumbers(*board, *car.pursuit);
    if (car.perpetrator == nullptr)
        return;
    float untilHidden = 0.0f;
    const bool hidden = car.perpetrator->IsPartiallyHidden(untilHidden);
    board->SetIsHiding(hidden);
    board->SetTimeUntilHidden(untilHidden);
    board->SetPursuitRep(car.perpetrator->GetPendingRepPointsNormal() +
                         car.perpetrator->GetPendingRepPointsFromCopDestruction());
}

// A pursuit race shows its own challenge as the one milestone.
void ShowRaceChallenge(IMilestoneBoard &board, const GRaceParameters &parms)
{
    const uint32_t type = parms.GetChallengeType();
    const float goal = parms.GetChallengeGoal();
    // Without the manager nothing is tracked yet.
    const float value = GManager::Exists() ? GManager::Get()->GetValue(type) : MilestoneTypeInfo::kNoValue;
    board.SetNumberOfMilestones(1);
    board.SetChallengeSeries(true);
    board.SetMilestoneIconHash(0, cFrontendDatabase::GetMilestoneIconHash(type, true));
    board.SetMilestoneType(0, type);
    board.SetMilestoneGoal(0, goal);
    board.SetMilestoneCurrValue(0, value);
    board.SetMilestoneHeaderHash(0, static_cast<unsigned int>(parms.GetLocalizationTag()));
    board.SetMilestoneComplete(0, value >= goal);
}

// The milestones of the career's current bin, at most as many as an 8-bit count holds.
void ShowBinMilestones(IMilestoneBoard &board, unsigned int bin)
{
    GManager *manager = GManager::Get();
    unsigned int count = 0;
    for (GMilestone *m = manager->GetFirstMilestone(false, bin); m != nullptr && count < 0xFFu;
         m = manager->GetNextMilestone(m, false, bin), ++count)
    {
        const unsigned char row = static_cast<unsigned char>(count);
        board.SetMilestoneIconHash(row, cFrontendDatabase::GetMilestoneIconHash(m->mTypeKey, true));
        board.SetMilestoneType(row, m->mTypeKey);
        board.SetMilestoneGoal(row, m->mRequiredValue);
        board.SetMilestoneCurrValue(row, m->GetCurrentValue());
        board.SetMilestoneHeaderHash(row, m->GetLocalizationTag());
        board.SetMilestoneComplete(row, m->GetIsDonePendingEscape() || m->GetIsAwarded());
    }
    board.SetNumberOfMilestones(static_cast<int>(count));
    board.SetChallengeSeries(false);
}

// A pursuit race's challenge, else the bin's milestones while chased; always the pursuit flag last.
void FeedMilestoneBoard(UTL::COM::Object *hud, const GRaceStatus *race, const LocalPlayer::HudCar &car)
{
    IMilestoneBoard *board = FindOn<IMilestoneBoard>(hud);
    if (board == nullptr)
        return;
    const bool finalChase = FEDatabase != nullptr && FEDatabase->IsFinalEpicChase();
    if (IsPursuitRace(race) && !finalChase)
        ShowRaceChallenge(*board, *race->GetRaceParameters());
    else if (GManager::Exists() && race != nullptr && car.inPursuit && FEDatabase != nullptr)
        ShowBinMilestones(*board, FEDatabase->CurrentUserProfiles[0].TheCareerSettings.CurrentBin);
    board->SetInPursuit(car.inPursuit);
}

void FeedBustedMeter(UTL::COM::Object *hud, const LocalPlayer::HudCar &car)
{
    IBustedMeter *meter = FindOn<IBustedMeter>(hud);
    if (meter == nullptr)
        return;
    meter->SetInPursuit(car.inPursuit);
    if (car.pursuit == nullptr)
        return;
    meter->SetTimeUntilBusted(car.pursuit->TimeUntilBusted());
    meter->SetIsBusted(car.pursuit->IsPerpBusted());
    if (car.perpetrator == nullptr)
        return;
    float untilHidden = 0.0f;
    meter->SetIsHiding(car.perpetrator->IsPartiallyHidden(untilHidden));
}

float PlayerPercentComplete(const GRaceStatus &race, const GRacerInfo &racer)
{
    const GRace::Type type = race.GetRaceType();
    const float limit = TimeLimit(race);
    // Checkpoint and cash-grab races count down their clock; without a limit (a race the data
    // leaves unlimited) the distance stands in rather than dividing by zero.
    if ((type == GRace::kRaceType_Checkpoint || type == GRace::kRaceType_CashGrab) && limit > 0.0f)
        return (1.0f - race.GetRaceTimeRemaining() / limit) * 100.0f;
    return racer.GetHudPctRaceComplete();
}

void FeedRaceInformation(UTL::COM::Object *hud, GRaceStatus &race, const LocalPlayer::HudCar &car)
{
    IRaceInformation *info = FindOn<IRaceInformation>(hud);
    if (info == nullptr)
        return;
    info->SetNumRacers(static_cast<int>(race.GetRacerCount()));
    info->SetNumLaps(NumLaps(race));
    const GRacerInfo *racer = race.GetRacerInfo(car.simable);
    if (racer == nullptr)
        return;
    info->SetPlayerPosition(racer->mRanking);
    info->SetPlayerLapNumber(racer->mLapsCompleted + 1);
    info->SetPlayerPercentComplete(PlayerPercentComplete(race, *racer));
    if (TimeLimit(race) > 0.0f)
    {
        info->SetPlayerLapTime(race.GetRaceTimeRemaining());
        info->SetSuddenDeathMode(race.GetIsSuddenDeath());
    }
    else
    {
        info->SetPlayerLapTime(racer->GetRaceTime());
        info->SetSuddenDeathMode(false);
    }
    // The finish line counts as the last booth: two booths read "2/3" until the line is crossed.
    if (race.IsTollboothRace())
    {
        info->SetPlayerTollboothsCrossed(racer->mFinishedRacing ? racer->mTollboothsCrossed + 1
                                                                : racer->mTollboothsCrossed);
        info->SetNumTollbooths(race.GetNumRaceTollbooths() + 1);
    }
    const GRace::Type type = race.GetRaceType();
    if (type == GRace::kRaceType_Checkpoint || type == GRace::kRaceType_CashGrab)
        info->SetPlayerPointTotal(racer->mPointTotal);
}

// The first racer, by index, in that place; null when nobody holds it.
const GRacerInfo *RacerInPlace(const GRaceStatus &race, int ranking)
{
    for (unsigned int i = 0; i < race.GetRacerCount(); ++i)
        if (race.GetRacerInfo(i)->mRanking == ranking)
            return race.GetRacerInfo(i);
    return nullptr;
}

// The first four places only.
void FeedLeaderBoard(UTL::COM::Object *hud, GRaceStatus &race, const LocalPlayer::HudCar &car, IPlayer *player)
{
    static constexpr int kRows = 4;
    ILeaderBoard *board = FindOn<ILeaderBoard>(hud);
    if (board == nullptr)
        return;
    board->SetNumRacers(static_cast<int>(race.GetRacerCount()));
    board->SetNumLaps(NumLaps(race));
    const GRacerInfo *own = race.GetRacerInfo(car.simable);
    for (int row = 0; row < kRows; ++row)
    {
        board->SetRacerHasHeadset(row, false);
        const GRacerInfo *racer = RacerInPlace(race, row + 1);
        if (racer == nullptr)
            continue;
        if (racer == own)
            board->SetPlayerIndex(row);
        board->SetRacerName(row, racer->mName);
        board->SetRacerNum(row, racer->mRanking);
        board->SetRacerTotalPoints(row, static_cast<int>(racer->mPointTotal));
        board->SetRacerPercentComplete(row, racer->GetHudPctRaceComplete(), racer->GetRaceTime(), player);
        board->SetRacerNumLapsCompleted(row, racer->mLapsCompleted, racer->GetLapTime(), player);
        board->SetRacerIsBusted(row, racer->mBusted);
        board->SetRacerIsKoed(row, racer->mKnockedOut);
    }
}

// The toll-booth clock, and the race boards while racing.
void FeedRace(UTL::COM::Object *hud, GRaceStatus *race, const LocalPlayer::HudCar &car, IPlayer *player)
{
    if (race == nullptr)
        return;
    ITimeExtension *extension = race->IsTollboothRace() ? FindOn<ITimeExtension>(hud) : nullptr;
    if (extension != nullptr)
        extension->SetPlayerLapTime(race->GetRaceTimeRemaining());
    if (!IsRacing(race))
        return;
    FeedRaceInformation(hud, *race, car);
    FeedLeaderBoard(hud, *race, car, player);
}

void FeedHeatMeter(UTL::COM::Object *hud, const LocalPlayer::HudCar &car)
{
    IHeatMeter *meter = FindOn<IHeatMeter>(hud);
    if (meter == nullptr || car.perpetrator == nullptr)
        return;
    const float heat = car.perpetrator->GetHeat();
    meter->SetVehicleHeat(heat);
    if (GManager::Exists())
        GManager::Get()->TrackValue("heat_meter", heat);
}

// Reports a kind when its condition rises; the flag then follows the condition.
void ReportOnRise(GInfractionManager &manager, bool condition, bool &flag, GInfractionManager::InfractionType type)
{
    if (condition && !flag)
        manager.ReportInfraction(type);
    flag = condition;
}

// Speed infractions: only with a cop close by in a live pursuit.
void ReportSpeedInfractions(const LocalPlayer::HudCar &car)
{
    GInfractionManager *manager = GInfractionManager::Get();
    if (manager == nullptr || !car.inPursuit ||
        !(car.pursuit->GetMinDistanceToTarget() < GInfractionManager::kInfractionCopDistance))
        return;
    const float speed = car.vehicle->GetSpeed(); // m/s, compared with the limits as they stand
    ReportOnRise(*manager, speed > TWEAK_RacingLimit, manager->mRacing, GInfractionManager::kInfraction_Racing);
    ReportOnRise(*manager, speed > TWEAK_RecklessDrivingLimit, manager->mDrivingRecklessly,
                 GInfractionManager::kInfraction_Reckless);
    ReportOnRise(*manager, speed > TWEAK_SpeedingLimit, manager->mSpeeding, GInfractionManager::kInfraction_Speeding);
}

// The interfaces a HUD update needs; false when one of the required ones is missing.
bool FindHudCar(ISimable *simable, LocalPlayer::HudCar &car)
{
    car.simable = simable;
    car.vehicle = FindOn<IVehicle>(simable);
    car.human = FindOn<IHumanAI>(simable);
    car.engine = FindOn<IEngine>(simable);
    car.transmission = FindOn<ITransmission>(simable);
    if (car.vehicle == nullptr || car.human == nullptr || FindOn<ISuspension>(simable) == nullptr ||
        car.engine == nullptr || car.transmission == nullptr)
        return false;
    car.drag = FindOn<IDragEngine>(simable);
    car.damage = FindOn<IEngineDamage>(simable);
    car.inductable = FindOn<IInductable>(simable);
    IVehicleAI *ai = car.vehicle->GetAIVehiclePtr();
    car.pursuit = ai != nullptr ? ai->GetPursuit() : nullptr;
    car.perpetrator = FindOn<IPerpetrator>(simable);
    car.inPursuit = car.pursuit != nullptr && !car.pursuit->IsPursuitBailed();
    return true;
}

// The radar's search: the nearest candidate within range and within the cone ahead.
struct RadarSearch
{
    UMath::Vector3 position;
    UMath::Vector3 forward; // unit, or zero
    float bestDistance = LocalPlayer::kRadarRange + 10.0f;
    float bestCosine = 1.0f;
    UMath::Vector3 bestDirection = {0.0f, 0.0f, 0.0f};
    RadarTarget target = kTargetNone;

    void Consider(const UMath::Vector3 &q, RadarTarget kind)
    {
        static const float kMinCosine = std::cos(LocalPlayer::kRadarHalfAngle);
        UMath::Vector3 d = {q.x - position.x, q.y - position.y, q.z - position.z};
        const float distance = std::sqrt(Dot(d, d));
        if (distance > 0.0f)
            d = {d.x / distance, d.y / distance, d.z / distance};
        const float cosine = Dot(forward, d);
        if (distance > LocalPlayer::kRadarRange || cosine < kMinCosine || !(distance < bestDistance))
            return;
        bestDistance = distance;
        bestCosine = cosine;
        bestDirection = d;
        target = kind;
    }
};

void ConsiderTrigger(RadarSearch &search, const GTrigger *trigger)
{
    if (trigger == nullptr || !trigger->IsRegistered())
        return;
    UMath::Vector3 position;
    trigger->GetPosition(position);
    search.Consider(position, kTargetSpeedTrap);
}

void ConsiderSpeedTraps(RadarSearch &search, const GRaceStatus &race, const IPerpetrator &perpetrator)
{
    if (race.GetPlayMode() == GRaceStatus::kPlayMode_Roaming && GManager::Exists())
    {
        const GManager *manager = GManager::Get();
        for (unsigned int i = 0; i < manager->GetNumSpeedTraps(); ++i)
        {
            const GSpeedTrap *trap = manager->GetSpeedTrap(i);
            const GRuntimeInstance *trigger =
                trap->IsFlagSet(GSpeedTrap::kFlag_Active) ? trap->GetTrapTrigger() : nullptr;
            if (trigger != nullptr && trigger->GetType() == GTrigger::kType)
                ConsiderTrigger(search, static_cast<const GTrigger *>(trigger));
        }
    }
    else if (race.GetPlayMode() == GRaceStatus::kPlayMode_Racing && race.IsSpeedTrapRace() &&
             perpetrator.GetRacerInfo() != nullptr)
    {
        for (unsigned int i = 0; i < race.nSpeedTraps && i < GRaceStatus::kMaxSpeedTraps; ++i)
            ConsiderTrigger(search, race.aSpeedTraps[i]);
    }
}

void ConsiderCops(RadarSearch &search)
{
    for (IVehicle *cop : IVehicle::GetList(VEHICLE_AICOPS))
    {
        if (cop->GetVehicleClass() == VehicleClass::CHOPPER || !cop->IsActive() || cop->IsAnimating() ||
            cop->IsDestroyed())
            continue;
        search.Consider(cop->GetPosition(), kTargetCop);
    }
}
} // namespace

void LocalPlayer::UpdateHud(float dT)
{
    HudCar car;
    if (mHud == nullptr || !FindHudCar(GetSimable(), car))
        return;
    UTL::COM::Object *hud = mHud->GetCOMObject();
    GRaceStatus *race = RaceStatus();
    FeedGauges(*mHud, hud, car);
    if (ISpeedBreakerMeter *meter = FindOn<ISpeedBreakerMeter>(hud))
        meter->SetPursuitLevel(mGameBreakerCharge);
    FeedPursuitBoard(*mHud, hud, race, car);
    FeedMilestoneBoard(hud, race, car);
    FeedBustedMeter(hud, car);
    FeedRace(hud, race, car, this);
    UpdateCostToState(hud, car);
    if (IWrongWay *wrongWay = FindOn<IWrongWay>(hud))
        wrongWay->SetWrongWay(car.human->IsFacingWrongWay());
    FeedHeatMeter(hud, car);
    DoRadar(car.inPursuit, car.pursuit != nullptr && car.pursuit->GetPursuitStatus() == PS_COOL_DOWN);
    mHud->Update(this, dT);
    ReportSpeedInfractions(car);
    if (IsRoaming(race))
        UpdateNeighbourhood();
    PostRacePursuitScreen::mPursuitData.PopulateData(car.pursuit, car.perpetrator, -1);
}

void LocalPlayer::UpdateCostToState(UTL::COM::Object *hud, const HudCar &car)
{
    ICostToState *cost = FindOn<ICostToState>(hud);
    if (cost == nullptr)
        return;
    if (!car.inPursuit)
    {
        cost->SetInPursuit(false);
        return;
    }
    cost->SetInPursuit(true);
    const Sim::IActivity *activity = FindOn<Sim::IActivity>(car.pursuit);
    if (activity != nullptr && activity->GetInstanceHandle() != mLastPursuit)
    {
        cost->SetCostToState(0);
        mLastPursuit = activity->GetInstanceHandle();
    }
    cost->SetCostToState(car.pursuit->CalcTotalCostToState());
}

void LocalPlayer::DoRadar(bool inPursuit, bool coolingDown)
{
    GRaceStatus *race = RaceStatus();
    IRadarDetector *radar = mHud != nullptr ? FindOn<IRadarDetector>(mHud->GetCOMObject()) : nullptr;
    if (race == nullptr || radar == nullptr)
        return;
    radar->SetInPursuit(inPursuit);
    radar->SetIsCoolingDown(coolingDown);
    ISimable *simable = GetSimable();
    const IRigidBody *body = simable != nullptr ? simable->GetRigidBody() : nullptr;
    if (FindOn<IVehicle>(simable) == nullptr || body == nullptr)
    {
        radar->SetTarget(kTargetNone, 0.0f, 0.0f);
        return;
    }
    const IPerpetrator *perpetrator = FindOn<IPerpetrator>(simable);
    if (perpetrator == nullptr)
        return; // the target stays as it was
    RadarSearch search;
    search.position = body->GetPosition();
    UMath::Vector3 forward;
    body->GetForwardVector(forward);
    const float length = std::sqrt(Dot(forward, forward));
    search.forward =
        length > 0.0f ? UMath::Vector3{forward.x / length, forward.y / length, forward.z / length} : forward;
    ConsiderSpeedTraps(search, *race, *perpetrator);
    ConsiderCops(search); // after the traps, so a trap keeps an equal distance
    if (search.target == kTargetNone)
    {
        radar->SetTarget(kTargetNone, 0.0f, 0.0f);
        return;
    }
    UMath::Vector3 right;
    body->GetRightVector(right);
    float angle = std::acos(std::fmin(std::fmax(search.bestCosine, -1.0f), 1.0f));
    if (Dot(search.bestDirection, right) < 0.0f)
        angle = -angle;
    const float distance = std::fmin(std::fmax(search.bestDistance / kRadarRange, 0.0f), 1.0f);
    radar->SetTarget(search.target, distance, angle);
}

void LocalPlayer::UpdateNeighbourhood()
{
    const UMath::Vector3 &position = GetPosition();
    const bVector2 point(position.z, -position.x);
    const TrackPathZone *zone = TheTrackPathManager.FindZone(&point, TRACK_PATH_ZONE_NEIGHBOURHOOD, nullptr);
    const unsigned int label = zone != nullptr ? static_cast<unsigned int>(zone->Data[0]) : 0u;
    if (label == mNeighbourhoodHash)
        return;
    IGenericMessage *message = mHud != nullptr ? FindOn<IGenericMessage>(mHud->GetCOMObject()) : nullptr;
    // No text without a loaded language: nothing to show then.
    const char *text = message != nullptr && label != 0 ? GetTranslatedString(label) : nullptr;
    if (text != nullptr)
        message->RequestGenericMessage(text, false, kNeighbourhoodMessageScript, 0, 0, GenericMessage_Priority_5);
    // Also 0 on leaving, so that entering the same neighbourhood again shows its name again.
    mNeighbourhoodHash = label;
}
