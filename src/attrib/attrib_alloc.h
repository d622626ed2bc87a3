#pragma once
// The attribute allocator: every allocation of the attribute runtime (database, classes,
// collections, node and collection tables, layout blocks, array values, vaults) goes through the
// one current IAttribAllocator, and every free passes back the size it allocated, so that the
// runtime's memory is counted and whole vaults can be loaded into memory of their own by swapping
// the allocator around a load. Blocks come zero-filled. Main thread only.
#include <cstdint>

class IAttribAllocator
{
  public:
    virtual void *Allocate(unsigned int bytes, const char *name) = 0;
    virtual void Free(void *pointer, unsigned int bytes, const char *name) = 0;

  protected:
    ~IAttribAllocator() = default;
};

// Zero-filled blocks of the small-object allocator, freed with their size.
class DefaultAttribAllocator : public IAttribAllocator
{
  public:
    void *Allocate(unsigned int bytes, const char *name) override;
    void Free(void *pointer, unsigned int bytes, const char *name) override;
};

class AttribAlloc
{
  public:
    // A zero-filled block of bytes bytes from the current allocator; null for 0 bytes.
    static void *Allocate(unsigned int bytes, const char *name);
    // The size must be the one allocated; the allocator is not called for null or 0 bytes.
    static void Free(void *pointer, unsigned int bytes, const char *name);
    // Runs the garbage pass first, so every queued object goes back to the allocator that made
    // it, then installs allocator and returns the previous one. Callers restore the previous one
    // after the matching unload, in the same nesting.
    static IAttribAllocator *OverrideAllocator(IAttribAllocator *allocator);

    static IAttribAllocator *mAllocator;
};

namespace Attrib
{
// Bytes the runtime holds now, and the most it has held.
extern uint32_t gCurrMemory;
extern uint32_t gPeakMemory;
// Adds (or subtracts) bytes to the current count, updates the peak; returns bytes.
unsigned int AllocationAccounting(unsigned int bytes, bool add);
} // namespace Attrib
