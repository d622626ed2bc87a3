#pragma once
// Vexil's port tables: one PortMessage per (port, kind) in use, holding its handlers in
// registration order, found through the port table by the 64-bit interleaved key; and the key
// map from each handler key to its port entry, so that a handler is removed by its key alone.
// A port entry exists while it has a handler. Storage from the small-object allocator and the
// attribute allocator (the port table). Main thread only.
#include "attrib/hash_map.h"
#include "base/message.h"
#include "base/utl_vector.h"

#include <cstddef>
#include <cstdint>

namespace Vexil
{
// Storage from the small-object allocator; a full vector doubles.
template <typename T>
class DoublingVector : public UTL::FastVector<T, 16>
{
    typedef typename UTL::FastVector<T, 16>::size_type size_type;

  protected:
    size_type GetGrowSize(size_type minSize) const override
    {
        size_type grown = this->mCapacity * 2;
        return grown > minSize ? grown : minSize;
    }
};

class PortMessage
{
  public:
    static constexpr unsigned int kInitialCapacity = 8;

    static void *operator new(std::size_t size);
    static void operator delete(void *pm, std::size_t size);

    explicit PortMessage(uint64_t key);
    PortMessage(const PortMessage &) = delete;
    PortMessage &operator=(const PortMessage &) = delete;

    void RegisterHandler(const Handler &handler);
    // False when no handler has the key.
    bool UnregisterHandler(_h_HHANDLER__ *key);
    void SetIDFilter(_h_HHANDLER__ *key, bool filter);
    void HandleMessage(const Message *message);

    // Live handlers, those waiting for a delivery to end included.
    unsigned int Count() const { return mCount; }
    bool IsDelivering() const { return mDelivering != 0; }
    uint64_t GetKey() const { return mPortKey; }
    // The handler at position index among the live ones, or null.
    const Handler *At(unsigned int index) const;

  private:
    Handler *Find(_h_HHANDLER__ *key);
    void Settle();

    uint64_t mPortKey;
    DoublingVector<Handler> mHandlers;
    DoublingVector<Handler> mPending; // registered while a delivery runs
    unsigned int mCount;
    int mDelivering;
    bool mHasHoles; // handlers removed while a delivery runs, their keys cleared
};

struct PortKey
{
    uint64_t key;
    PortMessage *pm;
};

class System
{
  public:
    static constexpr unsigned int kPortTableSlots = 384;

    static void *operator new(std::size_t size);
    static void operator delete(void *system, std::size_t size);

    // Creates the one system; later calls keep it.
    static void Init();
    static System *Get() { return mObj; }
    // Port bit i at key bit 2i, kind bit i at key bit 2i + 1.
    static uint64_t CreateKey(UCrc32 port, UCrc32 kind);

    bool AddPortMessage(uint64_t key, PortMessage *pm);
    void RemovePortMessage(uint64_t key);
    // Null for key 0 or no entry.
    PortMessage *FindPortMessage(uint64_t key) const;

    // The entry of a handler key, or null.
    PortKey *FindPortKey(_h_HHANDLER__ *key);
    void SetPortKey(_h_HHANDLER__ *key, const PortKey &entry);
    void ErasePortKey(_h_HHANDLER__ *key);
    unsigned int PortMessageCount() const { return mPortMessageMap.Size(); }
    unsigned int PortKeyCount() const { return mPortKeyMap.size(); }
    // Removes and frees an entry without handlers, unless it is delivering (it then goes once
    // the delivery ends).
    void ReleaseIfEmpty(PortMessage *pm);

  private:
    struct KeyEntry
    {
        uintptr_t handler;
        PortKey entry;
    };

    System();
    KeyEntry *LowerBound(uintptr_t handler);

    Attrib::VecHashMap<uint64_t, PortMessage> mPortMessageMap;
    DoublingVector<KeyEntry> mPortKeyMap; // sorted by handler key

    static System *mObj;
};
} // namespace Vexil
