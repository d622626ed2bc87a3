#pragma once
// The form every event class of the catalogue shares, expanded from one row of the catalogue
// table (events/event_catalogue.h). A row names the class, its id, which generated callbacks it
// has (All: make, resolve and Lua binding; Make: the make callback only; None: made by code
// only), when it acts (Once: in its constructor; Drain: in its destructor, when the event buffer
// drains; Both; Never), where its context fields stand among the constructor's parameters (After
// the static fields, or First), its static fields and its context fields.
//
// A static field is (kind, name) or (kind, name, type):
//   F float, I int (and signed enumerations), U unsigned int, B bool (a 4-byte word on disc),
//   N a name (UCrc32; a script gives the string, hashed), K an attribute key (u32; a script gives
//   the name or the number), H a handle (u32), V3 / V4 UMath::Vector3 / Vector4 inline,
//   S a string (tag reference, resolved at load; a script's string is copied behind an event that
//   holds it to the drain), SE a string always copied behind the event by its constructor,
//   R an object (tag reference to type, resolved at load; from a script see ScriptObject),
//   P a plain pointer to type given by code (4 bytes in the record, never resolved),
//   E an object of type given by code and copied behind the event by its constructor,
//   C a value of type given by code only (no place in the static data).
// A context field is the name of an EventDynamicData field; the member takes its type.
//
// Each class gets: StaticData (fields in order after fEventID, no gaps, its size checked), the
// members in constructor order, the constructor (copies behind first, then the work done at
// once), the destructor (the work done at the drain), GetEventName and kEventID; and, in the
// catalogue's one source file, the file-local callbacks and the constant registry tables.
// The class's own work is ActAtOnce / ActAtDrain, written beside its topic's other events.
#include "base/bptr32.h"
#include "base/string_hash.h"
#include "base/umath.h"
#include "events/event_dynamic_data.h"
#include "events/event_form_resolve.h"
#include "main/event.h"

#include <cstdint>
#include <type_traits>

struct lua_State;
class GMarker;
class GMilestone;
class GRuntimeInstance;
class UGroup;

namespace EventForm
{
// Script arguments, converted as the static-data table says: numbers truncated toward zero
// (out-of-range and NaN give 0), an unsigned field keeps values of 2^31 and above.
float ToFloat(lua_State *L, int index);
int ToInt(lua_State *L, int index);
unsigned int ToUnsigned(lua_State *L, int index);
bool ToBool(lua_State *L, int index);
UCrc32 ToName(lua_State *L, int index);
unsigned int ToKey(lua_State *L, int index);
const char *ToString(lua_State *L, int index);
// An object field from a script: only a "GRuntimeInstance" userdata names an object, and only for
// fields that hold runtime instances (markers and milestones included); anything else is null, so
// a script's string is never taken for an object.
template <typename T>
T *ScriptObject(lua_State *, int)
{
    return nullptr;
}
template <>
GRuntimeInstance *ScriptObject<GRuntimeInstance>(lua_State *L, int index);
template <>
GMarker *ScriptObject<GMarker>(lua_State *L, int index);
template <>
GMilestone *ScriptObject<GMilestone>(lua_State *L, int index);

// Resolves a string field of record (which the list resolver has checked holds its class's whole
// static data): the reference must name a text item of the group (BRISQ::ResolveText), else the
// word becomes 0 and the item holding record is refused.
void ResolveText(uint32_t &word, const UGroup *group, const void *record, const char *eventName);

// The 4-byte reference word of a field, for BRISQ::TagReference.
template <typename T>
uint32_t &Word(bPtr32<T> &field)
{
    return reinterpret_cast<uint32_t &>(field);
}
} // namespace EventForm

// Pasting macros, one per use where a pasted name is invoked at once, so no expansion nests in
// itself.
#define EF_KCAT(a, b) EF_KCAT_I(a, b)
#define EF_KCAT_I(a, b) a##b
#define EF_OCAT(a, b) EF_OCAT_I(a, b)
#define EF_OCAT_I(a, b) a##b
#define EF_PCAT(a, b) EF_PCAT_I(a, b)
#define EF_PCAT_I(a, b) a##b
#define EF_REST(...) EF_REST_I(__VA_ARGS__)
#define EF_REST_I(first, ...) __VA_ARGS__

