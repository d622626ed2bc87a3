/*
 * Turns queued pad actions into a table of held buttons and watches for the pads that players
 * depend on. Each frame HandleJoy empties the queues into mState, which GetJoyPadMask later folds
 * into a bit mask, and then runs CheckUnplugged. That check remembers which ports have ever had a
 * pad and asks the front-end manager to raise or clear its controller error. The static port calls
 * work through mInstance, while the member functions use their own object's queues and state. The
 * rest is lookup data for button labels, conversions between ports and mask bits, and the screen
 * shown for a missing pad.
 */
#include "ui/feng_joy_input.h"

#include "events/event_catalogue.h"
#include "input/action_queue.h"
#include "input/io_module.h"
#include "main/game_flow.h"
#include "menus/boot_flow_manager.h"
#include "profile/fe_database_entry.h"
#include "sim/sim.h"
#include "ui/fe_checked_format.h"
#include "ui/fe_hash.h"
#include "ui/fe_manager.h"
#include "ui/feng.h"
#include "ui/keyboard_edit_string.h"
#include "ui/language.h"
#include "ui/menu_screen.h"

// The constructor does not set this, so whoever creates the object must assign it. Until then the
// static calls do nothing or return false.
cFEngJoyInput *cFEngJoyInput::mInstance = nullptr;

namespace
{
struct cMapJoyEventToFEPad
{
    ActionID Event;
    unsigned int FEPadValue;
    const char *Name;
};

// The row index is shared with mState, so a row's position ties an action to its held state. The
// two cancel actions carry the same 0x20 bit but keep separate rows: releasing one leaves Back
// held while the other is still down.
const cMapJoyEventToFEPad MapJoyEventToFEPad[cFEngJoyInput::kNumPadRows] = {
    {FRONTENDACTION_UP, 0x1, "FEPad_Up"},
    {FRONTENDACTION_DOWN, 0x2, "FEPad_Down"},
    {FRONTENDACTION_LEFT, 0x4, "FEPad_Left"},
    {FRONTENDACTION_RIGHT, 0x8, "FEPad_Right"},
    {FRONTENDACTION_ACCEPT, 0x10, "FEPad_Accept"},
    {FRONTENDACTION_CANCEL, 0x20, "FEPad_Back"},
    {FRONTENDACTION_CANCEL_ALT, 0x20, "FEPad_Back"},
    {FRONTENDACTION_START, 0x40, "FEPad_Start"},
    {FRONTENDACTION_BUTTON0, 0x200, "FEPad_Button0"},
    {FRONTENDACTION_BUTTON1, 0x400, "FEPad_Button1"},
    {FRONTENDACTION_BUTTON2, 0x800, "FEPad_Button2"},
    {FRONTENDACTION_BUTTON3, 0x1000, "FEPad_Button3"},
    {FRONTENDACTION_BUTTON4, 0x2000, "FEPad_Button4"},
    {FRONTENDACTION_BUTTON5, 0x4000, "FEPad_Button5"},
    {FRONTENDACTION_LTRIGGER, 0x80, "FEPad_LeftTrigger"},
    {FRONTENDACTION_RTRIGGER, 0x100, "FEPad_RightTrigger"},
};

constexpr char kUnpluggedPackage[] = "ControllerUnplugged.fng";
constexpr uint32_t kUnpluggedTextObject = 0xB244CF71;
constexpr uint32_t kUnpluggedTextLabel = 0x54EEF4C5;
constexpr uint32_t FE_MSG_PAD_START_RELEASED = 0xEBFCDA65;

// The ports a per-port call acts on: one queue, both for JOYSTICK_PORT_ALL, none otherwise.
struct PortRange
{
    int first;
    int last; // exclusive
};

// Half-open ranges let the callers loop without checking the port themselves: 1 gives {1, 2},
// kPortAll gives {0, 2}, and 3 gives {0, 0}, whose loop never runs.
PortRange PortsOf(int port)
{
    if (port == cFEngJoyInput::kPortAll)
        return {0, cFEngJoyInput::kNumPorts};
    if (port >= 0 && port < cFEngJoyInput::kNumPorts)
        return {port, port + 1};
    return {0, 0};
}

// Without a database the answer is -1, which callers must test before using it as an index. The
// player number itself is not checked.
int PlayerPort(int player)
{
    return FEDatabase ? FEDatabase->PlayerJoyports[player] : -1;
}

// Label hashes of the language data, by name.
constexpr unsigned int L(const char *label)
{
    // Lower-case letters are folded to upper case and the arithmetic wraps at 32 bits. For "a",
    // 0xFFFFFFFF * 33 wraps to -33, and adding 65 gives 0x20, the same as for "A".
    unsigned int h = 0xFFFFFFFFu;
    for (; *label; ++label)
        h = h * 33u + static_cast<unsigned char>(*label >= 'a' && *label <= 'z' ? *label - 32 : *label);
    return h;
}
} // namespace

