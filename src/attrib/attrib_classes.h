#pragma once
// The generated attribute classes, Attrib::Gen::<class name>: one typed handle per attribute
// class, each an Attrib::Instance with no fields of its own, expanded from the class's table in
// attrib_class_schema.h. Laid-out attributes are read at compile-time offsets in the layout block
// (the default area when the collection is missing or its class has no layout); the others are
// looked up by key. Every read falls back to zero data; Set_ writes only into a private copy
// (after Modify) and reports false otherwise. Main thread only.
#include "attrib/attrib_class_schema.h"
#include "attrib/attrib_key.h"
#include "attrib/instance.h"
#include "attrib/refspec.h"
#include "base/bptr32.h"
#include "base/umath.h"

#include <cstddef>
#include <cstdint>

namespace Attrib
{
Collection *FindCollection(uint32_t classKey, uint32_t collectionKey);
Collection *FindCollectionWithDefault(uint32_t classKey, uint32_t collectionKey);

namespace Gen
{
// Room after the last laid-out member, so that a layout struct has its class's block size.
template <unsigned int N>
struct LayoutTail
{
    unsigned char _Reserved[N];
};
template <>
struct LayoutTail<0>
{
};

constexpr unsigned int MaxOf(unsigned int first)
{
    return first;
}
template <typename... T>
constexpr unsigned int MaxOf(unsigned int first, unsigned int second, T... rest)
{
    return MaxOf(first > second ? first : second, rest...);
}

// A value held by key: its address when the data holds at least size bytes of it, else the
// default area (a record of the wrong size in the data never reads past its storage).
const void *ReadAttribute(const Instance &instance, uint32_t key, unsigned int index, unsigned int size);
// Own storage of element index of a dynamic instance's attribute, added to the private copy when
// it is inherited or absent; null when the instance is not dynamic or the class lacks the key.
void *WritableAttribute(Instance &instance, uint32_t key, unsigned int index, unsigned int size, bool isArray);

// clang-format off
#define ATTRIB_GEN_SKIP(...)
#define ATTRIB_GEN_END_L(T, N, O) , (O + static_cast<unsigned int>(sizeof(T)))
#define ATTRIB_GEN_END_LA(T, N, O, M) , (O + static_cast<unsigned int>(sizeof(Attrib::Private) + (M) * sizeof(T)))
#define ATTRIB_GEN_MEMBER_L(T, N, O) T N;
#define ATTRIB_GEN_MEMBER_LA(T, N, O, M) Attrib::Private _Array_##N; T N[M];
#define ATTRIB_GEN_CHECK_L(T, N, O) static_assert(offsetof(_LayoutStruct, N) == (O), #N " is at its data offset");
#define ATTRIB_GEN_CHECK_LA(T, N, O, M) \
    static_assert(offsetof(_LayoutStruct, _Array_##N) == (O), #N " is at its data offset"); \
    static_assert(offsetof(_LayoutStruct, N) == (O) + sizeof(Attrib::Private), #N " follows its header");
#define ATTRIB_GEN_KEY_L(T, N, ...) static constexpr uint32_t kKey_##N = Hash32(#N);

#define ATTRIB_GEN_ACCESS_L(T, N, O) \
    const T &N() const { return *reinterpret_cast<const T *>(LayoutBytes() + offsetof(_LayoutStruct, N)); } \
    bool Set_##N(const T &value) \
    { \
        T *p = static_cast<T *>(WritableLayout(offsetof(_LayoutStruct, N))); \
        if (p) \
            *p = value; \
        return p != nullptr; \
    }
#define ATTRIB_GEN_ACCESS_LA(T, N, O, M) \
    unsigned int Num_##N() const \
    { \
        const Attrib::Private &header = *reinterpret_cast<const Attrib::Private *>( \
            LayoutBytes() + offsetof(_LayoutStruct, _Array_##N)); \
        return header.GetLength() < (M) ? header.GetLength() : (M); \
    } \
    const T &N(unsigned int index) const \
    { \
        if (index >= Num_##N()) \
            return *static_cast<const T *>(Attrib::DefaultDataArea(sizeof(T))); \
        return reinterpret_cast<const T *>(LayoutBytes() + offsetof(_LayoutStruct, N))[index]; \
    } \
    bool Set_##N(unsigned int index, const T &value) \
    { \
        T *p = static_cast<T *>(WritableLayout(offsetof(_LayoutStruct, N))); \
        if (p == nullptr || index >= Num_##N()) \
            return false; \
        p[index] = value; \
        return true; \
    }
#define ATTRIB_GEN_ACCESS_A(T, N) \
    const T &N() const { return *static_cast<const T *>(ReadAttribute(*this, kKey_##N, 0, sizeof(T))); } \
    bool Set_##N(const T &value) \
    { \
        T *p = static_cast<T *>(WritableAttribute(*this, kKey_##N, 0, sizeof(T), false)); \
        if (p) \
            *p = value; \
        return p != nullptr; \
    }
#define ATTRIB_GEN_ACCESS_AA(T, N) \
    unsigned int Num_##N() const { return Get(kKey_##N).GetLength(); } \
    const T &N(unsigned int index) const \
    { \
        return *static_cast<const T *>(ReadAttribute(*this, kKey_##N, index, sizeof(T))); \
    } \
    bool Set_##N(unsigned int index, const T &value) \
    { \
        T *p = static_cast<T *>(WritableAttribute(*this, kKey_##N, index, sizeof(T), true)); \
        if (p) \
            *p = value; \
        return p != nullptr; \
    }

#define ATTRIB_GEN_DECLARE_CLASS(NAME, SIZE) \
    class NAME : public Attrib::Instance \
    { \
      public: \
        static constexpr uint32_t ClassKey() { return Hash32(#NAME); } \
        static constexpr unsigned int kLayoutEnd = MaxOf(0u ATTRIB_GEN_SCHEMA_##NAME( \
            ATTRIB_GEN_END_L, ATTRIB_GEN_END_LA, ATTRIB_GEN_SKIP, ATTRIB_GEN_SKIP)); \
        static_assert(kLayoutEnd <= (SIZE), #NAME " members fit its layout block"); \
        struct _LayoutStruct \
        { \
            ATTRIB_GEN_SCHEMA_##NAME(ATTRIB_GEN_MEMBER_L, ATTRIB_GEN_MEMBER_LA, ATTRIB_GEN_SKIP, ATTRIB_GEN_SKIP) \
            [[no_unique_address]] LayoutTail<(SIZE) - kLayoutEnd> _Tail; \
        }; \
        static_assert((SIZE) == 0 || sizeof(_LayoutStruct) == (SIZE), #NAME " layout block size"); \
        static_assert((SIZE) <= Attrib::kDefaultDataAreaSize, #NAME " layout reads fall back to the default area"); \
        ATTRIB_GEN_SCHEMA_##NAME(ATTRIB_GEN_CHECK_L, ATTRIB_GEN_CHECK_LA, ATTRIB_GEN_SKIP, ATTRIB_GEN_SKIP) \
        ATTRIB_GEN_SCHEMA_##NAME(ATTRIB_GEN_KEY_L, ATTRIB_GEN_KEY_L, ATTRIB_GEN_KEY_L, ATTRIB_GEN_KEY_L) \
        \
        NAME() { Conform(); } \
        explicit NAME(uint32_t collectionKey, unsigned int msgPort = 0, UTL::COM::IUnknown *owner = nullptr) \
            : Instance(Attrib::FindCollection(ClassKey(), collectionKey), msgPort, owner) { Conform(); } \
        explicit NAME(const Attrib::Collection *collection, unsigned int msgPort = 0, \
                      UTL::COM::IUnknown *owner = nullptr) \
            : Instance(collection, msgPort, owner) { Conform(); } \
        explicit NAME(const Attrib::RefSpec &refSpec, unsigned int msgPort = 0, UTL::COM::IUnknown *owner = nullptr) \
            : Instance(refSpec, msgPort, owner) { Conform(); } \
        explicit NAME(const Attrib::Instance &instance) : Instance(instance) { Conform(); } \
        NAME(const NAME &other) : Instance(other) { Conform(); } \
        NAME &operator=(const NAME &other) \
        { \
            Instance::operator=(other); \
            Conform(); \
            return *this; \
        } \
        NAME &operator=(const Attrib::Instance &other) \
        { \
            Instance::operator=(other); \
            Conform(); \
            return *this; \
        } \
        \
        static Attrib::Class *GetClass() { return Attrib::Gen::FindClass(ClassKey()); } \
        Attrib::Instance &GetBase() { return *this; } \
        const Attrib::Instance &GetBase() const { return *this; } \
        static constexpr unsigned int GetLayoutSize() { return (SIZE); } \
        bool Modify(uint32_t key, unsigned int extra) \
        { \
            bool done = Instance::Modify(key, extra); \
            Conform(); \
            return done; \
        } \
        uint32_t GenerateUniqueKey(const char *name, bool registerFlag) const \
        { \
            return Instance::GUKeyInternal(ClassKey(), name, registerFlag); \
        } \
        void Change(const Attrib::Collection *collection) \
        { \
            Instance::Change(collection); \
            Conform(); \
        } \
        void Change(const Attrib::RefSpec &refSpec) \
        { \
            Instance::Change(refSpec); \
            Conform(); \
        } \
        void Change(uint32_t collectionKey) { Change(Attrib::FindCollection(ClassKey(), collectionKey)); } \
        void ChangeWithDefault(const Attrib::RefSpec &refSpec) \
        { \
            Instance::ChangeWithDefault(refSpec); \
            Conform(); \
        } \
        void ChangeWithDefault(uint32_t collectionKey) \
        { \
            Change(Attrib::FindCollectionWithDefault(ClassKey(), collectionKey)); \
        } \
        /* A handle of this class on the instance's collection; unbound when it is of another class. */ \
        static NAME ConvertFromInstance(const Attrib::Instance &instance) { return NAME(instance); } \
        static NAME ConvertFromInstance(const Attrib::Instance *instance) \
        { \
            return instance ? NAME(*instance) : NAME(); \
        } \
        \
        ATTRIB_GEN_SCHEMA_##NAME(ATTRIB_GEN_ACCESS_L, ATTRIB_GEN_ACCESS_LA, ATTRIB_GEN_ACCESS_A, ATTRIB_GEN_ACCESS_AA) \
        \
      private: \
        void Conform() { ConformToClass(ClassKey(), GetLayoutSize()); } \
        const unsigned char *LayoutBytes() const { return static_cast<const unsigned char *>(GetLayoutPointer()); } \
        /* Only a private copy's own layout block is written, never shared or default data. */ \
        void *WritableLayout(size_t offset) \
        { \
            if (!IsDynamic() || HasDefaultLayout() || GetLayoutPointer() == nullptr) \
                return nullptr; \
            return static_cast<unsigned char *>(GetLayoutPointer()) + offset; \
        } \
    };
// clang-format on

Attrib::Class *FindClass(uint32_t classKey);

ATTRIB_GEN_CLASSES(ATTRIB_GEN_DECLARE_CLASS)

// Every generated class, for checks over all of them: its name, key and layout size.
struct ClassInfo
{
    const char *mName;
    uint32_t mKey;
    unsigned int mLayoutSize;
};
extern const ClassInfo kClassInfo[];
extern const unsigned int kNumClasses;
} // namespace Gen
} // namespace Attrib
