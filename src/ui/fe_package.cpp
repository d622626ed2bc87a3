/*
 * Runs a package from resource loading to its frame-by-frame animation, and keeps the ordered list
 * of packages. Most lookups and one-off passes are small callbacks handed to ForAllObjects, which
 * carries them through the object tree. Startup must come before the mouse offsets can be
 * refreshed, as it builds the state array. On each Update the time step goes down the tree through
 * UpdateObject: AdvanceScript moves the script time and issues events, UpdateObjectTracks writes
 * the data block, and the flags left on the object tell what changed. Script time lives in the
 * script itself, so stepping a script changes shared state.
 */
#include "ui/fe_package.h"

#include "base/memory_pool.h"
#include "ui/fe_code_list_box.h"
#include "ui/fe_game_interface.h"
#include "ui/fe_list_box.h"
#include "ui/fe_memory.h"
#include "ui/fe_message_queue.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/fe_script.h"

// With all bits held, ClearDirty clears nothing until this is given another value.
uint32_t FEPackage::uHoldDirtyFlags = 0xFFFFFFFF;

namespace
{
// Any of these bits implies FF_Dirty; UpdateObject and UpdateObjectTracks derive the general bit
// from them.
constexpr uint32_t kFEScriptDirtyBits = FF_DirtyTransform | FF_DirtyColor | FF_DirtyCode;

// The cheap Type test comes first, so dynamic_cast runs only for objects that say they are groups.
// Null in gives null out.
FEGroup *FEAsGroup(FEObject *object)
{
    return object && object->Type == FE_Group ? dynamic_cast<FEGroup *>(object) : nullptr;
}

// Returning false on a match ends the whole walk, so with duplicate hashes the first object in
// walk order wins; mFound stays null without a match.
class FEFindByHash : public FEObjectCallback
{
  public:
    explicit FEFindByHash(uint32_t hash) : mHash(hash) {}
    bool Callback(FEObject *pObj) override
    {
        if (pObj->NameHash != mHash)
            return true;
        mFound = pObj;
        return false;
    }
    FEObject *mFound = nullptr;

  private:
    uint32_t mHash;
};

class FEFindByGUID : public FEObjectCallback
{
  public:
    explicit FEFindByGUID(uint32_t guid) : mGUID(guid) {}
    bool Callback(FEObject *pObj) override
    {
        if (pObj->GUID != mGUID)
            return true;
        mFound = pObj;
        return false;
    }
    FEObject *mFound = nullptr;

  private:
    uint32_t mGUID;
};

// Objects without an FE_SCRIPT_INIT script are passed over and keep their current script, time and
// flags.
class PackageInitStateCB : public FEObjectCallback
{
  public:
    bool Callback(FEObject *pObj) override
    {
        FEScript *init = pObj->FindScript(FE_SCRIPT_INIT);
        if (!init)
            return true;
        pObj->SetCurrentScript(init);
        init->CurTime = 0;
        pObj->Flags |= FF_DirtyMask;
        return true;
    }
};

// Copies the loaded handles from the requests into the objects, so it has to run after the game
// has filled the requests, and again if they change. A list box gets the whole request array,
// while groups and code lists are left alone.
class ResourceConnector : public FEObjectCallback
{
  public:
    explicit ResourceConnector(const FEPackage &package) : mPackage(package) {}
    bool Callback(FEObject *pObj) override
    {
        switch (pObj->Type)
        {
            case FE_List:
                if (auto *list = dynamic_cast<FEListBox *>(pObj))
                    list->ConnectResources(mPackage.pRequests, mPackage.NumRequests);
                return true;
            case FE_Group:
            case FE_CodeList:
                return true;
            default:
                break;
        }
        // An index past the requests (an object built in code) keeps its own values.
        if (pObj->ResourceIndex == FE_NO_RESOURCE || pObj->ResourceIndex >= mPackage.NumRequests)
            return true;
        const FEResourceRequest &request = mPackage.pRequests[pObj->ResourceIndex];
        pObj->Handle = request.Handle;
        pObj->UserParam = request.UserParam;
        return true;
    }

