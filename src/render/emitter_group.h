#pragma once
// EmitterGroup: a group of particle emitters placed in the world by one local-to-world matrix,
// made by the emitter system from an emitter-library key and deleted by it or by its owner. An
// owner may subscribe to the group's deletion so that it drops its pointer. Main thread only.
#include "base/umath.h"

#include <cstdint>

class EmitterGroup
{
  public:
    typedef void (*DeleteCallback)(void *subscriber, EmitterGroup *group);

    explicit EmitterGroup(uint32_t key) : mKey(key) {}
    // Tells the subscriber, then goes.
    ~EmitterGroup();
    EmitterGroup(const EmitterGroup &) = delete;
    EmitterGroup &operator=(const EmitterGroup &) = delete;

    uint32_t GetKey() const { return mKey; }
    unsigned int GetFlags() const { return mFlags; }
    void SetFlags(unsigned int flags) { mFlags = flags; }
    void SetLocalWorld(const UMath::Matrix4 &matrix) { mLocalWorld = matrix; }
    const UMath::Matrix4 &GetLocalWorld() const { return mLocalWorld; }
    void Enable() { mEnabled = true; }
    void Disable() { mEnabled = false; }
    bool IsEnabled() const { return mEnabled; }

    void SubscribeToDeletion(void *subscriber, DeleteCallback callback)
    {
        mSubscriber = subscriber;
        mCallback = callback;
    }
    void UnSubscribe()
    {
        mSubscriber = nullptr;
        mCallback = nullptr;
    }

  private:
    uint32_t mKey;
    unsigned int mFlags = 0;
    bool mEnabled = true;
    UMath::Matrix4 mLocalWorld = UMath::Matrix4::kIdentity;
    void *mSubscriber = nullptr;
    DeleteCallback mCallback = nullptr;
};
