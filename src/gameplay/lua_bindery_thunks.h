#pragma once
// The script-side forms of game values and the thunks that carry a script's call into a bound
// game function. One conversion per parameter type, the same in every thunk: bool as Lua truth;
// int as the number truncated toward zero (0 for anything that is no number, held at int's ends
// beyond them); float as the number (infinite beyond float's range); a string as the string or the
// number's text, else null; a runtime instance or a simulation object only from a userdata of its
// own metatable ("GRuntimeInstance", "ISimable"), else null. A simulation object travels as its
// 32-bit handle and is looked up again on every call, so one destroyed meanwhile arrives as null.
// No thunk checks its argument count or raises a script error: missing arguments convert as nil
// does, and a method called on no object of its class does nothing and gives its default. A
// thunk allocates nothing but the userdata of an object result. Main thread only.
#include "gameplay/gruntime_instance.h"
#include "gameplay/lua_bindery.h"

#include <lua.hpp>

#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

class GRaceStatus;
class ISimable;

namespace LuaBinding
{
int ToInt(lua_State *L, int index);
float ToFloat(lua_State *L, int index);
const char *ToString(lua_State *L, int index);
GRuntimeInstance *ToInstance(lua_State *L, int index);
ISimable *ToSimable(lua_State *L, int index);
// The object address held by a userdata of that metatable (a bound singleton), else null.
void *ToSingleton(lua_State *L, int index, const char *metatable);

void PushInstance(lua_State *L, GRuntimeInstance *instance);
void PushSimable(lua_State *L, ISimable *simable);

template <typename T>
struct Arg;
template <>
struct Arg<bool>
{
    static bool Get(lua_State *L, int index) { return lua_toboolean(L, index) != 0; }
};
template <>
struct Arg<int>
{
    static int Get(lua_State *L, int index) { return ToInt(L, index); }
};
template <>
struct Arg<float>
{
    static float Get(lua_State *L, int index) { return ToFloat(L, index); }
};
template <>
struct Arg<const char *>
{
    static const char *Get(lua_State *L, int index) { return ToString(L, index); }
};
template <>
struct Arg<GRuntimeInstance *>
{
    static GRuntimeInstance *Get(lua_State *L, int index) { return ToInstance(L, index); }
};
template <>
struct Arg<ISimable *>
{
    static ISimable *Get(lua_State *L, int index) { return ToSimable(L, index); }
};
// A runtime instance of one kind (GCharacter, GTrigger, ...): null for an instance of another.
template <typename T>
struct Arg<T *>
{
    static T *Get(lua_State *L, int index)
    {
        GRuntimeInstance *instance = ToInstance(L, index);
        return instance != nullptr && instance->GetType() == T::kType ? static_cast<T *>(instance) : nullptr;
    }
};

inline void Push(lua_State *L, bool value)
{
    lua_pushboolean(L, value ? 1 : 0);
}
inline void Push(lua_State *L, int value)
{
    lua_pushnumber(L, value);
}
inline void Push(lua_State *L, float value)
{
    lua_pushnumber(L, value);
}
inline void Push(lua_State *L, GRuntimeInstance *value)
{
    PushInstance(L, value);
}
inline void Push(lua_State *L, ISimable *value)
{
    PushSimable(L, value);
}

// The object a method is called on, from position 1.
template <typename C>
C *MethodSelf(lua_State *L);
template <>
inline ISimable *MethodSelf<ISimable>(lua_State *L)
{
    return ToSimable(L, 1);
}
template <>
inline GRaceStatus *MethodSelf<GRaceStatus>(lua_State *L)
{
    return static_cast<GRaceStatus *>(ToSingleton(L, 1, "GRaceStatus"));
}

template <typename R, typename... A, size_t... I>
int CallFunction(lua_State *L, std::index_sequence<I...>)
{
    auto fn = reinterpret_cast<R (*)(A...)>(lua_touserdata(L, lua_upvalueindex(1)));
    // A braced list converts the arguments in order, position 1 first.
    std::tuple<A...> args{Arg<A>::Get(L, static_cast<int>(I) + 1)...};
    if constexpr (std::is_void_v<R>)
    {
        std::apply(fn, args);
        return 0;
    }
    else
    {
        Push(L, std::apply(fn, args));
        return 1;
    }
}

template <typename R, typename... A>
int FunctionThunk(lua_State *L)
{
    return CallFunction<R, A...>(L, std::index_sequence_for<A...>{});
}

template <typename M>
struct MethodTraits;
template <typename C, typename R, typename... A>
struct MethodTraits<R (C::*)(A...)>
{
    using Class = C;
    using Result = R;
    using Args = std::tuple<A...>;
};
template <typename C, typename R, typename... A>
struct MethodTraits<R (C::*)(A...) const>
{
    using Class = C;
    using Result = R;
    using Args = std::tuple<A...>;
};

// kPushResult false: the method's result, if any, is dropped and the script gets nothing.
template <typename M, bool kPushResult, size_t... I>
int CallMethod(lua_State *L, std::index_sequence<I...>)
{
    using Traits = MethodTraits<M>;
    using R = typename Traits::Result;
    M method;
    std::memcpy(static_cast<void *>(&method), lua_touserdata(L, lua_upvalueindex(1)), sizeof(M));
    typename Traits::Class *self = MethodSelf<typename Traits::Class>(L);
    std::tuple<std::tuple_element_t<I, typename Traits::Args>...> args{
        Arg<std::tuple_element_t<I, typename Traits::Args>>::Get(L, static_cast<int>(I) + 2)...};
    // A method of no object (a foreign or stale userdata) does nothing and gives the default.
    if constexpr (!kPushResult)
    {
        if (self != nullptr)
            std::apply([self, method](auto... a) { (self->*method)(a...); }, args);
        return 0;
    }
    else
    {
        Push(L, self != nullptr ? std::apply([self, method](auto... a) { return (self->*method)(a...); }, args) : R());
        return 1;
    }
}

template <typename M, bool kPushResult>
int MethodThunk(lua_State *L)
{
    return CallMethod<M, kPushResult>(L, std::make_index_sequence<std::tuple_size_v<typename MethodTraits<M>::Args>>{});
}
} // namespace LuaBinding

