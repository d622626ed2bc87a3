#pragma once
// UTL::Collections: class-wide registries without allocation. A class deriving from one of these
// mixins enters a static fixed-capacity table when constructed and leaves it when destroyed, so
// code anywhere can walk every instance of a kind or turn a 32-bit instance handle back into an
// object. A table's capacity is the limit on live instances of its kind: an entry beyond it is
// refused with a report (the instance then stays out of the table), never written past the table.
// The mixins take the new instance as a T pointer from T's own constructor, because the T part is
// not yet built while the mixin is. Main thread only; nothing is locked.
#include <cstdint>

#include "base/bprintf.h"
#include "base/utl_vector.h"

namespace UTL
{
namespace Collections
{

template <typename T, unsigned int N>
class _Storage : public UTL::FixedVector<T, N, 16>
{
};

template <typename T, unsigned int N>
class Listable
{
  public:
    typedef _Storage<T *, N> List;

    explicit Listable(T *instance)
    {
        if (!_mTable.push_back(instance))
            bReleasePrintf("Listable: table of %u full, instance not listed\n", N);
    }
    ~Listable() { Unlist(); }
    Listable(const Listable &) = delete;
    Listable &operator=(const Listable &) = delete;

    static unsigned int Count() { return _mTable.size(); }
    static const List &GetList() { return _mTable; }
    static T *First() { return _mTable.empty() ? nullptr : _mTable.front(); }
    static T *Last() { return _mTable.empty() ? nullptr : _mTable.back(); }
    // Reorders the table by less (a strict weak order); equal entries keep their order.
    template <typename Less>
    static void Sort(Less less)
    {
        for (unsigned int i = 1; i < _mTable.size(); ++i)
        {
            T *entry = _mTable[i];
            unsigned int j = i;
            for (; j > 0 && less(entry, _mTable[j - 1]); --j)
                _mTable[j] = _mTable[j - 1];
            _mTable[j] = entry;
        }
    }

  private:
    void Unlist()
    {
        unsigned int kept = 0;
        for (unsigned int i = 0; i < _mTable.size(); ++i)
            if (static_cast<Listable *>(_mTable[i]) != this)
                _mTable[kept++] = _mTable[i];
        while (_mTable.size() > kept)
            _mTable.pop_back();
    }

    static List _mTable;
};

template <typename T, unsigned int N>
typename Listable<T, N>::List Listable<T, N>::_mTable;

// K lists of capacity N, numbered by the enumeration E. An instance is in no list until it adds
// itself, and may be in several.
template <typename T, unsigned int N, typename E, unsigned int K>
class ListableSet
{
  public:
    typedef _Storage<T *, N> List;

    struct _ListSet
    {
        List _buckets[K];
    };

    ListableSet() {}
    ~ListableSet() { UnList(); }
    ListableSet(const ListableSet &) = delete;
    ListableSet &operator=(const ListableSet &) = delete;

    // Call on a fully built T. No duplicate check; false when the list is full or unknown.
    bool AddToList(E list)
    {
        unsigned int index = static_cast<unsigned int>(list);
        if (index >= K)
            return false;
        if (!_mLists._buckets[index].push_back(static_cast<T *>(this)))
        {
            bReleasePrintf("ListableSet: list %u of %u full, instance not listed\n", index, N);
            return false;
        }
        return true;
    }

    // Removes every entry of this instance from one list.
    void UnList(E list)
    {
        unsigned int index = static_cast<unsigned int>(list);
        if (index < K)
            Remove(_mLists._buckets[index]);
    }

    // Removes this instance from every list, lists taken in ascending order.
    void UnList()
    {
        for (unsigned int i = 0; i < K; ++i)
            Remove(_mLists._buckets[i]);
    }

    static unsigned int Count(E list) { return Valid(list) ? At(list).size() : 0; }
    // An unknown list number gives an empty list.
    static const List &GetList(E list)
    {
        static const List empty;
        return Valid(list) ? At(list) : empty;
    }
    static T *First(E list) { return Count(list) == 0 ? nullptr : At(list).front(); }
    static T *Last(E list) { return Count(list) == 0 ? nullptr : At(list).back(); }

