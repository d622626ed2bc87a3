/*
 * Tests the package half of the front-end library: the priority-ordered list, focus messages,
 * resource connection, object walks, mouse offsets, lookups and cloning. Each test builds its
 * packages by hand through MakePackage and AddObject, makes a few calls and reads the public
 * fields back. ResourceGame plays the game during Startup and Shutdown and computes its handles
 * from request IDs, so an expected handle can be worked out on paper. Objects go in at the tail,
 * so the order in which a test adds them is the order a walk visits them.
 */
#include "fe_object_builder.h"
#include "ui/fe_game_interface.h"
#include "ui/fe_hash.h"
#include "ui/fe_message_response.h"
#include "ui/fe_package.h"

#include <gtest/gtest.h>

using namespace fe_builder;

namespace fe_package_test
{
// A game that hands out handles by request ID and can fail the load.
class ResourceGame : public FEGameInterface
{
  public:
    unsigned char *GetPackageData(const char *, unsigned char **, bool &) override { return nullptr; }
    bool LoadResources(FEPackage *, long Count, FEResourceRequest *pList) override
    {
        ++loads;
        for (long i = 0; i < Count; ++i)
        {
            // The two bases differ so that a mix-up of Handle and UserParam would show: ID 7 gives
            // 0x1007 here and 0x2007 below.
            pList[i].Handle = 0x1000 + pList[i].ID;
            pList[i].UserParam = 0x2000 + pList[i].ID;
        }
        // The requests are filled in even for a failed load, so only this return value tells the
        // package that loading went wrong.
        return succeed;
    }
    bool UnloadResources(FEPackage *, long Count, FEResourceRequest *) override
    {
        // Adds up requests, not calls: one Shutdown of a package with two requests brings this to
        // 2.
        unloaded += static_cast<int>(Count);
        return true;
    }
    void PackageWasLoaded(FEPackage *) override {}
    bool PackageWillUnload(FEPackage *) override { return true; }
    void NotificationMessage(uint32_t, FEObject *, uint32_t, uintptr_t) override {}
    void NotifySoundMessage(uint32_t, FEObject *, uint32_t, uintptr_t) override {}
    void BeginPackageRendering(FEPackage *) override {}
    void EndPackageRendering(FEPackage *) override {}
    void GenerateRenderContext(uint16_t, FEObject *) override {}
    bool GetContextTransform(uint16_t, FEMatrix4 &) override { return false; }
    void RenderObject(FEObject *pObj) override { drawn.push_back(pObj); }
    void GetViewTransformation(FEMatrix4 *) override {}
    uint32_t GetJoyPadMask(unsigned char) override { return 0; }
    void GetMouseInfo(FEMouseInfo &) override {}
    bool DoesPointTouchObject(float, float, FEObject *) override { return false; }

    bool succeed = true;
    int loads = 0;
    int unloaded = 0;
    std::vector<FEObject *> drawn;
};

FEPackage *MakePackage(const char *name, int priority)
{
    FEPackage *package = new FEPackage;
    package->SetName(name);
    package->Priority = priority;
    return package;
}

// The flags are assigned, not merged, so the default leaves an object with no flag set at all. The
// InitializePackage test relies on that when it expects 0 afterwards.
FEObject *AddObject(FEPackage *package, const char *name, uint32_t flags = 0)
{
    FEObject *object = MakeObject();
    object->SetName(name);
    object->Flags = flags;
    package->Objects.AddTail(object);
    return object;
}
} // namespace fe_package_test

using namespace fe_package_test;

TEST(FEPackageList, KeepsAscendingPriorityWithTheNewestOfEqualsNearestTheTail)
{
    FEPackageList list;
    FEPackage *low = MakePackage("Low", 1);
    FEPackage *high = MakePackage("High", 5);
    FEPackage *first = MakePackage("First", 3);
    FEPackage *second = MakePackage("Second", 3);
    FEPackage *lowest = MakePackage("Lowest", 0);
    // Added out of order on purpose. High (5) goes behind Low (1), First (3) lands between them,
    // Second (3) goes behind its equal First, and Lowest (0) becomes the new head.
    for (FEPackage *p : {low, high, first, second, lowest})
        list.AddPackage(p);
    std::vector<FEPackage *> order;
    for (FEPackage *p = list.GetFirstPackage(); p; p = p->GetNext())
        order.push_back(p);
    EXPECT_EQ(order, (std::vector<FEPackage *>{lowest, low, first, second, high}));
    // The package is named "Second", so the lookup by name ignores letter case.
    EXPECT_EQ(list.Packages.FindNode("second"), second);

    // Both children are moved from first to low before first is removed and deleted, so neither is
    // left pointing at a freed package.
    second->pParentPackage = first;
    high->pParentPackage = first;
    list.ReplaceParentLinks(first, low);
    EXPECT_EQ(second->pParentPackage, low);
    EXPECT_EQ(high->pParentPackage, low);

    EXPECT_TRUE(list.RemovePackage(first));
    // Removing a package that is no longer in the list returns false and changes nothing, hence
    // four packages remain of the five.
    EXPECT_FALSE(list.RemovePackage(first));
    EXPECT_EQ(list.GetNumPackages(), 4u);
    // RemovePackage only unlinks, so the package belongs to the caller again and has to be deleted
    // here.
    delete first;
}

