// The message-response interpreter: what an object or a package does when a message reaches it.
#include "ui/fe_code_list_box.h"
#include "ui/fe_list_box.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_script.h"
#include "ui/fengine.h"

namespace
{
// The scroll messages a list box answers itself.
constexpr uint32_t kFEMsgScrollRight = 0x030471AC; // "Scroll Right"
constexpr uint32_t kFEMsgScrollDown = 0xE10814A6;  // "Scroll Down"
constexpr uint32_t kFEMsgScrollLeft = 0xE10C4AF9;  // "Scroll Left"
constexpr uint32_t kFEMsgScrollUp = 0xFB814F13;    // "Scroll Up"
// One bit for each of the eight pads, so a global transfer covers them all, whichever pad caused
// the message.
constexpr uint32_t kFEAllPads = 0xFF;
constexpr int kFENumPadBits = 8;

// The selection step of a scroll message; false for other messages.
bool FEScrollStep(uint32_t MsgID, int &columns, int &rows)
{
    // Both steps are cleared first, so a match needs to set its own axis only: "Scroll Left" gives
    // columns -1 and rows 0.
    columns = 0;
    rows = 0;
    switch (MsgID)
    {
        case kFEMsgScrollRight:
            columns = 1;
            return true;
        case kFEMsgScrollDown:
            rows = 1;
            return true;
        case kFEMsgScrollLeft:
            columns = -1;
            return true;
        case kFEMsgScrollUp:
            rows = -1;
            return true;
        default:
            return false;
    }
}

// Whether the subject's current script has the ID. A package-level response has no subject:
// then neither test holds and the branch is skipped.
bool FEScriptTest(const FEObject *pObj, uint32_t scriptID, bool equals)
{
    // This must come before the comparison: a missing script would otherwise count as "not equal"
    // and run the branch.
    if (!pObj || !pObj->pCurrentScript)
        return false;
    // With equals false the result is inverted: current script 5 tested against 7 gives false ==
    // false, so the not-equals condition holds.
    return (pObj->pCurrentScript->ID == scriptID) == equals;
}
} // namespace

// List boxes get the first claim on a message. A scroll message they take ends here, so a response
// defined on the same object for that message does not run; everything else goes on to the
// object's own responses.
void FEngine::ProcessObjectMessage(FEObject *pObj, FEPackage *pPack, uint32_t MsgID, uint32_t ControlMask)
{
    if (!pObj)
        return;
    if (pObj->Type == FE_List && ProcessListBoxResponses(pObj, pPack, MsgID))
        return;
    if (pObj->Type == FE_CodeList && ProcessCodeListBoxResponses(pObj, pPack, MsgID))
        return;
    if (FEMessageResponse *response = pObj->FindResponse(MsgID))
        ProcessResponses(response, pObj, pPack, ControlMask);
}

// Runs the package's own responses with a null subject: MR_SetScript then does nothing, and the
// messages posted carry no sending object.
void FEngine::ProcessGlobalMessage(FEPackage *pPack, uint32_t MsgID, uint32_t ControlMask)
{
    if (!pPack)
        return;
    if (FEMessageResponse *response = pPack->FindResponse(MsgID))
        ProcessResponses(response, nullptr, pPack, ControlMask);
}

bool FEngine::ProcessListBoxResponses(FEObject *pObj, FEPackage *, uint32_t MsgID)
{
    // The cast confirms what the Type tag promised; on a mismatch the false result lets the
    // object's ordinary responses handle the message.
    auto *box = dynamic_cast<FEListBox *>(pObj);
    int columns, rows;
    if (!box || !FEScrollStep(MsgID, columns, rows))
        return false;
    box->ScrollSelection(columns, rows);
    return true;
}

bool FEngine::ProcessCodeListBoxResponses(FEObject *pObj, FEPackage *, uint32_t MsgID)
{
    auto *box = dynamic_cast<FECodeListBox *>(pObj);
    int columns, rows;
    if (!box || !FEScrollStep(MsgID, columns, rows))
        return false;
    // The message counts as handled even when the box refuses the move at one of its ends.
    box->ScrollSelection(columns, rows);
    return true;
}

