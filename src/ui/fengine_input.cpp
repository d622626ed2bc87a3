// The UI engine's pad and mouse processing for the packages that take input.
#include "ui/fe_game_interface.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/feng.h"
#include "ui/fengine.h"

namespace
{
constexpr uint32_t kFEMsgMouseOver = 0xB30D0683;
constexpr uint32_t kFEMsgMouseEnter = 0x13F4BD45;
constexpr uint32_t kFEMsgMouseExit = 0xB30793C1;
constexpr uint32_t kFEMsgMouseLeftHeld = 0x1E646B2E;
constexpr uint32_t kFEMsgMouseLeftPressed = 0xF459B307;
constexpr uint32_t kFEMsgMouseLeftReleased = 0x7EABCA56;
constexpr uint32_t kFEMsgMouseRightHeld = 0x0DA2F4E1;
constexpr uint32_t kFEMsgMouseRightPressed = 0xCE59C3DA;
constexpr uint32_t kFEMsgMouseRightReleased = 0x98ADF589;

FEObject *FESoundTarget()
{
    return FEMsgTargetObject(FE_MSG_TARGET_SOUND);
}

bool FEResponseHas(const FEMessageResponse *response, uint32_t command)
{
    for (uint32_t i = 0; response && i < response->Count; ++i)
        if (response->pResponseList[i].ResponseID == command)
            return true;
    return false;
}

// 0xFF marks an unused second bit of an impulse and gives an empty mask. It has to be caught
// before the shift, since shifting a 32-bit value by 32 or more is undefined. Bit 3 gives 8.
uint32_t FEBitMask(uint32_t bit)
{
    return bit == 0xFF ? 0 : 1u << bit;
}
} // namespace

// Merges one button mask over the pads named in controllers. The three result masks have one bit
// per pad, not per button: if pads 0 and 2 pressed it, pressed is 5. heldFor is the longest hold
// among those pads.
FEngine::PadGather FEngine::GatherBit(uint32_t controllers, uint32_t bitMask) const
{
    PadGather gather;
    for (uint32_t j = 0; j < NumJoyPads && j < 32; ++j)
    {
        if (!(controllers & (1u << j)))
            continue;
        const FEJoyPad &pad = pJoyPad[j];
        if (pad.WasPressed(bitMask))
            gather.pressed |= 1u << j;
        if (pad.WasReleased(bitMask))
            gather.released |= 1u << j;
        if (pad.WasHeld(bitMask))
        {
            gather.held |= 1u << j;
            const uint32_t heldFor = pad.HeldFor(bitMask);
            if (heldFor > gather.heldFor)
                gather.heldFor = heldFor;
        }
    }
    return gather;
}

// Sends nothing when the package has no response to MsgID. Otherwise the message is queued twice,
// for the package's globals and for the sound target.
void FEngine::SendToGlobal(FEPackage *pPackage, uint32_t MsgID, uint32_t ControlMask)
{
    if (!pPackage->FindResponse(MsgID))
        return;
    QueueMessage(MsgID, nullptr, pPackage, FEMsgTargetObject(FE_MSG_TARGET_PACKAGE_GLOBALS), ControlMask);
    QueueMessage(MsgID, nullptr, pPackage, FESoundTarget(), ControlMask);
}

// The button comes first; the package gets the message only when there is no current button or the
// button has no response to it. ProcessPadButton counts on this fallback to tell whether the
// package has already had a release.
void FEngine::SendToButton(FEPackage *pPackage, uint32_t MsgID, uint32_t ControlMask)
{
    FEObject *button = pPackage->pCurrentButton;
    if (button && button->FindResponse(MsgID))
    {
        QueueMessage(MsgID, nullptr, pPackage, button, ControlMask);
        QueueMessage(MsgID, button, pPackage, FESoundTarget(), ControlMask);
        return;
    }
    SendToGlobal(pPackage, MsgID, ControlMask);
}

