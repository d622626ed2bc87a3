#pragma once
// UTL::Vector: the game code's contiguous array, whose storage policy a subclass chooses through
// virtual operations. UTL::FixedVector keeps N elements inside the object and never allocates, so
// N is a hard limit; UTL::FastVector takes its storage from the small-object allocator and moves its
// elements on every growth. An append that the storage cannot take (a full fixed vector, or a
// failed allocation) is refused: it returns false and reports, and nothing is written past the
// storage. Not thread safe; main thread only.
#include <cstddef>
#include <new>
#include <utility>

#include "base/bprintf.h"
#include "base/fastmem.h"

namespace UTL
{

template <typename T, std::size_t Alignment>
class Vector
{
  public:
    typedef T value_type;
    typedef T *iterator;
    typedef const T *const_iterator;
    typedef T &reference;
    typedef const T &const_reference;
    typedef unsigned int size_type;

    constexpr Vector() : mBegin(nullptr), mCapacity(0), mSize(0) {}
    Vector(const Vector &) = delete;
    Vector &operator=(const Vector &) = delete;
    // Releases nothing: each storage policy releases its storage in its own destructor.
    virtual ~Vector() {}

    // Appends, growing first when the vector is full. False when the storage cannot take it.
    bool push_back(const T &value)
    {
        if (mSize >= mCapacity)
        {
            size_type n = GetGrowSize(mSize + 1);
            if (n > mCapacity && !Grow(n))
                return false;
            if (mSize >= mCapacity)
                return Refuse("full");
        }
        ::new (static_cast<void *>(mBegin + mSize)) T(value);
        ++mSize;
        return true;
    }

    // Grows to exactly count elements when count exceeds the capacity; otherwise does nothing.
    bool reserve(size_type count)
    {
        if (count <= mCapacity)
            return true;
        return Grow(count);
    }

    void pop_back()
    {
        if (mSize == 0)
            return;
        --mSize;
        mBegin[mSize].~T();
    }

    // Moves every later element one place down.
    iterator erase(iterator position)
    {
        iterator last = end();
        if (position < begin() || position >= last)
            return last;
        for (iterator it = position; it + 1 < last; ++it)
            *it = std::move(*(it + 1));
        pop_back();
        return position;
    }

    // Keeps, in order, every element that differs from value; returns how many were removed.
    size_type remove(const T &value)
    {
        size_type kept = 0;
        for (size_type i = 0; i < mSize; ++i)
        {
            if (!(mBegin[i] == value))
            {
                if (kept != i)
                    mBegin[kept] = std::move(mBegin[i]);
                ++kept;
            }
        }
        size_type removed = mSize - kept;
        while (mSize > kept)
            pop_back();
        return removed;
    }

    // Inserts before position, moving later elements up. False when the storage cannot take it.
    bool insert(iterator position, const T &value)
    {
        size_type index = static_cast<size_type>(position - mBegin);
        if (index > mSize)
            return false;
        T copy(value); // value may live in this vector, which may move on growth
        if (!push_back(copy))
            return false;
        for (size_type i = mSize - 1; i > index; --i)
            mBegin[i] = std::move(mBegin[i - 1]);
        mBegin[index] = std::move(copy);
        return true;
    }

    // Destroys the elements; the storage stays.
    void clear()
    {
        while (mSize > 0)
            pop_back();
    }

    // Destroys the elements and gives the storage back, leaving no storage; the next append
    // obtains storage again (a fixed vector re-attaches its inline space).
    void make_empty()
    {
        clear();
        if (mBegin != nullptr)
            FreeVectorSpace(mBegin, mCapacity);
        mBegin = nullptr;
        mCapacity = 0;
        mSize = 0;
    }

    // Shrinks to count, or grows to count copies of value. False when the storage cannot take it.
    bool resize(size_type count, const T &value = T())
    {
        while (mSize > count)
            pop_back();
        if (count > mCapacity && !reserve(count))
            return false;
        while (mSize < count)
            if (!push_back(value))
                return false;
        return true;
    }

    bool assign(const T *first, const T *last)
    {
        clear();
        for (const T *it = first; it != last; ++it)
            if (!push_back(*it))
                return false;
        return true;
    }

    reference operator[](size_type i) { return mBegin[i]; }
    const_reference operator[](size_type i) const { return mBegin[i]; }
    reference at(size_type i) { return mBegin[i]; }
    const_reference at(size_type i) const { return mBegin[i]; }
    reference front() { return mBegin[0]; }
    const_reference front() const { return mBegin[0]; }
    reference back() { return mBegin[mSize - 1]; }
    const_reference back() const { return mBegin[mSize - 1]; }
    iterator begin() { return mBegin; }
    const_iterator begin() const { return mBegin; }
    iterator end() { return mBegin + mSize; }
    const_iterator end() const { return mBegin + mSize; }
    size_type size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    size_type capacity() const { return mCapacity; }
    size_type max_size() const { return GetMaxCapacity(); }
    bool can_grow() const { return mCapacity < GetMaxCapacity(); }

