#pragma once
// Speech::StrategyFlow: the flow in focus for the body of a pursuit (the leader's strategy, backup
// calls and their replies, outcomes, outrun and lost suspect). The sound AI gives it focus once
// the pursuit flow has said its opening. Owned by the sound AI. Main thread only.
#include "main/timer.h"
#include "speech/pursuit_flow.h"

#include <cstdint>

class MNotifySpeechStatus;
class MReqBackup;
namespace Vexil
{
struct _h_HHANDLER__;
}

namespace Speech
{
class StrategyFlow : public SpeechFlow
{
  public:
    enum StrategyFlowFlags : uint32_t
    {
        SOLO = 1,
        BUDENIED = 2,
        REQUESTABLE = 4,
    };
    enum State
    {
        kTransition = -1,
        kCullCheck = 0,
        kSoloCheck = 1,
        kOutrun = 2,
        kLost = 3,
        kReqBackup = 4,
        kCallToPos = 5,
        kWaiting = 333,
        kTerminal = 999,
        kOutcome = 1000,
    };
    // A measure taken when the strategy is announced and when its outcome is judged.
    struct Span
    {
        float start = 0.0f;
        float end = 0.0f;
    };

    StrategyFlow();
    ~StrategyFlow() override;

    void Update() override;
    bool IsTransitionable() override { return mState == kTransition || mState == kWaiting; }
    void Reset() override;

    virtual void CullCheck();
    virtual void SoloCheck();
    virtual void Waiting();
    // Clears the counters and the backup record; the flow goes to its transition.
    virtual void Terminal();
    virtual void Outcome();
    virtual void Outrun();
    virtual void Lost();
    virtual void ReqBackup();
    virtual void CallToPos();

    // Backup sent ("Request") or refused ("ReqDenied"): the next backup exchange is about it.
    void MessageReqBackup(const MReqBackup &message);
    void MessageBackupDenied(const MReqBackup &message);
    // A backup call or reminder said to its end records its type and time.
    void MessageEventComplete(const MNotifySpeechStatus &message);

    uint32_t mFlags = 0; // StrategyFlowFlags
    Span mDistance;      // m of pursuit distance
    Span mSpeed;         // mph of player speed
    int32_t mLOSCount = 0;
    int32_t mFormationCount = 0; // cops in formation at the last backup check
    int32_t mFormationType = 0;  // the pursuit's FormationType when the strategy was announced
    int32_t mBackupType = 0;     // a Type_disp_backup_type bit
    Timer mT_requested;          // when the last backup call or reminder was said
    int32_t mLastBackupType = 0; // the backup type of that call

  private:
    void SetBackup(int type, bool denied);

    Vexil::_h_HHANDLER__ *mMsgReqBackup = nullptr;
    Vexil::_h_HHANDLER__ *mMsgBackupDenied = nullptr;
    Vexil::_h_HHANDLER__ *mMsgEventComplete = nullptr;
};
} // namespace Speech
