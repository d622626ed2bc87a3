#pragma once
// Speech::Observer: turns what the player does into cop commentary. It queues observations (mostly
// collisions) for the cops that saw them and, every "Comment" task, assesses the player's driving.
// Owned by the sound AI. Main thread only.
// TODO: the speech-flow work completes this (the assessments of Update, the cop lines of the queued
// observations, "SuspectAirborne" for a high and long jump, the message handlers); until then it
// keeps the observations and the last jump it was told of.
#include "main/timer.h"
#include "speech/pursuit_flow.h"

#include <vector>

namespace Speech
{
enum SpeechObservations
{
    None = 0,
    Collision_Cop_Cop = 1,
    Collision_Cop_Traffic = 2,
    Collision_Cop_Suspect = 3,
    Collision_Cop_World = 4,
    Collision_Suspect_World = 5,
    Collision_Suspect_Suspect = 6,
    Collision_Suspect_Traffic = 7,
    Collision_Suspect_Structure = 8,
    Collision_Suspect_Tree = 9,
    Collision_Suspect_Guardrail = 10,
    Collision_Suspect_Train = 11,
    Collision_Suspect_Semi = 12,
    Collision_Suspect_GasStation = 13,
    Collision_Suspect_Spikebelt = 14,
    Behavior_Suspect_Spunout = 15,
    Behavior_Suspect_Airborne = 16,
    Behavior_Suspect_Rollover = 17,
    NUM_OBSERVATIONS = 18,
};

struct SpeechObservation
{
    SpeechObservations observation;
    Timer time;
    float force;
    int speakerID; // -1: whoever saw it
};

class Observer : public SpeechFlow
{
  public:
    void Update() override;
    bool IsTransitionable() override { return true; }
    void Reset() override;

    // Queues an observation for an assessment; one of a kind already queued takes the new time and
    // speaker and the larger force. Ignored without a player pursuit or while the sound AI's focus
    // is the pursuit flow or terminal.
    void Observe(int observation, int speakerID, float force);
    // height in m above the road, time in s of hang time.
    void NotifyAirborne(float height, float time);

    bool WeatherExists() const { return mWeather; }
    bool PlayerInTunnel() const { return mTunnel; }
    SpeechObservations GetLastEvent() const { return mLastEvent; }

    std::vector<SpeechObservation> mObservations;
    SpeechObservations mLastEvent = None;
    bool mWeather = false;
    bool mTunnel = false;
    int mNumAirborne = 0;        // jumps told so far
    float mLastAirHeight = 0.0f; // m
    float mLastAirTime = 0.0f;   // s
};
} // namespace Speech