// The thunk families: one native function per signature in use.
struct VoidBinder
{
    static int Thunk(lua_State *L) { return LuaBinding::FunctionThunk<void>(L); }
    template <typename A>
    struct Arg1
    {
        static int Thunk(lua_State *L) { return LuaBinding::FunctionThunk<void, A>(L); }
    };
};
template <typename A, typename B>
int VoidFunctionArg2Thunk(lua_State *L)
{
    return LuaBinding::FunctionThunk<void, A, B>(L);
}
template <typename A, typename B, typename C>
int VoidFunctionArg3Thunk(lua_State *L)
{
    return LuaBinding::FunctionThunk<void, A, B, C>(L);
}
template <typename A, typename B, typename C, typename D>
int VoidFunctionArg4Thunk(lua_State *L)
{
    return LuaBinding::FunctionThunk<void, A, B, C, D>(L);
}
template <typename A, typename B, typename C, typename D, typename E>
int VoidFunctionArg5Thunk(lua_State *L)
{
    return LuaBinding::FunctionThunk<void, A, B, C, D, E>(L);
}
template <typename A, typename B, typename C, typename D, typename E, typename F>
int VoidFunctionArg6Thunk(lua_State *L)
{
    return LuaBinding::FunctionThunk<void, A, B, C, D, E, F>(L);
}
template <typename R>
struct Binder
{
    static int Thunk(lua_State *L) { return LuaBinding::FunctionThunk<R>(L); }
};
template <typename R, typename A>
int FunctionArg1Thunk(lua_State *L)
{
    return LuaBinding::FunctionThunk<R, A>(L);
}
template <typename R, typename A, typename B>
int FunctionArg2Thunk(lua_State *L)
{
    return LuaBinding::FunctionThunk<R, A, B>(L);
}
// Methods bound without a result; R is what the method itself returns (dropped).
template <typename C, typename R = void>
struct VoidMethodBinder
{
    static int ThunkMethod(lua_State *L) { return LuaBinding::MethodThunk<R (C::*)(), false>(L); }
    template <typename A>
    struct Arg1
    {
        static int ThunkMethod(lua_State *L) { return LuaBinding::MethodThunk<R (C::*)(A), false>(L); }
    };
};
template <typename C, typename A, typename B, typename R = void>
int VoidMethodArg2Thunk(lua_State *L)
{
    return LuaBinding::MethodThunk<R (C::*)(A, B), false>(L);
}
template <typename R, typename C>
struct MethodBinder
{
    static int ThunkMethod(lua_State *L) { return LuaBinding::MethodThunk<R (C::*)() const, true>(L); }
};

