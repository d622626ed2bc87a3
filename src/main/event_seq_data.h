#pragma once
// The event sequencer's compiled records, used in place inside a tagged data block. Every word is
// 32-bit in the processor's byte order; the reference words hold tags until the block's tag
// references are resolved and pointers (bPtr32) afterwards. The variable parts follow each header
// at once; the accessors below find them.
#include "base/bptr32.h"
#include "base/expression.h"

#include <cstdint>

namespace BRISQ
{
struct EventList;
struct EventSeqAction;
struct EventSeqState;
struct EventSeqSystem;
struct StimulusFilter;

// Data types of the sequencer's records (indexed tags with two spaces for the index).
constexpr unsigned int kEventSeqEngineType = 0x65452020u; // "eE"
constexpr unsigned int kEventSeqSystemType = 0x65532020u; // "eS"
constexpr unsigned int kEventSeqStateType = 0x65542020u;  // "eT"
constexpr unsigned int kEventSeqActionType = 0x65412020u; // "eA"
constexpr unsigned int kStimulusFilterType = 0x73662020u; // "sf"
constexpr unsigned int kEventListType = 0x656C2020u;      // "el"

// mName, mNumSystems, then mNumSystems ascending system ids, then as many system references.
struct EventSeqEngine
{
    bPtr32<const char> mName;
    uint32_t mNumSystems;

    const uint32_t *SystemIDs() const { return reinterpret_cast<const uint32_t *>(this + 1); }
    const bPtr32<const EventSeqSystem> *Systems() const
    {
        return reinterpret_cast<const bPtr32<const EventSeqSystem> *>(SystemIDs() + mNumSystems);
    }
    unsigned long long Size() const { return sizeof(*this) + 8ull * mNumSystems; }
};
static_assert(sizeof(EventSeqEngine) == 8, "EventSeqEngine header is 8 bytes");

struct EventSeqSystem
{
    uint32_t mInitialState;
    uint32_t mDefaultState;
    uint32_t mNumStates;

    const uint32_t *StateIDs() const { return reinterpret_cast<const uint32_t *>(this + 1); }
    const bPtr32<const EventSeqState> *States() const
    {
        return reinterpret_cast<const bPtr32<const EventSeqState> *>(StateIDs() + mNumStates);
    }
    unsigned long long Size() const { return sizeof(*this) + 8ull * mNumStates; }
};
static_assert(sizeof(EventSeqSystem) == 12, "EventSeqSystem header is 12 bytes");

struct EventSeqResponse
{
    uint32_t mEndState;
    bPtr32<const EventSeqAction> mActionSeq;
};
static_assert(sizeof(EventSeqResponse) == 8, "EventSeqResponse is 8 bytes");

struct EventSeqState
{
    uint32_t mNumStimuli;
    bPtr32<const StimulusFilter> mFilter;

    const uint32_t *Keys() const { return reinterpret_cast<const uint32_t *>(this + 1); }
    const EventSeqResponse *Responses() const
    {
        return reinterpret_cast<const EventSeqResponse *>(Keys() + mNumStimuli);
    }
    unsigned long long Size() const { return sizeof(*this) + 12ull * mNumStimuli; }
};
static_assert(sizeof(EventSeqState) == 8, "EventSeqState header is 8 bytes");

struct EventSeqAction
{
    uint32_t mName;
    uint32_t mNumTags;
    uint32_t mNumTimes;
    float mDuration; // seconds; negative: endless

    const uint32_t *Tags() const { return reinterpret_cast<const uint32_t *>(this + 1); }
    const float *Times() const { return reinterpret_cast<const float *>(Tags() + mNumTags); }
    // One list per tag, then one per time.
    const bPtr32<const EventList> *Lists() const
    {
        return reinterpret_cast<const bPtr32<const EventList> *>(Times() + mNumTimes);
    }
    unsigned long long Size() const
    {
        return sizeof(*this) + 8ull * (static_cast<unsigned long long>(mNumTags) + mNumTimes);
    }
};
static_assert(sizeof(EventSeqAction) == 16, "EventSeqAction header is 16 bytes");

struct QueryDesc
{
    uint32_t mQueryName;
    uint32_t mInputName;
    uint32_t mIndex;
    uint32_t mCount;
    uint32_t mDataOffset; // from the start of the static-data area
};
static_assert(sizeof(QueryDesc) == 20, "QueryDesc is 20 bytes");

// The query descriptions (an implicit search tree by mInputName), the expression, then the
// queries' static data.
struct StimulusFilter
{
    uint32_t mNumQueries;
    uint32_t mNumInputs;
    uint32_t mExpressionSize;
    uint32_t mPad;

    const QueryDesc *Queries() const { return reinterpret_cast<const QueryDesc *>(this + 1); }
    const Expression *GetExpression() const { return reinterpret_cast<const Expression *>(Queries() + mNumQueries); }
    const unsigned char *StaticData() const
    {
        return reinterpret_cast<const unsigned char *>(GetExpression()) + mExpressionSize;
    }
    unsigned long long HeaderSize() const { return sizeof(*this) + 20ull * mNumQueries; }
};
static_assert(sizeof(StimulusFilter) == 16, "StimulusFilter header is 16 bytes");
} // namespace BRISQ