// Turns one bit's press, hold and release into messages. Press is handled before release, so a tap
// that starts and ends in the same frame records its button in HeldButtons and then finds it again
// below.
void FEngine::ProcessPadButton(FEPackage *pPackage, uint32_t controllers, uint32_t bit)
{
    PadGather gather = GatherBit(controllers, 1u << bit);
    if (bit == FEPAD_ACCEPT && pPackage->bStartEqualsAccept)
    {
        const PadGather start = GatherBit(controllers, 1u << FEPAD_START);
        gather.pressed |= start.pressed;
        gather.released |= start.released;
        gather.held |= start.held;
        if (start.heldFor > gather.heldFor)
            gather.heldFor = start.heldFor;
    }
    if (!gather.pressed && !gather.released && !gather.held)
        return;
    FEObject *current = pPackage->pCurrentButton;
    if (bit == FEPAD_ACCEPT && gather.pressed)
    {
        // Remembers where the press began, null included. The release goes to a button only if
        // that button is still the current one.
        HeldButtons[bit] = current;
        if (current && current->FindResponse(FE_MSG_BUTTON_PRESSED))
        {
            QueueMessage(FE_MSG_BUTTON_PRESSED, nullptr, pPackage, current, gather.pressed);
            QueueMessage(FE_MSG_BUTTON_PRESSED, current, pPackage, FESoundTarget(), gather.pressed);
        }
        else
            SendToGlobal(pPackage, FE_MSG_PAD_ACCEPT, gather.pressed);
    }
    if ((bit == FEPAD_LTRIGGER || bit == FEPAD_RTRIGGER) && gather.held)
        SendToButton(pPackage, PadButtonHeldHash[bit - FEPAD_LTRIGGER], gather.pressed);
    if (bit != FEPAD_ACCEPT && gather.pressed)
    {
        HeldButtons[bit] = current;
        SendToButton(pPackage, PadButtonHash[bit], gather.pressed);
    }
    if (gather.released)
    {
        const uint32_t message = PadReleasedHash[bit];
        bool packageHeardIt = false;
        if (current && HeldButtons[bit] == current)
        {
            HeldButtons[bit] = nullptr;
            if (bit == FEPAD_ACCEPT)
                SendToButton(pPackage, FE_MSG_BUTTON_RELEASED, gather.released);
            else
            {
                // A button without a response made SendToButton fall back to the package, so the
                // send after this block must be skipped or the package would get the same release
                // twice.
                packageHeardIt = !current->FindResponse(message);
                SendToButton(pPackage, message, gather.released);
            }
        }
        // The package hears every release, once.
        if (!packageHeardIt)
            SendToGlobal(pPackage, message, gather.released);
    }
    // Handled before the next bit is looked at, so a response may already have changed the current
    // button, closed the package or turned its input off. ProcessPadsForPackage checks the last
    // two again each round.
    if (!MsgQ.IsListEmpty())
        ProcessMessageQueue();
}

void FEngine::FireDirection(FEPackage *pPackage, uint32_t direction, uint32_t ControlMask)
{
    const uint32_t message = FEDirection_Message[direction];
    FEObject *button = pPackage->pCurrentButton;
    if (!button)
    {
        SendToGlobal(pPackage, message, ControlMask);
        return;
    }
    const FEMessageResponse *response = button->FindResponse(message);
    // Either the button's flag or an MR_DontNavigate entry in its response to this direction keeps
    // the focus in place; the messages still go out.
    const bool navigate = !(button->Flags & FF_DontNavigate) && !FEResponseHas(response, MR_DontNavigate);
    if (response)
        QueueMessage(message, nullptr, pPackage, button, ControlMask);
    else
        QueueMessage(message, nullptr, pPackage, FEMsgTargetObject(FE_MSG_TARGET_PACKAGE_GLOBALS), ControlMask);
    QueueMessage(message, button, pPackage, FESoundTarget(), ControlMask);
    if (!navigate)
        return;
    FEObject *found = pPackage->ButtonMap.GetButtonFrom(button, static_cast<long>(direction), pInterface, WrapMode);
    if (!found)
        return;
    // The focus moves: the bits pressed on the old button are released towards it now.
    for (uint32_t bit = FEPAD_ACCEPT; bit < FEPAD_NUM_BITS; ++bit)
    {
        if (!HeldButtons[bit])
            continue;
        // With the entry cleared, the real release later finds no match in ProcessPadButton and
        // goes to the package alone, so the new button gets no release for a press it never had.
        HeldButtons[bit] = nullptr;
        const uint32_t release = bit == FEPAD_ACCEPT ? FE_MSG_BUTTON_RELEASED : PadReleasedHash[bit];
        if (button->FindResponse(release))
        {
            QueueMessage(release, nullptr, pPackage, button, ControlMask);
            QueueMessage(release, button, pPackage, FESoundTarget(), ControlMask);
        }
    }
    pPackage->SetCurrentButton(found, true);
}

// Returns true only if the direction fired. A fresh press fires at once; a hold fires when its
// time reaches the delay.
bool FEngine::ProcessPadDirection(FEPackage *pPackage, uint32_t controllers, uint32_t entry)
{
    const FEImpulseDir &impulse = ImpulseDir[entry];
    const PadGather first = GatherBit(controllers, FEBitMask(impulse.FirstBit));
    uint32_t held = first.heldFor;
    bool pressed = first.pressed != 0;
    uint32_t mask = first.pressed | first.held;
    if (impulse.SecondBit != 0xFF)
    {
        const PadGather second = GatherBit(controllers, FEBitMask(impulse.SecondBit));
        // A diagonal is as old as its younger half: first bit held for 40 and second for 15 count
        // as 15. Both halves must be pressed in the same frame to count as a fresh press.
        held = held < second.heldFor ? held : second.heldFor;
        pressed = pressed && second.pressed;
        const uint32_t both = FEBitMask(impulse.FirstBit) | FEBitMask(impulse.SecondBit);
        const PadGather together = GatherBit(controllers, both);
        mask = (first.pressed & second.pressed) | together.held;
    }
    const bool active = pressed || mask != 0;
    const uint32_t delay = (FastRep & (1u << entry)) ? kFastRepeatDelay : kRepeatDelay;
    if (!((pressed && held == 0) || held >= delay))
    {
        // The cached fast-repeat bit is dropped only when nothing is pressed or held; a hold still
        // waiting for its delay keeps it.
        if (!active)
            FastRepCache &= ~(1u << entry);
        if (!MsgQ.IsListEmpty())
            ProcessMessageQueue();
        return false;
    }
    if (held != 0)
        FastRepCache |= 1u << entry;
    for (const uint8_t bit : {impulse.FirstBit, impulse.SecondBit})
        if (bit != 0xFF)
        {
            HoldDecrement[bit] = delay;
            PadHoldRegistered |= 1u << bit;
        }
    FireDirection(pPackage, impulse.Direction, mask);
    return true;
}

