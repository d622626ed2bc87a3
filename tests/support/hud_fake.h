#pragma once
// RecordingHud: one recorder for each HUD element interface, all added to the component object of
// a HUD (IHud::GetCOMObject) so the code under test finds them there; every call is written to one
// log as "element.Operation args" (floats as %g, bools as 0 or 1), in call order; on a real HUD they
// stand in for its own elements of those interfaces. Drop() takes an
// element off the HUD again, so a test can show a missing element being skipped. The recorders
// leave the HUD's object when the RecordingHud goes, which must be before the HUD itself.
#include "hud/hud_elements.h"

#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace testsupport
{
using HudLog = std::vector<std::string>;

namespace hudfake
{
inline std::string Arg(bool v)
{
    return v ? "1" : "0";
}
inline std::string Arg(const char *v)
{
    return v != nullptr ? v : "(null)";
}
inline std::string Arg(const IPlayer *v)
{
    return v != nullptr ? "player" : "(null)";
}
inline std::string Arg(UCrc32 v)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%08X", v.GetValue());
    return text;
}
inline std::string Arg(float v)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(v));
    return text;
}
template <typename T>
requires std::is_integral_v<T> || std::is_enum_v<T> std::string Arg(T v)
{
    return std::to_string(static_cast<long long>(v));
}

// Writes "name args" to the log.
class Recorder
{
  public:
    Recorder(HudLog &log, const char *element) : mLog(log), mElement(element) {}

  protected:
    template <typename... A>
    void Note(const char *operation, A... args) const
    {
        std::string line = mElement + "." + operation;
        ((line += " " + Arg(args)), ...);
        mLog.push_back(line);
    }

  private:
    HudLog &mLog;
    std::string mElement;
};
} // namespace hudfake

