#pragma once
// UTL::COM: component objects and factories. A component object owns a list of the interfaces it
// implements, sorted by interface handle; holders of one interface ask the object for another by
// handle instead of casting. The list's storage comes from the small-object allocator and grows by
// doubling; lookups allocate nothing. Factories create objects of a family by a 32-bit key from
// prototypes that register themselves during static construction. Main thread only; nothing is
// locked.
#include <cstdint>

namespace UTL
{
namespace COM
{

class IUnknown;

// Derive from Object first, then from each interface: the interface list then sits at the very
// start of the object, interfaces are built after it and destroyed before it.
class Object
{
  public:
    struct _IPair
    {
        void *handle;  // the interface's handle
        IUnknown *ref; // the sub-object that implements it
    };

    // Sorted by handle (as an unsigned address); equal handles keep their order of addition.
    class _IList
    {
      public:
        explicit _IList(unsigned int count);
        ~_IList();
        _IList(const _IList &) = delete;
        _IList &operator=(const _IList &) = delete;

        void Add(void *handle, IUnknown *ref);
        IUnknown *Find(const void *handle) const;
        void Remove(IUnknown *ref);

        unsigned int size() const { return static_cast<unsigned int>(mEnd - mBegin); }
        unsigned int capacity() const { return static_cast<unsigned int>(mCapacityEnd - mBegin); }
        const _IPair *begin() const { return mBegin; }
        const _IPair *end() const { return mEnd; }

      private:
        _IPair *mBegin;
        _IPair *mEnd;
        _IPair *mCapacityEnd;
    };

    // Reserves room for count interfaces (no storage when count is 0).
    explicit Object(unsigned int count) : _mInterfaces(count) {}
    ~Object() {}
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;

    IUnknown *Find(const void *handle) const { return _mInterfaces.Find(handle); }
    // The interface of class T that this object carries, or null.
    template <typename T>
    T *Find() const
    {
        return static_cast<T *>(_mInterfaces.Find(T::_IHandle()));
    }

    _IList _mInterfaces;
};

// Base of every interface. Constructing it enters (handle, this) in the owner's list; destroying it
// takes the pair out again.
class IUnknown
{
  public:
    IUnknown(Object *owner, void *handle) : _mCOMObject(owner) { owner->_mInterfaces.Add(handle, this); }
    virtual ~IUnknown() { _mCOMObject->_mInterfaces.Remove(this); }
    IUnknown(const IUnknown &) = delete;
    IUnknown &operator=(const IUnknown &) = delete;

    // Stores the owner's interface of class T, or null; tells whether there was one.
    template <typename T>
    bool QueryInterface(T **out) const
    {
        *out = _mCOMObject->Find<T>();
        return *out != nullptr;
    }

    Object *GetCOMObject() const { return _mCOMObject; }

  protected:
    Object *_mCOMObject;
};

// True when both are null, or both are interfaces of the same object.
inline bool ComparePtr(const IUnknown *a, const IUnknown *b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return reinterpret_cast<uintptr_t>(a->GetCOMObject()) == reinterpret_cast<uintptr_t>(b->GetCOMObject());
}

// Creation by key. Prototypes are static objects that push themselves at the head of the list, so
// the one registered last answers first; an unknown key creates nothing and yields null. Keys are
// compared for equality through their less-than, the one comparison every key type has.
template <typename Param, typename Interface, typename Key>
class Factory
{
  public:
    typedef Interface *(*Constructor)(Param);

    class Prototype
    {
      public:
        Prototype(const Key &signature, Constructor constructor)
            : mSignature(signature), mConstructor(constructor), mTail(mHead)
        {
            mHead = this;
        }
        // Leaves the list, so that a prototype with a shorter life than the program (a test's
        // stand-in for a class) stops answering when it goes.
        ~Prototype()
        {
            for (Prototype **link = &mHead; *link != nullptr; link = &(*link)->mTail)
                if (*link == this)
                {
                    *link = mTail;
                    break;
                }
        }
        Prototype(const Prototype &) = delete;
        Prototype &operator=(const Prototype &) = delete;

        static Prototype *GetHead() { return mHead; }
        Prototype *GetNext() const { return mTail; }
        const Key &GetSignature() const { return mSignature; }
        Constructor GetConstructor() const { return mConstructor; }

      private:
        Key mSignature;
        Constructor mConstructor;
        Prototype *mTail;
        static Prototype *mHead;
    };

    static Interface *CreateInstance(const Key &signature, Param param)
    {
        for (Prototype *p = Prototype::GetHead(); p != nullptr; p = p->GetNext())
            if (!(p->GetSignature() < signature) && !(signature < p->GetSignature()))
                return p->GetConstructor()(param);
        return nullptr;
    }
};

// Constant-initialised, so prototypes of any static constructor find an empty list.
template <typename Param, typename Interface, typename Key>
typename Factory<Param, Interface, Key>::Prototype *Factory<Param, Interface, Key>::Prototype::mHead = nullptr;

} // namespace COM
} // namespace UTL