// Applies OP to every element of a sequence (x)(y)(z): EF_SEQ(OP, seq).
#define EF_SEQ(OP, seq) EF_SEQ_END(EF_SEQ_##OP##_A seq)
// The walk leaves its next walker's name last; pasting _END to it ends the walk. The walk's output
// may hold commas, so the paste takes it whole.
#define EF_SEQ_END(...) EF_SEQ_END_I(__VA_ARGS__)
#define EF_SEQ_END_I(...) __VA_ARGS__##_END

// Field kinds: each operation dispatches on the kind.
#define EF_KIND(op, kind, ...) EF_KCAT(EF_##op##_, kind)(__VA_ARGS__)

// Static data declaration.
#define EF_SDECL(kind, ...) EF_KIND(SDECL, kind, __VA_ARGS__)
#define EF_SDECL_F(n) float n;
#define EF_SDECL_I(n) int n;
#define EF_SDECL_U(n) unsigned int n;
#define EF_SDECL_B(n) uint32_t n;
#define EF_SDECL_N(n) uint32_t n;
#define EF_SDECL_K(n) uint32_t n;
#define EF_SDECL_H(n) uint32_t n;
#define EF_SDECL_V3(n) UMath::Vector3 n;
#define EF_SDECL_V4(n) UMath::Vector4 n;
#define EF_SDECL_S(n) bPtr32<const char> n;
#define EF_SDECL_SE(n) bPtr32<const char> n;
#define EF_SDECL_R(n, T) bPtr32<T> n;
#define EF_SDECL_P(n, T) bPtr32<T> n;
#define EF_SDECL_E(n, T) bPtr32<const T> n;
#define EF_SDECL_C(n, T)

// Bytes each field takes in the static data, as the field tables fix them.
#define EF_SSIZE(kind, ...) EF_KIND(SSIZE, kind, __VA_ARGS__)
#define EF_SSIZE_F(n) +4
#define EF_SSIZE_I(n) +4
#define EF_SSIZE_U(n) +4
#define EF_SSIZE_B(n) +4
#define EF_SSIZE_N(n) +4
#define EF_SSIZE_K(n) +4
#define EF_SSIZE_H(n) +4
#define EF_SSIZE_V3(n) +12
#define EF_SSIZE_V4(n) +16
#define EF_SSIZE_S(n) +4
#define EF_SSIZE_SE(n) +4
#define EF_SSIZE_R(n, T) +4
#define EF_SSIZE_P(n, T) +4
#define EF_SSIZE_E(n, T) +4
#define EF_SSIZE_C(n, T)

// Script arguments a binding takes: one per static field.
#define EF_COUNT(kind, ...) +1

// The class member and the constructor parameter of a field.
#define EF_MTYPE(kind, ...) EF_KIND(MTYPE, kind, __VA_ARGS__)
#define EF_MTYPE_F(n) float
#define EF_MTYPE_I(n) int
#define EF_MTYPE_U(n) unsigned int
#define EF_MTYPE_B(n) bool
#define EF_MTYPE_N(n) UCrc32
#define EF_MTYPE_K(n) unsigned int
#define EF_MTYPE_H(n) unsigned int
#define EF_MTYPE_V3(n) UMath::Vector3
#define EF_MTYPE_V4(n) UMath::Vector4
#define EF_MTYPE_S(n) const char *
#define EF_MTYPE_SE(n) const char *
#define EF_MTYPE_R(n, T) T *
#define EF_MTYPE_P(n, T) T *
#define EF_MTYPE_E(n, T) T *
#define EF_MTYPE_C(n, T) T
#define EF_PTYPE(kind, ...) EF_KIND(PTYPE, kind, __VA_ARGS__)
#define EF_PTYPE_F(n) float
#define EF_PTYPE_I(n) int
#define EF_PTYPE_U(n) unsigned int
#define EF_PTYPE_B(n) bool
#define EF_PTYPE_N(n) UCrc32
#define EF_PTYPE_K(n) unsigned int
#define EF_PTYPE_H(n) unsigned int
#define EF_PTYPE_V3(n) const UMath::Vector3 &
#define EF_PTYPE_V4(n) const UMath::Vector4 &
#define EF_PTYPE_S(n) const char *
#define EF_PTYPE_SE(n) const char *
#define EF_PTYPE_R(n, T) T *
#define EF_PTYPE_P(n, T) T *
#define EF_PTYPE_E(n, T) const T *
#define EF_PTYPE_C(n, T) const T &
#define EF_NAME(kind, n, ...) n

