/*
 * Runs the commands stored in message responses and checks what they do to the package and what
 * they ask of the engine. Each row of a table supplies the commands, the pad mask, an optional
 * preparation and a check. The test writes the commands into a package description, loads it
 * through the real reader, delivers one message and then lets the row check the result. A
 * recording engine logs posted messages and package commands instead of a game acting on them. The
 * last test builds a list box by hand and shows that scroll messages bypass its responses.
 */
#include "ui/fengine.h"

#include "support/fe_engine_fake.h"
#include "support/fng_writer.h"
#include "ui/fe_hash.h"
#include "ui/fe_list_box.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_package_reader.h"
#include "ui/fe_script.h"

#include <gtest/gtest.h>

#include <functional>

namespace fengine_responses_test
{
using namespace testsupport;

constexpr uint32_t kInitScript = 0x001744B3;
constexpr uint32_t kGlowScript = 0x0000A11E;
constexpr uint32_t kDelivered = 0x0C407210; // "BUTTON_PRESSED"
// Pads 0 and 2. The rows deliver their message with mask 1 or 3, so a logged 5 shows that a
// command used the package's mask and a logged 1 or 3 that it used the message's.
constexpr uint32_t kPackageControllers = 0x5;

// Every object gets the same two scripts and starts on INIT, so a row can tell a changed script
// from an untouched one and knows which script condition is true.
FngObject RespImage(uint32_t guid)
{
    FngObject object;
    object.type = FE_Image;
    object.guid = guid;
    object.scripts = {FngScript().Name("INIT").Header(kInitScript, 10, 0, 0),
                      FngScript().Name("GLOW").Header(kGlowScript, 100, 0, 0)};
    return object;
}

// One written package: the subject (GUID 20) answering the delivered message, two buttons (21, 22).
struct ResponseRun
{
    FngGameInterface game;
    FngRecordingEngine engine;
    FEPackage *package = nullptr;
    FEObject *subject = nullptr;
    FEObject *button1 = nullptr;
    FEObject *button2 = nullptr;