#define HUD_FAKE(Name, Interface, element)                                                                             \
    class Name : public Interface, private hudfake::Recorder                                                           \
    {                                                                                                                  \
      public:                                                                                                          \
        Name(UTL::COM::Object *owner, HudLog &log) : Interface(owner), hudfake::Recorder(log, element) {}
#define HUD_NOTE1(Op, T1)                                                                                              \
    void Op(T1 a) override                                                                                             \
    {                                                                                                                  \
        Note(#Op, a);                                                                                                  \
    }
#define HUD_NOTE2(Op, T1, T2)                                                                                          \
    void Op(T1 a, T2 b) override                                                                                       \
    {                                                                                                                  \
        Note(#Op, a, b);                                                                                               \
    }
#define HUD_NOTE3(Op, T1, T2, T3)                                                                                      \
    void Op(T1 a, T2 b, T3 c) override                                                                                 \
    {                                                                                                                  \
        Note(#Op, a, b, c);                                                                                            \
    }
#define HUD_NOTE4(Op, T1, T2, T3, T4)                                                                                  \
    void Op(T1 a, T2 b, T3 c, T4 d) override                                                                           \
    {                                                                                                                  \
        Note(#Op, a, b, c, d);                                                                                         \
    }

HUD_FAKE(SpeedometerFake, ISpeedometer, "speedo")
HUD_NOTE1(SetSpeed, float)
};
HUD_FAKE(TachometerFake, ITachometer, "tach")
HUD_NOTE1(SetRpm, float)
HUD_NOTE2(SetRevLimiter, float, float)
HUD_NOTE3(SetGear, GearID, ShiftPotential, bool)
HUD_NOTE1(SetShifting, bool)
HUD_NOTE1(SetInPerfectLaunchRange, bool)
}
;
HUD_FAKE(ShiftUpdaterFake, IShiftUpdater, "shift")
HUD_NOTE4(SetGear, GearID, ShiftStatus, ShiftPotential, bool)
HUD_NOTE1(SetEngineBlown, bool)
HUD_NOTE1(SetEngineTemp, float)
}
;
HUD_FAKE(TurbometerFake, ITurbometer, "turbo")
HUD_NOTE1(SetInductionPsi, float)
}
;
HUD_FAKE(EngineTempGaugeFake, IEngineTempGauge, "temp")
HUD_NOTE1(SetEngineTemp, float)
}
;
HUD_FAKE(NosFake, INos, "nos")
HUD_NOTE1(SetNos, float)
}
;
HUD_FAKE(SpeedBreakerMeterFake, ISpeedBreakerMeter, "breaker")
HUD_NOTE1(SetPursuitLevel, float)
}
;
HUD_FAKE(PursuitBoardFake, IPursuitBoard, "pursuit")
HUD_NOTE1(SetInPursuit, bool)
HUD_NOTE1(SetIsHiding, bool)
HUD_NOTE1(SetTimeUntilHidden, float)
HUD_NOTE2(SetTimeUntilBusted, float, bool)
HUD_NOTE1(SetTimeUntilBackup, float)
HUD_NOTE1(SetIsInView, bool)
HUD_NOTE1(SetPursuitDuration, float)
HUD_NOTE1(SetCooldownTimeRemaining, float)
HUD_NOTE1(SetCooldownTimeRequired, float)
HUD_NOTE1(SetNumCopsInPursuit, int)
HUD_NOTE4(SetNumCopsDestroyed, int, UCrc32, int, int)
HUD_NOTE1(SetNumCopsDamaged, int)
HUD_NOTE1(SetTotalNumCopsInvolved, int)
HUD_NOTE1(SetHeliInvolvedInPursuit, bool)
HUD_NOTE1(SetPursuitRep, int)
}
;
HUD_FAKE(MilestoneBoardFake, IMilestoneBoard, "milestones")
HUD_NOTE1(SetInPursuit, bool)
HUD_NOTE1(SetChallengeSeries, bool)
HUD_NOTE1(SetNumberOfMilestones, int)
HUD_NOTE2(SetMilestoneIconHash, unsigned char, unsigned int)
HUD_NOTE2(SetMilestoneType, unsigned char, unsigned int)
HUD_NOTE2(SetMilestoneGoal, unsigned char, float)
HUD_NOTE2(SetMilestoneComplete, unsigned char, bool)
HUD_NOTE2(SetMilestoneCurrValue, unsigned char, float)
HUD_NOTE2(SetMilestoneHeaderHash, unsigned char, unsigned int)
}
;
HUD_FAKE(BustedMeterFake, IBustedMeter, "busted")
HUD_NOTE1(SetInPursuit, bool)
HUD_NOTE1(SetIsHiding, bool)
HUD_NOTE1(SetTimeUntilBusted, float)
HUD_NOTE1(SetIsBusted, bool)
}
;
HUD_FAKE(TimeExtensionFake, ITimeExtension, "extension")
HUD_NOTE1(SetPlayerLapTime, float)
HUD_NOTE2(RequestTimeExtensionMessage, IPlayer *, float)
}
;
HUD_FAKE(RaceInformationFake, IRaceInformation, "race")
HUD_NOTE1(SetNumRacers, int)
HUD_NOTE1(SetNumLaps, int)
HUD_NOTE1(SetPlayerPosition, int)
HUD_NOTE1(SetPlayerLapNumber, int)
HUD_NOTE1(SetPlayerLapTime, float)
HUD_NOTE1(SetSuddenDeathMode, bool)
HUD_NOTE1(SetPlayerPercentComplete, float)
HUD_NOTE1(SetPlayerTollboothsCrossed, int)
HUD_NOTE1(SetNumTollbooths, int)
HUD_NOTE1(SetPlayerPointTotal, float)
}
;
HUD_FAKE(LeaderBoardFake, ILeaderBoard, "leaders")
HUD_NOTE1(SetNumRacers, int)
HUD_NOTE1(SetNumLaps, int)
HUD_NOTE1(SetPlayerIndex, int)
HUD_NOTE2(SetRacerName, int, const char *)
HUD_NOTE2(SetRacerNum, int, int)
HUD_NOTE2(SetRacerTotalPoints, int, int)
HUD_NOTE4(SetRacerNumLapsCompleted, int, int, float, IPlayer *)
HUD_NOTE4(SetRacerPercentComplete, int, float, float, IPlayer *)
HUD_NOTE2(SetRacerHasHeadset, int, bool)
HUD_NOTE2(SetRacerIsBusted, int, bool)
HUD_NOTE2(SetRacerIsKoed, int, bool)
}
;
HUD_FAKE(CostToStateFake, ICostToState, "cost")
HUD_NOTE1(SetCostToState, int)
HUD_NOTE1(SetInPursuit, bool)
}
;
HUD_FAKE(WrongWayFake, IWrongWay, "wrongway")
HUD_NOTE1(SetWrongWay, bool)
}
;
HUD_FAKE(HeatMeterFake, IHeatMeter, "heat")
HUD_NOTE1(SetVehicleHeat, float)
HUD_NOTE1(SetPursuitHeat, float)
}
;
HUD_FAKE(RadarDetectorFake, IRadarDetector, "radar")
void SetTarget(RadarTarget t, float d, float a) override
{
    Note("SetTarget", t, d, a);
    target = t;
    distance = d;
    angle = a;
}
HUD_NOTE1(SetInPursuit, bool)
HUD_NOTE1(SetIsCoolingDown, bool)
// The last target set, exactly.
RadarTarget target = kTargetNone;
float distance = -1.0f;
float angle = 0.0f;
}
;
HUD_FAKE(GenericMessageFake, IGenericMessage, "message")
bool RequestGenericMessage(const char *text, bool oneFrame, unsigned int script, unsigned int icon,
                           unsigned int iconScript, GenericMessage_Priority priority) override
{
    Note("RequestGenericMessage", text, oneFrame, script, icon, iconScript, priority);
    return true;
}
HUD_NOTE1(RequestGenericMessageZoomOut, unsigned int)
bool IsGenericMessageShowing() const override
{
    return false;
}
GenericMessage_Priority GetCurrentGenericMessagePriority() const override
{
    return GenericMessage_Priority_None;
}
}
;