#define EF_MDECL(...) EF_MTYPE(__VA_ARGS__) EF_NAME(__VA_ARGS__);
#define EF_PARAM(...) , EF_PTYPE(__VA_ARGS__) EF_PCAT(EF_NAME(__VA_ARGS__), Arg)
#define EF_INIT(kind, ...) EF_KIND(INIT, kind, __VA_ARGS__)
#define EF_INIT_F(n) , n(n##Arg)
#define EF_INIT_I(n) , n(n##Arg)
#define EF_INIT_U(n) , n(n##Arg)
#define EF_INIT_B(n) , n(n##Arg)
#define EF_INIT_N(n) , n(n##Arg)
#define EF_INIT_K(n) , n(n##Arg)
#define EF_INIT_H(n) , n(n##Arg)
#define EF_INIT_V3(n) , n(n##Arg)
#define EF_INIT_V4(n) , n(n##Arg)
#define EF_INIT_S(n) , n(n##Arg)
#define EF_INIT_SE(n) , n(nullptr)
#define EF_INIT_R(n, T) , n(n##Arg)
#define EF_INIT_P(n, T) , n(n##Arg)
#define EF_INIT_E(n, T) , n(nullptr)
#define EF_INIT_C(n, T) , n(n##Arg)
// Copies behind the event, in field order, before anything else is allocated.
#define EF_EMBED(kind, ...) EF_KIND(EMBED, kind, __VA_ARGS__)
#define EF_EMBED_F(n)
#define EF_EMBED_I(n)
#define EF_EMBED_U(n)
#define EF_EMBED_B(n)
#define EF_EMBED_N(n)
#define EF_EMBED_K(n)
#define EF_EMBED_H(n)
#define EF_EMBED_V3(n)
#define EF_EMBED_V4(n)
#define EF_EMBED_S(n)
#define EF_EMBED_SE(n) n = EventManager::EmbedField(this, n##Arg);
#define EF_EMBED_R(n, T)
#define EF_EMBED_P(n, T)
#define EF_EMBED_E(n, T) n = EventManager::EmbedField(this, n##Arg);
#define EF_EMBED_C(n, T)

// Context fields.
#define EF_CMDECL(n) decltype(EventDynamicData::n) n;
#define EF_CPARAM(n) , decltype(EventDynamicData::n) n##Arg
#define EF_CINIT(n) , n(n##Arg)
#define EF_CARG(n) , gEventDynamicData.n

// The make callback's argument for a field of the record d.
#define EF_MARG(kind, ...) EF_KIND(MARG, kind, __VA_ARGS__)
#define EF_MARG_F(n) , d->n
#define EF_MARG_I(n) , d->n
#define EF_MARG_U(n) , d->n
#define EF_MARG_B(n) , d->n != 0
#define EF_MARG_N(n) , UCrc32(d->n)
#define EF_MARG_K(n) , d->n
#define EF_MARG_H(n) , d->n
#define EF_MARG_V3(n) , d->n
#define EF_MARG_V4(n) , d->n
#define EF_MARG_S(n) , d->n.Get()
#define EF_MARG_SE(n) , d->n.Get()
#define EF_MARG_R(n, T) , d->n.Get()
#define EF_MARG_P(n, T) , d->n.Get()
#define EF_MARG_E(n, T) , d->n.Get()

// The Lua binding: one local per argument, converted in field order before the event is made.
// Kinds no binding takes (handles, vectors, plain pointers) have no conversion on purpose.
#define EF_LLOCAL(kind, ...) EF_KIND(LLOCAL, kind, __VA_ARGS__)
#define EF_LLOCAL_F(n) const float n = EventForm::ToFloat(L, ++arg);
#define EF_LLOCAL_I(n) const int n = EventForm::ToInt(L, ++arg);
#define EF_LLOCAL_U(n) const unsigned int n = EventForm::ToUnsigned(L, ++arg);
#define EF_LLOCAL_B(n) const bool n = EventForm::ToBool(L, ++arg);
#define EF_LLOCAL_N(n) const UCrc32 n = EventForm::ToName(L, ++arg);
#define EF_LLOCAL_K(n) const unsigned int n = EventForm::ToKey(L, ++arg);
#define EF_LLOCAL_S(n) const char *const n = EventForm::ToString(L, ++arg);
#define EF_LLOCAL_SE(n) const char *const n = EventForm::ToString(L, ++arg);
#define EF_LLOCAL_R(n, T) T *const n = EventForm::ScriptObject<T>(L, ++arg);
#define EF_LARG(kind, n, ...) , n
// A script's string that the event holds until the drain is copied behind it, so the script's
// string may go away; the copy follows the event at once, before anything else is allocated.
#define EF_LHOLD(kind, ...) EF_KIND(LHOLD, kind, __VA_ARGS__)
#define EF_LHOLD_F(n)
#define EF_LHOLD_I(n)
#define EF_LHOLD_U(n)
#define EF_LHOLD_B(n)
#define EF_LHOLD_N(n)
#define EF_LHOLD_K(n)
#define EF_LHOLD_S(n)                                                                                                  \
    static_assert(!std::remove_pointer_t<decltype(event)>::kActsBoth,                                                  \
                  "a class acting at once may allocate: its constructor copies its strings (SE)");                     \
    if (event->kHoldsToDrain)                                                                                          \
        event->n = EventManager::EmbedField<char>(event, event->n);