void FEngine::ProcessPadsForPackage(FEPackage *pPackage)
{
    const uint32_t controllers = pPackage->Controllers;
    if (controllers == 0)
        return;
    bool anyActive = false;
    for (uint32_t j = 0; j < NumJoyPads && j < 32; ++j)
        if ((controllers & (1u << j)) && pJoyPad[j].WasActive())
            anyActive = true;
    if (!anyActive)
        return;
    for (uint32_t bit = FEPAD_ACCEPT; bit < FEPAD_NUM_BITS; ++bit)
    {
        // The message queue may have run since the last round and removed the package. The list
        // test must come first: it compares pointers only, whereas bInputEnabled reads the package
        // itself.
        if (!IsPackageListed(pPackage) || !pPackage->bInputEnabled)
            return;
        ProcessPadButton(pPackage, controllers, bit);
    }
    for (uint32_t entry = 0; entry < 8; ++entry)
    {
        if (!IsPackageListed(pPackage) || !pPackage->bInputEnabled)
            return;
        if (ProcessPadDirection(pPackage, controllers, entry))
            return; // one direction a frame
    }
}

bool FEngine::IsPackageListed(const FEPackage *pPackage) const
{
    for (const FEPackage *package = PackList.GetFirstPackage(); package; package = package->GetNext())
        if (package == pPackage)
            return true;
    return false;
}

// ---- mouse ----

void FEngine::ProcessMouseForPackage(FEPackage *pPackage)
{
    // The mouse counts as controller 0: a package that does not take bit 0 ignores it, and the
    // mouse messages carry mask 1.
    if (!bMouseActive || !(pPackage->Controllers & 1u) || !pPackage->bInputEnabled)
        return;
    for (int i = 0; i < pPackage->NumMouseObjects; ++i)
        UpdateMouseState(pPackage, &pPackage->MouseObjectStates[i], static_cast<float>(Mouse.GetXPos()),
                         static_cast<float>(Mouse.GetYPos()));
}

void FEngine::UpdateMouseState(FEPackage *pkg, FEObjectMouseState *state, float mx, float my)
{
    FEObject *object = state->pObject;
    if (!object || ((object->Flags & FF_IsButton) && (object->Flags & FF_IgnoreButton)))
        return;
    // The object's centre as the helpers give it: a string's from its font's measure, else its
    // position (kept when the string cannot be measured).
    const FEObjData *data = object->GetObjData();
    float cx = data ? data->Pos.x : 0.0f;
    float cy = data ? data->Pos.y : 0.0f;
    FEngGetCenter(object, cx, cy);
    // Shifts the pointer by the gap between the object's centre and the stored offset: centre 100,
    // offset 90 and pointer 50 test the point at 60. Without pInterface nothing counts as inside.
    const bool inside =
        pInterface && pInterface->DoesPointTouchObject(mx - (state->Offset.h - cx), my - (state->Offset.v - cy), object);
    const bool wasInside = state->Flags & 1u;
    const bool wasLeft = state->Flags & 2u;
    const bool wasRight = state->Flags & 4u;
    const bool left = Mouse.IsDown(1);
    const bool right = Mouse.IsDown(2);
    if (inside)
        QueueMessage(wasInside ? kFEMsgMouseOver : kFEMsgMouseEnter, nullptr, pkg, object, 1);
    else if (wasInside)
        QueueMessage(kFEMsgMouseExit, nullptr, pkg, object, 1);
    // Held is reported wherever the pointer is, but press and release need it inside. As the down
    // flag is stored even outside, dragging a pressed button onto the object gives held, not
    // pressed.
    if (left && wasLeft)
        QueueMessage(kFEMsgMouseLeftHeld, nullptr, pkg, object, 1);
    else if (left && inside)
        QueueMessage(kFEMsgMouseLeftPressed, nullptr, pkg, object, 1);
    else if (!left && wasLeft && inside)
        QueueMessage(kFEMsgMouseLeftReleased, nullptr, pkg, object, 1);
    if (right && wasRight)
        QueueMessage(kFEMsgMouseRightHeld, nullptr, pkg, object, 1);
    else if (right && inside)
        QueueMessage(kFEMsgMouseRightPressed, nullptr, pkg, object, 1);
    else if (!right && wasRight && inside)
        QueueMessage(kFEMsgMouseRightReleased, nullptr, pkg, object, 1);
    // Stored last because the branches above compare against the previous frame: 3 means inside
    // with left down, 5 inside with right down.
    state->Flags = (inside ? 1u : 0u) | (left ? 2u : 0u) | (right ? 4u : 0u);
}
