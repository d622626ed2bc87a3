/*
 * Turns the references stored in a block of UGroup data into 32-bit addresses, in place.
 * ResolveTagReferences records the block's bounds and walks its groups; ResolveData finds a
 * resolver by item type, and that resolver checks its record's sizes against the payload before
 * rewriting the words that refer to other data. The bounds, the delta and the failure flag are
 * globals, so one block must be finished before the next is started. A refusal sets gFailed rather
 * than stopping the walk, so the outcome is known only from the final result.
 */
#include "base/brisq.h"

#include "base/bprintf.h"
#include "base/bptr32.h"
#include "base/fastmem.h"
#include "base/udata.h"
#include "base/utl_vector.h"
#include "events/event_registry.h"
#include "events/query.h"
#include "main/event.h"
#include "main/event_seq_data.h"
#include "world/collision_instance.h"

#include <algorithm>
#include <cstring>

namespace BRISQ
{
// Zero means stored words are tags to look up in their group; any other value is added to each
// word.
unsigned int gDeltaAddress;
bool gHaveInitialized;
bool gResolversSorted;

namespace
{
// Storage from the small-object allocator, labelled as the containers of the system are.
template <typename T>
class STLVector : public UTL::Vector<T, 16>
{
  public:
    // Storage is released here because, once the base destructor runs, virtual calls no longer
    // reach the overrides below.
    ~STLVector() override { this->ReleaseVectorSpace(); }

  protected:
    T *AllocVectorSpace(typename UTL::Vector<T, 16>::size_type count, unsigned int) override
    {
        return static_cast<T *>(gFastMem.Alloc(count * static_cast<unsigned int>(sizeof(T)), "STL"));
    }
    void FreeVectorSpace(T *buffer, typename UTL::Vector<T, 16>::size_type count) override
    {
        gFastMem.Free(buffer, count * static_cast<unsigned int>(sizeof(T)), "STL");
    }
};

// Searched with lower_bound, so it must be sorted before the first lookup; InitResolvers does
// that.
STLVector<TagResolverNode> gDataResolverMap;

// The block being resolved, the payload of the item being resolved, and whether anything in the
// block was refused.
uintptr_t gBlockBegin;
// One past the last byte, as is gItemEnd.
uintptr_t gBlockEnd;
uintptr_t gItemBegin;
uintptr_t gItemEnd;
bool gFailed;

class BrisqResolver : public UGroup::Processor
{
  public:
    explicit BrisqResolver(unsigned int delta) : fDeltaAddress(delta) {}

    bool StartGroup(const UGroup *group) override
    {
        // Set before the items are visited, since TagReference::Resolve takes its mode from this
        // global.
        gDeltaAddress = fDeltaAddress;
        for (const UData *item = group->DataBegin(); item < group->DataEnd(); ++item)
            ResolveData(group, item);
        SkipData();
        // True even after a refusal, which is reported through gFailed instead.
        return true;
    }

