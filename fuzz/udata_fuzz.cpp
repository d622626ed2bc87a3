// Tagged data blocks as the sequence loader hands them on: the block is deserialised and its tag
// references resolved; a block that passes is then moved, relocated by the distance and resolved
// again, and walked and searched as its users do. Every pointer a pass stores must land inside
// the block.
#include "base/brisq.h"
#include "base/udata.h"
#include "fuzz_check.h"
#include "game_buffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "udata", what);
}

// Visits everything and checks that each array and payload lies inside [begin, end).
class Walker : public UGroup::Processor
{
  public:
    Walker(const unsigned char *begin, size_t size) : mBegin(begin), mEnd(begin + size) {}

    bool StartGroup(const UGroup *group) override
    {
        Inside(group->GroupBegin(), 16ull * (group->GroupCount() + group->DataCount()));
        group->GroupLocateTag(group->GetTag());
        group->DataLocateFirst(group->GetType(), 0, 0xFFFF);
        group->GroupLocateFirst(group->GetType(), 0xFFFFFFFFu, 0);
        group->GroupCountType(group->GetType());
        return true;
    }
    bool ProcessData(const UGroup *group, const UData *item) override
    {
        if (item->GetDataConst() != nullptr)
            Inside(item->GetDataConst(), item->GetSize());
        group->DataLocateTag(item->GetTag());
        return true;
    }

  private:
    void Inside(const void *p, unsigned long long size)
    {
        const unsigned char *at = static_cast<const unsigned char *>(p);
        Check(at >= mBegin && at <= mEnd && size <= static_cast<unsigned long long>(mEnd - at),
              "a resolved pointer leaves the block");
    }
    const unsigned char *mBegin;
    const unsigned char *mEnd;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    const unsigned int length = static_cast<unsigned int>(size);
    fuzz::GameBuffer block(data, size);
    UGroup *root = UGroup::Deserialize(block.Data(), length, true, 0);
    if (root == nullptr)
        return 0;
    Walker walk(block.Data(), size);
    root->ProcessBreadthFirst(walk);
    if (!BRISQ::ResolveTagReferences(root, length, 0))
        return 0;

    // Moved: every pointer shifts by the distance, and references are shifted, not looked up.
    fuzz::GameBuffer moved(block.Data(), size);
    unsigned int delta = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(moved.Data()) -
                                                   reinterpret_cast<uintptr_t>(block.Data()));
    memset(block.Data(), 0xEE, size);
    UGroup *movedRoot = UGroup::Deserialize(moved.Data(), length, true, delta);
    Check(movedRoot != nullptr, "a resolved block was refused after its move");
    Walker walkMoved(moved.Data(), size);
    movedRoot->ProcessBreadthFirst(walkMoved);
    Check(BRISQ::ResolveTagReferences(movedRoot, length, delta),
          "a resolved block's references were refused after its move");
    return 0;
}
