/*
 * Keeps collection references balanced when attribute values that embed RefSpecs are copied,
 * dropped or loaded. A compile-time table maps type ids to handler singletons, and the layout
 * functions at the end walk a class's definitions, take the handler from the database's type
 * description and pass each value to ApplyHandler. That function handles a single value or steps
 * through an array, and ApplyOne picks the operation. The handlers leave the counting to RefSpec,
 * which checks its cached pointer against the database before touching a reference. Forgetting is
 * the exception: it clears the cached pointer with no check and no release.
 */
#include "attrib/type_handlers.h"

#include "attrib/attrib_alloc.h"
#include "attrib/attrib_class_schema.h"
#include "attrib/database.h"
#include "attrib/hash_map.h"
#include "attrib/refspec.h"

#include <cstddef>
#include <new>

namespace Attrib
{
namespace
{
// A record type R whose collection references are the RefSpec members kRefs. Records are
// allocated by Clone through the global allocation and never freed by the runtime.
template <typename R, RefSpec R::*...kRefs>
class RecordTypeHandler final : public ITypeHandler
{
  public:
    void *Retain(void *data) override
    {
        // The fold makes one call per member in kRefs, so an EffectLinkageRecord retains mSurface
        // and then mEffect. A reference whose cache is empty adds nothing.
        if (R *record = static_cast<R *>(data))
            ((record->*kRefs).RetainCache(), ...);
        return data;
    }
    void *Clone(void *data) override
    {
        if (data == nullptr)
            return nullptr;
        // The record's implicit copy constructor runs RefSpec's, so the new record already holds
        // its own references and must not be retained again.
        return new R(*static_cast<const R *>(data));
    }
    void Clean(void *data) override
    {
        // Only the cached pointers are dropped. The keys stay, so a later GetCollection can
        // resolve and cache the collection again.
        if (R *record = static_cast<R *>(data))
            ((record->*kRefs).Clean(), ...);
    }
    // The storage is not freed here: values may sit inside a layout block or an array.
    void Release(void *data) override { Clean(data); }
    // Does not test for null, unlike the virtual operations; ApplyHandler filters null out before
    // it gets here.
    static void Forget(void *data) { ((static_cast<R *>(data)->*kRefs).ForgetCache(), ...); }
};

class Attrib_RefSpec_TypeHandler final : public ITypeHandler
{
  public:
    void *Retain(void *data) override
    {
        if (data)
            static_cast<const RefSpec *>(data)->RetainCache();
        return data;
    }
    // The copy comes from the attribute allocator, unlike the other records' copies.
    void *Clone(void *data) override
    {
        if (data == nullptr)
            return nullptr;
        void *memory = AttribAlloc::Allocate(sizeof(RefSpec), nullptr);
        // Placement new runs the copy constructor, which takes the copy's own reference; a plain
        // memory copy would leave two owners sharing one.
        return new (memory) RefSpec(*static_cast<const RefSpec *>(data));
    }
    void Clean(void *data) override
    {
        if (data)
            static_cast<const RefSpec *>(data)->Clean();
    }
    void Release(void *data) override { Clean(data); }
    static void Forget(void *data) { static_cast<RefSpec *>(data)->ForgetCache(); }
};

using AICollisionReactionRecord_TypeHandler =
    RecordTypeHandler<AICollisionReactionRecord, &AICollisionReactionRecord::Reaction>;
using CollisionStream_TypeHandler = RecordTypeHandler<CollisionStream, &CollisionStream::StreamMoment>;
using EffectLinkageRecord_TypeHandler =
    RecordTypeHandler<EffectLinkageRecord, &EffectLinkageRecord::mSurface, &EffectLinkageRecord::mEffect>;
using TireEffectRecord_TypeHandler = RecordTypeHandler<TireEffectRecord, &TireEffectRecord::mEmitter>;
using TrafficPatternRecord_TypeHandler = RecordTypeHandler<TrafficPatternRecord, &TrafficPatternRecord::Vehicle>;
using UpgradeSpecs_TypeHandler = RecordTypeHandler<UpgradeSpecs, &UpgradeSpecs::Item>;

Attrib_RefSpec_TypeHandler gRefSpecHandler;
AICollisionReactionRecord_TypeHandler gAICollisionReactionRecordHandler;
CollisionStream_TypeHandler gCollisionStreamHandler;
EffectLinkageRecord_TypeHandler gEffectLinkageRecordHandler;
TireEffectRecord_TypeHandler gTireEffectRecordHandler;
TrafficPatternRecord_TypeHandler gTrafficPatternRecordHandler;
UpgradeSpecs_TypeHandler gUpgradeSpecsHandler;

constexpr unsigned int kHandlerCount = 7;

struct HandlerEntry
{
    unsigned int mId;
    ITypeHandler *mHandler;
    void (*mForget)(void *); // clears the value's cache words without releasing them
    unsigned int mSize;      // of the value type
};

// The handlers by type name, in any order; the table below is laid out from them.
constexpr HandlerEntry kByName[kHandlerCount] = {
    {Gen::Hash32("Attrib::RefSpec"), &gRefSpecHandler, &Attrib_RefSpec_TypeHandler::Forget, sizeof(RefSpec)},
    {Gen::Hash32("AICollisionReactionRecord"), &gAICollisionReactionRecordHandler,
     &AICollisionReactionRecord_TypeHandler::Forget, sizeof(AICollisionReactionRecord)},
    {Gen::Hash32("CollisionStream"), &gCollisionStreamHandler, &CollisionStream_TypeHandler::Forget,
     sizeof(CollisionStream)},
    {Gen::Hash32("EffectLinkageRecord"), &gEffectLinkageRecordHandler, &EffectLinkageRecord_TypeHandler::Forget,
     sizeof(EffectLinkageRecord)},
    {Gen::Hash32("TireEffectRecord"), &gTireEffectRecordHandler, &TireEffectRecord_TypeHandler::Forget,
     sizeof(TireEffectRecord)},
    {Gen::Hash32("TrafficPatternRecord"), &gTrafficPatternRecordHandler, &TrafficPatternRecord_TypeHandler::Forget,
     sizeof(TrafficPatternRecord)},
    {Gen::Hash32("UpgradeSpecs"), &gUpgradeSpecsHandler, &UpgradeSpecs_TypeHandler::Forget, sizeof(UpgradeSpecs)},
};
// Ties the constant in the header to the hash of the name, and so requires RefSpec to stay the
// first entry.
static_assert(kByName[0].mId == kRefSpecTypeId, "type id of Attrib::RefSpec");

// Implicit search tree: an in-order walk of entries 0, 1, 2, ... (children 2i + 1 and 2i + 2)
// visits the ids in ascending order.
struct HandlerTable
{
    unsigned int mIds[kHandlerCount];
    ITypeHandler *mHandlers[kHandlerCount];
};

// Places the sorted entries by an in-order walk; next is shared by the whole recursion and counts
// the entries already placed. With 7 entries the slots are filled in the order 3, 1, 4, 0, 5, 2,
// 6, so the smallest id lands in slot 3 and the median, sorted[3], at the root.
constexpr void FillTree(const HandlerEntry *sorted, HandlerTable &table, unsigned int &next, unsigned int i)
{
    if (i >= kHandlerCount)
        return;
    FillTree(sorted, table, next, 2 * i + 1);
    table.mIds[i] = sorted[next].mId;
    table.mHandlers[i] = sorted[next].mHandler;
    ++next;
    FillTree(sorted, table, next, 2 * i + 2);
}

constexpr HandlerTable MakeTable()
{
    HandlerEntry sorted[kHandlerCount] = {};
    for (unsigned int i = 0; i < kHandlerCount; ++i)
        sorted[i] = kByName[i];
    // Insertion sort by ascending id. FillTree relies on this order, since it never compares ids
    // itself.
    for (unsigned int i = 1; i < kHandlerCount; ++i)
    {
        for (unsigned int j = i; j > 0 && sorted[j - 1].mId > sorted[j].mId; --j)
        {
            HandlerEntry t = sorted[j];
            sorted[j] = sorted[j - 1];
            sorted[j - 1] = t;
        }
    }
    HandlerTable table = {};
    unsigned int next = 0;
    FillTree(sorted, table, next, 0);
    return table;
}

constexpr HandlerTable kTable = MakeTable();

// Elements of a laid-out array that lie inside the layout block (a count from data may exceed
// the room the class gives the array).
unsigned int LaidOutRoom(const Array &array, unsigned int offset, unsigned int layoutSize)
{
    // An element size of 0 counts as 4 bytes, which also keeps the division below defined.
    unsigned int elem = array.GetElementSize() ? array.GetElementSize() : 4u;
    // The caller has already checked that the array header fits in the block. If 40 bytes remain
    // after header and padding, 12-byte elements give a room of 3, and a capacity of 5 is cut to
    // 3.
    uint64_t room = (uint64_t(layoutSize) - offset - sizeof(Array) - array.GetPad()) / elem;
    unsigned int alloc = array.GetAlloc();
    return alloc < room ? alloc : static_cast<unsigned int>(room);
}

void ForEachLaidOutValue(const Class &cls, void *layout, HandlerOp op)
{
    if (layout == nullptr || Database::sThis == nullptr)
        return;
    unsigned char *block = static_cast<unsigned char *>(layout);
    const unsigned int layoutSize = cls.GetLayoutSize();
    for (uint32_t key = cls.GetFirstDefinition(); key != 0; key = cls.GetNextDefinition(key))
    {
        const Definition *def = cls.GetDefinition(key);
        if (def == nullptr || !def->InLayout())
            continue;
        ITypeHandler *handler = Database::sThis->GetTypeDesc(def->mType).mHandler;
        const unsigned int head = def->IsArray() ? sizeof(Array) : def->mSize;
        // The sum is made in 64 bits so that a large offset cannot wrap round and pass. In a
        // 64-byte block, a 12-byte value at offset 60 would end at 72 and is skipped. For an array
        // this covers the header alone, which must be inside the block before LaidOutRoom reads
        // it.
        if (handler == nullptr || uint64_t(def->mOffset) + head > layoutSize)
            continue;
        void *place = block + def->mOffset;
        const unsigned int room =
            def->IsArray() ? LaidOutRoom(*static_cast<const Array *>(place), def->mOffset, layoutSize) : 1;
        ApplyHandler(handler, op, def->IsArray(), place, room);
    }
}

// Forget is a static function outside the virtual interface, so it is found by the singleton's
// address. A handler that is not in kByName gives null, and forgetting then does nothing.
void (*ForgetOf(const ITypeHandler *handler))(void *)
{
    for (const HandlerEntry &entry : kByName)
    {
        if (entry.mHandler == handler)
            return entry.mForget;
    }
    return nullptr;
}

void ApplyOne(ITypeHandler *handler, HandlerOp op, void *value)
{
    switch (op)
    {
        case kHandlerRetain:
            // The returned pointer can be ignored because these handlers return the one they were
            // given.
            handler->Retain(value);
            break;
        case kHandlerClean:
            handler->Clean(value);
            break;
        case kHandlerRelease:
            handler->Release(value);
            break;
        case kHandlerForget:
            if (auto forget = ForgetOf(handler))
                forget(value);
            break;
    }
}
} // namespace

// Matches on the id alone, in table order; kRefSpecTypeId gives 12.
unsigned int HandledValueSize(unsigned int typeId)
{
    for (const HandlerEntry &entry : kByName)
    {
        if (entry.mId == typeId)
            return entry.mSize;
    }
    return 0;
}

// The two arrays run in parallel: slot i of one belongs to slot i of the other. The ids are in
// tree order, not ascending, so a search starts at slot 0 and goes to 2i + 1 for a smaller id or
// 2i + 2 for a larger one.
const unsigned int kTypeHandlerCount = kHandlerCount;
const unsigned int *const kTypeHandlerIds = kTable.mIds;
ITypeHandler *const *const kTypeHandlers = kTable.mHandlers;

void ApplyHandler(ITypeHandler *handler, HandlerOp op, bool isArray, void *place, unsigned int maxCount)
{
    if (handler == nullptr || place == nullptr)
        return;
    // maxCount plays no part for a single value.
    if (!isArray)
    {
        ApplyOne(handler, op, place);
        return;
    }
    Array *array = static_cast<Array *>(place);
    // The smaller limit wins: a stored count of 5 with a maxCount of 3 visits elements 0 to 2.
    const unsigned int count = array->GetCount() < maxCount ? array->GetCount() : maxCount;
    for (unsigned int i = 0; i < count; ++i)
    {
        if (void *element = array->GetData(i))
            ApplyOne(handler, op, element);
    }
}

// Run this once per byte copy. Without it, the original and the copy would both release the one
// reference they share; a second run would take references that nothing drops.
void RetainLaidOutValues(const Class &cls, void *layout)
{
    ForEachLaidOutValue(cls, layout, kHandlerRetain);
}

// Each cached pointer is null afterwards, so a repeated call releases nothing unless a value has
// been resolved again in between.
void ReleaseLaidOutValues(const Class &cls, void *layout)
{
    ForEachLaidOutValue(cls, layout, kHandlerRelease);
}

// This has to come before any other operation on a loaded block. A leftover word that happened to
// equal a live collection's address would pass RefSpec's check, and a reference nobody took would
// be released.
void ForgetStoredCaches(const Class &cls, void *layout)
{
    ForEachLaidOutValue(cls, layout, kHandlerForget);
}
} // namespace Attrib