TEST(FEPackage, SetCurrentButtonQueuesFocusMessagesEvenForTheSameButton)
{
    RecordingMessageQueue queue;
    FEPackage *package = MakePackage("Menu", 0);
    FEObject *a = AddObject(package, "A", FF_IsButton);
    FEObject *b = AddObject(package, "B", FF_IsButton);
    package->Update(&queue, 0); // the package learns its engine
    package->SetCurrentButton(a, true);
    package->SetCurrentButton(a, true);
    package->SetCurrentButton(b, false);
    // Passing false queues no message but still moves the current button to b.
    EXPECT_EQ(package->pCurrentButton, b);
    // The first call queues two messages because no button had focus yet. The second, for the same
    // button, queues four: two for leaving it and two for entering it again. The third adds none.
    ASSERT_EQ(queue.Messages.size(), 6u);
    EXPECT_EQ(queue.IDs(),
              (std::vector<uint32_t>{0xABC08912, 0xABC08912, 0x55D1E635, 0x55D1E635, 0xABC08912, 0xABC08912}));
    EXPECT_EQ(queue.Messages[0].Target, FEMsgTargetValue(a));
    // Every focus change is queued as a pair, first to the button and then to the sound target.
    // The second message no longer names the button as its target, so pFrom carries it.
    EXPECT_EQ(queue.Messages[1].Target, FE_MSG_TARGET_SOUND);
    EXPECT_EQ(queue.Messages[1].pFrom, a);
    EXPECT_EQ(queue.Messages[2].Target, FEMsgTargetValue(a));
    EXPECT_EQ(queue.Messages[2].pFromPackage, package);
    // The message IDs are hashes of the upper-case names; these two checks keep constants and
    // names in step.
    EXPECT_EQ(FEHashUpper("BUTTON_HIGHLIGHT"), FE_MSG_BUTTON_HIGHLIGHT);
    EXPECT_EQ(FEHashUpper("BUTTON_UNHIGHLIGHT"), FE_MSG_BUTTON_UNHIGHLIGHT);
    delete package;
}

TEST(FEPackage, StartupConnectsResourcesAndReportsTheGamesAnswer)
{
    ResourceGame game;
    FEPackage *package = MakePackage("Shop", 0);
    package->NumRequests = 2;
    package->pRequests = new FEResourceRequest[2];
    package->pRequests[0].ID = 7;
    package->pRequests[1].ID = 9;
    FEObject *image = AddObject(package, "Image");
    // An index into pRequests, not an ID: index 1 is the request with ID 9, which gives 0x1009.
    image->ResourceIndex = 1;
    FEObject *own = AddObject(package, "Own");
    // This object is given no request index, so the values set here must come through Startup
    // unchanged.
    own->Handle = 0x55;
    own->UserParam = 0x66;
    FEGroup *group = MakeObject<FEGroup>();
    // Group and child share request 0, so only the kind of object can explain why one gets a
    // handle and the other does not.
    group->ResourceIndex = 0;
    package->Objects.AddTail(group);
    FEObject *child = MakeObject();
    child->ResourceIndex = 0;
    group->Children.AddTail(child);
    FEObject *stray = AddObject(package, "Stray");
    stray->ResourceIndex = 5; // past the requests: kept as it is

    EXPECT_TRUE(package->Startup(&game));
    EXPECT_EQ(image->Handle, 0x1009u);
    EXPECT_EQ(image->UserParam, 0x2009u);
    EXPECT_EQ(own->Handle, 0x55u);
    EXPECT_EQ(own->UserParam, 0x66u);
    EXPECT_EQ(group->Handle, 0u); // groups are skipped, their children are not
    EXPECT_EQ(child->Handle, 0x1007u);
    EXPECT_EQ(stray->Handle, 0u);
    package->Shutdown(&game);
    EXPECT_EQ(game.unloaded, 2);

    // The same package is started again after its shutdown. The handles are still handed out, so
    // the false result comes from LoadResources alone.
    game.succeed = false;
    EXPECT_FALSE(package->Startup(&game));
    delete package;
}