  private:
    const FEPackage &mPackage;
};

// Must test the same flag as MouseStateArrayVisitor, since this count sizes the array which that
// visitor fills.
class MouseStateObjectCounter : public FEObjectCallback
{
  public:
    bool Callback(FEObject *pObj) override
    {
        if (pObj->Flags & FF_MouseObject)
            ++mCount;
        return true;
    }
    int mCount = 0;
};

// Fills the entries in walk order (Builder), or refreshes their offsets (Updater).
class MouseStateArrayVisitor : public FEObjectCallback
{
  public:
    // The walk starts at the package's NumMouseObjectsCounter, so the caller has to set that to 0
    // first.
    MouseStateArrayVisitor(FEPackage &package, bool build, FEPoint (*offset)(const FEPackage &, FEObject *))
        : mPackage(package), mBuild(build), mOffset(offset)
    {
    }
    bool Callback(FEObject *pObj) override
    {
        if (!(pObj->Flags & FF_MouseObject))
            return true;
        // Objects that took the flag after the states were built have no entry.
        if (mPackage.NumMouseObjectsCounter >= mPackage.NumMouseObjects)
            return false;
        // Entries are paired with objects purely by walk order, and a refresh leaves pObject
        // alone. The flagged objects must therefore keep their order between a build and the
        // refreshes that follow; after a change, build the list again.
        FEObjectMouseState &state = mPackage.MouseObjectStates[mPackage.NumMouseObjectsCounter++];
        state.Offset = mOffset(mPackage, pObj);
        if (mBuild)
            state.pObject = pObj;
        return true;
    }

  private:
    FEPackage &mPackage;
    bool mBuild;
    FEPoint (*mOffset)(const FEPackage &, FEObject *);
};

// An object without a data block adds nothing.
void FEAddPos(const FEObject *object, FEPoint &offset)
{
    if (const FEObjData *data = object->GetObjData())
    {
        offset.h += data->Pos.x;
        offset.v += data->Pos.y;
    }
}

// OffsetCalculatron: from object down to the object with the hash, adding each Pos on the way.
bool FEOffsetCalculatron(FEObject *object, uint32_t hash, FEPoint &offset)
{
    if (object->NameHash == hash)
    {
        FEAddPos(object, offset);
        return true;
    }
    // The group is searched before its Pos is added, so a branch without the hash returns false
    // with the offset untouched. For a group at (10, 20) holding the target at (5, 5), the result
    // is (15, 25).
    FEGroup *group = FEAsGroup(object);
    if (!group || !group->FindChildRecursive(hash))
        return false;
    FEAddPos(group, offset);
    for (FEObject *child = group->GetFirstChild(); child; child = child->GetNext())
        if (FEOffsetCalculatron(child, hash, offset))
            return true;
    // The search above has already found the hash below this group, so the answer is true whatever
    // the loop did.
    return true;
}

// Matches by NameHash and not by pointer, so the offset belongs to the first object in walk order
// with that name. It stays (0, 0) when none is found.
FEPoint FEMouseOffsetOf(const FEPackage &package, FEObject *target)
{
    FEPoint offset{0.0f, 0.0f};
    for (FEObject *top = package.GetFirstObject(); top; top = top->GetNext())
        if (FEOffsetCalculatron(top, target->NameHash, offset))
            break;
    return offset;
}
} // namespace

FEObjectComment::~FEObjectComment()
{
    bFree(pStr);
}

// Old entries are dropped, not carried over. The trailing () sets the new ones to null, so
// GetButton gives null for a slot that is not yet filled. The buttons themselves are not deleted.
void FEButtonMap::SetCount(uint32_t NewCount)
{
    delete[] pList;
    pList = NewCount ? new FEObject *[NewCount]() : nullptr;
    Count = NewCount;
}

FEObject *FEPackage::GetFirstObject() const
{
    return static_cast<FEObject *>(Objects.GetHead());
}