#define EF_LHOLD_SE(n)
#define EF_LHOLD_R(n, T)

// The resolve callback: every reference field, in field order; object fields by their type.
#define EF_RESOLVE(kind, ...) EF_KIND(RESOLVE, kind, __VA_ARGS__)
#define EF_RESOLVE_F(n)
#define EF_RESOLVE_I(n)
#define EF_RESOLVE_U(n)
#define EF_RESOLVE_B(n)
#define EF_RESOLVE_N(n)
#define EF_RESOLVE_K(n)
#define EF_RESOLVE_H(n)
#define EF_RESOLVE_V3(n)
#define EF_RESOLVE_V4(n)
#define EF_RESOLVE_S(n) EventForm::ResolveText(EventForm::Word(d->n), group, d, d->kName);
#define EF_RESOLVE_SE(n) EventForm::ResolveText(EventForm::Word(d->n), group, d, d->kName);
#define EF_RESOLVE_R(n, T) EventForm::ResolveObject(d->n, group, d, d->kName);
#define EF_RESOLVE_P(n, T)
#define EF_RESOLVE_E(n, T)

// Fields holding a pointer that only code can give (P, E): a record from loaded data cannot.
#define EF_CODEPTR(kind, ...) EF_KIND(CODEPTR, kind, __VA_ARGS__)
#define EF_CODEPTR_F(n)
#define EF_CODEPTR_I(n)
#define EF_CODEPTR_U(n)
#define EF_CODEPTR_B(n)
#define EF_CODEPTR_N(n)
#define EF_CODEPTR_K(n)
#define EF_CODEPTR_H(n)
#define EF_CODEPTR_V3(n)
#define EF_CODEPTR_V4(n)
#define EF_CODEPTR_S(n)
#define EF_CODEPTR_SE(n)
#define EF_CODEPTR_R(n, T)
#define EF_CODEPTR_P(n, T) || true
#define EF_CODEPTR_E(n, T) || true
#define EF_CODEPTR_C(n, T)