// Rows: the on-screen control strings; columns: controller configurations 1 to 5.
const unsigned int ButtonNameHashesPad[kNumButtonNameStrings][kNumControllerConfigs] = {
    {L("PAD_A"), L("PAD_B"), L("PAD_A"), L("PAD_R"), L("PAD_R")},
    {L("PAD_STICK"), L("PAD_STICK"), L("PAD_STICK"), L("PAD_STICK"), L("PAD_STICK")},
    {L("PAD_B"), L("PAD_A"), L("PAD_L"), L("PAD_L"), L("PAD_B")},
    {L("PAD_X"), L("PAD_X"), L("PAD_B"), L("PAD_A"), L("PAD_A")},
    {L("PAD_Y"), L("PAD_Y"), L("PAD_X"), L("PAD_X"), L("PAD_Y")},
    {L("PAD_Z"), L("PAD_Z"), L("PAD_Y"), L("PAD_Z"), L("PAD_X")},
    {L("PAD_L"), L("PAD_L"), L("PAD_Z"), L("PAD_Y"), L("PAD_L")},
    {L("PAD_START"), L("PAD_START"), L("PAD_START"), L("PAD_START"), L("PAD_START")},
    {L("PAD_DPAD"), L("PAD_DPAD"), L("PAD_DPAD"), L("PAD_DPAD"), L("PAD_DPAD")},
    {L("PAD_CSTICK"), L("PAD_CSTICK"), L("PAD_CSTICK"), L("PAD_CSTICK"), L("PAD_CSTICK")},
    {L("PAD_DPAD_UP"), L("PAD_DPAD_UP"), L("PAD_DPAD_UP"), L("PAD_DPAD_UP"), L("PAD_DPAD_UP")},
    {L("PAD_R"), L("PAD_R"), L("PAD_R"), L("PAD_B"), L("PAD_Z")},
    {L("PAD_X"), L("PAD_Y"), L("PAD_X"), L("PAD_Y"), L("PAD_X")},
    {L("PAD_Y"), L("PAD_X"), L("PAD_Y"), L("PAD_X"), L("PAD_Y")},
    {L("PAD_L"), L("PAD_R"), L("PAD_L"), L("PAD_R"), L("PAD_L")},
    {L("PAD_R"), L("PAD_L"), L("PAD_R"), L("PAD_L"), L("PAD_R")},
    {L("PAD_DPAD_DOWN"), L("PAD_DPAD_DOWN"), L("PAD_DPAD_DOWN"), L("PAD_DPAD_DOWN"), L("PAD_DPAD_DOWN")},
};