// Each member goes back the way it was allocated, bFree for FEngMalloc strings and delete[] for
// arrays. No resources are unloaded here; that takes a call to Shutdown while pRequests still
// exists.
FEPackage::~FEPackage()
{
    bFree(pFilename);
    delete[] pRequests;
    delete[] pMsgTargets;
    delete[] pLibRefs;
    bFree(pResourceNames);
    delete[] MouseObjectStates;
    // The objects go before the lists of responses, comments and libraries: nothing here
    // points from those into the objects.
    Objects.Purge();
}

// Loading comes first because the connection copies handles out of the requests. Both later steps
// run even when loading failed, and a null interface counts as success.
bool FEPackage::Startup(FEGameInterface *pGameInterface)
{
    const bool loaded =
        !pGameInterface || pGameInterface->LoadResources(this, static_cast<long>(NumRequests), pRequests);
    ConnectObjectResources();
    BuildMouseObjectStateList();
    return loaded;
}

void FEPackage::Shutdown(FEGameInterface *pGameInterface)
{
    if (pGameInterface)
        pGameInterface->UnloadResources(this, static_cast<long>(NumRequests), pRequests);
}

void FEPackage::InitializePackage()
{
    PackageInitStateCB reset;
    ForAllObjects(reset);
}

// Visits a parent before its children, depth first. A false from the callback unwinds every level
// and is returned. The next link and the children are read after the callback, so a callback must
// not unlink or delete the object it is given.
bool FEPackage::ForAllObjects(FEObjectCallback &callback)
{
    for (FEObject *object = GetFirstObject(); object; object = object->GetNext())
    {
        if (!callback.Callback(object))
            return false;
        if (FEGroup *group = FEAsGroup(object))
            if (!ForAllChildren(group, callback))
                return false;
    }
    return true;
}

// pGroup itself is not visited, only what is below it.
bool FEPackage::ForAllChildren(FEGroup *pGroup, FEObjectCallback &callback)
{
    for (FEObject *child = pGroup->GetFirstChild(); child; child = child->GetNext())
    {
        if (!callback.Callback(child))
            return false;
        if (FEGroup *group = FEAsGroup(child))
            if (!ForAllChildren(group, callback))
                return false;
    }
    return true;
}

FEObject *FEPackage::FindObjectByHash(uint32_t NameHash)
{
    FEFindByHash find(NameHash);
    ForAllObjects(find);
    return find.mFound;
}

FEObject *FEPackage::FindObjectByGUID(uint32_t GUID)
{
    FEFindByGUID find(GUID);
    ForAllObjects(find);
    return find.mFound;
}

FEMessageResponse *FEPackage::FindResponse(uint32_t msg) const
{
    for (auto *response = static_cast<FEMessageResponse *>(Responses.GetHead()); response;
         response = response->GetNext())
        if (response->MsgID == msg)
            return response;
    return nullptr;
}

// Each change is told twice: to the button itself, and to the sound target with the button as
// sender. The old button's messages are queued before the new one's, and choosing the current
// button again sends both pairs. Before the first Update pEnginePtr is null, so the focus moves
// silently.
void FEPackage::SetCurrentButton(FEObject *pNewButton, bool bSendMsgs)
{
    if (bSendMsgs && pEnginePtr)
    {
        FEObject *sound = FEMsgTargetObject(FE_MSG_TARGET_SOUND);
        if (pCurrentButton)
        {
            pEnginePtr->QueueMessage(FE_MSG_BUTTON_UNHIGHLIGHT, nullptr, this, pCurrentButton, 0);
            pEnginePtr->QueueMessage(FE_MSG_BUTTON_UNHIGHLIGHT, pCurrentButton, this, sound, 0);
        }
        if (pNewButton)
        {
            pEnginePtr->QueueMessage(FE_MSG_BUTTON_HIGHLIGHT, nullptr, this, pNewButton, 0);
            pEnginePtr->QueueMessage(FE_MSG_BUTTON_HIGHLIGHT, pNewButton, this, sound, 0);
        }
    }
    pCurrentButton = pNewButton;
}