// Sequence walkers, one pair per operation.
#define EF_SEQ_EF_SDECL_A(...) EF_SDECL(__VA_ARGS__) EF_SEQ_EF_SDECL_B
#define EF_SEQ_EF_SDECL_B(...) EF_SDECL(__VA_ARGS__) EF_SEQ_EF_SDECL_A
#define EF_SEQ_EF_SDECL_A_END
#define EF_SEQ_EF_SDECL_B_END
#define EF_SEQ_EF_SSIZE_A(...) EF_SSIZE(__VA_ARGS__) EF_SEQ_EF_SSIZE_B
#define EF_SEQ_EF_SSIZE_B(...) EF_SSIZE(__VA_ARGS__) EF_SEQ_EF_SSIZE_A
#define EF_SEQ_EF_SSIZE_A_END
#define EF_SEQ_EF_SSIZE_B_END
#define EF_SEQ_EF_COUNT_A(...) EF_COUNT(__VA_ARGS__) EF_SEQ_EF_COUNT_B
#define EF_SEQ_EF_COUNT_B(...) EF_COUNT(__VA_ARGS__) EF_SEQ_EF_COUNT_A
#define EF_SEQ_EF_COUNT_A_END
#define EF_SEQ_EF_COUNT_B_END
#define EF_SEQ_EF_MDECL_A(...) EF_MDECL(__VA_ARGS__) EF_SEQ_EF_MDECL_B
#define EF_SEQ_EF_MDECL_B(...) EF_MDECL(__VA_ARGS__) EF_SEQ_EF_MDECL_A
#define EF_SEQ_EF_MDECL_A_END
#define EF_SEQ_EF_MDECL_B_END
#define EF_SEQ_EF_PARAM_A(...) EF_PARAM(__VA_ARGS__) EF_SEQ_EF_PARAM_B
#define EF_SEQ_EF_PARAM_B(...) EF_PARAM(__VA_ARGS__) EF_SEQ_EF_PARAM_A
#define EF_SEQ_EF_PARAM_A_END
#define EF_SEQ_EF_PARAM_B_END
#define EF_SEQ_EF_INIT_A(...) EF_INIT(__VA_ARGS__) EF_SEQ_EF_INIT_B
#define EF_SEQ_EF_INIT_B(...) EF_INIT(__VA_ARGS__) EF_SEQ_EF_INIT_A
#define EF_SEQ_EF_INIT_A_END
#define EF_SEQ_EF_INIT_B_END
#define EF_SEQ_EF_EMBED_A(...) EF_EMBED(__VA_ARGS__) EF_SEQ_EF_EMBED_B
#define EF_SEQ_EF_EMBED_B(...) EF_EMBED(__VA_ARGS__) EF_SEQ_EF_EMBED_A
#define EF_SEQ_EF_EMBED_A_END
#define EF_SEQ_EF_EMBED_B_END
#define EF_SEQ_EF_CMDECL_A(...) EF_CMDECL(__VA_ARGS__) EF_SEQ_EF_CMDECL_B
#define EF_SEQ_EF_CMDECL_B(...) EF_CMDECL(__VA_ARGS__) EF_SEQ_EF_CMDECL_A
#define EF_SEQ_EF_CMDECL_A_END
#define EF_SEQ_EF_CMDECL_B_END
#define EF_SEQ_EF_CPARAM_A(...) EF_CPARAM(__VA_ARGS__) EF_SEQ_EF_CPARAM_B
#define EF_SEQ_EF_CPARAM_B(...) EF_CPARAM(__VA_ARGS__) EF_SEQ_EF_CPARAM_A
#define EF_SEQ_EF_CPARAM_A_END
#define EF_SEQ_EF_CPARAM_B_END
#define EF_SEQ_EF_CINIT_A(...) EF_CINIT(__VA_ARGS__) EF_SEQ_EF_CINIT_B
#define EF_SEQ_EF_CINIT_B(...) EF_CINIT(__VA_ARGS__) EF_SEQ_EF_CINIT_A
#define EF_SEQ_EF_CINIT_A_END
#define EF_SEQ_EF_CINIT_B_END
#define EF_SEQ_EF_CARG_A(...) EF_CARG(__VA_ARGS__) EF_SEQ_EF_CARG_B
#define EF_SEQ_EF_CARG_B(...) EF_CARG(__VA_ARGS__) EF_SEQ_EF_CARG_A
#define EF_SEQ_EF_CARG_A_END
#define EF_SEQ_EF_CARG_B_END
#define EF_SEQ_EF_MARG_A(...) EF_MARG(__VA_ARGS__) EF_SEQ_EF_MARG_B
#define EF_SEQ_EF_MARG_B(...) EF_MARG(__VA_ARGS__) EF_SEQ_EF_MARG_A
#define EF_SEQ_EF_MARG_A_END
#define EF_SEQ_EF_MARG_B_END
#define EF_SEQ_EF_LLOCAL_A(...) EF_LLOCAL(__VA_ARGS__) EF_SEQ_EF_LLOCAL_B
#define EF_SEQ_EF_LLOCAL_B(...) EF_LLOCAL(__VA_ARGS__) EF_SEQ_EF_LLOCAL_A
#define EF_SEQ_EF_LLOCAL_A_END
#define EF_SEQ_EF_LLOCAL_B_END
#define EF_SEQ_EF_LARG_A(...) EF_LARG(__VA_ARGS__) EF_SEQ_EF_LARG_B
#define EF_SEQ_EF_LARG_B(...) EF_LARG(__VA_ARGS__) EF_SEQ_EF_LARG_A
#define EF_SEQ_EF_LARG_A_END
#define EF_SEQ_EF_LARG_B_END
#define EF_SEQ_EF_LHOLD_A(...) EF_LHOLD(__VA_ARGS__) EF_SEQ_EF_LHOLD_B
#define EF_SEQ_EF_LHOLD_B(...) EF_LHOLD(__VA_ARGS__) EF_SEQ_EF_LHOLD_A
#define EF_SEQ_EF_LHOLD_A_END
#define EF_SEQ_EF_LHOLD_B_END
#define EF_SEQ_EF_RESOLVE_A(...) EF_RESOLVE(__VA_ARGS__) EF_SEQ_EF_RESOLVE_B
#define EF_SEQ_EF_RESOLVE_B(...) EF_RESOLVE(__VA_ARGS__) EF_SEQ_EF_RESOLVE_A
#define EF_SEQ_EF_RESOLVE_A_END
#define EF_SEQ_EF_RESOLVE_B_END
#define EF_SEQ_EF_CODEPTR_A(...) EF_CODEPTR(__VA_ARGS__) EF_SEQ_EF_CODEPTR_B
#define EF_SEQ_EF_CODEPTR_B(...) EF_CODEPTR(__VA_ARGS__) EF_SEQ_EF_CODEPTR_A
#define EF_SEQ_EF_CODEPTR_A_END
#define EF_SEQ_EF_CODEPTR_B_END

