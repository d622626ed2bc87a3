#pragma once
// The INPUT behaviours of a vehicle. PInput holds the control record that the suspension, engine,
// sound and lights read and that the AI or a cut-scene writes; it does nothing per step.
// InputPlayer fills the record of a player's car from the player's action queue once per
// simulation step (FetchInput, called by the "WorldUpdate" task for every listed input player),
// adding the pad aids: pedal dead zones, automatic braking, automatic reverse and sequential
// shifting. InputPlayerDrag also turns left and right presses into drag-lane changes; InputNIS
// is the record a cut-scene writes. Each owns its record; InputPlayer owns its action queue.
// Main thread only.
#include "input/action_queue.h"
#include "physics/behavior.h"
#include "vehicle/iinput.h"
#include "vehicle/iinput_player.h"
#include "vehicle/input_controls.h"

class IHumanAI;
class IResetable;
class ISportShifter;
class ITransmission;
class IVehicle;

class PInput : public Behavior, public IInput
{
  public:
    static Behavior *Construct(const BehaviorParams &params);
    explicit PInput(const BehaviorParams &params, unsigned int numInterfaces = 1);
    ~PInput() override;

    // Behavior
    void Reset() override { ClearInput(); }

    // IInput: the setters store the value as passed.
    void ClearInput() override;
    const InputControls &GetControls() const override { return mControls; }
    bool GetControlHandBrake() const override { return mControls.fHandBrake != 0.0f; }
    bool GetControlActionButton() const override { return mControls.fActionButton; }
    void SetControlSteering(float steering) override { mControls.fSteering = steering; }
    void SetControlGas(float gas) override { mControls.fGas = gas; }
    void SetControlBrake(float brake) override { mControls.fBrake = brake; }
    void SetControlNOS(bool nos) override { mControls.fNOS = nos; }
    void SetControlHandBrake(float handBrake) override { mControls.fHandBrake = handBrake; }
    void SetControlActionButton(bool pressed) override { mControls.fActionButton = pressed; }
    void SetControlSteeringVertical(float steering) override { mControls.fSteeringVertical = steering; }
    void SetControlBanking(float banking) override { mControls.fBanking = banking; }
    float GetControlBanking() const override { return mControls.fBanking; }
    bool IsLookBackButtonPressed() const override { return false; }
    bool IsPullBackButtonPressed() const override { return false; }
    bool IsAutomaticShift() const override { return true; }

    void SetControlStrafeVertical(float strafe) { mControls.fStrafeVertical = strafe; }
    void SetControlStrafeHorizontal(float strafe) { mControls.fStrafeHorizontal = strafe; }
    void SetControls(const InputControls &controls) { mControls = controls; }

  protected:
    InputControls mControls;
};

class InputPlayer : public PInput, public IInputPlayer
{
  public:
    static Behavior *Construct(const BehaviorParams &params);
    explicit InputPlayer(const BehaviorParams &params);
    ~InputPlayer() override;

    // Behavior
    void Reset() override;
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;

    // IInput
    void ClearInput() override;
    bool IsLookBackButtonPressed() const override { return mLookBackButton > 0.0f; }
    bool IsPullBackButtonPressed() const override { return mPullBackButton > 0.0f; }
    bool IsAutomaticShift() const override;

    // IInputPlayer
    void BlockInput(bool blocked) override;
    bool IsBlocked() const override { return mBlocked; }
    void FlushInput() override { mActionQ.Flush(); }
    void FetchInput() override;

    // The filter every action passes before it is applied; this one accepts all.
    virtual bool OnAction(const ActionRef &action);

  protected:
    IVehicle *mVehicle;
    IHumanAI *mHumanAI; // null without a human AI behaviour

  private:
    // What one fetch gathers from the queue.
    struct Fetched
    {
        int shift;
        bool nos;
    };

    bool BindQueue();
    bool SpecialActionsAllowed() const;
    void ApplyAction(const ActionRef &action, bool humanControl, bool special, Fetched &fetched);
    void WriteControls(const Fetched &fetched);
    bool DoShifting(int delta);
    void DoAutoReverse(float gas, float brake);
    void DoAutoBraking(float gas, float brake);
    void ForceStop();
    void CacheInterfaces();

    ActionQueue mActionQ;
    float mBanking;
    float mSteerRight;
    float mSteerLeft;
    float mGasButton;
    float mBrakeButton;
    float mLookBackButton;
    float mPullBackButton;
    bool mBlocked;
    // Interfaces of the owner's other behaviours, looked up when one changes.
    ITransmission *mTransmission;
    ISportShifter *mSportShifter;
    IResetable *mResetable;
};

class InputPlayerDrag : public InputPlayer
{
  public:
    static Behavior *Construct(const BehaviorParams &params);
    explicit InputPlayerDrag(const BehaviorParams &params) : InputPlayer(params) {}

    // Left and right presses change drag lanes; every action is then applied as usual.
    bool OnAction(const ActionRef &action) override;
};

class InputNIS : public PInput
{
  public:
    static Behavior *Construct(const BehaviorParams &params);
    explicit InputNIS(const BehaviorParams &params) : PInput(params) {}
};
