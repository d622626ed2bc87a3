#pragma once
// Speech::RoadblockFlow: the radio traffic around police road blocks (requests, position,
// approach, outcome). The sound AI runs it every "Comment" task beside the flow in focus; the
// collision commentary and the tyre-blown message tell it what the suspect hit, the road blocks
// tell it where the spikes lie and when the suspect got past. Owned by the sound AI. Main thread
// only.
#include "main/timer.h"
#include "speech/pursuit_flow.h"

#include <cstdint>

class IRoadBlock;
class MReqRoadBlock;
namespace Vexil
{
struct _h_HHANDLER__;
}

namespace Speech
{
class RoadblockFlow : public SpeechFlow
{
  public:
    enum RBFlowState : uint32_t
    {
        SETUP = 0x1,
        LOS = 0x2,
        HELIJOINED = 0x4,
        AVERTED = 0x8,
        NAILED_SPIKES = 0x10,
        NAILED_OTHEROBJ = 0x20,
        NAILED_VEHICLE = 0x40,
        ENGAGED = 0x80,
        POSITIONED = 0x100,
        REQUESTED = 0x200,
        RB_ENABLED = 0x400,
        HELIRB_ENABLED = 0x800,
        SPIKES_ENABLED = 0x1000,
        CALLED_4_SPIKES = 0x2000,
        CALLED_4_NORMAL = 0x4000,
        CALLED_4_HELI = 0x8000,
        CALL_DENIED = 0x10000,
        RESET_PENDING = 0x20000,
        OUTCOMETIMERSET = 0x40000,
        REQ_SERVICE = 0x10000000,
    };
    enum State
    {
        kTransition = -1,
        kWaiting = 0,
        kTerminal = 999,
    };

    RoadblockFlow();
    ~RoadblockFlow() override;
    RoadblockFlow(const RoadblockFlow &) = delete;
    RoadblockFlow &operator=(const RoadblockFlow &) = delete;

    // Follows the current road block, then says what is due, whatever the state.
    void Update() override;
    bool IsTransitionable() override { return true; }
    void Reset() override;
    // Forgets the road block and every flag, the grants too.
    void Terminal();
    // The suspect hit something of the block (NAILED_SPIKES, NAILED_OTHEROBJ or NAILED_VEHICLE);
    // the first hit or dodge starts the outcome timer.
    void NailedSomethingInRB(unsigned bits);
    bool HasNailedSpikes() const { return (mFlags & NAILED_SPIKES) != 0; }

    // The steps of Update.
    void SyncRoadblock();
    // Asks the dispatcher for road blocks and spikes when the pursuit level allows more than
    // granted (a refusal while none are allowed).
    void Request();
    void Service();
    void Setup();
    void Approach();
    void Effect();

    // Message handlers ("ReqHeliJoin", "Dodged", "Position").
    void MessageReqHeliJoinRB(const MReqRoadBlock &message);
    void MessageRoadBlockDodged(const MReqRoadBlock &message);
    void MessagePositionUpdate(const MReqRoadBlock &message);

    Timer mT_setup;              // the current road block first seen
    Timer mT_engaged;            // something in the block hit
    Timer mT_averted;            // the block dodged
    Timer mT_reset;              // the outcome said
    float mLoDist2RB = 32767.0f; // m from the player to the block's centre
    uint32_t mFlags = 0;         // RBFlowState
    int32_t mSpikeOffset = 0;    // the spike belt's placement of the last position message
    IRoadBlock *mPertinentRB = nullptr;
    int32_t mNumBlocks = 0; // road blocks handled
    Vexil::_h_HHANDLER__ *mMsgReqHeliJoin = nullptr;
    Vexil::_h_HHANDLER__ *mMsgDodged = nullptr;
    Vexil::_h_HHANDLER__ *mMsgPosition = nullptr;
    Vexil::_h_HHANDLER__ *mMsgReserved = nullptr; // never registered
};
} // namespace Speech
