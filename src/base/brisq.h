#pragma once
// BRISQ: turns the tag references inside a deserialised tagged data block into pointers. Each data
// item goes to the resolver registered for its type, which checks its payload against the block
// and converts its reference words with TagReference. A reference names a data item of the same
// group (or 0xFFFFFFFF, the group itself); on relocation every non-zero reference is shifted
// instead. A damaged item, a reference to an item of the wrong type, or a name that is not a text
// item (one without a resolver) fails the whole block.
// Main thread only, during loading.
#include <cstdint>

class UData;
class UGroup;

namespace BRISQ
{
// One reference word in place.
struct TagReference
{
    uint32_t fData;

    // 0 stays 0; 0xFFFFFFFF becomes the containing group; a tag becomes the payload of the item
    // of that tag in group, or 0 when the group holds none. With a delta in progress the word is
    // shifted instead. A result outside the block fails the resolution in progress.
    void Resolve(const UGroup *group);
    // The same, for a reference that must name an item of the given type (never the group).
    void ResolveTyped(const UGroup *group, unsigned int type);

    static void Resolve(uint32_t &word, const UGroup *group) { reinterpret_cast<TagReference &>(word).Resolve(group); }
};
static_assert(sizeof(TagReference) == 4, "TagReference is one word");

typedef void (*TagResolver)(const UData *item, const UGroup *group);

struct TagResolverNode
{
    unsigned int fTag;
    TagResolver fFunc;
    bool operator<(const TagResolverNode &other) const { return fTag < other.fTag; }
};

// Resolves the references of the block of size bytes that starts at root, after
// UGroup::Deserialize with the same delta. False when any item or reference is refused.
bool ResolveTagReferences(const UGroup *root, unsigned int size, unsigned int delta);

void InitResolvers();
// Appends a resolver; the registry is sorted by InitResolvers only.
void AddUDataTagResolver(unsigned int type, TagResolver resolver);
void ResolveData(const UGroup *group, const UData *item);

// For resolvers: whether size bytes at p lie inside the payload (fSize bytes) of the item being
// resolved, 4-byte aligned. A resolver reads and writes nothing else.
bool InBlock(const void *p, unsigned long long size);
// For resolvers: refuses the block being resolved, with the reason.
void ResolveFailed(const UData *item, const char *reason);
// For resolvers: resolves a reference to text in place. False, with the word set to 0, when it
// names something other than a text item of group (one that no resolver rewrites and that holds a
// terminating zero); the caller refuses the item with its own report.
bool ResolveText(uint32_t &word, const UGroup *group);

extern unsigned int gDeltaAddress;
extern bool gHaveInitialized;
extern bool gResolversSorted;

// The resolvers of the registry.
void CollisionInstanceResolver(const UData *item, const UGroup *group);
void EventSeqEngineResolver(const UData *item, const UGroup *group);
void EventSeqSystemResolver(const UData *item, const UGroup *group);
void EventSeqStateResolver(const UData *item, const UGroup *group);
void EventSeqActionResolver(const UData *item, const UGroup *group);
void StimulusFilterResolver(const UData *item, const UGroup *group);
void EventListResolver(const UData *item, const UGroup *group);
} // namespace BRISQ
