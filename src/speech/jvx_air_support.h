#pragma once
// JVXAirSupport: the police helicopter's radio voice (speaker 2), a cop voice whose car is the
// helicopter, held by the sound AI (SoundAI::mHeli) from the helicopter's arrival until its removal
// or bail-out. It has its own lines for strategies, losing sight, hazards and bailing out, and
// announces its intent to bail while its fuel runs low. Main thread only (the sound AI's tasks).
#include "speech/jvx_cop.h"

class JVXAirSupport : public JVXCop
{
  public:
    JVXAirSupport(int speakerID, HSIMABLE__ *handle, int callsign, int unitNumber);
    ~JVXAirSupport() override;

    // The cop update; then, outside the pursuit flow and while active, the intent to bail when
    // less than 8 s of fuel is left.
    void Update() override;
    // type: a Type_heli_self_strategy_type.
    void SelfStrategy(int type) override;
    void LostVisual() override;
    void Bailout() override;
    void Spotter() override;
    void BullhornArrest() override;
    bool IsHeli() const override { return true; }

    virtual void JoinRB();
    virtual void IntentToBail();
    virtual void Swarming();
    virtual void HazardAlert(Type_heli_hazard_alert_type type);
    virtual void Quadrant();
    virtual void QuadrantMoving();

    // Damage, then weather, else fuel.
    Type_heli_bailout_type GetCauseOfBailout() const;
};
