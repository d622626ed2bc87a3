/*
 * Drives the front-end engine through a test rig: the tests build packages in memory, register
 * them by name, push them, run the engine and compare what the rig recorded with expected tables.
 * Commands and messages are only queued at first and take effect when rig.Step or
 * ProcessMessageQueue runs, so the usual order is queue, run, assert. Setup pushes leave traffic
 * of their own, which is why many tests call ClearLogs just before the action they measure. The
 * groups run from package commands and records through messages to rendering, and the last test
 * checks the object sorter without an engine.
 */
#include "ui/fengine.h"

#include "support/fe_rig.h"
#include "support/fng_writer.h"
#include "ui/fe_hash.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace fengine_test
{
using namespace testsupport;

constexpr uint32_t kEngInit = 0x001744B3;
// Tests derive further ids by adding small offsets to these two, such as kEngEcho + 1, kEngEcho +
// 7 and kEngPing + 9. A new id must stay clear of those values or the logs can no longer tell the
// messages apart.
constexpr uint32_t kEngPing = 0x0000B001;
constexpr uint32_t kEngEcho = 0x0000B002;

FngObject EngImage(uint32_t guid, const std::string &name, uint32_t flags = 0)
{
    FngObject object;
    object.type = FE_Image;
    object.guid = guid;
    object.name = name;
    object.nameHash = FEHashUpper(name.c_str());
    object.flags = flags;
    // The script has no tracks, so it supplies neither colour nor position. Tests that draw such
    // objects set those with EngPlace after the load.
    object.scripts = {FngScript().Name("INIT").Header(kEngInit, 100, 0, 0)};
    return object;
}

FngObject EngGroup(uint32_t guid, const std::string &name)
{
    // A group is an image with its type changed, so it has the same INIT script. Children join it
    // by setting their parent to the group's GUID.
    FngObject group = EngImage(guid, name);
    group.type = FE_Group;
    return group;
}

// Returns the bytes that the rig hands to the engine when it asks for a package. The name in the
// package and the name given to rig.AddPackage are separate arguments, and callers of this helper
// pass the same string to both.
std::vector<uint8_t> EngPackage(const std::string &name, std::vector<FngObject> objects = {},
                                std::vector<FngMessage> responses = {}, std::vector<std::string> libraries = {})
{
    FngPackage package;
    package.name = name;
    package.fileName = "C:" + name;
    package.objects = std::move(objects);
    package.packageResponses = std::move(responses);
    package.libraries = std::move(libraries);
    return package.Write();
}

// Colour, pivot, position and rotation set in code after the load.
void EngPlace(FEObject *object, FEVector3 pos, int alpha = 255, FEVector3 pivot = {0, 0, 0},
              FEQuaternion rot = {0, 0, 0, 1})
{
    // A failed assertion here returns from this helper only, so the calling test carries on. The
    // object pointer itself must not be null.
    FEObjData *data = object->GetObjData();
    ASSERT_NE(data, nullptr);
    // White goes in with an alpha of zero, then alpha is set from the argument. The default of 255
    // therefore gives opaque white, and 0 gives the fully clear objects used in the hiding test.
    data->Col = FEColor(0x00FFFFFFu);
    data->Col.a = alpha;
    data->Pos = pos;
    data->Pivot = pivot;
    data->Rot = rot;
}

// ---- package commands ----

struct EngCommandStep
{
    // May queue several commands. They are all carried out by the single engine step that follows
    // the action.
    std::function<void(FERig &)> action;
    // The expected stack from the bottom up, each entry being name, priority and pad mask. In "B 1
    // 0x3" package B sits at priority 1 with mask 0x3, and a mask of 0x0 means the package holds
    // no pads at the moment.
    std::vector<std::string> stack;
};

// The steps of a case share one rig, so each expected stack builds on the one before it and steps
// cannot be reordered or dropped freely.
struct EngCommandCase
{
    const char *name;
    std::vector<EngCommandStep> steps;
};

// Looks the package up when an action runs. The case table is built before any rig exists, so it
// can hold names but no package pointers.
FEPackage *EngFind(FERig &rig, const char *name)
{
    return rig.FindPackage(name);
}

const EngCommandCase kEngCommandCases[] = {
    {"PushPushSwitchPopPass",
     {
         {[](FERig &r) { r.engine.QueuePackagePush("A", 0x1); }, {"A 0 0x1"}},
         // The push lands one above the package in control, which gives its pads up meanwhile.
         {[](FERig &r) { r.engine.QueuePackagePush("B", 0); }, {"A 0 0x0", "B 1 0x1"}},
         // The switch keeps B's priority; the replaced package's parent has its mask back.
         {[](FERig &r) { r.engine.QueuePackageSwitch("C", 0); }, {"A 0 0x1", "C 1 0x1"}},
         {[](FERig &r) { r.engine.QueuePackageUserTransfer(EngFind(r, "C"), false, 0xFF); }, {"A 0 0x1", "C 1 0x0"}},
         {[](FERig &r) { r.engine.QueuePackageUserTransfer(EngFind(r, "A"), true, 0x1); }, {"A 0 0x0", "C 1 0x1"}},
         {[](FERig &r) { r.engine.QueuePackagePop(); }, {"A 0 0x1"}},
     }},
    {"PopRestoresTheParentsOwnMask",
     {
         {[](FERig &r) { r.engine.QueuePackagePush("A", 0x4); }, {"A 0 0x4"}},
         {[](FERig &r) { r.engine.QueuePackagePush("B", 0x3); }, {"A 0 0x0", "B 1 0x3"}},
         {[](FERig &r) { r.engine.QueuePackagePop(); }, {"A 0 0x4"}},
     }},
    {"APushWithoutControlInheritsTheQueuedPushMask",
     {
         {[](FERig &r) {
              // Both pushes are queued before the engine steps, so no package is in control when B
              // asks with mask 0. B ends up with A's 0x2, and A, now covered, shows 0x0.
              r.engine.QueuePackagePush("A", 0x2);
              r.engine.QueuePackagePush("B", 0);
          },
          {"A 0 0x0", "B 1 0x2"}},
     }},
    {"NoMaskAndNothingQueuedGivesEveryPad",
     {
         {[](FERig &r) { r.engine.QueuePackagePush("A", 0); }, {"A 0 0xFF"}},
     }},
    // A push the game cannot supply gives the pads back, so the package in control still takes
    // input, and a push queued behind the failed one lands above it and returns them on its pop.
    {"AFailedPushLeavesThePadsWithThePackageInControl",
     {
         {[](FERig &r) { r.engine.QueuePackagePush("A", 0x1); }, {"A 0 0x1"}},
         {[](FERig &r) { r.engine.QueuePackagePush("MISSING", 0); }, {"A 0 0x1"}},
         {[](FERig &r) {
              // Two commands in one step: the first fails and the second must still run. B lands
              // at priority 1, directly above A, so the failed push leaves no gap in the
              // priorities.
              r.engine.QueuePackagePush("MISSING", 0);
              r.engine.QueuePackagePush("B", 0x1);
          },
          {"A 0 0x0", "B 1 0x1"}},
         {[](FERig &r) { r.engine.QueuePackagePop(); }, {"A 0 0x1"}},
     }},
    // A switch to a package that cannot be loaded is refused: the screen that asked stays with
    // its pads (its parent keeps waiting), and a later switch from it still works.
    {"AFailedSwitchKeepsTheReplacedPackageWithItsPads",
     {
         {[](FERig &r) { r.engine.QueuePackagePush("A", 0x1); }, {"A 0 0x1"}},
         {[](FERig &r) { r.engine.QueuePackagePush("B", 0); }, {"A 0 0x0", "B 1 0x1"}},
         {[](FERig &r) { r.engine.QueuePackageSwitch("MISSING", 0); }, {"A 0 0x0", "B 1 0x1"}},
         {[](FERig &r) { r.engine.QueuePackageSwitch("BROKEN", 0); }, {"A 0 0x0", "B 1 0x1"}},
         {[](FERig &r) { r.engine.QueuePackageSwitch("C", 0); }, {"A 0 0x1", "C 1 0x1"}},
     }},
};

class EngCommands : public ::testing::TestWithParam<EngCommandCase>
{
};

TEST_P(EngCommands, GiveTheStackAndMasks)
{
    FERig rig;
    for (const char *name : {"A", "B", "C"})
        rig.AddPackage(name, EngPackage(name));
    // Registered, but its bytes are not a package, while "MISSING" is not registered at all. The
    // two refused switches thus cover data that cannot be read and data that is not there.
    rig.AddPackage("BROKEN", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'a', 'c', 'k', 'a', 'g', 'e'});
    int step = 0;
    for (const EngCommandStep &s : GetParam().steps)
    {
        s.action(rig);
        // One step of zero time runs the queued commands without moving any script. With 10 as the
        // second argument, CurTime would advance by 10.
        rig.Step(1, 0, false);
        EXPECT_EQ(rig.StackTable(), s.stack) << "step " << step;
        ++step;
    }
}