// Constructor parameters and make arguments in the class's order: context After or First.
#define EF_ORDER_After(ops, opc, statics, context) EF_SEQ(ops, statics) EF_SEQ(opc, context)
#define EF_ORDER_First(ops, opc, statics, context) EF_SEQ(opc, context) EF_SEQ(ops, statics)
#define EF_ORDER(place, ops, opc, statics, context) EF_OCAT(EF_ORDER_, place)(ops, opc, statics, context)

// When the class acts.
#define EF_ACTS_DECL_Once void ActAtOnce();
#define EF_ACTS_DECL_Drain void ActAtDrain();
#define EF_ACTS_DECL_Both                                                                                              \
    void ActAtOnce();                                                                                                  \
    void ActAtDrain();
#define EF_ACTS_DECL_Never
#define EF_ACTS_ONCE_Once ActAtOnce();
#define EF_ACTS_ONCE_Drain
#define EF_ACTS_ONCE_Both ActAtOnce();
#define EF_ACTS_ONCE_Never
#define EF_ACTS_DRAIN_Once
#define EF_ACTS_DRAIN_Drain ActAtDrain();
#define EF_ACTS_DRAIN_Both ActAtDrain();
#define EF_ACTS_DRAIN_Never
#define EF_BOTH_Once false
#define EF_BOTH_Drain false
#define EF_BOTH_Both true
#define EF_BOTH_Never false
#define EF_HOLDS_Once false
#define EF_HOLDS_Drain true
#define EF_HOLDS_Both true
#define EF_HOLDS_Never true

