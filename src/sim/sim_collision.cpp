/*
 * Routes each contact to the listeners registered for the objects in it. One sorted node list
 * serves all participants: nodes of the same participant lie together, found by bisection and kept
 * in registration order. While a dispatch runs that list keeps its size and order, so removals
 * only empty nodes and new registrations wait in a second list. Both are worked off when the
 * outermost dispatch ends. The free functions at the end forward to the single dispatcher and do
 * nothing, or answer false, when there is none.
 */
#include "sim/sim_collision.h"

#include "base/fastmem.h"
#include "base/utl_listable.h"
#include "base/utl_vector.h"
#include "physics/rigid_body.h"
#include "physics/simple_rigid_body.h"
#include "sim/isimable.h"

#include <cstddef>

namespace Sim
{
namespace Internal
{
namespace
{
// Room reserved at creation.
constexpr unsigned int kParticipantReserve = 160;
constexpr unsigned int kListenerReserve = 256;

// Storage from the small-object allocator; a full vector doubles.
template <typename T>
class DoublingVector : public UTL::FastVector<T, 16>
{
    typedef typename UTL::FastVector<T, 16>::size_type size_type;

  protected:
    // Doubles the current size but gives at least minSize: 160 elements grow to 320, or to 500 if
    // 500 are asked for. An empty vector counts as one, so that the step is never 0.
    size_type GetGrowSize(size_type minSize) const override
    {
        size_type step = this->mSize > 1 ? this->mSize : 1;
        size_type grown = this->mSize + step;
        return grown > minSize ? grown : minSize;
    }
};

struct NodeTiming
{
    const char *ID; // the name given at registration
    float HWM;
};

struct Node
{
    HSIMABLE__ *Participant;
    Collision::IListener *Listener; // null: removed during a dispatch, compacted after it
    NodeTiming Timing;
};

// Orders handles by address, compared as integers because they point to unrelated objects. The
// order has no meaning beyond grouping and bisection.
bool Before(HSIMABLE__ *a, HSIMABLE__ *b)
{
    return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
}

// A registration matches when each of its set parts equals the node's.
struct Finder
{
    HSIMABLE__ *participant;
    Collision::IListener *listener;

    // A null part matches anything, so a Finder with both parts null would match every node.
    // Callers must set at least one.
    bool Matches(const Node &node) const
    {
        return (listener == nullptr || listener == node.Listener) &&
               (participant == nullptr || participant == node.Participant);
    }
};
} // namespace

class CDispatcher : public UTL::Collections::Singleton<CDispatcher>
{
  public:
    static void *operator new(std::size_t size) { return gFastMem.Alloc(static_cast<unsigned>(size), "CDispatcher"); }
    static void operator delete(void *p, std::size_t size)
    {
        gFastMem.Free(p, static_cast<unsigned>(size), "CDispatcher");
    }

    CDispatcher() : UTL::Collections::Singleton<CDispatcher>(this), mDispatching(0), mHasHoles(false)
    {
        mParticpants.reserve(kParticipantReserve);
        mList.reserve(kListenerReserve);
    }

    void AddParticipant(HSIMABLE__ *h)
    {
        // Stops at the first handle above h, so the vector stays sorted: 20 goes to position 1 of
        // {10, 30}.
        unsigned int at = 0;
        while (at < mParticpants.size() && !Before(h, mParticpants[at]))
            ++at;
        mParticpants.insert(mParticpants.begin() + at, h);
    }

    void RemoveParticipant(HSIMABLE__ *h)
    {
        mParticpants.remove(h);
        Remove(Finder{h, nullptr});
    }

    bool IsParticipant(HSIMABLE__ *h) const { return mParticpants.Contains(h); }

    void AddListener(Collision::IListener *listener, HSIMABLE__ *participant, const char *name)
    {
        if (listener == nullptr || IsListening(listener, participant))
            return;
        Node node{participant, listener, {name, 0.0f}};
        // Inserting moves the nodes a dispatch is walking: it waits until the dispatch is over.
        if (mDispatching != 0)
            mPending.push_back(node);
        else
            Insert(node);
    }

