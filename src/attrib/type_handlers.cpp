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
        if (R *record = static_cast<R *>(data))
            ((record->*kRefs).RetainCache(), ...);
        return data;
    }
    void *Clone(void *data) override
    {
        if (data == nullptr)
            return nullptr;
        return new R(*static_cast<const R *>(data));
    }
    void Clean(void *data) override
    {
        if (R *record = static_cast<R *>(data))
            ((record->*kRefs).Clean(), ...);
    }
    void Release(void *data) override { Clean(data); }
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
        return new (memory) RefSpec(*static_cast<const RefSpec *>(data));
    }
    void Clean(void *data) override
    {
        if (data)
            static_cast<const RefSpec *>(data)->Clean();
    }
    void Release(void *data) override { Clean(data); }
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
};

// The handlers by type name, in any order; the table below is laid out from them.
constexpr HandlerEntry kByName[kHandlerCount] = {
    {Gen::Hash32("Attrib::RefSpec"), &gRefSpecHandler},
    {Gen::Hash32("AICollisionReactionRecord"), &gAICollisionReactionRecordHandler},
    {Gen::Hash32("CollisionStream"), &gCollisionStreamHandler},
    {Gen::Hash32("EffectLinkageRecord"), &gEffectLinkageRecordHandler},
    {Gen::Hash32("TireEffectRecord"), &gTireEffectRecordHandler},
    {Gen::Hash32("TrafficPatternRecord"), &gTrafficPatternRecordHandler},
    {Gen::Hash32("UpgradeSpecs"), &gUpgradeSpecsHandler},
};
static_assert(kByName[0].mId == kRefSpecTypeId, "type id of Attrib::RefSpec");

// Implicit search tree: an in-order walk of entries 0, 1, 2, ... (children 2i + 1 and 2i + 2)
// visits the ids in ascending order.
struct HandlerTable
{
    unsigned int mIds[kHandlerCount];
    ITypeHandler *mHandlers[kHandlerCount];
};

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
unsigned int LaidOutCount(const Array &array, unsigned int offset, unsigned int layoutSize)
{
    unsigned int elem = array.GetElementSize() ? array.GetElementSize() : 4u;
    uint64_t room = (uint64_t(layoutSize) - offset - sizeof(Array) - array.GetPad()) / elem;
    unsigned int count = array.GetCount() < array.GetAlloc() ? array.GetCount() : array.GetAlloc();
    return count < room ? count : static_cast<unsigned int>(room);
}

template <typename Fn>
void ForEachLaidOutValue(const Class &cls, void *layout, Fn fn)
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
        if (handler == nullptr || uint64_t(def->mOffset) + head > layoutSize)
            continue;
        void *place = block + def->mOffset;
        if (!def->IsArray())
        {
            fn(handler, place);
            continue;
        }
        Array *array = static_cast<Array *>(place);
        const unsigned int count = LaidOutCount(*array, def->mOffset, layoutSize);
        for (unsigned int i = 0; i < count; ++i)
        {
            if (void *element = array->GetData(i))
                fn(handler, element);
        }
    }
}
} // namespace

const unsigned int kTypeHandlerCount = kHandlerCount;
const unsigned int *const kTypeHandlerIds = kTable.mIds;
ITypeHandler *const *const kTypeHandlers = kTable.mHandlers;

void RetainValue(ITypeHandler *handler, bool isArray, void *place)
{
    if (handler == nullptr || place == nullptr)
        return;
    if (!isArray)
    {
        handler->Retain(place);
        return;
    }
    Array *array = static_cast<Array *>(place);
    for (unsigned int i = 0; i < array->GetCount(); ++i)
    {
        if (void *element = array->GetData(i))
            handler->Retain(element);
    }
}

void ReleaseValue(ITypeHandler *handler, bool isArray, void *place)
{
    if (handler == nullptr || place == nullptr)
        return;
    if (!isArray)
    {
        handler->Release(place);
        return;
    }
    Array *array = static_cast<Array *>(place);
    for (unsigned int i = 0; i < array->GetCount(); ++i)
    {
        if (void *element = array->GetData(i))
            handler->Release(element);
    }
}

void RetainLaidOutValues(const Class &cls, void *layout)
{
    ForEachLaidOutValue(cls, layout, [](ITypeHandler *handler, void *value) { handler->Retain(value); });
}

void ReleaseLaidOutValues(const Class &cls, void *layout)
{
    ForEachLaidOutValue(cls, layout, [](ITypeHandler *handler, void *value) { handler->Release(value); });
}
} // namespace Attrib