// GoogleTest needs parameter names that are unique and made of identifier characters, so a new
// case must be named accordingly.
INSTANTIATE_TEST_SUITE_P(Table, EngCommands, ::testing::ValuesIn(kEngCommandCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(EngPackages, ParentLinksFollowPushSwitchAndPop)
{
    FERig rig;
    for (const char *name : {"A", "B", "C", "D"})
        rig.AddPackage(name, EngPackage(name));
    rig.Push("A", 1);
    rig.Push("B", 0);
    rig.Push("C", 0);
    EXPECT_EQ(rig.FindPackage("C")->pParentPackage, rig.FindPackage("B"));
    // B is replaced under C: C's parent becomes the new package.
    rig.engine.QueuePackageCommand(FE_CMD_SWITCH, 0, "D");
    EXPECT_EQ(rig.engine.GetNumPackagesBelowPriority(5), 4); // three active, a push queued
    rig.Step(1, 0, false);
    // The switch acted from C (the package in control), so C was replaced by D at C's priority.
    EXPECT_EQ(rig.StackTable(), (std::vector<std::string>{"A 0 0x0", "B 1 0x1", "D 2 0x1"}));
    // D takes over the parent that C had, so the chain from the top is D, B, A.
    EXPECT_EQ(rig.FindPackage("D")->pParentPackage, rig.FindPackage("B"));
}

TEST(EngPackages, ARefusedSwitchKeepsTheScreenItsChildrenAndSaysSoOnce)
{
    FERig rig;
    // The picture with GUID 5 is a probe: finding it in B after the refused switch shows that B's
    // contents were kept and not only its place in the stack.
    for (const char *name : {"A", "B", "C"})
        rig.AddPackage(name, EngPackage(name, {EngImage(5, "PIC")}));
    rig.Push("A", 1);
    FEPackage *b = rig.Push("B", 0);
    FEPackage *c = rig.Push("C", 0);
    ASSERT_NE(c, nullptr);
    rig.engine.QueuePackageUserTransfer(c, false, 0xFF); // B holds the pads, C is its child
    rig.Step(1, 0, false);
    rig.ClearLogs();
    rig.warnings.clear();
    // The command names no source package, so it acts from the package in control. That is B here,
    // which lies in the middle of the stack with C above it.
    rig.engine.QueuePackageCommand(FE_CMD_SWITCH, 0, "MISSING.fng");
    rig.Step(1, 0, false);
    // The same pointer is expected, so B must be left in place; unloading it and reading it again
    // would not do.
    ASSERT_EQ(rig.FindPackage("B"), b);
    EXPECT_NE(b->FindObjectByGUID(5), nullptr);
    EXPECT_EQ(c->pParentPackage, b);
    EXPECT_EQ(rig.StackTable(), (std::vector<std::string>{"A 0 0x0", "B 1 0x1", "C 2 0x0"}));
    // Exactly one warning for one refusal, and it has to name both the package asked for and the
    // one that stays. The count is checked again after the later switch, which must add none.
    ASSERT_EQ(rig.warnings.size(), 1u);
    EXPECT_NE(rig.warnings[0].find("\"MISSING.fng\""), std::string::npos) << rig.warnings[0];
    EXPECT_NE(rig.warnings[0].find("\"B\""), std::string::npos) << rig.warnings[0];
    // The pads work: B's next switch goes through and C follows its new parent.
    rig.engine.QueuePackageCommand(FE_CMD_SWITCH, 0, "A");
    rig.Step(1, 0, false);
    EXPECT_EQ(rig.warnings.size(), 1u);
    EXPECT_EQ(rig.FindPackage("B"), nullptr);
    // The new package is also called "A", so two active packages share that name and a lookup by
    // name would be ambiguous. The list is walked instead: the entry after the first is the one
    // that took B's place.
    EXPECT_EQ(c->pParentPackage, rig.engine.GetPackageList().GetFirstPackage()->GetNext());
}

TEST(EngPackages, TheControlPassedMessageReachesTheReceiver)
{
    FERig rig;
    FngMessage passed{0x334C5493, {}, {}}; // the control-passed message
    // The answer turns an internal delivery into a game notification, which also says which
    // package heard it. The response belongs to the package and not to an object, so no object is
    // needed in A.
    passed.Command(MR_PostMessageToGame).Param(kEngEcho);
    rig.AddPackage("A", EngPackage("A", {}, {passed}));
    rig.AddPackage("B", EngPackage("B"));
    rig.Push("A", 1);
    FEPackage *b = rig.Push("B", 0);
    rig.ClearLogs();
    rig.engine.QueuePackageUserTransfer(b, false, 0xFF);
    rig.Step(1, 0, false);
    ASSERT_EQ(rig.notifications.size(), 1u);
    EXPECT_EQ(rig.notifications[0].msgID, kEngEcho);
    // The notification comes from A, which received the pads, and not from B, which gave them up.
    EXPECT_EQ(rig.notifications[0].package, rig.FindPackage("A"));
    EXPECT_EQ(rig.Deliveries(0x334C5493), (std::vector<std::string>{"-4 1"}));
}

TEST(EngPackages, AnIdlePackageIsRevivedWithoutBeingReadAgain)
{
    FERig rig;
    rig.AddPackage("A", EngPackage("A", {EngImage(5, "PIC")}));
    FEPackage *a = rig.Push("A", 1);
    ASSERT_NE(a, nullptr);
    // Must be set before the pop, since the pop is when the package moves to the idle list, where
    // it stays alive under the same pointer.
    a->bUseIdleList = true;
    FEObject *pic = a->FindObjectByGUID(5);
    rig.engine.QueuePackagePop();
    rig.Step(1, 0, false);
    EXPECT_TRUE(rig.StackTable().empty());
    EXPECT_EQ(rig.engine.FindIdlePackage("A"), a);
    // The steps so far took zero time, so the script still stands at 0. Moving it to 50 by hand
    // makes the rewind on revival visible.
    pic->pCurrentScript->CurTime = 50;
    const int requests = rig.dataRequests;
    EXPECT_EQ(rig.Push("path/to\\A", 2), nullptr); // found by its base name, listed as "A"
    EXPECT_EQ(rig.FindPackage("A"), a);
    EXPECT_EQ(rig.dataRequests, requests);
    EXPECT_EQ(pic->pCurrentScript->CurTime, 0); // back to "INIT"
    // Revival moves the package out of the idle list, so it is never both idle and active.
    EXPECT_EQ(rig.engine.FindIdlePackage("A"), nullptr);
}

TEST(EngPackages, ALibraryStaysLoadedWhileTheGameKeepsIt)
{
    FERig rig;
    FngPackage library;
    library.name = "LIB";
    library.fileName = "C:LIB.FNG";
    rig.AddPackage("LIB.FNG", library.Write());
    rig.AddPackage("A", EngPackage("A", {}, {}, {"LIB.FNG"}));
    rig.Push("A", 1);
    // Libraries are found by the hash of the name they were requested under, "LIB.FNG", and not by
    // the inner name "LIB".
    FEPackage *lib = rig.engine.FindLibraryPackage(FEHashUpper("LIB.FNG"));
    ASSERT_NE(lib, nullptr);
    // For a library, Priority counts the packages using it: 1 while A is loaded, 0 after the pop
    // and 1 again after the next push.
    EXPECT_EQ(lib->Priority, 1);
    rig.engine.QueuePackagePop();
    rig.Step(1, 0, false);
    EXPECT_EQ(rig.engine.FindLibraryPackage(FEHashUpper("LIB.FNG")), lib);
    EXPECT_EQ(lib->Priority, 0); // kept with no user
    // Pushed again: the library is shared, not read again.
    const int requests = rig.dataRequests;
    rig.Push("A", 1);
    // The one extra request is for A itself. A second one would mean the library had been read
    // again.
    EXPECT_EQ(rig.dataRequests, requests + 1);
    EXPECT_EQ(lib->Priority, 1);
    // With the game's leave, the last user takes it along.
    rig.unloadLibraries = true;
    rig.engine.QueuePackagePop();
    rig.Step(1, 0, false);
    // The library is gone at this point, so lib must not be used any more. Its absence is checked
    // by lookup and through the library list.
    EXPECT_EQ(rig.engine.FindLibraryPackage(FEHashUpper("LIB.FNG")), nullptr);
    EXPECT_EQ(rig.engine.GetFirstLibrary(), nullptr);
}

TEST(EngRecords, MarkersHoldSixteenAndTheSeventeenthIsRefusedWithAWarning)
{
    FERig rig;
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(rig.engine.RecordPackageMarker(("P" + std::to_string(i)).c_str()));
    EXPECT_FALSE(rig.engine.RecordPackageMarker("P16"));
    EXPECT_EQ(rig.warnings.size(), 1u);
    EXPECT_FALSE(rig.engine.RecordPackageMarker(std::string(256, 'x').c_str()));
    // Recall returns the newest marker and removes it, so the count falls from 16 to 15. The
    // refused names left no trace.
    EXPECT_STREQ(rig.engine.RecallPackageMarker(), "P15");
    EXPECT_EQ(rig.engine.GetNumPackageMarkers(), 15);
    rig.engine.RecordLastPackageButton(7, 1);
    rig.engine.RecordLastPackageButton(8, 2);
    rig.engine.RecordLastPackageButton(7, 3);
    // A second record for the same key replaces the first, so 7 gives 3 and not 1. A key never
    // recorded gives 0, which cannot be told from a recorded 0.
    EXPECT_EQ(rig.engine.RecallLastPackageButton(7), 3u);
    EXPECT_EQ(rig.engine.RecallLastPackageButton(9), 0u);
}

// ---- messages ----

// Package "M" with object PING (GUID 3, also on the target list of kEngPing) and a global
// response; both answer by posting kEngEcho to the game with their own sender, so the game's
// notifications say who heard the message.
struct EngMessageRig
{
    FERig rig;
    FEPackage *m = nullptr;
    FEPackage *other = nullptr;
    FEObject *ping = nullptr;

    EngMessageRig()
    {
        FngObject object = EngImage(3, "PING");
        FngMessage heard{kEngPing, {}, {}};
        heard.Command(MR_PostMessageToGame).Param(kEngEcho);
        object.responses = {heard};
        FngPackage package;
        package.name = "M";
        package.fileName = "C:M";
        package.objects = {object};
        FngMessage global{kEngPing, {}, {}};
        // The global response posts kEngEcho + 1 where the object posts kEngEcho. Heard tells the
        // two apart by this id alone.
        global.Command(MR_PostMessageToGame).Param(kEngEcho + 1);
        package.packageResponses = {global};
        package.targets = {{kEngPing, {3}}};
        rig.AddPackage("M", package.Write());
        rig.AddPackage("N", EngPackage("N"));
        m = rig.Push("M", 1);
        // N goes on top and has no responses. Messages sent from it show whether a target depends
        // on the sending package or reaches M anyway.
        other = rig.Push("N", 0);
        // Fatal GoogleTest assertions cannot be used in a constructor, so a failed load leaves
        // ping null and the target test asserts on it before use.
        ping = m ? m->FindObjectByGUID(3) : nullptr;
        rig.ClearLogs();
    }
    // Who heard: "object" for PING's response, "global" for the package's.
    std::vector<std::string> Heard() const
    {
        // Keeps the order of the notifications, which lets the cases also check that globals
        // answer before objects.
        std::vector<std::string> out;
        for (const auto &n : rig.notifications)
            out.push_back(n.msgID == kEngEcho ? "object" : n.msgID == kEngEcho + 1 ? "global" : "other");
        return out;
    }
};

struct EngTargetCase
{
    const char *name;
    // The value 1 stands for the PING object itself. Other values are special targets and go
    // through FEMsgTargetObject.
    intptr_t target;
    bool fromOther; // sent from package N rather than M
    std::vector<std::string> heard;
    // When this is not zero the test examines the game's notification directly and does not
    // compare heard.
    size_t game;
    size_t sound;
};

// M is the only package with responses. A message to the sender's globals therefore gives "global"
// when sent from M and nothing when sent from N, while the targets for all packages or all globals
// reach M even from N.
const EngTargetCase kEngTargetCases[] = {
    {"Object", 1, false, {"object"}, 0, 0},
    {"EveryPackage", FE_MSG_TARGET_ALL_PACKAGES, true, {"global", "object"}, 0, 0},
    {"TheGame", FE_MSG_TARGET_GAME, false, {"other"}, 1, 0},
    {"EveryGlobalResponse", FE_MSG_TARGET_ALL_GLOBALS, true, {"global"}, 0, 0},
    {"TheSendersGlobalsOnly", FE_MSG_TARGET_PACKAGE_GLOBALS, false, {"global"}, 0, 0},
    {"TheSendersGlobalsOfAnotherPackage", FE_MSG_TARGET_PACKAGE_GLOBALS, true, {}, 0, 0},
    {"TheSendingPackage", FE_MSG_TARGET_PACKAGE, false, {"global", "object"}, 0, 0},
    {"TheSound", FE_MSG_TARGET_SOUND, false, {}, 0, 1},
};

class EngTargets : public ::testing::TestWithParam<EngTargetCase>
{
};

TEST_P(EngTargets, DeliverToTheirReceivers)
{
    EngMessageRig r;
    ASSERT_NE(r.ping, nullptr);
    const EngTargetCase &c = GetParam();
    FEObject *to = c.target == 1 ? r.ping : FEMsgTargetObject(c.target);
    r.rig.engine.QueueMessage(kEngPing, r.ping, c.fromOther ? r.other : r.m, to, 0x3);
    // Only the message queue is run, not a whole step, so no input, script or command can add to
    // the logs. The echoes posted by the responses are delivered in this same call.
    r.rig.engine.ProcessMessageQueue();
    std::vector<std::string> heard = r.Heard();
    if (c.game)
    {
        ASSERT_EQ(r.rig.notifications.size(), 1u);
        EXPECT_EQ(r.rig.notifications[0].msgID, kEngPing);
        EXPECT_EQ(r.rig.notifications[0].controlMask, 0x3u);
        EXPECT_EQ(r.rig.notifications[0].package, r.m); // pointer-sized
    }
    else
        EXPECT_EQ(heard, c.heard);
    // Checked for every case, so the other targets also prove that they do not leak to the sound
    // side.
    ASSERT_EQ(r.rig.sounds.size(), c.sound);
    if (c.sound)
    {
        EXPECT_EQ(r.rig.sounds[0].from, r.ping);
        EXPECT_EQ(r.rig.sounds[0].package, r.m);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EngTargets, ::testing::ValuesIn(kEngTargetCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(EngMessages, TheInputSwitchTurnsThePackagesInputOnAndOff)
{
    EngMessageRig r;
    FEObject *input = FEMsgTargetObject(FE_MSG_TARGET_INPUT_SWITCH);
    // Input starts off so that the ON message has a visible effect. N's flag must stay off, since
    // the switch applies only to the package named in the message.
    r.m->bInputEnabled = false;
    r.rig.engine.QueueMessage(FE_MSG_INPUT_ON, nullptr, r.m, input, 0);
    r.rig.engine.ProcessMessageQueue();
    EXPECT_TRUE(r.m->bInputEnabled);
    EXPECT_FALSE(r.other->bInputEnabled);
    // Sent while the flag is on: a handler that took any id other than ON to mean OFF would clear
    // it.
    r.rig.engine.QueueMessage(kEngPing, nullptr, r.m, input, 0); // dropped
    r.rig.engine.ProcessMessageQueue();
    EXPECT_TRUE(r.m->bInputEnabled);
    r.rig.engine.QueueMessage(FE_MSG_INPUT_OFF, nullptr, r.m, input, 0);
    r.rig.engine.ProcessMessageQueue();
    EXPECT_FALSE(r.m->bInputEnabled);
}

TEST(EngMessages, AMessageToAPackageNoLongerActiveIsDropped)
{
    EngMessageRig r;
    FEPackageList &list = r.rig.engine.GetPackageList();
    list.RemovePackage(r.m); // off the stack, still alive
    r.rig.engine.QueueMessage(kEngPing, nullptr, r.m, FEMsgTargetObject(FE_MSG_TARGET_PACKAGE), 0);
    r.rig.engine.ProcessMessageQueue();
    EXPECT_TRUE(r.Heard().empty());
    // The same message is sent once more after the package is back on the list. Its delivery shows
    // that the first was dropped for the package's absence and not for its form.
    list.AddPackage(r.m);
    r.rig.engine.QueueMessage(kEngPing, nullptr, r.m, FEMsgTargetObject(FE_MSG_TARGET_PACKAGE), 0);
    r.rig.engine.ProcessMessageQueue();
    EXPECT_EQ(r.Heard(), (std::vector<std::string>{"global", "object"}));
}

TEST(EngMessages, AMessageQueuedDuringTheDrainIsDeliveredInTheSameDrain)
{
    FERig rig;
    FngObject object = EngImage(3, "PING");
    FngMessage first{kEngPing, {}, {}};
    // The target reads as -4 when taken as a signed number, as the message table below shows. Sent
    // by PING's response, it reaches the global response of the same package.
    first.Command(MR_PostMessageToFEng).Param(kEngEcho).Target(0xFFFFFFFC);
    object.responses = {first};
    FngMessage second{kEngEcho, {}, {}};
    second.Command(MR_PostMessageToGame).Param(kEngEcho + 7);
    rig.AddPackage("M", EngPackage("M", {object}, {second}));
    FEPackage *m = rig.Push("M", 1);
    FEObject *ping = m->FindObjectByGUID(3);
    rig.ClearLogs();
    rig.engine.QueueMessage(kEngPing, nullptr, m, ping, 1);
    // Queued behind the ping before the drain starts. The expected order is 0xB001, 0xB00A,
    // 0xB002, 0xB009: each response appends its message to the tail, so this one comes before
    // both.
    rig.engine.QueueMessage(kEngPing + 9, nullptr, m, FEMsgTargetObject(FE_MSG_TARGET_GAME), 1);
    rig.engine.ProcessMessageQueue();
    EXPECT_TRUE(rig.engine.IsMessageQueueEmpty());
    // After the messages queued before it, in the same call.
    EXPECT_EQ(rig.MessageTable(), (std::vector<std::string>{"0x0000B001 PING", "0x0000B00A -1", "0x0000B002 -4",
                                                           "0x0000B009 -1"}));
}

TEST(EngMessages, ErrorScreenModeUpdatesOnlyErrorPackagesAndCommandsWait)
{
    FERig rig;
    FngMessage backA{0x911AB364, {}, {}}; // "PAD_BACK"
    backA.Command(MR_PostMessageToGame).Param(0xA);
    FngMessage backE{0x911AB364, {}, {}};
    backE.Command(MR_PostMessageToGame).Param(0xE);
    rig.AddPackage("A", EngPackage("A", {EngImage(3, "PIC")}, {backA}));
    rig.AddPackage("E", EngPackage("E", {EngImage(4, "ERR")}, {backE}));
    rig.AddPackage("B", EngPackage("B"));
    FEPackage *a = rig.Push("A", 1);
    FEPackage *e = rig.Push("E", 0);
    e->bErrorScreen = true;
    // Pushing E took the pads from A. Giving A its mask back, with its input enabled, leaves error
    // screen mode as the reason for A's silence.
    a->Controllers = 1;
    a->bInputEnabled = true;
    e->bInputEnabled = true;
    rig.engine.ToggleErrorScreenMode();
    // FEPAD_BACK is a bit number, so it has to be shifted to form a button mask.
    rig.SetPadScript({{0, 0, 1u << FEPAD_BACK}});
    rig.ClearLogs();
    rig.Step(1, 10, false);
    ASSERT_EQ(rig.notifications.size(), 1u);
    EXPECT_EQ(rig.notifications[0].msgID, 0xEu);
    rig.engine.QueuePackagePush("B", 0);
    // A zero time step gives the queued push its chance to run without moving the scripts, so E
    // stays at 10 and A at 0.
    rig.Step(1, 0, false);
    EXPECT_EQ(a->FindObjectByGUID(3)->pCurrentScript->CurTime, 0);
    EXPECT_EQ(e->FindObjectByGUID(4)->pCurrentScript->CurTime, 10);
    // The push is held and not discarded. It runs on the first step after the mode is switched off
    // again.
    EXPECT_EQ(rig.engine.GetNumQueuedCommands(), 1u);
    EXPECT_EQ(rig.FindPackage("B"), nullptr);
    rig.engine.ToggleErrorScreenMode();
    rig.Step(1, 10, false);
    EXPECT_NE(rig.FindPackage("B"), nullptr);
    // A moves by that step's 10 only; the time that passed during error screen mode is not made
    // up.
    EXPECT_EQ(a->FindObjectByGUID(3)->pCurrentScript->CurTime, 10);
}

TEST(EngMessages, AStoppedEngineAdvancesScriptsButRunsNoCommandsOrInput)
{
    FERig rig;
    FngMessage back{0x911AB364, {}, {}}; // "PAD_BACK"
    back.Command(MR_PostMessageToGame).Param(0xB);
    rig.AddPackage("A", EngPackage("A", {EngImage(3, "PIC")}, {back}));
    rig.AddPackage("B", EngPackage("B"));
    FEPackage *a = rig.Push("A", 1);
    a->bInputEnabled = true;
    rig.engine.SetExecution(false);
    EXPECT_FALSE(a->bExecuting);
    rig.engine.QueuePackagePush("B", 0);
    rig.SetPadScript({{0, 0, 1u << FEPAD_BACK}});
    rig.ClearLogs();
    // One step with a command queued, a button pressed and 10 units of time. Only the time may
    // have an effect while the engine is stopped.
    rig.Step(1, 10, false);
    EXPECT_EQ(a->FindObjectByGUID(3)->pCurrentScript->CurTime, 10);
    EXPECT_EQ(rig.FindPackage("B"), nullptr);
    EXPECT_TRUE(rig.notifications.empty());
    rig.engine.SetExecution(true);
    EXPECT_TRUE(a->bExecuting);
    rig.Step(1, 10, false);
    EXPECT_NE(rig.FindPackage("B"), nullptr);
    // Back to the initial scripts from time 0.
    rig.engine.SetInitialState();
    EXPECT_EQ(a->FindObjectByGUID(3)->pCurrentScript->CurTime, 0);
}

// ---- render ----

struct EngRenderRig
{
    FERig rig;
    FEPackage *p = nullptr;

    explicit EngRenderRig(std::vector<FngObject> objects)
    {
        rig.AddPackage("R", EngPackage("R", std::move(objects)));
        p = rig.Push("R", 1);
    }
    // Gives null for a GUID that is not in the package, and EngPlace cannot take null, so callers
    // must use GUIDs they created.
    FEObject *Obj(uint32_t guid) { return p->FindObjectByGUID(guid); }
    std::vector<std::string> Drawn() const
    {
        std::vector<std::string> out;
        for (FEObject *o : rig.drawn)
            out.push_back(o->pName ? o->pName : "?");
        return out;
    }
};

TEST(EngRender, ARotatedGroupTurnsAboutItsPivotThenMoves)
{
    FngObject group = EngGroup(1, "G");
    std::vector<FngObject> objects = {group};
    const char *corners[] = {"TL", "TR", "BR", "BL"};
    for (uint32_t i = 0; i < 4; ++i)
    {
        FngObject corner = EngImage(10 + i, corners[i]);
        corner.parent = 1;
        objects.push_back(corner);
    }
    EngRenderRig r(objects);
    // A quaternion holds the sine and cosine of half the angle. For a quarter turn both come to
    // about 0.7071 and go into z and w.
    const float s = std::sin(0.5f * 1.5707964f), c = std::cos(0.5f * 1.5707964f);
    // A quarter turn about z around the pivot (10, 0), then moved to (100, 50).
    EngPlace(r.Obj(1), {100, 50, 0}, 255, {10, 0, 0}, {0, 0, s, c});
    // The depth of 5 is not part of the turn, but objects at depth 0 or less are not drawn and the
    // test needs all four corners.
    const FEVector3 at[] = {{-1, -1, 5}, {1, -1, 5}, {1, 1, 5}, {-1, 1, 5}};
    for (uint32_t i = 0; i < 4; ++i)
        EngPlace(r.Obj(10 + i), at[i]);
    r.rig.Step(1, 0);
    // Only the four corners are drawn. The group itself adds one context, whose matrix its
    // children share.
    ASSERT_EQ(r.rig.drawn.size(), 4u);
    ASSERT_EQ(r.rig.contexts.size(), 1u);
    const FEMatrix4 &m = r.rig.contexts.begin()->second;
    // (x, y) turns to (-y, x) about the pivot: p' = R (p - pivot) + pivot + pos.
    const float expected[4][2] = {{111, 39}, {111, 41}, {109, 41}, {109, 39}};
    // Traced for TL at (-1, -1): minus the pivot it is (-11, -1), turned it is (1, -11), with the
    // pivot added back (11, -11), and moved by (100, 50) it is (111, 39).
    for (uint32_t i = 0; i < 4; ++i)
    {
        FEVector3 out;
        FEMultMatrix(&out, &m, &at[i]);
        EXPECT_NEAR(out.x, expected[i][0], 1e-4) << corners[i];
        EXPECT_NEAR(out.y, expected[i][1], 1e-4) << corners[i];
        EXPECT_NEAR(out.z, 5.0f, 1e-4);
        EXPECT_EQ(r.Obj(10 + i)->RenderContext, r.rig.contexts.begin()->first);
    }
}

TEST(EngRender, ANestedGroupTakesItsOwnTurnBeforeItsParents)
{
    FngObject inner = EngGroup(2, "INNER");
    inner.parent = 1;
    FngObject dot = EngImage(3, "DOT");
    dot.parent = 2;
    EngRenderRig r({EngGroup(1, "OUTER"), inner, dot});
    const float s = std::sin(0.5f * 1.5707964f), c = std::cos(0.5f * 1.5707964f);
    EngPlace(r.Obj(1), {100, 0, 0}, 255, {0, 0, 0}, {0, 0, s, c});
    EngPlace(r.Obj(2), {10, 0, 0});
    EngPlace(r.Obj(3), {0, 0, 1});
    r.rig.Step(1, 0);
    ASSERT_EQ(r.rig.contexts.size(), 2u);
    FEVector3 origin{0, 0, 0}, out;
    // Context 2 is the inner group's. Its offset (10, 0) turns to (0, 10) and is then moved by
    // (100, 0), giving (100, 10). With the turn applied in the wrong order the offset would stay
    // on x and give (110, 0).
    FEMultMatrix(&out, &r.rig.contexts[2], &origin);
    // The inner group's offset is turned with the outer group.
    EXPECT_NEAR(out.x, 100.0f, 1e-4);
    EXPECT_NEAR(out.y, 10.0f, 1e-4);
}

TEST(EngRender, HiddenGroupsAndObjectsAtOrBehindTheScreenAreNotDrawn)
{
    FngObject child = EngImage(3, "CHILD");
    child.parent = 2;
    EngRenderRig r({EngImage(1, "FRONT"), EngGroup(2, "CLEAR"), child, EngImage(4, "ATZERO"), EngImage(5, "BEHIND"),
                    EngImage(6, "FAINT")});
    EngPlace(r.Obj(1), {0, 0, 1});
    // The group is clear while its child is opaque and in front of the screen, so the child can
    // only be left out because of its parent. The other undrawn images each have just one reason:
    // depth 0, negative depth or alpha 0.
    EngPlace(r.Obj(2), {0, 0, 0}, 0);
    EngPlace(r.Obj(3), {0, 0, 2});
    EngPlace(r.Obj(4), {0, 0, 0});
    EngPlace(r.Obj(5), {0, 0, -3});
    EngPlace(r.Obj(6), {0, 0, 4}, 0);
    r.rig.Step(1, 0);
    EXPECT_EQ(r.Drawn(), (std::vector<std::string>{"FRONT"}));
}

TEST(EngRender, TheListRunsUpInDepthAndIsDrawnFromTheFarthest)
{
    EngRenderRig r({EngImage(1, "MID"), EngImage(2, "NEAR"), EngImage(3, "FAR"), EngImage(4, "NEAR2")});
    EngPlace(r.Obj(1), {0, 0, 50});
    EngPlace(r.Obj(2), {0, 0, 1.5f});
    EngPlace(r.Obj(3), {0, 0, 70000});
    EngPlace(r.Obj(4), {0, 0, 1.5f});
    r.rig.Step(1, 0);
    // The sorted entries are still there after the render. They run NEAR, NEAR2, MID, FAR, and
    // drawing walks them from the end.
    FEObjectSorter<1024> &sorter = r.rig.engine.GetSorter();
    ASSERT_EQ(sorter.GetNumObjects(), 4u);
    for (uint32_t i = 1; i < 4; ++i)
        EXPECT_LE(sorter.GetEntry(i - 1).uSortKey, sorter.GetEntry(i).uSortKey);
    // Equal depths keep their order in the list, so the later one is drawn first.
    EXPECT_EQ(r.Drawn(), (std::vector<std::string>{"FAR", "MID", "NEAR2", "NEAR"}));
}

TEST(EngRender, PackagesDrawInPriorityThenInsertionOrder)
{
    FERig rig;
    rig.AddPackage("A", EngPackage("A"));
    rig.AddPackage("B", EngPackage("B"));
    FEPackage *a = rig.Push("A", 1);
    FEPackage *b = rig.engine.PushPackage("B", 0, 1);
    rig.Step(1, 0);
    EXPECT_EQ(rig.rendering, (std::vector<FEPackage *>{a, b}));
    a->Priority = 3; // changed in place: the render restores the order
    rig.Step(1, 0);
    // Two entries after two steps, so the record covers the latest render only.
    ASSERT_EQ(rig.rendering.size(), 2u);
    EXPECT_EQ(rig.rendering[0], b);
    EXPECT_EQ(rig.rendering[1], a);
}

TEST(EngRender, ElevenHundredObjectsAreAllDrawn)
{
    std::vector<FngObject> objects;
    // More objects than the 1024 in the engine's sorter type, so that number must not act as a
    // limit on what is drawn.
    for (uint32_t i = 0; i < 1100; ++i)
        objects.push_back(EngImage(100 + i, "O" + std::to_string(i)));
    EngRenderRig r(objects);
    ASSERT_NE(r.p, nullptr);
    uint32_t i = 0;
    // 7919 and 1100 share no factor, so the depths are the whole numbers 1 to 1100, each used once
    // in scattered order: 1, 220, 439 and so on. They are all above 0, so nothing is left out for
    // its depth.
    for (FEObject *o = r.p->GetFirstObject(); o; o = o->GetNext(), ++i)
        EngPlace(o, {0, 0, static_cast<float>(1 + (i * 7919) % 1100)});
    r.rig.Step(1, 0);
    ASSERT_EQ(r.rig.drawn.size(), 1100u);
    for (size_t k = 1; k < r.rig.drawn.size(); ++k)
        EXPECT_GE(r.rig.drawn[k - 1]->GetObjData()->Pos.z, r.rig.drawn[k]->GetObjData()->Pos.z);
}
TEST(EngRig, ReportsObjectsAndTheEventsTheirScriptsFire)
{
    FERig rig;
    FngObject dot = EngImage(1, "DOT");
    FngScript script;
    script.Name("INIT").Header(kEngInit, 100, 0, 2);
    script.TrackInfo(6, 16, 0, 0, 100).TrackOffset(0).BaseKey(0, {255, 255, 255, 255});
    // This track sets the position to (7, 0, 1), whose x and y appear in the object table. Key
    // data is made of integer words, so floats are stored as their bit patterns.
    script.TrackInfo(4, 12, 1, 0, 100).TrackOffset(7).BaseKey(0, {FngFloatBits(7.0f), 0, FngFloatBits(1.0f)});
    // The event is due at time 50. Six steps of 10 cross that point once, so it must be reported
    // exactly once.
    script.Events({{0xE001, 0xFFFFFFFC, 50}});
    dot.scripts = {script};
    // Being hidden does not stop the script, which also stands at 60 afterwards. Without tracks
    // its position and colour stay zero.
    FngObject hidden = EngImage(2, "GONE", FEOBJ_HIDDEN);
    rig.AddPackage("P", EngPackage("P", {dot, hidden}));
    ASSERT_NE(rig.Push("P", 1), nullptr);
    rig.ClearLogs();
    rig.Step(6, 10);
    EXPECT_EQ(rig.ObjectTable({"DOT", "GONE", "NONE"}),
              (std::vector<std::string>{"DOT visible INIT 60 7 0 0xFFFFFFFF", "GONE hidden INIT 60 0 0 0x00000000",
                                        "NONE absent"}));
    EXPECT_EQ(rig.EventTable(), (std::vector<std::string>{"DOT 0x0000E001"}));
    EXPECT_EQ(rig.Deliveries(0xE001), (std::vector<std::string>{"-4 0"}));
    EXPECT_EQ(rig.StackTable(), (std::vector<std::string>{"P 0 0x1"}));
}

TEST(EngSorter, SortsLikeAStableSortWhateverBytesTheKeysShare)
{
    // Keys that differ in every byte, in the top byte only, and in the lowest byte only.
    const std::vector<std::vector<uint32_t>> tables = {
        {0x12345678, 0x00000001, 0xFFFFFFFF, 0x12345678, 0x80000000, 0x00010000, 0x7F7F7F7F},
        {0x05000000, 0x01000000, 0x03000000, 0x01000000},
        {0xAB000003, 0xAB000001, 0xAB000002, 0xAB000001},
        {},
    };
    // The first table has seven keys for a sorter declared with 4, so it must hold more than that
    // number. The same sorter serves all tables, so Reset has to clear what the longer one left.
    FEObjectSorter<4> sorter;
    for (const std::vector<uint32_t> &keys : tables)
    {
        sorter.Reset();
        std::vector<FEObjectListEntry> expected;
        for (size_t i = 0; i < keys.size(); ++i)
        {
            // Made-up addresses that serve only as labels and must never be dereferenced. Each is
            // different, so entries with equal keys can be told apart.
            auto *tag = reinterpret_cast<FEObject *>(static_cast<uintptr_t>(0x1000 + 16 * i));
            sorter.AddObject(tag, keys[i]);
            expected.push_back({tag, keys[i]});
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const FEObjectListEntry &a, const FEObjectListEntry &b) { return a.uSortKey < b.uSortKey; });
        sorter.SortObjects();
        // Has to stop the test on a mismatch, because the loop below indexes the sorter by the
        // expected count. For the empty table this is the only check.
        ASSERT_EQ(sorter.GetNumObjects(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(sorter.GetEntry(static_cast<uint32_t>(i)).uSortKey, expected[i].uSortKey);
            // This comparison proves stability. The key 0x12345678 occurs at positions 0 and 3, so
            // label 0x1000 must come before 0x1030, which comparing keys alone would not show.
            EXPECT_EQ(sorter.GetEntry(static_cast<uint32_t>(i)).pObj, expected[i].pObj);
        }
    }
}
} // namespace fengine_test