TEST(FEPackage, InitializeResetsEveryObjectToInitAndMarksItDirty)
{
    FEPackage *package = MakePackage("Intro", 0);
    FEGroup *group = MakeObject<FEGroup>();
    package->Objects.AddTail(group);
    FEObject *child = MakeObject();
    group->Children.AddTail(child);
    FEObject *bare = AddObject(package, "NoInit");
    FEScript *groupInit = AddScript(group, "INIT", 100, AT_Once);
    AddScript(group, "OUT", 100, AT_Once);
    FEScript *childInit = AddScript(child, "INIT", 100, AT_Once);
    // Moves the group away from INIT, so that finding INIT current later proves InitializePackage
    // switched it back.
    group->SetScript(FEHashUpper("OUT"), true);
    // Partway through its length of 100; the reset has to bring it back to 0.
    childInit->CurTime = 60;
    package->InitializePackage();
    EXPECT_EQ(group->pCurrentScript, groupInit);
    EXPECT_EQ(child->pCurrentScript, childInit);
    EXPECT_EQ(childInit->CurTime, 0);
    // Masked so that flags unrelated to dirtiness cannot upset the comparison.
    EXPECT_EQ(child->Flags & FF_DirtyMask, 0x03C00000u);
    // An object without an INIT script is left alone: it gets no current script and no dirty bits.
    EXPECT_EQ(bare->pCurrentScript, nullptr);
    EXPECT_EQ(bare->Flags, 0u);
    // The child sits inside the group, so the search by GUID must go down into groups and not just
    // along the package's own list.
    EXPECT_EQ(package->FindObjectByGUID(child->GUID), child);
    // Set as "NoInit" and found as "noinit", since names are hashed in upper case.
    EXPECT_EQ(package->FindObjectByHash(FEHashUpper("noinit")), bare);
    EXPECT_EQ(package->FindObjectByHash(0x1234), nullptr);
    delete package;
}

TEST(FEPackage, ForAllObjectsWalksPreOrderAndStops)
{
    FEPackage *package = MakePackage("Walk", 0);
    FEObject *a = AddObject(package, "A");
    FEGroup *g = MakeObject<FEGroup>();
    package->Objects.AddTail(g);
    FEObject *c = MakeObject();
    g->Children.AddTail(c);
    FEObject *d = AddObject(package, "D");
    struct Collect : FEObjectCallback
    {
        std::vector<FEObject *> seen;
        FEObject *stopAt = nullptr;
        bool Callback(FEObject *o) override
        {
            seen.push_back(o);
            // Returning false ends the walk. The object is recorded first, so the one that stops
            // it is still in the list; with stopAt null nothing matches and the walk runs to its
            // end.
            return o != stopAt;
        }
    } collect;
    EXPECT_TRUE(package->ForAllObjects(collect));
    EXPECT_EQ(collect.seen, (std::vector<FEObject *>{a, g, c, d}));
    collect.seen.clear();
    collect.stopAt = c;
    // The stop happens inside the group and must also end the outer walk, otherwise d would follow
    // c.
    EXPECT_FALSE(package->ForAllObjects(collect));
    EXPECT_EQ(collect.seen, (std::vector<FEObject *>{a, g, c}));
    delete package;
}