    // Looks in both lists, so a listener registered twice within one dispatch still gets one node.
    // A node emptied in that dispatch no longer matches, so its listener can register again at
    // once.
    bool IsListening(Collision::IListener *listener, HSIMABLE__ *participant) const
    {
        for (const Node &node : mPending)
            if (node.Listener == listener && node.Participant == participant)
                return true;
        for (unsigned int i = First(participant); i < mList.size() && mList[i].Participant == participant; ++i)
            if (mList[i].Listener == listener)
                return true;
        return false;
    }

    void Remove(const Finder &finder)
    {
        // Waiting nodes can be erased even during a dispatch, since Call walks only mList.
        Drop(mPending, [&](const Node &node) { return finder.Matches(node); });
        if (mDispatching != 0)
        {
            // Emptied in place, so the walk's positions stay valid.
            for (Node &node : mList)
                if (node.Listener != nullptr && finder.Matches(node))
                {
                    // Only the listener is cleared. Participant must stay, because First bisects
                    // on it and Call uses it to tell where the participant's run ends.
                    node.Listener = nullptr;
                    mHasHoles = true;
                }
            return;
        }
        Drop(mList, [&](const Node &node) { return finder.Matches(node); });
    }

    void Respond(const Collision::Info &info)
    {
        // A counter, not a flag, because OnCollision may itself call Respond. The nested call goes
        // from 1 to 2 and back to 1 without settling, so the outer walk keeps its positions; only
        // the return to 0 settles.
        ++mDispatching;
        Call(info.objA, info);
        if (info.Type() == Collision::Info::OBJECT && info.objB != nullptr)
            Call(info.objB, info);
        if (--mDispatching == 0)
            Settle();
    }

