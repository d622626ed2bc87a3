#pragma once
// The generated message classes that scripts can see, expanded from gmessage_table.h. Each is a
// Vexil::Message followed by its fields (4-byte words, 12- and 16-byte vectors, laid out as the
// compiled handler filters expect), built on the sender's stack with its kind (the name hash of
// the class name, hashed once), its size and ID 0. Pointer fields are 32-bit: every game address
// and handle lies below 4 GB. HandleMessage_LuaBinding and BuildMessageTable are the class's way
// to the scripts (lua_messages.cpp). Main thread only.
#include "base/bptr32.h"
#include "base/message.h"
#include "base/umath.h"
#include "gameplay/gmessage_table.h"
#include "gameplay/gruntime_instance.h"

#include <cstdint>

struct HSIMABLE__;
class JVX_CarState;
struct lua_State;
namespace Speech
{
class ScheduledSpeechEvent;
}

// What each field type of the table stores, takes and gives; Push (lua_messages.cpp) is its
// value in a message table.
namespace GMessageFieldTypes
{
template <typename T>
struct Plain
{
    typedef T Stored;
    typedef T Param;
    typedef T Result;
    static Stored Store(Param value) { return value; }
    static Result Load(const Stored &value) { return value; }
};
template <typename T>
struct Pointer
{
    typedef bPtr32<T> Stored;
    typedef T *Param;
    typedef T *Result;
    static Stored Store(Param value) { return Stored(value); }
    static Result Load(const Stored &value) { return value.Get(); }
};
template <typename T>
struct Vector
{
    typedef T Stored;
    typedef const T &Param;
    typedef const T &Result;
    static const T &Store(Param value) { return value; }
    static const T &Load(const Stored &value) { return value; }
};

struct Float : Plain<float>
{
    static void Push(lua_State *L, const Stored &value);
};
struct Int : Plain<int>
{
    static void Push(lua_State *L, const Stored &value);
};
struct UInt : Plain<unsigned int>
{
    static void Push(lua_State *L, const Stored &value);
};
struct AttribKey : Plain<unsigned int>
{
    static void Push(lua_State *L, const Stored &value);
};
struct Key : Plain<GCollectionKey>
{
    static void Push(lua_State *L, const Stored &value);
};
// A bool is a 32-bit word in a message record.
struct Bool
{
    typedef uint32_t Stored;
    typedef bool Param;
    typedef bool Result;
    static Stored Store(Param value) { return value ? 1u : 0u; }
    static Result Load(const Stored &value) { return value != 0; }
    static void Push(lua_State *L, const Stored &value);
};
struct String : Pointer<const char>
{
    static void Push(lua_State *L, const Stored &value);
};
struct Simable : Pointer<HSIMABLE__>
{
    static void Push(lua_State *L, const Stored &value);
};
struct CarState : Pointer<JVX_CarState>
{
    static void Push(lua_State *L, const Stored &value);
};
struct SpeechEvent : Pointer<Speech::ScheduledSpeechEvent>
{
    static void Push(lua_State *L, const Stored &value);
};
struct Vector3 : Vector<UMath::Vector3>
{
    static void Push(lua_State *L, const Stored &value);
};
struct Vector4 : Vector<UMath::Vector4>
{
    static void Push(lua_State *L, const Stored &value);
};
} // namespace GMessageFieldTypes

// clang-format off
#define GMESSAGE_STRIP_FIRST(first, ...) __VA_ARGS__
#define GMESSAGE_STRIP(...) GMESSAGE_STRIP_FIRST(__VA_ARGS__)
#define GMESSAGE_PARAM(T, N) , GMessageFieldTypes::T::Param N
#define GMESSAGE_INIT(T, N) , f##N(GMessageFieldTypes::T::Store(N))
#define GMESSAGE_MEMBER(T, N) GMessageFieldTypes::T::Stored f##N;
#define GMESSAGE_ACCESS(T, N) \
    GMessageFieldTypes::T::Result Get##N() const { return GMessageFieldTypes::T::Load(f##N); } \
    void Set##N(GMessageFieldTypes::T::Param value) { f##N = GMessageFieldTypes::T::Store(value); }
#define GMESSAGE_SIZE(T, N) + sizeof(GMessageFieldTypes::T::Stored)

#define GMESSAGE_DECLARE(C, PORTS) \
    class C : public Vexil::Message \
    { \
      public: \
        explicit C(GMESSAGE_STRIP(0 GMESSAGE_FIELDS_##C(GMESSAGE_PARAM))) \
            : Vexil::Message(_GetKind(), _GetSize()) GMESSAGE_FIELDS_##C(GMESSAGE_INIT) \
        { \
        } \
        static UCrc32 _GetKind() \
        { \
            static const UCrc32 kKind(#C); \
            return kKind; \
        } \
        static unsigned int _GetSize() { return sizeof(C); } \
        GMESSAGE_FIELDS_##C(GMESSAGE_ACCESS) \
        /* Hands a message sent on "Gameplay" to the scripts that listen for its kind. */ \
        static void HandleMessage_LuaBinding(const C &message); \
        /* Pushes the message's table: one entry per field, keyed by the name without "f". */ \
        static void BuildMessageTable(lua_State *L, const Vexil::Message *message); \
\
      private: \
        GMESSAGE_FIELDS_##C(GMESSAGE_MEMBER) \
    }; \
    static_assert(sizeof(C) == sizeof(Vexil::Message) GMESSAGE_FIELDS_##C(GMESSAGE_SIZE), \
                  #C " lays its fields out without padding");

GMESSAGE_CLASSES(GMESSAGE_DECLARE)
// clang-format on

#undef GMESSAGE_DECLARE
#undef GMESSAGE_SIZE
#undef GMESSAGE_ACCESS
#undef GMESSAGE_MEMBER
#undef GMESSAGE_INIT
#undef GMESSAGE_PARAM