    // Puts the message on the subject, or on the package itself when global is set, and not on
    // both. If loading fails, the package and the object pointers stay null.
    ResponseRun(const FngMessage &message, bool global)
    {
        // The interface is connected before loading, because the reader is handed both the game
        // and the engine.
        engine.pInterface = &game;
        FngPackage description;
        description.name = "RESP";
        description.fileName = "C:RESP.FNG";
        FngObject subjectObject = RespImage(20);
        if (!global)
            subjectObject.responses = {message};
        description.objects = {subjectObject, RespImage(21), RespImage(22)};
        if (global)
            description.packageResponses = {message};
        // This buffer ends with the constructor while the package lives on until the destructor,
        // so nothing in the loaded package may depend on it.
        std::vector<uint8_t> bytes = description.Write();
        package = FEPackageReader().Load(bytes.data(), static_cast<uint32_t>(bytes.size()), &game, &engine, true, true,
                                         false);
        if (!package)
            return;
        package->Controllers = kPackageControllers;
        subject = package->FindObjectByGUID(20);
        button1 = package->FindObjectByGUID(21);
        button2 = package->FindObjectByGUID(22);
    }
    // The destructor body runs before the members are destroyed, so the engine and the game still
    // exist while the package is deleted. Deleting null after a failed load does nothing.
    ~ResponseRun() { delete package; }
    // Flattens the log into one string so that a row checks kinds, names, masks and order at once.
    // A push of NEXT.FNG with mask 5 reads "push NEXT.FNG 5;", and a command without a name, such
    // as a pop, reads "pop 0;".
    std::string Commands() const
    {
        std::string out;
        for (const auto &c : engine.commands)
            out += c.kind + (c.name.empty() ? "" : " " + c.name) +
                   (c.kind == "transfer" ? (c.toChild ? " child" : " parent") : "") + " " + std::to_string(c.mask) +
                   ";";
        return out;
    }
};

struct ResponseCase
{
    // Also becomes the name of the generated test, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char *name;
    // Appends commands to an empty message before the package is written, so it works on the
    // description and cannot touch loaded objects.
    std::function<void(FngMessage &)> commands;
    // The pads passed along with the delivered message, as distinct from the pads the package
    // belongs to.
    uint32_t mask;
    std::function<void(ResponseRun &)> check;
    // Runs before check in spite of its place here, once the package is loaded and before the
    // message is delivered. Null when the freshly loaded state is what the row needs.
    std::function<void(ResponseRun &)> before;
    // Last and with a default, so that rows about the subject's own responses can leave it out.
    bool global = false;
};

// Messages carry special targets in the same pointer field as real objects. This gives the pointer
// form of a target code, used here for comparison alone.
FEObject *Target(intptr_t value)
{
    return FEMsgTargetObject(value);
}

// Rows that expect nothing to change either set up a state whose loss would show or append a
// further command, so that a response which did not run at all cannot pass for one that was
// ignored.
const ResponseCase kResponseCases[] = {
    {"SetScript", [](FngMessage &m) { m.Command(MR_SetScript).Param(kGlowScript); }, 1,
     [](ResponseRun &r)
     {
         // The check after this one reads through the pointer, so a missing script has to stop the
         // row here.
         ASSERT_NE(r.subject->pCurrentScript, nullptr);
         EXPECT_EQ(r.subject->pCurrentScript->ID, kGlowScript);
     },
     nullptr},
    {"SetScriptRestartsThePlayingScript", [](FngMessage &m) { m.Command(MR_SetScript).Param(kGlowScript); }, 1,
     [](ResponseRun &r) { EXPECT_EQ(r.subject->pCurrentScript->CurTime, 0); },
     [](ResponseRun &r)
     {
         // GLOW is already playing, at tick 50 of 100. The command names the same script, and the
         // expected time of 0 shows that it restarts and is not skipped as already set.
         r.subject->SetScript(kGlowScript, true);
         r.subject->pCurrentScript->CurTime = 50;
     }},
    {"SetScriptOfAMissingScriptDoesNothing",
     [](FngMessage &m) { m.Command(MR_SetScript).Param(0x999).Command(MR_PopPackage); }, 1,
     [](ResponseRun &r)
     {
         // No object has a script 0x999. The subject keeps INIT, and the pop behind the failed
         // command shows that the rest of the list still runs.
         EXPECT_EQ(r.subject->pCurrentScript->ID, kInitScript);
         EXPECT_EQ(r.Commands(), "pop 0;");
     },
     nullptr},
    {"PostToThisPackage", [](FngMessage &m) { m.Command(MR_PostMessageToFEng).Param(0x77).Target(0xFFFFFFFC); }, 3,
     [](ResponseRun &r)
     {
         // The target was written as a 32-bit number with its top bit set. It has to arrive as the
         // special package target and not be looked up as a GUID.
         ASSERT_EQ(r.engine.messages.size(), 1u);
         EXPECT_EQ(r.engine.messages[0].msgID, 0x77u);
         EXPECT_EQ(r.engine.messages[0].to, Target(FE_MSG_TARGET_PACKAGE));
         EXPECT_EQ(r.engine.messages[0].from, r.subject);
         EXPECT_EQ(r.engine.messages[0].package, r.package);
         // The mask of the delivered message, 3, travels with the posted one; the package's own 5
         // does not replace it.
         EXPECT_EQ(r.engine.messages[0].controlMask, 3u);
     },
     nullptr},
    {"PostToTheGameThroughTheEngine",
     [](FngMessage &m) { m.Command(MR_PostMessageToFEng).Param(0x77).Target(0xFFFFFFFF); }, 1,
     [](ResponseRun &r) { EXPECT_EQ(r.engine.messages.at(0).to, Target(FE_MSG_TARGET_GAME)); }, nullptr},
    {"PostToAnObject", [](FngMessage &m) { m.Command(MR_PostMessageToFEng).Param(0x77).Target(22); }, 1,
     [](ResponseRun &r) { EXPECT_EQ(r.engine.messages.at(0).to, r.button2); }, nullptr},
    {"PostToAnUnknownGUIDBroadcasts", [](FngMessage &m) { m.Command(MR_PostMessageToFEng).Param(0x77).Target(999); }, 1,
     [](ResponseRun &r)
     {
         // GUID 999 matches no object in the package. The message is not dropped but addressed to
         // every package.
         ASSERT_EQ(r.engine.messages.size(), 1u);
         EXPECT_EQ(r.engine.messages[0].to, Target(FE_MSG_TARGET_ALL_PACKAGES));
     },
     nullptr},
    {"PostToGame", [](FngMessage &m) { m.Command(MR_PostMessageToGame).Param(0x78); }, 1,
     [](ResponseRun &r) { EXPECT_EQ(r.engine.messages.at(0).to, Target(FE_MSG_TARGET_GAME)); }, nullptr},
    {"PostToSound", [](FngMessage &m) { m.Command(MR_PostMessageToSound).Param(0x79); }, 1,
     [](ResponseRun &r) { EXPECT_EQ(r.engine.messages.at(0).to, Target(FE_MSG_TARGET_SOUND)); }, nullptr},
    {"SetActiveButton", [](FngMessage &m) { m.Command(MR_SetActiveButton).Param(22); }, 1,
     [](ResponseRun &r)
     {
         EXPECT_EQ(r.package->pCurrentButton, r.button2);
         // The old button is told before the new one: entries 0 and 1 are the unhighlight, entries
         // 2 and 3 the highlight.
         ASSERT_EQ(r.engine.messages.size(), 4u); // unhighlight 21, highlight 22, each to it and the sound side
         EXPECT_EQ(r.engine.messages[0].msgID, FE_MSG_BUTTON_UNHIGHLIGHT);
         EXPECT_EQ(r.engine.messages[2].msgID, FE_MSG_BUTTON_HIGHLIGHT);
         EXPECT_EQ(r.engine.messages[2].to, r.button2);
     },
     [](ResponseRun &r) { r.package->pCurrentButton = r.button1; }},
    {"SetActiveButtonZeroClearsTheFocusSilently", [](FngMessage &m) { m.Command(MR_SetActiveButton).Param(0); }, 1,
     [](ResponseRun &r)
     {
         // Clearing the focus differs from moving it: button 21 had it, yet no unhighlight is sent
         // to the button or the sound side.
         EXPECT_EQ(r.package->pCurrentButton, nullptr);
         EXPECT_TRUE(r.engine.messages.empty());
     },
     [](ResponseRun &r) { r.package->pCurrentButton = r.button1; }},
    {"SetActiveButtonOfAnUnknownGUIDDoesNothing", [](FngMessage &m) { m.Command(MR_SetActiveButton).Param(999); }, 1,
     [](ResponseRun &r)
     {
         // An unknown GUID is not treated like 0: the focus stays where it was and nothing is
         // posted.
         EXPECT_EQ(r.package->pCurrentButton, r.button1);
         EXPECT_TRUE(r.engine.messages.empty());
     },
     [](ResponseRun &r) { r.package->pCurrentButton = r.button1; }},
    {"SetInputProcessingOn", [](FngMessage &m) { m.Command(MR_SetInputProcessing).Param(1); }, 1,
     [](ResponseRun &r) { EXPECT_TRUE(r.package->bInputEnabled); }, nullptr},
    {"SetInputProcessingOffForAnyOtherValue", [](FngMessage &m) { m.Command(MR_SetInputProcessing).Param(2); }, 1,
     [](ResponseRun &r) { EXPECT_FALSE(r.package->bInputEnabled); },
     [](ResponseRun &r) { r.package->bInputEnabled = true; }},
    {"RecordThenRecallTheButton",
     [](FngMessage &m) {
         // Button 22 has the focus and is recorded, 21 takes over, and the recall brings 22 back.
         // The 0 after the recall is a fallback for when nothing was recorded; if it were used
         // here, the focus would end up empty.
         m.Command(MR_RecordCurrentButton)
             .Command(MR_SetActiveButton)
             .Param(21)
             .Command(MR_RecallRecordedButton)
             .Param(0);
     },
     1, [](ResponseRun &r) { EXPECT_EQ(r.package->pCurrentButton, r.button2); },
     [](ResponseRun &r) { r.package->pCurrentButton = r.button2; }},
    {"RecallFallsBackToTheArgument", [](FngMessage &m) { m.Command(MR_RecallRecordedButton).Param(21); }, 1,
     [](ResponseRun &r) { EXPECT_EQ(r.package->pCurrentButton, r.button1); }, nullptr},
    {"RecallOfNothingWithZeroClearsSilently", [](FngMessage &m) { m.Command(MR_RecallRecordedButton).Param(0); }, 1,
     [](ResponseRun &r)
     {
         // Nothing was recorded, so the argument decides, and 0 clears the focus as silently as
         // setting button 0 does.
         EXPECT_EQ(r.package->pCurrentButton, nullptr);
         EXPECT_TRUE(r.engine.messages.empty());
     },
     [](ResponseRun &r) { r.package->pCurrentButton = r.button1; }},
    {"DontNavigateDoesNothingHere", [](FngMessage &m) { m.Command(MR_DontNavigate).Command(MR_PopPackage); }, 1,
     [](ResponseRun &r) { EXPECT_EQ(r.Commands(), "pop 0;"); }, nullptr},
    {"PassControl",
     [](FngMessage &m)
     {
         // The current forms hand over the pads of the message, here 3, and the global forms hand
         // over 255. The four commands also show that one response may transfer control several
         // times, in order.
         m.Command(MR_PassControlToChildCurrent)
             .Command(MR_PassControlToChildGlobal)
             .Command(MR_PassControlToParentCurrent)
             .Command(MR_PassControlToParentGlobal);
     },
     3,
     [](ResponseRun &r)
     { EXPECT_EQ(r.Commands(), "transfer child 3;transfer child 255;transfer parent 3;transfer parent 255;"); },
     nullptr},
    {"SwitchToPackage", [](FngMessage &m) { m.Command(MR_SwitchToPackage).Text("NEXT.FNG"); }, 1,
     [](ResponseRun &r) { EXPECT_EQ(r.Commands(), "switch NEXT.FNG 5;"); }, nullptr},
    {"PushPackageGlobal", [](FngMessage &m) { m.Command(MR_PushPackageGlobal).Text("NEXT.FNG"); }, 1,
     [](ResponseRun &r) { EXPECT_EQ(r.Commands(), "push NEXT.FNG 5;"); }, nullptr},
    {"PushPackageCurrentPushesOnePerPad", [](FngMessage &m) { m.Command(MR_PushPackageCurrent).Text("NEXT.FNG"); }, 3,
     [](ResponseRun &r) { EXPECT_EQ(r.Commands(), "push NEXT.FNG 1;push NEXT.FNG 2;"); }, nullptr},
    {"PopPackage", [](FngMessage &m) { m.Command(MR_PopPackage); }, 1,
     [](ResponseRun &r) { EXPECT_EQ(r.Commands(), "pop 0;"); }, nullptr},
    {"PushPackageNone", [](FngMessage &m) { m.Command(MR_PushPackageNone).Text("NEXT.FNG"); }, 1,
     [](ResponseRun &r) { EXPECT_EQ(r.Commands(), "push NEXT.FNG 0;"); }, nullptr},
    {"MarkersSwitchBackOnce",
     [](FngMessage &m)
     { m.Command(MR_RecordPackageMarker).Command(MR_SwitchToPackageMarker).Command(MR_SwitchToPackageMarker); },
     1, [](ResponseRun &r) { EXPECT_EQ(r.Commands(), "switch RESP 5;"); }, nullptr},
    {"ClearedMarkersSwitchNowhere",
     [](FngMessage &m)
     { m.Command(MR_RecordPackageMarker).Command(MR_ClearPackageMarkers).Command(MR_SwitchToPackageMarker); },
     1, [](ResponseRun &r) { EXPECT_EQ(r.Commands(), ""); }, nullptr},
    {"IfScriptEqualsTakesTheFirstBranch",
     [](FngMessage &m)
     {
         // The subject plays INIT, so the condition holds: the pop runs, the Else block is skipped
         // and AFTER is pushed. AFTER shows that running resumes behind the EndIf.
         m.Command(MR_IfScriptEquals)
             .Param(kInitScript)
             .Command(MR_PopPackage)
             .Command(MR_Else)
             .Command(MR_PushPackageNone)
             .Text("ELSE")
             .Command(MR_EndIf)
             .Command(MR_PushPackageNone)
             .Text("AFTER");
     },
     1, [](ResponseRun &r) { EXPECT_EQ(r.Commands(), "pop 0;push AFTER 0;"); }, nullptr},
    {"IfScriptEqualsFalseTakesTheElse",
     [](FngMessage &m)
     {
         // The subject plays INIT and not GLOW, so the pop is passed over and running goes on
         // behind the Else. AFTER belongs to neither branch and runs here too.
         m.Command(MR_IfScriptEquals)
             .Param(kGlowScript)
             .Command(MR_PopPackage)
             .Command(MR_Else)
             .Command(MR_PushPackageNone)
             .Text("ELSE")
             .Command(MR_EndIf)
             .Command(MR_PushPackageNone)
             .Text("AFTER");
     },
     1, [](ResponseRun &r) { EXPECT_EQ(r.Commands(), "push ELSE 0;push AFTER 0;"); }, nullptr},
    {"IfScriptNotEquals",
     [](FngMessage &m) { m.Command(MR_IfScriptNotEquals).Param(kGlowScript).Command(MR_PopPackage).Command(MR_EndIf); },
     1, [](ResponseRun &r) { EXPECT_EQ(r.Commands(), "pop 0;"); }, nullptr},
    {"NestedWithTheOuterFalseTakesTheOuterElse",
     [](FngMessage &m)
     {
         // The outer condition is false and the inner one would be true. The search for the outer
         // Else must count the inner If and EndIf, or it would stop at the inner Else and push NOT
         // B.
         m.Command(MR_IfScriptEquals).Param(kGlowScript);
         m.Command(MR_IfScriptEquals).Param(kInitScript).Command(MR_PushPackageNone).Text("B");
         m.Command(MR_Else).Command(MR_PushPackageNone).Text("NOT B").Command(MR_EndIf);
         // The pop behind the outer EndIf shows that both levels were closed correctly.
         m.Command(MR_Else).Command(MR_PushPackageNone).Text("NOT A").Command(MR_EndIf).Command(MR_PopPackage);
     },
     1, [](ResponseRun &r) { EXPECT_EQ(r.Commands(), "push NOT A 0;pop 0;"); }, nullptr},
    {"NestedWithTheInnerFalseTakesTheInnerElse",
     [](FngMessage &m)
     {
         // The outer condition holds and the inner one fails, so NOT B is pushed. The outer Else
         // is then reached from a taken branch and must be skipped up to its own EndIf, which
         // leaves out NOT A.
         m.Command(MR_IfScriptEquals).Param(kInitScript);
         m.Command(MR_IfScriptEquals).Param(kGlowScript).Command(MR_PushPackageNone).Text("B");
         m.Command(MR_Else).Command(MR_PushPackageNone).Text("NOT B").Command(MR_EndIf);
         m.Command(MR_Else).Command(MR_PushPackageNone).Text("NOT A").Command(MR_EndIf).Command(MR_PopPackage);
     },
     1, [](ResponseRun &r) { EXPECT_EQ(r.Commands(), "push NOT B 0;pop 0;"); }, nullptr},
    {"AConditionalWithoutEndIfSkipsToTheEnd",
     [](FngMessage &m) { m.Command(MR_IfScriptEquals).Param(kGlowScript).Command(MR_PopPackage); }, 1,
     [](ResponseRun &r) { EXPECT_EQ(r.Commands(), ""); }, nullptr},
    {"AnUnknownCommandIsSkipped", [](FngMessage &m) { m.Command(999).Param(7).Command(MR_PopPackage); }, 1,
     [](ResponseRun &r) { EXPECT_EQ(r.Commands(), "pop 0;"); }, nullptr},
    {"APackageResponseHasNoSubjectForItsConditions",
     [](FngMessage &m)
     {
         // A package response has no subject whose script could be compared. Even the "not equals"
         // condition then counts as false, so the pop is skipped, while commands that need no
         // subject still work.
         m.Command(MR_IfScriptNotEquals)
             .Param(kGlowScript)
             .Command(MR_PopPackage)
             .Command(MR_EndIf)
             .Command(MR_SetActiveButton)
             .Param(21);
     },
     1,
     [](ResponseRun &r)
     {
         EXPECT_EQ(r.Commands(), "");
         EXPECT_EQ(r.package->pCurrentButton, r.button1);
         // The highlight of button 21 has no sender, as there is no subject. Using at() makes an
         // empty log throw and fail the test, where indexing would read past the end.
         EXPECT_EQ(r.engine.messages.at(0).from, nullptr);
     },
     nullptr, true},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ResponseCase. Failures then show the row's name in place of the raw bytes of the struct.
void PrintTo(const ResponseCase &c, std::ostream *os)
{
    *os << c.name;
}

// Needs no set-up of its own, since each test builds its own ResponseRun; it ties the parameter
// type to the suite.
class MessageResponses : public ::testing::TestWithParam<ResponseCase>
{
};

// The order matters: the package is written and loaded first, then prepared, then given the
// message, then checked. Preparation needs loaded objects, and nothing may be posted between it
// and the delivery.
TEST_P(MessageResponses, RunFromAWrittenPackage)
{
    const ResponseCase &c = GetParam();
    // The response is keyed by the same id that is delivered below; with two different ids no
    // commands would run.
    FngMessage message{kDelivered, {}, {}};
    c.commands(message);
    ResponseRun run(message, c.global);
    // Stops here when loading failed, because the preparation, the delivery and the check all use
    // the package.
    ASSERT_NE(run.package, nullptr);
    if (c.before)
        c.before(run);
    // The two entry points match the two places the response can have been written to. Taking the
    // wrong one would find no response for the message.
    if (c.global)
        run.engine.ProcessGlobalMessage(run.package, kDelivered, c.mask);
    else
        run.engine.ProcessObjectMessage(run.subject, run.package, kDelivered, c.mask);
    c.check(run);
}

// Turns each row into a test of its own, named after the row, so a single command can be run with
// a filter.
INSTANTIATE_TEST_SUITE_P(Codes, MessageResponses, ::testing::ValuesIn(kResponseCases),
                         [](const ::testing::TestParamInfo<ResponseCase> &info)
                         { return std::string(info.param.name); });

// The box carries a response to the very message it is sent, so a logged pop would reveal that the
// response ran as well.
TEST(MessageResponseListBox, TakesTheScrollMessagesItselfAndRunsNoResponse)
{
    FngRecordingEngine engine;
    FEPackage package;
    FEListBox box;
    box.SetNumColumns(1);
    box.SetNumRows(3);
    for (uint32_t i = 0; i < 3; ++i)
        box.GetRowData(i)->fValue = 10.0f;
    // The view is as high as one of the three rows, so moving by a row has to scroll.
    box.mstViewDimensions = {10.0f, 10.0f};
    // Comes after the row sizes are filled in, as the running totals are computed from them.
    box.RecalculateCummulative();
    auto *response = new FEMessageResponse;
    response->MsgID = FEHashUpper("Scroll Down");
    response->SetCount(1);
    response->pResponseList[0].ResponseID = MR_PopPackage;
    box.Responses.AddTail(response);
    // Pins the four hashes to fixed numbers, so a change in the hash function or in the spelling
    // of the messages shows up here and not as a box that ignores scrolling.
    EXPECT_EQ(FEHashUpper("Scroll Down"), 0xE10814A6u);
    EXPECT_EQ(FEHashUpper("Scroll Right"), 0x030471ACu);
    EXPECT_EQ(FEHashUpper("Scroll Left"), 0xE10C4AF9u);
    EXPECT_EQ(FEHashUpper("Scroll Up"), 0xFB814F13u);
    engine.ProcessObjectMessage(&box, &package, FEHashUpper("Scroll Down"), 1);
    // The box starts on row 0 and one message moves it by one row.
    EXPECT_EQ(box.mulCurrentRow, 1u);
    EXPECT_TRUE(engine.commands.empty());
    // Finishes the first scroll, so that the one back up starts from a box at rest on row 1.
    box.CompleteScroll();
    engine.ProcessObjectMessage(&box, &package, FEHashUpper("Scroll Up"), 1);
    EXPECT_EQ(box.mulCurrentRow, 0u);
}
} // namespace fengine_responses_test
