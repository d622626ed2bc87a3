#pragma once
// Vexil: the game's post office. A message is a small record of a message class, identified by
// its kind (the name hash of the class name) and sent to a port (the name hash of a receiver's
// name). Receivers register handlers per (port, kind), optionally filtered by the message's ID;
// Deliver calls every matching handler at once, in registration order, and Post copies the
// message into the event queue to be delivered when the queue next drains. A handler may add or
// remove handlers (itself included) while a message is delivered to it: a removed handler is not
// called again, and one added then first hears the next delivery. Handler keys are never reused.
// Main thread only; no locks.
//
//   struct MSpeed : Vexil::Message { ... static UCrc32 _GetKind(); static unsigned _GetSize(); };
//   auto key = Vexil::Handler(this, &Cops::OnSpeed)._AddToPort(UCrc32("AICopManager"));
//   MSpeed(42).Post(UCrc32("AICopManager"));
//   Vexil::Handler::Destroy(key);
#include "base/string_hash.h"

#include <cstdint>
#include <cstring>

namespace Vexil
{
struct _h_HHANDLER__;

// The base of every message class. A class derives from it, adds its fields after it, passes its
// _GetKind() and _GetSize() to this constructor, and stays trivially copyable: Post copies
// GetSize() bytes.
class Message
{
  public:
    UCrc32 GetKind() const { return mKind; }
    UCrc32 GetPort() const { return mPort; }
    void SetPort(UCrc32 port) { mPort = port; }
    unsigned int GetSize() const { return mSize; }
    unsigned int GetID() const { return mID; }
    void SetID(unsigned int id) { mID = id; }

    // Calls the handlers of (port, kind) now; nothing when there are none.
    void Deliver() const;
    // Sets the port and queues a copy; the caller's message may go at once.
    void Post(UCrc32 port);

  protected:
    Message(UCrc32 kind, unsigned int size) : mKind(kind), mPort(), mSize(size), mID(0) {}

  private:
    UCrc32 mKind;
    UCrc32 mPort;
    uint32_t mSize; // bytes of the whole message object
    uint32_t mID;   // for filtered handlers; 0 unless set
};
static_assert(sizeof(Message) == 16, "Vexil::Message is 16 bytes");

// Bytes Post embeds in the event queue: the whole message object.
inline int GetEmbeddedObjectSize(const Message *message)
{
    return static_cast<int>(message->GetSize());
}

// A handler: the callable and its call thunk, the kind it handles, its key and its ID filter.
// Copied by value into the port's list.
class Handler
{
  public:
    typedef void (*CallFunction)(const Message *message, Handler *handler);

    // A handler without a key: registering it does nothing.
    Handler() : Buffer(), CallFn(nullptr), mKind(), mKey(nullptr), mID(0), mNoFilter(false) {}

    // A plain function of a message class.
    template <typename M>
    explicit Handler(void (*function)(const M &), unsigned int id = 0)
        : Buffer(), CallFn(&StaticHandler<M>::Call), mKind(M::_GetKind()), mKey(NextKey()), mID(id), mNoFilter(false)
    {
        StaticHandler<M>::Store(*this, function);
    }

    // A member function of receiver's class; a virtual member is resolved on each call.
    template <typename M, typename T>
    Handler(T *receiver, void (T::*member)(const M &), unsigned int id = 0)
        : Buffer(), CallFn(&MemberHandler<M, T>::Call), mKind(M::_GetKind()), mKey(NextKey()), mID(id), mNoFilter(false)
    {
        MemberHandler<M, T>::Store(*this, receiver, member);
    }

    // Registers on (port, the handler's kind) and answers the key; null, and nothing registered,
    // for a handler without a key.
    _h_HHANDLER__ *_AddToPort(UCrc32 port) const;
    // Null keys and keys not registered are ignored.
    static void Destroy(_h_HHANDLER__ *key);
    // filter true: only messages whose ID equals the handler's; false: every message.
    static void SetIDFilter(_h_HHANDLER__ *key, bool filter);

    UCrc32 GetKind() const { return mKind; }
    _h_HHANDLER__ *GetKey() const { return mKey; }
    unsigned int GetID() const { return mID; }
    bool IsFiltered() const { return !mNoFilter; }
    bool Accepts(const Message &message) const
    {
        return mKey != nullptr && mKind == message.GetKind() && (mNoFilter || mID == message.GetID());
    }
    void Call(const Message &message) { CallFn(&message, this); }

    template <typename M>
    struct StaticHandler
    {
        typedef void (*Function)(const M &);
        static void Store(Handler &handler, Function function)
        {
            static_assert(sizeof(Function) <= sizeof(handler.Buffer), "handler buffer too small");
            std::memcpy(handler.Buffer, &function, sizeof(function));
        }
        static void Call(const Message *message, Handler *handler)
        {
            Function function;
            std::memcpy(&function, handler->Buffer, sizeof(function));
            function(*static_cast<const M *>(message));
        }
    };

    template <typename M, typename T>
    struct MemberHandler
    {
        typedef void (T::*Member)(const M &);
        struct Bound
        {
            Member member;
            T *receiver;
        };
        static void Store(Handler &handler, T *receiver, Member member)
        {
            static_assert(sizeof(Bound) <= sizeof(handler.Buffer), "handler buffer too small");
            Bound bound{member, receiver};
            std::memcpy(handler.Buffer, &bound, sizeof(bound));
        }
        static void Call(const Message *message, Handler *handler)
        {
            Bound bound;
            std::memcpy(&bound, handler->Buffer, sizeof(bound));
            (bound.receiver->*bound.member)(*static_cast<const M *>(message));
        }
    };

    // Keys issued so far start here; never reused.
    static unsigned int mKeyNext;

  private:
    friend class PortMessage;
    static _h_HHANDLER__ *NextKey();

    // A member pointer and the receiver on this host (16 + 8 bytes).
    alignas(8) unsigned char Buffer[32];
    CallFunction CallFn;
    UCrc32 mKind;
    _h_HHANDLER__ *mKey; // never null for a live handler
    uint32_t mID;
    bool mNoFilter;
};

// Registered handlers, for statistics.
extern int TotalNumVexilHandlers;
} // namespace Vexil
