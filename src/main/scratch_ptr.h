#pragma once
// ScratchPtr<T, NumSlots>: a handle on one record of T in a fixed store, for the physics bodies'
// per-step scratch state. Each instantiation owns a static buffer of NumSlots records and an array
// of slot pointers (null = free); a ScratchPtr takes the lowest free slot and constructs a T
// there, and frees the slot when it dies. Nothing is allocated. When every slot is taken the
// handle has no record (operator bool is false) and the exhaustion is reported; users must not
// dereference such a handle. Main thread only.
#include "base/bprintf.h"

#include <new>

// The stores of the two scratch records and their record sizes on the console.
constexpr int RIGID_BODY_NUM_SCRATCH_SLOTS = 64;        // RigidBody::Volatile, 176 bytes
constexpr int SIMPLE_RIGID_BODY_NUM_SCRATCH_SLOTS = 96; // SimpleRigidBody::Volatile, 64 bytes

template <typename T, int NumSlots>
class ScratchPtr
{
  public:
    ScratchPtr() : mRef(_Alloc())
    {
        if (mRef)
            new (*mRef) T();
        else
            bReleasePrintf("ScratchPtr: all %d slots of %d-byte records are taken\n", NumSlots,
                           static_cast<int>(sizeof(T)));
    }
    ~ScratchPtr()
    {
        if (!mRef)
            return;
        (*mRef)->~T();
        *mRef = nullptr;
    }
    ScratchPtr(const ScratchPtr &) = delete;
    ScratchPtr &operator=(const ScratchPtr &) = delete;

    // Takes the lowest free slot and points it at its record: the slot's address, or null.
    static T **_Alloc()
    {
        for (int i = 0; i < NumSlots; ++i)
        {
            if (!sSlots[i])
            {
                sSlots[i] = reinterpret_cast<T *>(sBuffer + i * sizeof(T));
                return &sSlots[i];
            }
        }
        return nullptr;
    }
    // A scratch workspace is not kept: both do nothing.
    static void Push(void *) {}
    static void Pop() {}

    explicit operator bool() const { return mRef != nullptr; }
    T &operator*() const { return **mRef; }
    T *operator->() const { return *mRef; }

  private:
    T **mRef;

    alignas(T) static inline unsigned char sBuffer[NumSlots * sizeof(T)];
    static inline T *sSlots[NumSlots] = {};
};