  private:
    static bool Valid(E list) { return static_cast<unsigned int>(list) < K; }
    static List &At(E list) { return _mLists._buckets[static_cast<unsigned int>(list)]; }

    void Remove(List &bucket)
    {
        unsigned int kept = 0;
        for (unsigned int i = 0; i < bucket.size(); ++i)
            if (static_cast<ListableSet *>(bucket[i]) != this)
                bucket[kept++] = bucket[i];
        while (bucket.size() > kept)
            bucket.pop_back();
    }

    static _ListSet _mLists;
};

template <typename T, unsigned int N, typename E, unsigned int K>
typename ListableSet<T, N, E, K>::_ListSet ListableSet<T, N, E, K>::_mLists;

struct _KeyedNode
{
    unsigned int Handle;
    void *Ref;

    bool operator==(const _KeyedNode &other) const { return Handle == other.Handle; }
    bool operator<(const _KeyedNode &other) const { return Handle < other.Handle; }

    // Lower bound of handle over [first, last); that node when its handle matches, else null.
    static _KeyedNode *Search(_KeyedNode *first, _KeyedNode *last, unsigned int handle)
    {
        _KeyedNode *end = last;
        while (first < last)
        {
            _KeyedNode *mid = first + (last - first) / 2;
            if (mid->Handle < handle)
                first = mid + 1;
            else
                last = mid;
        }
        return (first != end && first->Handle == handle) ? first : nullptr;
    }
};

// Instance handles of type H (an opaque pointer whose value is the number), issued from 1 and
// never reused; handle 0 never names an instance.
template <typename H, typename T, unsigned int N>
class Instanceable
{
  public:
    typedef _Storage<_KeyedNode, N> _List;

    explicit Instanceable(T *instance) : _mHandle(++_mHNext)
    {
        // Handles only increase, so appending keeps the list sorted.
        if (!_mList.push_back(_KeyedNode{_mHandle, static_cast<void *>(instance)}))
            bReleasePrintf("Instanceable: list of %u full, handle %u not findable\n", N, _mHandle);
    }
    ~Instanceable()
    {
        _KeyedNode *node = _KeyedNode::Search(_mList.begin(), _mList.end(), _mHandle);
        if (node != nullptr)
            _mList.erase(node);
    }
    Instanceable(const Instanceable &) = delete;
    Instanceable &operator=(const Instanceable &) = delete;

    H GetInstanceHandle() const { return reinterpret_cast<H>(static_cast<uintptr_t>(_mHandle)); }

    static T *FindInstance(H handle)
    {
        uintptr_t value = reinterpret_cast<uintptr_t>(handle);
        if (value == 0 || value > 0xFFFFFFFFu)
            return nullptr;
        _KeyedNode *node = _KeyedNode::Search(_mList.begin(), _mList.end(), static_cast<unsigned int>(value));
        return node != nullptr ? static_cast<T *>(node->Ref) : nullptr;
    }
    static unsigned int InstanceCount() { return _mList.size(); }

  private:
    unsigned int _mHandle;
    static unsigned int _mHNext;
    static _List _mList;
};

template <typename H, typename T, unsigned int N>
unsigned int Instanceable<H, T, N>::_mHNext = 0;
template <typename H, typename T, unsigned int N>
typename Instanceable<H, T, N>::_List Instanceable<H, T, N>::_mList;

// Deferred deletion: a released instance waits in the collector's dirty list until the next
// Collect deletes it. Release never deletes at once, and releasing twice queues it once.
template <typename T, unsigned int N>
class GarbageNode
{
  public:
    class Collector
    {
      public:
        struct _Node
        {
            T *myptr;
            int refcount; // 1 live, 0 dead

            bool operator==(const _Node &other) const { return myptr == other.myptr; }
            bool is_dead() const { return refcount == 0; }
        };

        constexpr Collector() : _mCount(0) {}