// Rows and columns must stay in step with the pad table, because one pair of indices serves both.
// A 0 marks a string with no wheel label in that configuration.
const unsigned int ButtonNameHashesWheel[kNumButtonNameStrings][kNumControllerConfigs] = {
    {L("WHEEL_GAS"), L("WHEEL_GAS"), L("WHEEL_GAS"), L("WHEEL_GAS"), L("WHEEL_GAS")},
    {L("WHEEL_STEER"), L("WHEEL_STEER"), L("WHEEL_STEER"), L("WHEEL_STEER"), L("WHEEL_STEER")},
    {L("WHEEL_BRAKE"), L("WHEEL_A"), L("WHEEL_B"), L("WHEEL_BRAKE"), L("WHEEL_A")},
    {L("WHEEL_X"), L("WHEEL_X"), L("WHEEL_A"), L("WHEEL_B"), L("WHEEL_B")},
    {L("WHEEL_Y"), L("WHEEL_Y"), L("WHEEL_X"), L("WHEEL_X"), L("WHEEL_Y")},
    {0, 0, 0, 0, 0},
    {L("WHEEL_LEFT_PADDLE"), 0, 0, 0, 0},
    {L("WHEEL_START"), L("WHEEL_START"), L("WHEEL_START"), L("WHEEL_START"), L("WHEEL_START")},
    {L("WHEEL_DPAD"), L("WHEEL_DPAD"), L("WHEEL_DPAD"), L("WHEEL_DPAD"), L("WHEEL_DPAD")},
    {L("WHEEL_Z"), L("WHEEL_Z"), L("WHEEL_Z"), L("WHEEL_Z"), L("WHEEL_Z")},
    {L("WHEEL_DPAD_UP"), L("WHEEL_DPAD_UP"), L("WHEEL_DPAD_UP"), L("WHEEL_DPAD_UP"), L("WHEEL_DPAD_UP")},
    {L("WHEEL_RIGHT_PADDLE"), L("WHEEL_A"), L("WHEEL_RIGHT_PADDLE"), L("WHEEL_A"), L("WHEEL_Y")},
    {L("WHEEL_X"), L("WHEEL_Y"), L("WHEEL_X"), L("WHEEL_Y"), L("WHEEL_X")},
    {L("WHEEL_Y"), L("WHEEL_X"), L("WHEEL_Y"), L("WHEEL_X"), L("WHEEL_B")},
    {L("WHEEL_LEFT_PADDLE"), 0, 0, 0, 0},
    {L("WHEEL_RIGHT_PADDLE"), 0, 0, 0, 0},
    {L("WHEEL_DPAD_DOWN"), L("WHEEL_DPAD_DOWN"), L("WHEEL_DPAD_DOWN"), L("WHEEL_DPAD_DOWN"), L("WHEEL_DPAD_DOWN")},
};

// The player argument is used directly as a joystick port to choose the table. String 2 in
// configuration 1 gives PAD_A on a pad and WHEEL_A on a wheel.
unsigned int FindButtonNameHashForFEString(int config, int string_number, int player)
{
    const bool wheel = IsJoystickTypeWheel(static_cast<JoystickPort>(player));
    return (wheel ? ButtonNameHashesWheel : ButtonNameHashesPad)[string_number][config];
}

// Port 2 gives 1 << 2 = 4. The range test also keeps a negative or oversized port from reaching
// the shift.
unsigned long FEngMapJoyportToJoyParam(int joyport)
{
    return joyport >= 0 && joyport < 4 ? 1ul << joyport : 0ul;
}

// Ports are tried from 0 upwards, so 0x6 gives port 1, and 0x10 gives -1 because no tested bit is
// set.
int FEngMapJoyParamToJoyport(unsigned long feng_param)
{
    for (int port = 0; port < 4; ++port)
        if (feng_param & (1ul << port))
            return port;
    return -1;
}

cFEngJoyInput::cFEngJoyInput()
{
    for (int port = 0; port < kNumPorts; ++port)
    {
        mActionQ[port] = new ActionQueue(port, ActionQueueConfig::kFrontEnd, "FEng", false);
        mActionQ[port]->Enable(true);
    }
}

cFEngJoyInput::~cFEngJoyInput()
{
    for (ActionQueue *&queue : mActionQ)
    {
        delete queue;
        queue = nullptr;
    }
}

// Split screen decides first and needs no database; the quick race test is false while the
// database is null.
bool cFEngJoyInput::TwoPlayersActive()
{
    if (Sim::GetUserMode() == Sim::USER_SPLIT_SCREEN)
        return true;
    return FEDatabase && (FEDatabase->FEGameMode & eFE_GAME_MODE_QUICK_RACE) && FEDatabase->iNumPlayers == 2;
}

void cFEngJoyInput::HandleJoy()
{
    for (int port = 0; port < kNumPorts; ++port)
    {
        ActionQueue *queue = mActionQ[port];
        if (!queue)
            continue;
        // The id and value are copied out before the pop, so nothing is read from an action that
        // has left the queue.
        while (!queue->IsEmpty())
        {
            ActionRef action = queue->GetAction();
            const int id = action.ID();
            const float value = action.Data();
            queue->PopAction();
            if (id == ACTION_PLUGGED)
                HandlePlugged(port);
            else
                HandleAction(port, id, value);
        }
    }
    // Runs after both queues are drained, so a plug event from this frame has already marked its
    // port as seen.
    CheckUnplugged();
}

