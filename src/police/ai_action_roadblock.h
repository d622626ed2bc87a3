#pragma once
// The actions of road-block vehicles, both made by name through the action factory with score 1:
// - AIActionStaticRoadBlock ("AIActionStaticRoadBlock"): keeps a road-block cop standing, braked.
// - AIActionJackKnife ("AIActionJackKnife"): a truck with a trailer that the player drives at
//   head-on (or that MJackKnife names by its world ID) accelerates for a moment, then locks its
//   wheel and hand brake and lets the trailer go once it is slow. It listens to MJackKnife on the
//   port "AIAction", filtered by the owner's world ID, from construction to destruction.
// Allocated from FastMem like every action; main thread only.
#include "ai/ai_action.h"

class IArticulatedVehicle;
class IInput;
class ISuspension;
class MJackKnife;

namespace Vexil
{
struct _h_HHANDLER__;
}

class AIActionStaticRoadBlock : public AIAction
{
  public:
    static constexpr float kScore = 1.0f;

    static AIAction *Construct(AIActionParams *params);
    explicit AIActionStaticRoadBlock(AIActionParams *params);

    bool CanBeAttempted(float dT) override;
    bool IsFinished() override { return false; }
    void OnBehaviorChange(const UCrc32 &mechanic) override;
    void BeginAction(float) override {}
    void FinishAction(float) override {}
    void Update(float dT) override;

  private:
    IInput *mIInput;
};

class AIActionJackKnife : public AIAction
{
  public:
    static constexpr float kScore = 1.0f;
    static constexpr float kActionJackKnifeSpeed = 50.0f; // mph the truck needs
    static constexpr float kMphToMps = 0.44703f;
    static constexpr float kImpactTime = 4.25f;            // s: the latest head-on impact that triggers
    static constexpr float kPlayerAngle = 25.0f / 360.0f;  // turns off the truck's heading
    static constexpr float kAccelTime = 0.5f;              // s of straight acceleration first
    static constexpr float kUnhitchSpeedScale = 0.2f;      // of kActionJackKnifeSpeed: the trailer goes below it
    static constexpr unsigned int kMomentKey = 0x5202C045; // the jack-knife's moment-stream collection

    static AIAction *Construct(AIActionParams *params);
    explicit AIActionJackKnife(AIActionParams *params);
    ~AIActionJackKnife() override;

    bool CanBeAttempted(float dT) override;
    bool IsFinished() override { return false; }
    void OnBehaviorChange(const UCrc32 &mechanic) override;
    void BeginAction(float) override {}
    void FinishAction(float) override {}
    void Update(float dT) override;

    void MessageJackKnife(const MJackKnife &message);

    bool IsForced() const { return mForceJackKnife; }
    bool SentAudio() const { return SentAudioMsg; }
    float GetAccelTime() const { return mAccelTime; } // s

  private:
    // Whether the first local player's car closes head-on within kImpactTime.
    bool PlayerAhead() const;

    IArticulatedVehicle *mArticulation;
    IInput *mIInput;
    ISuspension *mISuspension;
    Vexil::_h_HHANDLER__ *mMsgJackKnife;
    float mAccelTime;
    bool mForceJackKnife;
    bool SentAudioMsg;
};