  private:
    // The first node of the participant, by bisection; size() when it has none.
    unsigned int First(HSIMABLE__ *participant) const
    {
        // Finds the first node not before the participant. With participants 10, 20, 20, 30, a
        // search for 20 gives 1. A search for 25 gives 3, the node of 30, so callers must compare
        // Participant as well as test the size.
        unsigned int lo = 0, hi = mList.size();
        while (lo < hi)
        {
            unsigned int mid = lo + (hi - lo) / 2;
            if (Before(mList[mid].Participant, participant))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    void Call(HSIMABLE__ *participant, const Collision::Info &info)
    {
        // Nodes neither move nor grow in number while a dispatch runs.
        for (unsigned int i = First(participant); i < mList.size() && mList[i].Participant == participant; ++i)
        {
            // Read when the node's turn comes, so a listener removed by an earlier one in the same
            // walk is skipped.
            Collision::IListener *listener = mList[i].Listener;
            if (listener != nullptr)
                listener->OnCollision(info);
        }
    }

    // After all nodes of the same participant.
    void Insert(const Node &node)
    {
        // Going past the equal nodes puts the new one last in its group, which makes call order
        // equal registration order.
        unsigned int at = First(node.Participant);
        while (at < mList.size() && mList[at].Participant == node.Participant)
            ++at;
        mList.insert(mList.begin() + at, node);
    }

    // Stable: the remaining nodes keep their order.
    template <typename Pred>
    static void Drop(DoublingVector<Node> &list, Pred drop)
    {
        // Moves kept nodes forward over dropped ones, then cuts the tail: for a, b, c without b, c
        // moves to position 1 and one node is popped.
        unsigned int kept = 0;
        for (unsigned int i = 0; i < list.size(); ++i)
            if (!drop(list[i]))
                list[kept++] = list[i];
        while (list.size() > kept)
            list.pop_back();
    }

    void Settle()
    {
        // Holes go before the waiting nodes come in, so both steps work on a list that no dispatch
        // is walking. Waiting nodes are inserted in the order they were registered.
        if (mHasHoles)
        {
            Drop(mList, [](const Node &node) { return node.Listener == nullptr; });
            mHasHoles = false;
        }
        for (const Node &node : mPending)
            Insert(node);
        mPending.clear();
    }

    DoublingVector<HSIMABLE__ *> mParticpants;
    DoublingVector<Node> mList;
    DoublingVector<Node> mPending; // registered during a dispatch
    int mDispatching;
    bool mHasHoles;
};

void CreateCollisionDispatcher()
{
    // A second call keeps the existing dispatcher and its registrations. The new pointer is not
    // stored here, as the Singleton base receives it and Get returns it.
    if (CDispatcher::Get() == nullptr)
        new CDispatcher();
}

void DestroyCollisionDispatcher()
{
    // Without a dispatcher this deletes null, which does nothing.
    delete CDispatcher::Get();
}
} // namespace Internal

namespace Collision
{
using Internal::CDispatcher;

namespace
{
// Null for a null object or one without ISimable; the callers then leave the registrations alone.
HSIMABLE__ *SimableHandle(const UTL::COM::IUnknown *object)
{
    ISimable *simable = nullptr;
    if (object == nullptr || !object->QueryInterface(&simable))
        return nullptr;
    return simable->GetInstanceHandle();
}
} // namespace

void AddParticipant(HSIMABLE__ *participant)
{
    if (CDispatcher *d = CDispatcher::Get())
        d->AddParticipant(participant);
}

void RemoveParticipant(HSIMABLE__ *participant)
{
    if (CDispatcher *d = CDispatcher::Get())
        d->RemoveParticipant(participant);
}

void AddListener(IListener *listener, HSIMABLE__ *participant, const char *name)
{
    if (CDispatcher *d = CDispatcher::Get())
        d->AddListener(listener, participant, name);
}

void AddListener(IListener *listener, const UTL::COM::IUnknown *object, const char *name)
{
    HSIMABLE__ *participant = SimableHandle(object);
    if (participant != nullptr)
        AddListener(listener, participant, name);
}

void RemoveListener(IListener *listener, const UTL::COM::IUnknown *object)
{
    HSIMABLE__ *participant = SimableHandle(object);
    CDispatcher *d = CDispatcher::Get();
    // The participant test is essential: a null one in the Finder would match every participant
    // and remove the listener from all of them.
    if (participant != nullptr && listener != nullptr && d != nullptr)
        d->Remove(Internal::Finder{participant, listener});
}

void RemoveListener(IListener *listener)
{
    CDispatcher *d = CDispatcher::Get();
    // A null listener here would leave both parts of the Finder empty and clear every
    // registration.
    if (listener != nullptr && d != nullptr)
        d->Remove(Internal::Finder{nullptr, listener});
}

void Respond(const Info &info)
{
    if (CDispatcher *d = CDispatcher::Get())
        d->Respond(info);
}

bool IsParticipant(HSIMABLE__ *participant)
{
    CDispatcher *d = CDispatcher::Get();
    return d != nullptr && d->IsParticipant(participant);
}

bool IsListening(IListener *listener, HSIMABLE__ *participant)
{
    CDispatcher *d = CDispatcher::Get();
    return d != nullptr && d->IsListening(listener, participant);
}
} // namespace Collision
} // namespace Sim

IRigidBody *SimCollisionMap::GetRB(unsigned int index)
{
    return RigidBody::Get(index);
}

IRigidBody *SimCollisionMap::GetSRB(unsigned int index)
{
    return SimpleRigidBody::Get(index);
}

IRigidBody *SimCollisionMap::GetOrderedBody(int index)
{
    if (index < 0)
        return nullptr;
    // Index 63 is rigid body 63, 64 is simple rigid body 0 and 70 is simple rigid body 6.
    unsigned int i = static_cast<unsigned int>(index);
    return i < kRigidBodies ? GetRB(i) : GetSRB(i - kRigidBodies);
}