// A returning pad also re-enables the other player's queue. With players on ports 0 and 1, a plug
// on port 1 enables port 0 and then port 1. Nothing is flushed, since HandleJoy is still working
// through the queue and later actions must survive.
void cFEngJoyInput::HandlePlugged(int port)
{
    const bool two = TwoPlayersActive();
    const int p1 = PlayerPort(0);
    const int p2 = PlayerPort(1);
    if (port == p1 && two && p2 >= 0)
        JoyEnable(p2, false);
    else if (port == p2 && p1 >= 0)
        JoyEnable(p1, false);
    JoyEnable(port, false);
    mSeenPlugged[port] = true;
}

void cFEngJoyInput::HandleAction(int port, int action, float value)
{
    for (int row = 0; row < kNumPadRows; ++row)
    {
        // On a disconnected pad the loop passes through all rows and zeroes them, so no button
        // stays held after the pad goes; the action itself is dropped.
        if (!mActionQ[port]->IsConnected())
        {
            mState[row][port] = 0;
            continue;
        }
        if (MapJoyEventToFEPad[row].Event != action)
            continue;
        // Adding 0.5 and truncating makes the threshold: 0.5 becomes 1 and counts as held, 0.4
        // becomes 0 and releases the button.
        mState[row][port] = static_cast<int>(value + kHeldThreshold);
        // The front end's music button, unless the keyboard takes the pad's text.
        if (action == FRONTENDACTION_BUTTON2 && value == 1.0f && !gKeyboardManager.IsCapturing())
            FEManager::Get()->SetMelvixSecondButton();
        return;
    }
}

// Any nonzero row contributes its bit. Holding Up and Accept gives 0x1 | 0x10 = 0x11.
uint32_t cFEngJoyInput::GetJoyPadMask(unsigned char pPadIndex) const
{
    if (pPadIndex >= kNumPorts)
        return 0;
    uint32_t mask = 0;
    for (int row = 0; row < kNumPadRows; ++row)
        if (mState[row][pPadIndex] != 0)
            mask |= MapJoyEventToFEPad[row].FEPadValue;
    return mask;
}

void cFEngJoyInput::FlushActions()
{
    for (ActionQueue *queue : mActionQ)
        if (queue)
            queue->Flush();
    // The flush may have thrown away release actions, so the held states must be cleared too or
    // those buttons would stay down.
    for (auto &row : mState)
        for (int &state : row)
            state = 0;
}

bool cFEngJoyInput::CheckUnplugged()
{
    FEManager *manager = FEManager::Get();
    // Outside a race, and unless the manager allows the error, no pad is required; the requirement
    // is lifted from both ports and any error already raised is left alone.
    if (TheGameFlowManager.GetState() != GAMEFLOW_STATE_RACING && !manager->bAllowControllerError)
    {
        SetRequiredJoy(kPortAll, false);
        return false;
    }
    const int p1 = PlayerPort(0);
    if (p1 < 0)
        return false;
    const int p2 = TwoPlayersActive() ? PlayerPort(1) : -1;
    SetRequiredJoy(p1, true);
    if (p2 >= 0)
        SetRequiredJoy(p2, true);
    bool unplugged = false;
    // The error is cleared here only with a single player whose pad is not pulled out, and not
    // while the unplugged screen is pushed, so that screen stays up until it is dismissed.
    if (IsJoyPulledOut(p1))
    {
        manager->WantControllerError(p1);
        unplugged = true;
    }
    else if (p2 < 0 && !(cFEng::mInstance && cFEng::mInstance->IsPackagePushed(kUnpluggedPackage)))
        manager->ClearControllerError(p1);
    if (p2 >= 0 && IsJoyPulledOut(p2))
    {
        manager->WantControllerError(p2);
        unplugged = true;
    }
    return unplugged;
}

// A port outside 0-1 has no queue, so it counts as pulled out. The early return also keeps it from
// indexing mSeenPlugged. For a valid port the seen mark is never reset, so a later disconnect is
// reported each time it is checked.
bool cFEngJoyInput::IsJoyPulledOut(int port)
{
    if (port < 0 || port >= kNumPorts)
        return !IsJoyPluggedIn(port);
    if (IsJoyPluggedIn(port))
    {
        mSeenPlugged[port] = true;
        return false;
    }
    return mSeenPlugged[port];
}

