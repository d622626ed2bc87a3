/*
 * Exercises an object that keeps a list of its interfaces, sorted by handle, and a factory that
 * looks up creators by key. Each interface registers itself with its owner on construction and
 * drops out on destruction, so the tests steer the list simply by creating and deleting
 * interfaces. The factory part relies on prototypes that link themselves into a chain during
 * static construction, before a test runs. Creator functions count their calls, which shows which
 * prototype answered.
 */
#include "base/utl_com.h"

#include <gtest/gtest.h>

namespace
{

class IAlpha : public UTL::COM::IUnknown
{
  public:
    // The function's own address serves as the handle, giving each interface class a distinct
    // value without a central table of ids.
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }
    explicit IAlpha(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    virtual int Alpha() const = 0;
};

class IBeta : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }
    explicit IBeta(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    virtual int Beta() const = 0;
};

class IGamma : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }
    explicit IGamma(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
};

// Object has to stay first in the base list. Bases are constructed in that order, and both
// interfaces register with the owner from their constructors.
class AlphaBeta : public UTL::COM::Object, public IAlpha, public IBeta
{
  public:
    AlphaBeta() : UTL::COM::Object(2), IAlpha(this), IBeta(this) {}
    int Alpha() const override { return 1; }
    int Beta() const override { return 2; }
};

// A plain interface registered under an arbitrary handle, to test the list directly.
class Tagged : public UTL::COM::IUnknown
{
  public:
    Tagged(UTL::COM::Object *owner, void *handle) : UTL::COM::IUnknown(owner, handle) {}
};

void *Handle(uintptr_t value)
{
    return reinterpret_cast<void *>(value);
}

} // namespace

TEST(UtlComObject, FindsEachInterfaceOfAnObject)
{
    AlphaBeta object;
    IAlpha *alpha = object.Find<IAlpha>();
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->Alpha(), 1);
    IBeta *beta = nullptr;
    ASSERT_TRUE(alpha->QueryInterface(&beta));
    EXPECT_EQ(beta->Beta(), 2);
    EXPECT_EQ(beta, static_cast<IBeta *>(&object));
    // A non-null start value shows that a failed query overwrites the pointer with null.
    IGamma *gamma = reinterpret_cast<IGamma *>(1);
    EXPECT_FALSE(beta->QueryInterface(&gamma));
    EXPECT_EQ(gamma, nullptr);
    EXPECT_EQ(object.Find(IGamma::_IHandle()), nullptr);
}

TEST(UtlComObject, ListGrowsByDoublingAndStaysSorted)
{
    UTL::COM::Object object(0);
    EXPECT_EQ(object._mInterfaces.capacity(), 0u);
    EXPECT_EQ(object.Find(Handle(0x30)), nullptr);
    // Handles are added as 0x30, 0x10, 0x20, so the list has to insert in front and in the middle,
    // while capacity goes 0, 1, 2, 4.
    Tagged c(&object, Handle(0x30));
    EXPECT_EQ(object._mInterfaces.capacity(), 1u);
    Tagged a(&object, Handle(0x10));
    EXPECT_EQ(object._mInterfaces.capacity(), 2u);
    Tagged b(&object, Handle(0x20));
    EXPECT_EQ(object._mInterfaces.capacity(), 4u);
    // Handles above 2^31 order as unsigned addresses, not as signed ones.
    Tagged high(&object, Handle(0x80000000u));
    uintptr_t previous = 0;
    for (const UTL::COM::Object::_IPair &pair : object._mInterfaces)
    {
        // Strictly greater, starting from 0, which works because the handles used here are nonzero
        // and distinct.
        EXPECT_GT(reinterpret_cast<uintptr_t>(pair.handle), previous);
        previous = reinterpret_cast<uintptr_t>(pair.handle);
    }
    EXPECT_EQ(object.Find(Handle(0x10)), &a);
    EXPECT_EQ(object.Find(Handle(0x20)), &b);
    EXPECT_EQ(object.Find(Handle(0x30)), &c);
    EXPECT_EQ(object.Find(Handle(0x80000000u)), &high);
    // 0x18 falls between two stored handles, so a search that returned its nearest neighbour would
    // fail here.
    EXPECT_EQ(object.Find(Handle(0x18)), nullptr);
}