// The class declaration of one row.
#define EVENT_FORM_DECLARE(C, ID, CALLBACKS, ACTS, PLACE, STATICS, CONTEXT)                                            \
    class C : public Event                                                                                             \
    {                                                                                                                  \
      public:                                                                                                          \
        struct StaticData : public Event::StaticData                                                                   \
        {                                                                                                              \
            EF_SEQ(EF_SDECL, STATICS)                                                                                  \
            static constexpr const char *kName = #C;                                                                   \
        };                                                                                                             \
        static constexpr unsigned int kEventID = ID;                                                                   \
        static constexpr int kNumStaticFields = 0 EF_SEQ(EF_COUNT, STATICS);                                           \
        /* True when the event keeps what it was given until the drain. */                                             \
        static constexpr bool kHoldsToDrain = EF_HOLDS_##ACTS;                                                         \
        static constexpr bool kActsBoth = EF_BOTH_##ACTS;                                                              \
        /* True when the record holds a pointer only code can give. */                                                 \
        static constexpr bool kCodeOnly = false EF_SEQ(EF_CODEPTR, STATICS);                                           \
        explicit C(EF_REST(~EF_ORDER(PLACE, EF_PARAM, EF_CPARAM, STATICS, CONTEXT)));                                  \
        ~C() override;                                                                                                 \
        const char *GetEventName() const override;                                                                     \
        static unsigned int GetEventID() { return kEventID; }                                                          \
        EF_ORDER(PLACE, EF_MDECL, EF_CMDECL, STATICS, CONTEXT)                                                         \
      private:                                                                                                         \
        EF_ACTS_DECL_##ACTS                                                                                            \
    };                                                                                                                 \
    static_assert(sizeof(C::StaticData) == 4 EF_SEQ(EF_SSIZE, STATICS), #C " static data has the fixed layout");       \
    static_assert(alignof(C::StaticData) == 4, #C " static data packs on 4 bytes");

// Constructor, destructor and name of one row.
#define EVENT_FORM_DEFINE(C, ID, CALLBACKS, ACTS, PLACE, STATICS, CONTEXT)                                             \
    C::C(EF_REST(~EF_ORDER(PLACE, EF_PARAM, EF_CPARAM, STATICS, CONTEXT)))                                             \
        : Event(sizeof(C)) EF_ORDER(PLACE, EF_INIT, EF_CINIT, STATICS,                                                 \
                                    CONTEXT){EF_SEQ(EF_EMBED, STATICS) EF_ACTS_ONCE_##ACTS} C::~C()                    \
    {                                                                                                                  \
        EF_ACTS_DRAIN_##ACTS                                                                                           \
    }                                                                                                                  \
    const char *C::GetEventName() const                                                                                \
    {                                                                                                                  \
        return #C;                                                                                                     \
    }

// The generated callbacks of one row (file-local), by the row's callback set.
#define EF_MAKE_FN(C, PLACE, STATICS, CONTEXT)                                                                         \
    Event *C##_MakeEvent_Callback(const void *staticData)                                                              \
    {                                                                                                                  \
        [[maybe_unused]] const C::StaticData *d = static_cast<const C::StaticData *>(staticData);                      \
        return new C(EF_REST(~EF_ORDER(PLACE, EF_MARG, EF_CARG, STATICS, CONTEXT)));                                   \
    }
#define EF_RESOLVE_FN(C, STATICS)                                                                                      \
    void C##_ResolveEvent_Callback(void *staticData, [[maybe_unused]] const UGroup *group)                             \
    {                                                                                                                  \
        [[maybe_unused]] C::StaticData *d = static_cast<C::StaticData *>(staticData);                                  \
        EF_SEQ(EF_RESOLVE, STATICS)                                                                                    \
    }
#define EF_LUA_FN(C, PLACE, STATICS, CONTEXT)                                                                          \
    int C##_MakeEvent_LuaBinding(lua_State *L)                                                                         \
    {                                                                                                                  \
        if (lua_gettop(L) != C::kNumStaticFields)                                                                      \
            return 0;                                                                                                  \
        [[maybe_unused]] int arg = 0;                                                                                  \
        EF_SEQ(EF_LLOCAL, STATICS)                                                                                     \
        [[maybe_unused]] C *event = new C(EF_REST(~EF_ORDER(PLACE, EF_LARG, EF_CARG, STATICS, CONTEXT)));              \
        EF_SEQ(EF_LHOLD, STATICS)                                                                                      \
        return 0;                                                                                                      \
    }
#define EF_CALLBACKS_All(C, PLACE, STATICS, CONTEXT)                                                                   \
    EF_MAKE_FN(C, PLACE, STATICS, CONTEXT) EF_RESOLVE_FN(C, STATICS) EF_LUA_FN(C, PLACE, STATICS, CONTEXT)
#define EF_CALLBACKS_Make(C, PLACE, STATICS, CONTEXT) EF_MAKE_FN(C, PLACE, STATICS, CONTEXT)
#define EF_CALLBACKS_None(C, PLACE, STATICS, CONTEXT)
#define EVENT_FORM_CALLBACKS(C, ID, CALLBACKS, ACTS, PLACE, STATICS, CONTEXT)                                          \
    EF_CALLBACKS_##CALLBACKS(C, PLACE, STATICS, CONTEXT)

// The registry entry of one row: id, the three callbacks (null where the class has none), the
// size of its static data, its name and whether only code can give its record.
#define EF_ENTRY_All(C) C::kEventID, &C##_MakeEvent_Callback, &C##_ResolveEvent_Callback, &C##_MakeEvent_LuaBinding
#define EF_ENTRY_Make(C) C::kEventID, &C##_MakeEvent_Callback, nullptr, nullptr
#define EF_ENTRY_None(C) C::kEventID, nullptr, nullptr, nullptr
#define EVENT_FORM_ENTRY(C, ID, CALLBACKS, ACTS, PLACE, STATICS, CONTEXT)                                              \
    {EF_ENTRY_##CALLBACKS(C), static_cast<unsigned int>(sizeof(C::StaticData)), C::StaticData::kName, C::kCodeOnly},