// The old name is freed before the new one is copied, so pNewName must not point into pFilename.
void FEPackage::SetFilename(const char *pNewName)
{
    bFree(pFilename);
    pFilename = FEngStrDup(pNewName);
}

// Keeps the leading entries: going from 3 to 5 copies three and leaves two at their defaults, and
// going to 2 drops the last. The array is reallocated even for an equal count, so pointers from
// FindLibraryReference do not survive this call.
void FEPackage::SetNumLibraryRefs(uint32_t NewCount)
{
    FELibraryRef *refs = NewCount ? new FELibraryRef[NewCount] : nullptr;
    for (uint32_t i = 0; i < NewCount && i < NumLibRefs; ++i)
        refs[i] = pLibRefs[i];
    delete[] pLibRefs;
    pLibRefs = refs;
    NumLibRefs = NewCount;
}

FELibraryRef *FEPackage::FindLibraryReference(uint32_t ObjGUID) const
{
    for (uint32_t i = 0; i < NumLibRefs; ++i)
        if (pLibRefs[i].ObjGUID == ObjGUID)
            return &pLibRefs[i];
    return nullptr;
}

FEMsgTargetList *FEPackage::GetMessageTargets(uint32_t MsgID) const
{
    for (uint32_t i = 0; i < NumMsgTargets; ++i)
        if (pMsgTargets[i].MsgID == MsgID)
            return &pMsgTargets[i];
    return nullptr;
}

void FEPackage::ConnectObjectResources()
{
    ResourceConnector connect(*this);
    ForAllObjects(connect);
}

// One walk counts and a second fills. The old array is dropped first, so a package without mouse
// objects ends with a null array and a count of 0.
void FEPackage::BuildMouseObjectStateList()
{
    delete[] MouseObjectStates;
    MouseObjectStates = nullptr;
    NumMouseObjects = 0;
    MouseStateObjectCounter counter;
    ForAllObjects(counter);
    if (counter.mCount == 0)
        return;
    MouseObjectStates = new FEObjectMouseState[counter.mCount];
    // Set before the filling walk, because the visitor stops as soon as its counter reaches this
    // number.
    NumMouseObjects = counter.mCount;
    NumMouseObjectsCounter = 0;
    MouseStateArrayVisitor builder(*this, true, &FEMouseOffsetOf);
    ForAllObjects(builder);
}

void FEPackage::UpdateMouseObjectOffsets()
{
    NumMouseObjectsCounter = 0;
    MouseStateArrayVisitor updater(*this, false, &FEMouseOffsetOf);
    ForAllObjects(updater);
}

// ---- the per-frame update ----

void FEPackage::Update(FEMessageQueue *pEngine, long tDeltaTicks)
{
    // Stored before any object is stepped, since AdvanceScript and SetCurrentButton send their
    // messages through it.
    pEnginePtr = pEngine;
    iTickIncrement = static_cast<int>(tDeltaTicks);
    for (FEObject *object = GetFirstObject(); object; object = object->GetNext())
        UpdateObject(object, tDeltaTicks);
    // Comes after all objects have moved, so the offsets match this frame's positions.
    if (NumMouseObjects > 0)
        UpdateMouseObjectOffsets();
}

// A bit set in uHoldDirtyFlags drops out of the mask: with 0xFFFFFFFF the flags stay as they are,
// with 0 all the requested bits are cleared.
void FEPackage::ClearDirty(FEObject *pObject, uint32_t bits) const
{
    pObject->Flags &= ~(bits & ~uHoldDirtyFlags);
}

