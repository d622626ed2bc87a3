#pragma once
// JVXDispatch: the dispatcher's radio voice (speaker 1). It has no car and always counts as seeing
// the suspect; it answers the units (backup, road blocks, arrests), reports 911 calls and
// escalations with the suspect's last known place and heading, gives the backup's arrival time and
// describes the suspect's car. One per sound AI, made with it from its actor pool; destroying it
// detaches it from the queued speech. Main thread only (the sound AI's tasks).
#include "speech/jvx_character.h"

class JVXCop;

class JVXDispatch : public JVXCharacter
{
  public:
    JVXDispatch();
    ~JVXDispatch() override;

    // The base update; the dispatcher always sees the suspect.
    void Update() override;

    // Answers cop's call for backup; type: the backup sent (a Type_disp_backup_type bit).
    void BackupReply(JVXCop *cop, bool yes, int type);
    void ArrestReply();
    // Asks cop (the leader) how the pursuit goes.
    void PursuitUpdate(JVXCop *cop);
    void PursuitEscalationGeneric();
    // Escalation with the furthest seeing cop's district, the last observation and the last known
    // place; the generic escalation while the heading is not valid.
    void PursuitEscalation();
    void BackupUpdate(JVXCop *cop, bool yes);
    void BreakAway();
    void GoAhead();
    void TimeExpired();
    void Report911(Type_pursuit_type type);
    // n: road blocks available; fewer than 1 is a refusal.
    void RBUpdate(JVXCop *cop, signed char n);
    // type: a Type_roadblock_type, 0 for the one the sound AI's set-up gives.
    void RBReply(JVXCop *cop, signed char n, int type);
    void JurisShift(Type_jurisdiction jurisdiction);
    // The backup's arrival time banded; nothing when it is 10 s or less away.
    void BackupETA();
    void VehicleDescription();
    void NoVehicleDescription();
    void SubRBReply();
};