    unsigned int fDeltaAddress;
};

void Fail(const char *reason, unsigned int tag)
{
    char text[9];
    UDataGroupEncodeTag(tag, (tag & 0xFFFFu) != 0x2020u, text);
    bReleasePrintf("BRISQ: block at 0x%llx refused: %s %s\n", static_cast<unsigned long long>(gBlockBegin), reason,
                   text);
    // Set even when the message above is dropped because EnableReleasePrintf is 0.
    gFailed = true;
}

// Payload of item with at least size bytes inside it, else null (and the block refused).
template <typename T>
T *Payload(const UData *item, unsigned long long size)
{
    T *data = static_cast<T *>(const_cast<void *>(item->GetDataConst()));
    if (!InBlock(data, size))
    {
        ResolveFailed(item, "payload outside the block");
        return nullptr;
    }
    return data;
}

// Gives write access to a pointer field as its raw 32-bit word, which still holds a tag or an
// unmoved address.
uint32_t &Word(const void *p)
{
    return *static_cast<uint32_t *>(const_cast<void *>(p));
}

// The data item of group whose payload starts at p, or null.
const UData *ItemAt(const UGroup *group, uintptr_t p)
{
    for (const UData *item = group->DataBegin(); item < group->DataEnd(); ++item)
        if (reinterpret_cast<uintptr_t>(item->GetDataConst()) == p)
            return item;
    return nullptr;
}

} // namespace

// Tests against the current item's payload, not the whole block, and requires 4-byte alignment.
// The end is compared before the subtraction so that it cannot wrap. With a payload from 0x1000 to
// 0x1040, 16 bytes at 0x1030 pass and 20 do not.
bool InBlock(const void *p, unsigned long long size)
{
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    return at >= gItemBegin && at <= gItemEnd && size <= gItemEnd - at && (at & 3) == 0;
}

void ResolveFailed(const UData *item, const char *reason)
{
    Fail(reason, item->GetTag());
}

// Resolves word and accepts it only if it is null or leads to the start of a text item in group;
// otherwise clears it and returns false. Once the block has failed the check is skipped, as the
// block is refused anyway.
bool ResolveText(uint32_t &word, const UGroup *group)
{
    TagReference::Resolve(word, group);
    if (word == 0 || gFailed)
        return true;
    const UData *item = ItemAt(group, word);
    const TagResolverNode key{item != nullptr ? item->GetType() : 0, nullptr};
    const TagResolverNode *resolver = std::lower_bound(gDataResolverMap.begin(), gDataResolverMap.end(), key);
    // An item type with a resolver holds records, not text. The zero byte must lie within the
    // item, so that reading the string stops inside it.
    if (item != nullptr && (resolver == gDataResolverMap.end() || resolver->fTag != key.fTag) &&
        memchr(item->GetDataConst(), 0, item->GetSize()) != nullptr)
        return true;
    word = 0;
    return false;
}

// Replaces the stored word with an address, or with 0 when the tag is not found, which does not
// refuse the block. A null reference stays null.
void TagReference::Resolve(const UGroup *group)
{
    if (fData == 0)
        return;
    uintptr_t result;
    // The sum is kept to 32 bits: word 0x120 with delta 0x80001000 gives 0x80001120.
    if (gDeltaAddress != 0)
        result = static_cast<uint32_t>(fData + gDeltaAddress);
    else if (fData == 0xFFFFFFFFu)
        result = reinterpret_cast<uintptr_t>(group);
    else
    {
        const UData *found = group->DataLocateTag(fData);
        result = found != nullptr && found != group->DataEnd() ? reinterpret_cast<uintptr_t>(found->GetDataConst()) : 0;
    }
    // The end is exclusive, so an address equal to gBlockEnd is refused; 0 is let through as null.
    if (result != 0 && (result < gBlockBegin || result >= gBlockEnd))
    {
        Fail("reference outside the block in", group->GetTag());
        result = 0;
    }
    // Going through bPtr32 stops the program on an address above 4 GB instead of cutting it short.
    bPtr32<const void> narrow(reinterpret_cast<const void *>(result));
    fData = narrow.Raw();
}

// Checks the target's type before a tag is resolved. With a delta there is no tag to look up, so
// Resolve is used directly.
void TagReference::ResolveTyped(const UGroup *group, unsigned int type)
{
    if (fData == 0 || gDeltaAddress != 0)
    {
        Resolve(group);
        return;
    }
    const UData *found = fData == 0xFFFFFFFFu ? nullptr : group->DataLocateTag(fData);
    // 0xFFFFFFFF refers to the group itself, which is no typed item, so it is refused. A missing
    // tag passes on to Resolve, which stores 0.
    if (fData == 0xFFFFFFFFu || (found != nullptr && found != group->DataEnd() && found->GetType() != type))
    {
        Fail("reference of the wrong type in", group->GetTag());
        fData = 0;
        return;
    }
    Resolve(group);
}

void InitResolvers()
{
    if (gHaveInitialized)
        return;
    gDataResolverMap.reserve(16);
    AddUDataTagResolver(0x63692020u, CollisionInstanceResolver);
    AddUDataTagResolver(kEventSeqEngineType, EventSeqEngineResolver);
    AddUDataTagResolver(kEventSeqSystemType, EventSeqSystemResolver);
    AddUDataTagResolver(kEventSeqStateType, EventSeqStateResolver);
    AddUDataTagResolver(kEventSeqActionType, EventSeqActionResolver);
    AddUDataTagResolver(kStimulusFilterType, StimulusFilterResolver);
    AddUDataTagResolver(kEventListType, EventListResolver);
    // Has to follow the last registration, because ResolveData and ResolveText use binary search.
    std::sort(gDataResolverMap.begin(), gDataResolverMap.end());
    gResolversSorted = true;
    gHaveInitialized = true;
}

void AddUDataTagResolver(unsigned int type, TagResolver resolver)
{
    unsigned int size = gDataResolverMap.size();
    // Doubles the capacity when full, 16 to 32 for example; the max lets an empty list grow to 1.
    // The new entry goes at the end, whatever its type.
    if (size == gDataResolverMap.capacity())
        gDataResolverMap.reserve(size + std::max(size, 1u));
    gDataResolverMap.push_back(TagResolverNode{type, resolver});
}

void ResolveData(const UGroup *group, const UData *item)
{
    const TagResolverNode key{item->GetType(), nullptr};
    const TagResolverNode *found = std::lower_bound(gDataResolverMap.begin(), gDataResolverMap.end(), key);
    // An item whose type has no resolver is left as it is.
    if (found == gDataResolverMap.end() || found->fTag != key.fTag)
        return;
    // A resolver reads and writes only its item's payload: the tree check keeps payloads apart.
    gItemBegin = reinterpret_cast<uintptr_t>(item->GetDataConst());
    gItemEnd = gItemBegin + item->GetSize();
    if (gItemBegin < gBlockBegin || gItemEnd > gBlockEnd)
        return ResolveFailed(item, "payload outside the block");
    found->fFunc(item, group);
    gItemBegin = gItemEnd = 0;
}

// Returns false if anything was refused; by then other words may already have been rewritten. With
// delta 0 a block can be resolved only once, since a second run would take the addresses for tags.
bool ResolveTagReferences(const UGroup *root, unsigned int size, unsigned int delta)
{
    InitResolvers();
    gBlockBegin = reinterpret_cast<uintptr_t>(root);
    gBlockEnd = gBlockBegin + size;
    gFailed = false;
    BrisqResolver resolver(delta);
    root->ProcessBreadthFirst(resolver);
    gDeltaAddress = 0;
    gBlockBegin = gBlockEnd = 0;
    return !gFailed;
}

void CollisionInstanceResolver(const UData *item, const UGroup *group)
{
    // 64ull keeps the product from wrapping: 0x04000000 records need 0x100000000 bytes, which
    // would be 0 in 32 bits.
    WCollisionInstance *records = Payload<WCollisionInstance>(item, 64ull * item->GetCount());
    for (unsigned int i = 0; records != nullptr && i < item->GetCount(); ++i)
        TagReference::Resolve(Word(&records[i].fCollisionArticle), group);
}

void EventSeqEngineResolver(const UData *item, const UGroup *group)
{
    EventSeqEngine *engine = Payload<EventSeqEngine>(item, sizeof(EventSeqEngine));
    // The fixed part is checked first because Size() is read from it; only then can the full size
    // be tested.
    if (engine == nullptr || !InBlock(engine, engine->Size()))
        return ResolveFailed(item, engine ? "systems outside the block in" : "no engine in");
    if (!ResolveText(Word(&engine->mName), group))
        return ResolveFailed(item, "name is no text item in");
    for (unsigned int i = 0; i < engine->mNumSystems; ++i)
        reinterpret_cast<TagReference &>(Word(&engine->Systems()[i])).ResolveTyped(group, kEventSeqSystemType);
}

void EventSeqSystemResolver(const UData *item, const UGroup *group)
{
    EventSeqSystem *system = Payload<EventSeqSystem>(item, sizeof(EventSeqSystem));
    if (system == nullptr || !InBlock(system, system->Size()))
        return ResolveFailed(item, "states outside the block in");
    for (unsigned int i = 0; i < system->mNumStates; ++i)
        reinterpret_cast<TagReference &>(Word(&system->States()[i])).ResolveTyped(group, kEventSeqStateType);
}

void EventSeqStateResolver(const UData *item, const UGroup *group)
{
    EventSeqState *state = Payload<EventSeqState>(item, sizeof(EventSeqState));
    if (state == nullptr || !InBlock(state, state->Size()))
        return ResolveFailed(item, "responses outside the block in");
    // The filter and each response's action sequence must be items of their own types in this
    // group.
    reinterpret_cast<TagReference &>(Word(&state->mFilter)).ResolveTyped(group, kStimulusFilterType);
    for (unsigned int i = 0; i < state->mNumStimuli; ++i)
        reinterpret_cast<TagReference &>(Word(&state->Responses()[i].mActionSeq))
            .ResolveTyped(group, kEventSeqActionType);
}

void EventSeqActionResolver(const UData *item, const UGroup *group)
{
    EventSeqAction *action = Payload<EventSeqAction>(item, sizeof(EventSeqAction));
    if (action == nullptr || !InBlock(action, action->Size()))
        return ResolveFailed(item, "event lists outside the block in");
    // The lists for tags and for times lie in one array: 2 tags and 3 times give 5 references.
    unsigned int lists = action->mNumTags + action->mNumTimes;
    for (unsigned int i = 0; i < lists; ++i)
        reinterpret_cast<TagReference &>(Word(&action->Lists()[i])).ResolveTyped(group, kEventListType);
}

void StimulusFilterResolver(const UData *item, const UGroup *group)
{
    StimulusFilter *filter = Payload<StimulusFilter>(item, sizeof(StimulusFilter));
    // Payload has already reported the refusal.
    if (filter == nullptr)
        return;
    // The order matters: the expression's fixed part must fit before its Size() is read, and that
    // size must stay within mExpressionSize.
    if (!InBlock(filter, filter->HeaderSize() + sizeof(Expression)) || filter->mExpressionSize < sizeof(Expression) ||
        !InBlock(filter, filter->HeaderSize() + filter->mExpressionSize) ||
        filter->GetExpression()->Size() > filter->mExpressionSize)
        return ResolveFailed(item, "expression outside its filter in");
    const uintptr_t staticData = reinterpret_cast<uintptr_t>(filter->StaticData());
    for (unsigned int i = 0; i < filter->mNumQueries; ++i)
    {
        const QueryDesc &query = filter->Queries()[i];
        if (query.mQueryName == 0)
            continue;
        const void *data = reinterpret_cast<const void *>(staticData + query.mDataOffset);
        // The offset is tested against the bytes left, then InBlock asks for one word. With 0x40
        // bytes left, offset 0x40 passes the first test and fails the second.
        if (query.mDataOffset > gItemEnd - staticData || !InBlock(data, 4))
            return ResolveFailed(item, "query data outside the block in");
        Query::ResolveStaticData(data, group);
    }
}

void EventListResolver(const UData *item, const UGroup *group)
{
    EventList *list = Payload<EventList>(item, sizeof(EventList));
    if (list == nullptr || !InBlock(list, sizeof(EventList) + 16ull * list->fNumEvents))
        return ResolveFailed(item, "events outside the block in");
    // Event data lies behind the entries, so resolving one event's references cannot change an
    // entry already checked.
    const uintptr_t entriesEnd = reinterpret_cast<uintptr_t>(list->GetEntry(list->fNumEvents));
    for (unsigned int i = 0; i < list->fNumEvents; ++i)
    {
        const EventStaticData *entry = list->GetEntry(i);
        const uintptr_t at = reinterpret_cast<uintptr_t>(entry);
        // The offset counts from the entry itself, not from the list. With two 16-byte entries,
        // the lowest offset accepted is 32 for the first and 16 for the second.
        const unsigned char *data = reinterpret_cast<const unsigned char *>(entry) + entry->fDataOffset;
        // All of the event's data, and at least its id, for the class's resolve function to read.
        const unsigned long long size = entry->fEventSize > 4 ? entry->fEventSize : 4;
        if (entry->fDataOffset > gItemEnd - at || at + entry->fDataOffset < entriesEnd || !InBlock(data, size))
            return ResolveFailed(item, "event data outside its list in");
        // Firing makes the event from its class's whole static data, whether or not the class has
        // references to resolve: a record shorter than that is refused (a size it holds lies inside
        // the list, checked above).
        // A class whose record holds a pointer that only code gives (a message, a tuning, a
        // scheduler entry) is made by code: a loaded record of it would hand out a file's word as
        // an address.
        const unsigned int classSize = RegisterEvent::StaticDataSize(entry->fEventID);
        const bool codeOnly = RegisterEvent::IsCodeOnly(entry->fEventID);
        if (entry->fEventSize < classSize || codeOnly)
        {
            char reason[112];
            bSNPrintf(reason, static_cast<int>(sizeof(reason)), "%s data at byte %u %s %u bytes, in",
                      RegisterEvent::GetEventName(entry->fEventID),
                      static_cast<unsigned int>(reinterpret_cast<uintptr_t>(data) - gItemBegin),
                      codeOnly ? "made by code only, its" : "shorter than its", classSize);
            // Ends the list at the first bad event, leaving later entries unresolved.
            return ResolveFailed(item, reason);
        }
        ResolveEventCallback resolve = RegisterEvent::ResolveEvent(entry->fEventID);
        // A class without references has no callback, but its record has still passed the checks
        // above.
        if (resolve != nullptr)
            resolve(const_cast<unsigned char *>(data), group);
    }
}
} // namespace BRISQ