void FEPackage::UpdateObject(FEObject *pObject, long tDeltaTicks)
{
    // Without a current script the object's children are not updated either.
    if (!pObject->pCurrentScript)
        return;
    // FF_Dirty is dropped here, at the start of the next update, and not at the end of this one.
    // With nothing held, a change flagged FF_DirtyCode on a parked object loses that bit below but
    // keeps FF_Dirty until the following update, so a render in between still sees it.
    if (pObject->Flags & kFEScriptDirtyBits)
        pObject->Flags |= FF_Dirty;
    else
        ClearDirty(pObject, FF_Dirty);

    const bool parked = AdvanceScript(pObject, tDeltaTicks);

    if (FEGroup *group = FEAsGroup(pObject))
    {
        // Children are stepped before the group's bits are passed down; the other way round, a
        // child's own update could clear what it had just been given.
        for (FEObject *child = group->GetFirstChild(); child; child = child->GetNext())
            UpdateObject(child, tDeltaTicks);
        // A moved group draws its children again.
        for (FEObject *child = group->GetFirstChild(); child; child = child->GetNext())
            child->Flags |= pObject->Flags & FF_DirtyMask;
    }
    else if (pObject->Type == FE_List)
    {
        if (FEListBox *list = dynamic_cast<FEListBox *>(pObject))
            list->Update(tDeltaTicks);
    }
    else if (pObject->Type == FE_CodeList)
    {
        if (FECodeListBox *list = dynamic_cast<FECodeListBox *>(pObject))
            list->Update(tDeltaTicks);
    }
    else if (pObject->Type == FE_Movie && bExecuting)
    {
        if (FEMovie *movie = dynamic_cast<FEMovie *>(pObject))
            movie->CurTime += static_cast<uint32_t>(tDeltaTicks);
    }

    // AdvanceScript skips the tracks of a parked script, and with them the usual clearing of these
    // bits, so it is done here. FF_DirtyCode must still be intact for this test, which is why it
    // is cleared afterwards.
    if (bExecuting && parked && !(pObject->Flags & FF_DirtyCode))
        ClearDirty(pObject, FF_DirtyTransform | FF_DirtyColor);
    ClearDirty(pObject, FF_DirtyCode);
    if (pObject->Flags & kFEScriptDirtyBits)
        pObject->Flags |= FF_Dirty;
}

// Length + 1 marks a script parked at its end. With Length 100, a step of 10 from 95 issues the
// events from 95 to 100, stores 101 and returns false; the next step starts at 101, issues
// nothing, stores 101 again and returns true.
bool FEPackage::AdvanceScript(FEObject *pObject, long tDeltaTicks)
{
    FEScript *script = pObject->pCurrentScript;
    const long from = script->CurTime;
    const long length = script->Length;
    const bool parkedBefore = from == length + 1;
    long now = from + tDeltaTicks;
    // A negative step can rewind only as far as the start.
    if (now < 0)
        now = 0;
    script->CurTime = static_cast<int>(now);

    if (now >= length)
    {
        if (!bExecuting)
        {
            // The time keeps growing.
        }
        else if (FEScript *chain = script->pChainTo)
        {
            // The old script's tracks are written once more at the time past its end before the
            // object leaves it. With a length of 100, a step of 25 from 90 reaches 115: the old
            // script issues 90 to 100 and is rewound to 0, and the chained one starts at 15 after
            // issuing its events from 0 up to but not including 15.
            UpdateObjectTracks(pObject, script);
            const long over = now - length;
            script->CurTime = 0;
            IssueScriptMessages(pEnginePtr, pObject, script, from, length);
            pObject->SetCurrentScript(chain);
            chain->CurTime = static_cast<int>(over);
            IssueScriptMessages(pEnginePtr, pObject, chain, 0, over);
        }
        else
        {
            switch (script->GetPlayAction())
            {
                case AT_Loop:
                    // The modulo needs a length above 0; an empty loop just rests at 0. With a
                    // length of 100, 115 wraps to 15, and the events of the tail and of the new
                    // start are issued separately.
                    if (length > 0)
                    {
                        IssueScriptMessages(pEnginePtr, pObject, script, from, length);
                        script->CurTime = static_cast<int>(now % length);
                        IssueScriptMessages(pEnginePtr, pObject, script, 0, script->CurTime);
                        pObject->SetupMoveToTracks();
                    }
                    else
                    {
                        script->CurTime = 0;
                    }
                    break;
                // Time covers there and back before it wraps: with a length of 100, 130 is kept
                // and 230 becomes 30.
                case AT_PingPong:
                    // The way back (length to 2 length - 1) issues no events.
                    script->CurTime = length > 0 ? static_cast<int>(now % (2 * length)) : 0;
                    break;
                default:
                    IssueScriptMessages(pEnginePtr, pObject, script, from, length);
                    script->CurTime = static_cast<int>(length + 1);
                    break;
            }
        }
    }
    else if (bExecuting && script->Events.Count > 0)
    {
        // Time is below the length here, so now < from means a negative step. For other play
        // actions IssueScriptMessages rejects such a backward range.
        if (script->GetPlayAction() == AT_Loop && now < from)
        {
            IssueScriptMessages(pEnginePtr, pObject, script, from, length);
            IssueScriptMessages(pEnginePtr, pObject, script, 0, now);
        }
        else
        {
            IssueScriptMessages(pEnginePtr, pObject, script, from, now);
        }
    }

    // Read again because chaining may have replaced the script. The length above belongs to the
    // old one, so a parked result also requires that the script is unchanged.
    FEScript *current = pObject->pCurrentScript;
    const bool parked = parkedBefore && current == script && current->CurTime == length + 1;
    // A parked script wrote its end values on the step that parked it, so its tracks are evaluated
    // again only when FF_DirtyCode is set.
    if (!(bExecuting && parked && !(pObject->Flags & FF_DirtyCode)))
        UpdateObjectTracks(pObject, current);
    return parked;
}