// Walks the list in order with i as a program counter that conditions can move. Messages, package
// changes and control transfers go through the Queue calls, while scripts, the current button,
// input and markers are acted on directly.
void FEngine::ProcessResponses(FEMessageResponse *pRespList, FEObject *pObj, FEPackage *pPack, uint32_t ControlMask)
{
    if (!pRespList || !pPack)
        return;
    // The focus messages of a button change go to this engine.
    if (!pPack->pEnginePtr)
        pPack->pEnginePtr = this;
    for (uint32_t i = 0; i < pRespList->Count; ++i)
    {
        const FEResponse &response = pRespList->pResponseList[i];
        const uint32_t param = response.GetParam();
        switch (response.ResponseID)
        {
            case MR_SetScript:
                if (pObj)
                    if (FEScript *script = pObj->FindScript(param))
                        pObj->SetScript(script, true);
                break;
            case MR_PostMessageToFEng:
            {
                // Going through int32_t sign-extends the 32-bit target, so 0xFFFFFFFF becomes -1
                // at pointer width too and can match a negative constant.
                const intptr_t target = static_cast<int32_t>(response.ResponseTarget);
                // The two special targets travel in the object parameter; other values are GUIDs
                // looked up in this package. A GUID with no object here gives null as well, and so
                // addresses every package.
                FEObject *to = target == FE_MSG_TARGET_PACKAGE || target == FE_MSG_TARGET_GAME
                                   ? FEMsgTargetObject(target)
                                   : pPack->FindObjectByGUID(response.ResponseTarget); // null: every package
                QueueMessage(param, pObj, pPack, to, ControlMask);
                break;
            }
            case MR_PostMessageToGame:
                QueueMessage(param, pObj, pPack, FEMsgTargetObject(FE_MSG_TARGET_GAME), ControlMask);
                break;
            case MR_PostMessageToSound:
                QueueMessage(param, pObj, pPack, FEMsgTargetObject(FE_MSG_TARGET_SOUND), ControlMask);
                break;
            // A GUID of 0 clears the current button, but a nonzero GUID that is not in the package
            // leaves it as it was.
            case MR_SetActiveButton:
                if (FEObject *button = pPack->FindObjectByGUID(param))
                    pPack->SetCurrentButton(button, true);
                else if (param == 0)
                    pPack->SetCurrentButton(nullptr, false);
                break;
            // Only the value 1 enables input; 0 and all others disable it.
            case MR_SetInputProcessing:
                pPack->bInputEnabled = param == 1;
                break;
            // Having no current button is stored as 0, which the recall below treats like having
            // no record.
            case MR_RecordCurrentButton:
                RecordLastPackageButton(pPack->GetNameHash(), pPack->pCurrentButton ? pPack->pCurrentButton->GUID : 0);
                break;
            case MR_RecallRecordedButton:
            {
                const uint32_t recorded = RecallLastPackageButton(pPack->GetNameHash());
                FEObject *button = recorded ? pPack->FindObjectByGUID(recorded) : nullptr;
                // Covers both no record and a recorded button that the package does not contain.
                // The response's own GUID is then the default: with 0x20 recorded but not found
                // and param 0x10, button 0x10 becomes current.
                if (!button)
                    button = pPack->FindObjectByGUID(param);
                if (button)
                    pPack->SetCurrentButton(button, true);
                else if (param == 0)
                    pPack->SetCurrentButton(nullptr, false);
                break;
            }
            case MR_DontNavigate: // read by the input handling
                break;
            // In these four cases the flag selects child (true) or parent (false), and the mask
            // selects the pads that caused the message or all of them.
            case MR_PassControlToChildCurrent:
                QueuePackageUserTransfer(pPack, true, ControlMask);
                break;
            case MR_PassControlToChildGlobal:
                QueuePackageUserTransfer(pPack, true, kFEAllPads);
                break;
            case MR_PassControlToParentCurrent:
                QueuePackageUserTransfer(pPack, false, ControlMask);
                break;
            case MR_PassControlToParentGlobal:
                QueuePackageUserTransfer(pPack, false, kFEAllPads);
                break;
            case MR_SwitchToPackage:
                QueuePackageSwitch(response.GetParamString(), pPack->Controllers);
                break;
            case MR_PushPackageGlobal:
                QueuePackagePush(response.GetParamString(), pPack->Controllers);
                break;
            // A mask of 0x05 queues two pushes, with masks 0x01 and 0x04; an empty mask queues
            // none.
            case MR_PushPackageCurrent:
                // One instance per pad that caused the message.
                for (int bit = 0; bit < kFENumPadBits; ++bit)
                    if (ControlMask & (1u << bit))
                        QueuePackagePush(response.GetParamString(), 1u << bit);
                break;
            case MR_PopPackage:
                QueuePackagePop();
                break;
            // Pushed with an empty pad mask, unlike the global push, which hands on this package's
            // controllers.
            case MR_PushPackageNone:
                QueuePackagePush(response.GetParamString(), 0);
                break;
            case MR_RecordPackageMarker:
                RecordPackageMarker(pPack->GetName());
                break;
            // Recalling pops the marker, so a second switch goes to the one recorded before it;
            // with an empty stack nothing happens.
            case MR_SwitchToPackageMarker:
                if (const char *marker = RecallPackageMarker())
                    QueuePackageSwitch(marker, pPack->Controllers);
                break;
            case MR_ClearPackageMarkers:
                ClearPackageMarkers();
                break;
            case MR_IfScriptEquals:
            case MR_IfScriptNotEquals:
                // The loop's ++i still follows, so execution resumes one past the target: a target
                // at index 4 continues with 5.
                if (!FEScriptTest(pObj, param, response.ResponseID == MR_IfScriptEquals))
                    i = pRespList->FindConditionBranchTarget(i);
                break;
            // Running into this entry means the branch before it has just been executed, so the
            // alternative is jumped over.
            case MR_Else:
                i = pRespList->FindConditionBranchTarget(i);
                break;
            // Just a mark for the end of a condition; unknown IDs are passed over likewise and the
            // list continues.
            case MR_EndIf:
            default:
                break;
        }
    }
}