#undef HUD_NOTE1
#undef HUD_NOTE2
#undef HUD_NOTE3
#undef HUD_NOTE4
#undef HUD_FAKE

class RecordingHud
{
  public:
    explicit RecordingHud(UTL::COM::Object *hud)
        : mStandIn(StandIn(hud)), mElements(std::make_unique<SpeedometerFake>(hud, log), std::make_unique<TachometerFake>(hud, log),
                    std::make_unique<ShiftUpdaterFake>(hud, log), std::make_unique<TurbometerFake>(hud, log),
                    std::make_unique<EngineTempGaugeFake>(hud, log), std::make_unique<NosFake>(hud, log),
                    std::make_unique<SpeedBreakerMeterFake>(hud, log), std::make_unique<PursuitBoardFake>(hud, log),
                    std::make_unique<MilestoneBoardFake>(hud, log), std::make_unique<BustedMeterFake>(hud, log),
                    std::make_unique<TimeExtensionFake>(hud, log), std::make_unique<RaceInformationFake>(hud, log),
                    std::make_unique<LeaderBoardFake>(hud, log), std::make_unique<CostToStateFake>(hud, log),
                    std::make_unique<WrongWayFake>(hud, log), std::make_unique<HeatMeterFake>(hud, log),
                    std::make_unique<RadarDetectorFake>(hud, log), std::make_unique<GenericMessageFake>(hud, log))
    {
    }

    // Takes the element off the HUD.
    template <typename Fake>
    void Drop()
    {
        std::get<std::unique_ptr<Fake>>(mElements).reset();
    }
    template <typename Fake>
    Fake *Get() const
    {
        return std::get<std::unique_ptr<Fake>>(mElements).get();
    }
    // The lines of one element ("radar", "pursuit", ...), in order.
    HudLog Of(const std::string &element) const
    {
        HudLog out;
        for (const std::string &line : log)
            if (line.compare(0, element.size() + 1, element + ".") == 0)
                out.push_back(line);
        return out;
    }

    HudLog log;

  private:
    // A real HUD's own elements leave its object, so that the recorders stand in for them (the
    // elements stay the HUD's and go with it).
    static bool StandIn(UTL::COM::Object *hud)
    {
        const void *handles[] = {ISpeedometer::_IHandle(),    ITachometer::_IHandle(),      IShiftUpdater::_IHandle(),
                                 ITurbometer::_IHandle(),     IEngineTempGauge::_IHandle(), INos::_IHandle(),
                                 ISpeedBreakerMeter::_IHandle(), IPursuitBoard::_IHandle(), IMilestoneBoard::_IHandle(),
                                 IBustedMeter::_IHandle(),    ITimeExtension::_IHandle(),   IRaceInformation::_IHandle(),
                                 ILeaderBoard::_IHandle(),    ICostToState::_IHandle(),     IWrongWay::_IHandle(),
                                 IHeatMeter::_IHandle(),      IRadarDetector::_IHandle(),   IGenericMessage::_IHandle()};
        for (const void *handle : handles)
            while (UTL::COM::IUnknown *own = hud->Find(handle))
                hud->_mInterfaces.Remove(own);
        return true;
    }

    bool mStandIn;
    std::tuple<std::unique_ptr<SpeedometerFake>, std::unique_ptr<TachometerFake>, std::unique_ptr<ShiftUpdaterFake>,
               std::unique_ptr<TurbometerFake>, std::unique_ptr<EngineTempGaugeFake>, std::unique_ptr<NosFake>,
               std::unique_ptr<SpeedBreakerMeterFake>, std::unique_ptr<PursuitBoardFake>,
               std::unique_ptr<MilestoneBoardFake>, std::unique_ptr<BustedMeterFake>,
               std::unique_ptr<TimeExtensionFake>, std::unique_ptr<RaceInformationFake>,
               std::unique_ptr<LeaderBoardFake>, std::unique_ptr<CostToStateFake>, std::unique_ptr<WrongWayFake>,
               std::unique_ptr<HeatMeterFake>, std::unique_ptr<RadarDetectorFake>, std::unique_ptr<GenericMessageFake>>
        mElements;
};
} // namespace testsupport