        // Deletes every released instance, including those that the deleted ones release in turn.
        void Collect()
        {
            DropDead();
            while (!_mDirty.empty())
            {
                T *object = _mDirty.front().myptr;
                _mDirty.erase(_mDirty.begin());
                delete object;
            }
            DropDead();
        }

        unsigned int Size() const { return _mCount; }

        // Queues every live instance for deletion by the next Collect, and detaches the clean list
        // from its storage (the next instance re-attaches it).
        void Shutdown()
        {
            DropDead();
            for (unsigned int i = 0; i < _mClean.size(); ++i)
                Queue(_mClean[i].myptr);
            _mClean.make_empty();
        }

        unsigned int DirtyCount() const { return _mDirty.size(); }

      private:
        friend class GarbageNode;

        void DropDead()
        {
            unsigned int kept = 0;
            for (unsigned int i = 0; i < _mClean.size(); ++i)
                if (!_mClean[i].is_dead())
                    _mClean[kept++] = _mClean[i];
            while (_mClean.size() > kept)
                _mClean.pop_back();
        }

        void Queue(T *object)
        {
            if (!_mDirty.push_back(_Node{object, 1}))
                bReleasePrintf("GarbageNode: dirty list of %u full, instance not collected\n", N);
        }

        void RemoveAll(GarbageNode *node)
        {
            RemoveFrom(_mClean, node);
            RemoveFrom(_mDirty, node);
        }

        static void RemoveFrom(_Storage<_Node, N> &list, GarbageNode *node)
        {
            unsigned int kept = 0;
            for (unsigned int i = 0; i < list.size(); ++i)
                if (static_cast<GarbageNode *>(list[i].myptr) != node)
                    list[kept++] = list[i];
            while (list.size() > kept)
                list.pop_back();
        }

        _Storage<_Node, N> _mDirty;
        _Storage<_Node, N> _mClean;
        unsigned int _mCount;
    };

    explicit GarbageNode(T *instance) : _mDirty(false)
    {
        if (!_mCollector._mClean.push_back(typename Collector::_Node{instance, 1}))
            bReleasePrintf("GarbageNode: clean list of %u full, instance not registered\n", N);
        ++_mCollector._mCount;
    }
    ~GarbageNode()
    {
        _mCollector.RemoveAll(this);
        --_mCollector._mCount;
    }
    GarbageNode(const GarbageNode &) = delete;
    GarbageNode &operator=(const GarbageNode &) = delete;

    // Call on a fully built T.
    void ReleaseGC()
    {
        _mDirty = true;
        for (unsigned int i = 0; i < _mCollector._mClean.size(); ++i)
        {
            typename Collector::_Node &node = _mCollector._mClean[i];
            if (static_cast<GarbageNode *>(node.myptr) == this && !node.is_dead())
            {
                node.refcount = 0;
                _mCollector.Queue(node.myptr);
                return;
            }
        }
    }

    bool IsDirty() const { return _mDirty; }
    static Collector &GetGC() { return _mCollector; }

  private:
    bool _mDirty;
    static Collector _mCollector;
};

template <typename T, unsigned int N>
typename GarbageNode<T, N>::Collector GarbageNode<T, N>::_mCollector;

// The one current instance; the destructor clears it even when a later instance replaced it.
template <typename T>
class Singleton
{
  public:
    explicit Singleton(T *instance) { mInstance = instance; }
    ~Singleton() { mInstance = nullptr; }
    Singleton(const Singleton &) = delete;
    Singleton &operator=(const Singleton &) = delete;

    static T *Get() { return mInstance; }
    static bool Exists() { return mInstance != nullptr; }

  private:
    static T *mInstance;
};

template <typename T>
T *Singleton<T>::mInstance = nullptr;

template <typename T>
class Countable
{
  public:
    Countable() { ++_mCount; }
    Countable(const Countable &) { ++_mCount; }
    ~Countable() { --_mCount; }
    Countable &operator=(const Countable &) = default;

    static unsigned int Count() { return _mCount; }

  private:
    static unsigned int _mCount;
};

template <typename T>
unsigned int Countable<T>::_mCount = 0;

} // namespace Collections
} // namespace UTL