// Issues the events from tFrom up to but not including tTo, so consecutive steps do not repeat one
// on the border. The script's end is the exception, as no later step would cover it: 95 to 100
// with Length 100 includes an event at 100. Without an engine the events are passed over.
void FEPackage::IssueScriptMessages(FEMessageQueue *pEngine, FEObject *pObjPtr, FEScript *pScript, long tFrom, long tTo)
{
    if (!pEngine || !pScript || tTo < tFrom)
        return;
    // Events at exactly the end fire too.
    if (tTo == pScript->Length)
        tTo = pScript->Length + 1L;
    const FEEventList &events = pScript->Events;
    for (long i = 0; i < events.Count; ++i)
    {
        const FEEvent &event = events.pEvent[i];
        if (event.tTime < static_cast<uint32_t>(tFrom))
            continue;
        // Stopping here relies on the events being in ascending time order.
        if (event.tTime >= static_cast<uint32_t>(tTo))
            break;
        // Going through int32_t keeps the sign when widening to pointer size: 0xFFFFFFFF becomes
        // -1 on a 64-bit host, not 4294967295.
        const intptr_t target = static_cast<int32_t>(event.Target);
        switch (target)
        {
            case FE_MSG_TARGET_ALL_PACKAGES:
                // The focus message is acted on at once instead of being queued. The focus goes to
                // the object with GUID 0, or to none if there is no such object.
                if (event.EventID == FE_MSG_SET_CURRENT_BUTTON)
                    SetCurrentButton(FindObjectByGUID(0), true);
                else
                    pEngine->QueueMessage(event.EventID, pObjPtr, this, nullptr, 0);
                break;
            case FE_MSG_TARGET_GAME:
                pEngine->SendMessageToGame(event.EventID, pObjPtr, this, 0);
                break;
            case FE_MSG_TARGET_PACKAGE:
            case FE_MSG_TARGET_SOUND:
            case FE_MSG_TARGET_INPUT_SWITCH:
                pEngine->QueueMessage(event.EventID, pObjPtr, this, FEMsgTargetObject(target), 0);
                break;
            default:
            {
                // No object with the GUID: a null target, which reaches every package.
                FEObject *object = FindObjectByGUID(event.Target);
                // An unknown GUID gives null here, which clears the focus.
                if (event.EventID == FE_MSG_SET_CURRENT_BUTTON)
                    SetCurrentButton(object, true);
                else
                    pEngine->QueueMessage(event.EventID, pObjPtr, this, object, 0);
                break;
            }
        }
    }
}