void cFEngJoyInput::JoyEnable(int port, bool do_flush)
{
    if (!mInstance)
        return;
    const PortRange ports = PortsOf(port);
    for (int p = ports.first; p < ports.last; ++p)
    {
        ActionQueue *queue = mInstance->mActionQ[p];
        // An enabled queue is skipped entirely, so do_flush empties only a queue that was disabled
        // until now. JoyDisable, by contrast, flushes whatever the earlier state.
        if (!queue || queue->IsEnabled())
            continue;
        queue->Enable(true);
        if (do_flush)
            queue->Flush();
    }
}

void cFEngJoyInput::JoyDisable(int port, bool do_flush)
{
    if (!mInstance)
        return;
    const PortRange ports = PortsOf(port);
    for (int p = ports.first; p < ports.last; ++p)
        if (ActionQueue *queue = mInstance->mActionQ[p])
        {
            queue->Enable(false);
            if (do_flush)
                queue->Flush();
        }
}

bool cFEngJoyInput::IsJoyEnabled(int port)
{
    const PortRange ports = PortsOf(port);
    // An empty range must be refused here, or the loop below would find nothing disabled and
    // report true. For kPortAll both queues have to be enabled.
    if (!mInstance || ports.first == ports.last)
        return false;
    for (int p = ports.first; p < ports.last; ++p)
        if (!mInstance->mActionQ[p] || !mInstance->mActionQ[p]->IsEnabled())
            return false;
    return true;
}

// Takes a single port: kPortAll has no queue in GetQueue and gives false.
bool cFEngJoyInput::IsJoyPluggedIn(int port)
{
    ActionQueue *queue = mInstance ? mInstance->GetQueue(port) : nullptr;
    return queue && queue->IsConnected();
}

void cFEngJoyInput::SetRequiredJoy(int port, bool required)
{
    if (!mInstance)
        return;
    const PortRange ports = PortsOf(port);
    for (int p = ports.first; p < ports.last; ++p)
        if (ActionQueue *queue = mInstance->mActionQ[p])
            queue->SetRequired(required);
}

bool cFEngJoyInput::IsJoyRequired(int port)
{
    ActionQueue *queue = mInstance ? mInstance->GetQueue(port) : nullptr;
    return queue && queue->IsRequired();
}

namespace
{
// The error screen of a missing pad: it names the port counting from 1; Start on the pad (the
// only one its mask admits) takes it down, and in a race opens the pause menu when allowed.
class ControllerUnplugged : public MenuScreen
{
  public:
    explicit ControllerUnplugged(ScreenConstructorData *sd) : MenuScreen(sd), port(static_cast<int>(sd->Arg))
    {
        Setup();
    }

    void Setup()
    {
        // The text comes from the language file: the checked formatter prints it only when its
        // conversions take the port's number.
        FECheckedPrintf(GetPackageName(), kUnpluggedTextObject, GetLocalizedString(kUnpluggedTextLabel),
                        {FEFormatArg::Int(port + 1)});
    }

    void NotificationMessage(uint32_t msg, FEObject *, uint32_t param1, uintptr_t) override
    {
        // Acting on the release means the button is no longer down when the screen goes away.
        if (msg != FE_MSG_PAD_START_RELEASED)
            return;
        if (port == -1)
        {
            if (BootFlowManager *boot = BootFlowManager::Get())
                boot->JumpToHead();
            return;
        }
        // The port comes from the message's mask, not from the stored one: 0x2 means port 1
        // pressed Start. That port's player is then the one the pause menu opens for.
        const int from = FEngMapJoyParamToJoyport(param1);
        if (cFEng::mInstance)
            cFEng::mInstance->PopErrorPackage(from);
        const int player = GetPortsPlayer(from);
        if (FEManager::IsOkayToRequestPauseSimulation(player, false, false))
            new EPause(player, 0, 0);
    }

  private:
    int port; // the missing pad's port; -1 during the boot flow
};
} // namespace

MenuScreen *CreateControllerUnplugged(ScreenConstructorData *sd)
{
    return new ControllerUnplugged(sd);
}