TEST(FEPackage, MouseStatesSumThePositionsDownToTheObjectEachUpdate)
{
    FEPackage *package = MakePackage("Mouse", 0);
    // Not a mouse object, yet first in the package: state 0 must belong to the first mouse object,
    // not the first object.
    AddObject(package, "Before");
    FEGroup *group = MakeObject<FEGroup>();
    group->SetName("Panel");
    Data(group)->Pos = FEVector3(100, 50, 9);
    package->Objects.AddTail(group);
    FEObject *other = MakeObject();
    other->SetName("Other");
    // A sibling of the button, not a parent. If its position leaked into the sum, the button's
    // offset would be off by 1000.
    Data(other)->Pos = FEVector3(1000, 1000, 0);
    group->Children.AddTail(other);
    FEObject *button = MakeObject();
    button->SetName("Button");
    button->Flags = FF_MouseObject;
    Data(button)->Pos = FEVector3(10, 5, 0);
    group->Children.AddTail(button);
    FEObject *top = AddObject(package, "Top", FF_MouseObject);
    Data(top)->Pos = FEVector3(-3, 4, 0);
    for (FEObject *o : {static_cast<FEObject *>(group), other, button, top})
        AddScript(o, "INIT", 10, AT_Once);
    package->InitializePackage();

    ASSERT_TRUE(package->Startup(nullptr));
    // Only two of the five objects carry FF_MouseObject, and their states follow walk order: the
    // button inside the group comes before top.
    ASSERT_EQ(package->NumMouseObjects, 2);
    EXPECT_EQ(package->MouseObjectStates[0].pObject, button);
    // Group plus button: 100 + 10 across and 50 + 5 down. The group's depth of 9 plays no part in
    // either.
    EXPECT_FLOAT_EQ(package->MouseObjectStates[0].Offset.h, 110.0f);
    EXPECT_FLOAT_EQ(package->MouseObjectStates[0].Offset.v, 55.0f);
    EXPECT_EQ(package->MouseObjectStates[1].pObject, top);
    EXPECT_FLOAT_EQ(package->MouseObjectStates[1].Offset.h, -3.0f);

    // Only the group moves, yet the button's offset must follow: 200 + 10 and 60 + 5. Adding to
    // the old offset instead of summing afresh would give 320 across.
    Data(group)->Pos = FEVector3(200, 60, 0);
    package->Update(nullptr, 1);
    EXPECT_FLOAT_EQ(package->MouseObjectStates[0].Offset.h, 210.0f);
    EXPECT_FLOAT_EQ(package->MouseObjectStates[0].Offset.v, 65.0f);
    EXPECT_EQ(package->NumMouseObjectsCounter, 2);
    delete package;
}

TEST(FEPackage, LibraryReferencesAndMessageTargets)
{
    FEPackage *package = MakePackage("Lib", 0);
    package->SetNumLibraryRefs(2);
    package->pLibRefs[1].ObjGUID = 42;
    package->SetNumLibraryRefs(3);
    // Growing from two entries to three keeps the old contents, and the new entry starts with all
    // bits set in its name hash.
    EXPECT_EQ(package->pLibRefs[1].ObjGUID, 42u);
    EXPECT_EQ(package->pLibRefs[2].PackNameHash, 0xFFFFFFFFu);
    // The result points into pLibRefs itself and is not a copy.
    EXPECT_EQ(package->FindLibraryReference(42), &package->pLibRefs[1]);
    EXPECT_EQ(package->FindLibraryReference(43), nullptr);
    package->SetNumLibraryRefs(0);
    EXPECT_EQ(package->pLibRefs, nullptr);

    package->NumMsgTargets = 2;
    package->pMsgTargets = new FEMsgTargetList[2];
    package->pMsgTargets[1].MsgID = 0x911AB364;
    package->pMsgTargets[1].Allocate(2);
    FEObject *o = AddObject(package, "O");
    for (int i = 0; i < 3; ++i)
        package->pMsgTargets[1].AppendTarget(o);
    // Room was made for two targets, so the third append grows the list, by exactly one.
    EXPECT_EQ(package->pMsgTargets[1].Alloc, 3u);
    EXPECT_EQ(package->GetMessageTargets(0x911AB364), &package->pMsgTargets[1]);
    // 1 is a valid index into pMsgTargets but no list's message ID, so this shows that the lookup
    // goes by ID.
    EXPECT_EQ(package->GetMessageTargets(1), nullptr);
    package->SetFilename("Lib.fng");
    EXPECT_STREQ(package->pFilename, "Lib.fng");
    delete package;
}

TEST(FEPackage, ACloneShowsItsScriptsValuesAtItsNextUpdate)
{
    FEPackage *package = MakePackage("Clone", 0);
    package->bExecuting = true;
    FEObject *object = AddObject(package, "Source");
    FEScript *init = AddScript(object, "INIT", 100, AT_Once, 2);
    SetupTrack(init, 0, FETrack_Color, PT_Color, IT_Linear).BaseKey.Val.c = FEColor(0xFF102030u);
    SetupTrack(init, 1, FETrack_Position, PT_Vector3, IT_Linear).BaseKey.Val.v3 = FEVector3(4, 5, 6);
    // INIT is made current on the source before cloning, so the copy has a script to take its
    // values from.
    object->SetScript(init, true);
    FEObject *copy = object->Clone(true);
    package->Objects.AddTail(copy);
    EXPECT_FLOAT_EQ(Data(copy)->Pos.x, 0.0f); // a zero-filled block until then
    package->Update(nullptr, 1);
    // The tracks have only a base key, so one tick of the script yields the base values unchanged.
    EXPECT_EQ(static_cast<uint32_t>(Data(copy)->Col), 0xFF102030u);
    EXPECT_FLOAT_EQ(Data(copy)->Pos.z, 6.0f);
    delete package;
}