namespace LuaBinding
{
// The family's thunk for a function of that signature.
template <typename R, typename... A>
constexpr lua_CFunction FunctionThunkFor()
{
    constexpr size_t n = sizeof...(A);
    if constexpr (std::is_void_v<R>)
    {
        static_assert(n <= 6, "bound functions take at most six arguments");
        if constexpr (n == 0)
            return &VoidBinder::Thunk;
        else if constexpr (n == 1)
            return &VoidBinder::template Arg1<A...>::Thunk;
        else if constexpr (n == 2)
            return &VoidFunctionArg2Thunk<A...>;
        else if constexpr (n == 3)
            return &VoidFunctionArg3Thunk<A...>;
        else if constexpr (n == 4)
            return &VoidFunctionArg4Thunk<A...>;
        else if constexpr (n == 5)
            return &VoidFunctionArg5Thunk<A...>;
        else
            return &VoidFunctionArg6Thunk<A...>;
    }
    else
    {
        static_assert(n <= 2, "bound functions with a result take at most two arguments");
        if constexpr (n == 0)
            return &Binder<R>::Thunk;
        else if constexpr (n == 1)
            return &FunctionArg1Thunk<R, A...>;
        else
            return &FunctionArg2Thunk<R, A...>;
    }
}

template <typename C, typename R, typename... A>
constexpr lua_CFunction VoidMethodThunkFor()
{
    constexpr size_t n = sizeof...(A);
    static_assert(n <= 2, "bound methods take at most two arguments");
    if constexpr (n == 0)
        return &VoidMethodBinder<C, R>::ThunkMethod;
    else if constexpr (n == 1)
        return &VoidMethodBinder<C, R>::template Arg1<A...>::ThunkMethod;
    else
        return &VoidMethodArg2Thunk<C, A..., R>;
}

template <typename F>
void *FunctionAddress(F *fn)
{
    // The address travels as a light userdata; the thunk casts it back to the same type.
    return reinterpret_cast<void *>(fn);
}
} // namespace LuaBinding

template <typename... A>
void LuaBindery::BindVoidFunction(lua_State *L, const char *name, void (*fn)(A...), const char *table)
{
    BindThunk(L, name, LuaBinding::FunctionThunkFor<void, A...>(), LuaBinding::FunctionAddress(fn), table);
}

template <typename R, typename... A>
void LuaBindery::BindFunction(lua_State *L, const char *name, R (*fn)(A...), const char *table)
{
    BindThunk(L, name, LuaBinding::FunctionThunkFor<R, A...>(), LuaBinding::FunctionAddress(fn), table);
}

template <typename C>
void LuaBindery::BindSingleton(lua_State *L, const char *name, C *object, const char *metatable)
{
    BindSingletonPointer(L, name, static_cast<void *>(object), metatable);
}

template <typename C, typename R, typename... A>
void LuaBindery::BindVoidMethod(lua_State *L, const char *metatable, const char *name, R (C::*method)(A...))
{
    BindMethodThunk(L, metatable, name, LuaBinding::VoidMethodThunkFor<C, R, A...>(), &method, sizeof(method));
}

template <typename R, typename C>
void LuaBindery::BindMethod(lua_State *L, const char *metatable, const char *name, R (C::*method)() const)
{
    BindMethodThunk(L, metatable, name, &MethodBinder<R, C>::ThunkMethod, &method, sizeof(method));
}