void FEPackage::EvaluateTrack(FEObject *pObject, FEKeyTrack &track, long tTime, bool fast)
{
    // A track never writes past the object's data block.
    if (!pObject->pData || !track.FitsData(pObject->DataSize))
        return;
    // LongOffset counts 4-byte units, so an offset of 3 writes from byte 12.
    void *out = pObject->pData + track.LongOffset * 4;
    if (fast)
        FEKeyInterpFast(&track, tTime, out);
    else
        FEKeyInterp(&track, tTime, out);
}

// The colour track goes first because the alpha it writes decides whether the other tracks are
// worth evaluating. Track 0 counts as colour only if it writes at offset 0 of the data block.
void FEPackage::UpdateObjectTracks(FEObject *pObject, FEScript *pScript)
{
    if (!pScript)
        return;
    const long t = pScript->CurTime;
    FEKeyTrack *colour =
        pScript->TrackCount > 0 && pScript->pTracks[0].LongOffset == 0 ? &pScript->pTracks[0] : nullptr;
    if (bExecuting)
    {
        if (colour && !colour->IsSettled())
            pObject->Flags |= FF_DirtyColor;
        else
            ClearDirty(pObject, FF_DirtyColor);
    }
    // Evaluated even while the object is invisible; otherwise a fade-in could not bring the alpha
    // back up from 0.
    if (colour)
        EvaluateTrack(pObject, *colour, t, bExecuting);

    const FEObjData *data = pObject->GetObjData();
    // An object without a data block counts as visible.
    const bool visible = !data || data->Col.a != 0;
    bool allSettled = true;
    if (visible)
    {
        for (uint32_t i = 0; i < pScript->TrackCount; ++i)
        {
            FEKeyTrack &track = pScript->pTracks[i];
            // A track that does not fit the data block is not evaluated, so it must not keep the
            // object dirty.
            if (pObject->pData && track.FitsData(pObject->DataSize) && !track.IsSettled())
                allSettled = false;
            EvaluateTrack(pObject, track, t, bExecuting);
        }
    }
    if (bExecuting)
    {
        // An invisible object has no transform change to show, even if its tracks are still
        // running.
        if (allSettled || !visible)
            ClearDirty(pObject, FF_DirtyTransform);
        else
            pObject->Flags |= FF_DirtyTransform;
    }
    if (pObject->Flags & kFEScriptDirtyBits)
        pObject->Flags |= FF_Dirty;
}

// ---- the package list ----

void FEPackageList::AddPackage(FEPackage *pPack)
{
    // Searches from the tail: adding priority 2 to 1, 2, 2, 5 stops at the second 2. The result is
    // null when the list is empty or all its packages rank higher. Priority is read only here, so
    // a package whose priority changes has to be removed and added again.
    FEPackage *after = GetLastPackage();
    while (after && after->Priority > pPack->Priority)
        after = after->GetPrev();
    Packages.AddNode(after, pPack);
}

// The node is unlinked only after the walk has found it, so a package that is not in this list is
// left alone and gives false.
bool FEPackageList::RemovePackage(FEPackage *pPack)
{
    for (FEPackage *package = GetFirstPackage(); package; package = package->GetNext())
    {
        if (package == pPack)
        {
            Packages.RemNode(pPack);
            return true;
        }
    }
    return false;
}

// Lets a package go without leaving its children pointing at it; a null replacement makes them
// parentless. A null from would match every package that has no parent.
void FEPackageList::ReplaceParentLinks(const FEPackage *from, const FEPackage *to)
{
    for (FEPackage *package = GetFirstPackage(); package; package = package->GetNext())
        if (package->pParentPackage == from)
            package->pParentPackage = const_cast<FEPackage *>(to);
}