    // Position of the first element equal to value, or size() when there is none.
    size_type indexof(const T &value) const
    {
        for (size_type i = 0; i < mSize; ++i)
            if (mBegin[i] == value)
                return i;
        return mSize;
    }
    bool Contains(const T &value) const { return indexof(value) < mSize; }

  protected:
    virtual T *AllocVectorSpace(size_type count, unsigned int alignment) = 0;
    virtual void FreeVectorSpace(T *buffer, size_type count) = 0;
    // Capacity + half again, so capacities run 1, 2, 3, 5, 8, 12, 18, 27 one append at a time.
    virtual size_type GetGrowSize(size_type minSize) const
    {
        size_type grown = mCapacity + (mCapacity + 1) / 2;
        return grown > minSize ? grown : minSize;
    }
    virtual size_type GetMaxCapacity() const { return 0x7FFFFFFF; }
    virtual void OnGrowRequest(size_type) {}

    // The common destruction of every storage policy, run from each policy's own destructor.
    void ReleaseVectorSpace() { make_empty(); }

    T *mBegin;
    size_type mCapacity;
    size_type mSize;

  private:
    bool Refuse(const char *why)
    {
        bReleasePrintf("UTL::Vector: append refused (%s), size %u capacity %u\n", why, mSize, mCapacity);
        return false;
    }

    bool Grow(size_type n)
    {
        // A fixed vector's inline space is its maximum; growing its capacity past that would let
        // appends run off the end of the object.
        if (n > GetMaxCapacity())
            return Refuse("capacity limit");
        OnGrowRequest(n);
        T *oldBegin = mBegin;
        size_type oldSize = mSize;
        size_type oldCapacity = mCapacity;
        T *space = AllocVectorSpace(n, static_cast<unsigned int>(Alignment));
        if (space == nullptr)
            return Refuse("no memory");
        mBegin = space;
        mCapacity = n;
        if (space != oldBegin)
        {
            for (size_type i = 0; i < oldSize; ++i)
            {
                ::new (static_cast<void *>(space + i)) T(std::move(oldBegin[i]));
                oldBegin[i].~T();
            }
            mSize = oldSize;
            if (oldBegin != nullptr)
                FreeVectorSpace(oldBegin, oldCapacity);
        }
        return true;
    }
};

// N elements inside the object. Construction attaches the inline space at once (capacity N, no
// allocation), and is constant so that static registries are ready before any static constructor
// uses them.
template <typename T, unsigned int N, std::size_t Alignment>
class FixedVector : public Vector<T, Alignment>
{
    typedef Vector<T, Alignment> Base;

  public:
    typedef typename Base::size_type size_type;

    constexpr FixedVector() : mUnused(0)
    {
        this->mBegin = mVectorSpace;
        this->mCapacity = N;
    }
    ~FixedVector() override { this->ReleaseVectorSpace(); }

  protected:
    T *AllocVectorSpace(size_type, unsigned int) override { return mVectorSpace; }
    void FreeVectorSpace(T *, size_type) override {}
    size_type GetGrowSize(size_type) const override { return N; }
    size_type GetMaxCapacity() const override { return N; }

  private:
    // Raw space: elements are constructed on append and destroyed on removal, not here. The byte
    // member lets the constant constructor leave the union initialised without building elements.
    union alignas(Alignment > alignof(T) ? Alignment : alignof(T))
    {
        unsigned char mUnused;
        T mVectorSpace[N];
    };
};

// Storage from the small-object allocator; starts with none and allocates on the first append.
template <typename T, std::size_t Alignment>
class FastVector : public Vector<T, Alignment>
{
    typedef Vector<T, Alignment> Base;

  public:
    typedef typename Base::size_type size_type;

    FastVector() {}
    ~FastVector() override { this->ReleaseVectorSpace(); }

  protected:
    T *AllocVectorSpace(size_type count, unsigned int) override
    {
        if (count > 0xFFFFFFFFu / sizeof(T))
            return nullptr; // the byte size would not fit the allocator's 32-bit size
        return static_cast<T *>(gFastMem.Alloc(count * static_cast<unsigned int>(sizeof(T)), "FastVector"));
    }
    void FreeVectorSpace(T *buffer, size_type count) override
    {
        gFastMem.Free(buffer, count * static_cast<unsigned int>(sizeof(T)), "FastVector");
    }
};

} // namespace UTL