TEST(UtlComObject, EqualHandlesFindTheFirstAdded)
{
    UTL::COM::Object object(4);
    // Allocated on the heap so that it can be destroyed before the second one; its destructor
    // takes its entry out of the list.
    auto *first = new Tagged(&object, Handle(0x40));
    Tagged second(&object, Handle(0x40));
    EXPECT_EQ(object.Find(Handle(0x40)), first);
    delete first;
    EXPECT_EQ(object.Find(Handle(0x40)), &second);
    EXPECT_EQ(object._mInterfaces.size(), 1u);
}

TEST(UtlComObject, RemovingAnAbsentInterfaceChangesNothing)
{
    UTL::COM::Object object(2);
    UTL::COM::Object other(1);
    Tagged a(&object, Handle(0x10));
    // Same handle as a but another interface, so removal must match the interface pointer and not
    // just the handle.
    Tagged stranger(&other, Handle(0x10));
    object._mInterfaces.Remove(&stranger);
    EXPECT_EQ(object._mInterfaces.size(), 1u);
    EXPECT_EQ(object.Find(Handle(0x10)), &a);
}

TEST(UtlComComparePtr, SameObjectOrBothNull)
{
    AlphaBeta one;
    AlphaBeta two;
    // a1 and b1 point at different base subobjects and so hold different addresses; equality has
    // to be decided by the owning object.
    IAlpha *a1 = &one;
    IBeta *b1 = &one;
    IBeta *b2 = &two;
    EXPECT_TRUE(UTL::COM::ComparePtr(a1, b1));
    EXPECT_FALSE(UTL::COM::ComparePtr(a1, b2));
    EXPECT_FALSE(UTL::COM::ComparePtr(a1, nullptr));
    EXPECT_FALSE(UTL::COM::ComparePtr(nullptr, b1));
    EXPECT_TRUE(UTL::COM::ComparePtr(nullptr, nullptr));
}

namespace
{

struct Widget
{
    int made;
    int param;
};

typedef UTL::COM::Factory<int, Widget, unsigned int> WidgetFactory;

int gCalls[3];
Widget gWidgets[3];
Widget *MakeFirst(int p)
{
    ++gCalls[0];
    gWidgets[0] = Widget{1, p};
    return &gWidgets[0];
}
Widget *MakeSecond(int p)
{
    ++gCalls[1];
    gWidgets[1] = Widget{2, p};
    return &gWidgets[1];
}
Widget *MakeOther(int p)
{
    ++gCalls[2];
    gWidgets[2] = Widget{3, p};
    return &gWidgets[2];
}

// Registered during static construction, as the game's prototypes are.
WidgetFactory::Prototype gFirst(0x1234u, MakeFirst);
// Within one source file, statics are constructed in order of definition. Moving these lines
// changes the chain and which creator wins for 0x1234.
WidgetFactory::Prototype gOther(0x9999u, MakeOther);
WidgetFactory::Prototype gSecond(0x1234u, MakeSecond);

} // namespace

TEST(UtlComFactory, LastRegisteredWinsAndUnknownKeyYieldsNull)
{
    // Clear the counters so that a repeated run in the same process starts from zero.
    gCalls[0] = gCalls[1] = gCalls[2] = 0;
    Widget *w = WidgetFactory::CreateInstance(0x1234u, 7);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->made, 2);
    EXPECT_EQ(w->param, 7);
    // gSecond sits nearer the head than gFirst, so the search stops there and MakeFirst is not
    // reached.
    EXPECT_EQ(gCalls[0], 0);
    EXPECT_EQ(gCalls[1], 1);
    Widget *o = WidgetFactory::CreateInstance(0x9999u, 3);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->made, 3);
    EXPECT_EQ(WidgetFactory::CreateInstance(0x5555u, 1), nullptr);
    // The two successful creations account for both calls; the unknown key ran no creator.
    EXPECT_EQ(gCalls[0] + gCalls[1] + gCalls[2], 2);
    // New prototypes go to the head, so the chain is the reverse of the definition order. Another
    // prototype of this same factory type would break these four checks.
    EXPECT_EQ(WidgetFactory::Prototype::GetHead(), &gSecond);
    EXPECT_EQ(gSecond.GetNext(), &gOther);
    EXPECT_EQ(gOther.GetNext(), &gFirst);
    EXPECT_EQ(gFirst.GetNext(), nullptr);
}
