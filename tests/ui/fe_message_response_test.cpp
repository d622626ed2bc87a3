/*
 * Checks how a message response's command list is sized, searched, copied and branched through,
 * and how a list of message targets grows and shrinks. Responses are built from bare command ids
 * by one helper, and each test adds the arguments it needs. Both kinds of list own arrays that
 * resizing replaces, so the tests look at contents and counts again after each resize.
 */
#include "ui/fe_message_response.h"

#include <gtest/gtest.h>

namespace fe_message_response_test
{
// The caller owns the result and deletes it. Only the ids are filled in, in list order, so an id's
// position in the braces is its index.
FEMessageResponse *MakeResponse(std::initializer_list<uint32_t> commands)
{
    FEMessageResponse *response = new FEMessageResponse;
    response->SetCount(static_cast<uint32_t>(commands.size()));
    uint32_t i = 0;
    for (uint32_t id : commands)
        response->pResponseList[i++].ResponseID = id;
    return response;
}
} // namespace fe_message_response_test

using namespace fe_message_response_test;

// The result is the index of the matching Else or EndIf itself. From 0, the inner Else at 2 and
// EndIf at 3 belong to the nested If and are skipped, giving 4.
TEST(FEMessageResponse, BranchTargetsMatchNestedConditionals)
{
    // If A, If B, Else, EndIf, Else, EndIf, then one more command.
    FEMessageResponse *r =
        MakeResponse({MR_IfScriptEquals, MR_IfScriptNotEquals, MR_Else, MR_EndIf, MR_Else, MR_EndIf, MR_PopPackage});
    EXPECT_EQ(r->FindConditionBranchTarget(0), 4u); // A false: on after the outer Else
    EXPECT_EQ(r->FindConditionBranchTarget(1), 2u); // B false: on after the inner Else
    EXPECT_EQ(r->FindConditionBranchTarget(2), 3u); // the end of B's true branch
    EXPECT_EQ(r->FindConditionBranchTarget(4), 5u);
    // An ordinary last command gives the index plus one, here 7, which equals the count.
    EXPECT_EQ(r->FindConditionBranchTarget(6), 7u); // the last index ends the list
    delete r;

    FEMessageResponse *open = MakeResponse({MR_IfScriptEquals, MR_SetScript, MR_PopPackage});
    EXPECT_EQ(open->FindConditionBranchTarget(0), 3u); // no EndIf: to the end
    EXPECT_EQ(open->FindResponse(MR_PopPackage), 2);
    EXPECT_EQ(open->FindResponse(MR_Else), -1);
    delete open;
}

TEST(FEMessageResponse, CopiesDuplicateStringArgumentsAndSetCountKeepsTheFirst)
{
    FEMessageResponse *r = MakeResponse({MR_SwitchToPackage, MR_PostMessageToGame});
    r->MsgID = 0x911AB364;
    r->pResponseList[0].SetParam("Options.fng");
    r->pResponseList[1].SetParam(0xB5AF2461u);
    r->pResponseList[1].ResponseTarget = 0xFFFFFFFF;
    EXPECT_TRUE(r->pResponseList[0].HasString());
    EXPECT_FALSE(r->pResponseList[1].HasString());

    FEMessageResponse copy(*r);
    EXPECT_EQ(copy.MsgID, 0x911AB364u);
    // Different pointers with equal text mean that each response owns its string, so deleting one
    // leaves the other's intact.
    EXPECT_NE(copy.pResponseList[0].GetParamString(), r->pResponseList[0].GetParamString());
    EXPECT_STREQ(copy.pResponseList[0].GetParamString(), "Options.fng");
    EXPECT_EQ(copy.pResponseList[1].GetParam(), 0xB5AF2461u);
    EXPECT_EQ(copy.pResponseList[1].ResponseTarget, 0xFFFFFFFFu);

    // Growing from 2 to 3 keeps the existing entries, string included, and the new one starts with
    // id 0.
    r->SetCount(3);
    EXPECT_STREQ(r->pResponseList[0].GetParamString(), "Options.fng");
    EXPECT_EQ(r->pResponseList[2].ResponseID, 0u);
    r->SetCount(1);
    EXPECT_EQ(r->Count, 1u);
    r->pResponseList[0].ReleaseParam();
    EXPECT_EQ(r->pResponseList[0].GetParamString(), nullptr);
    r->SetCount(0);
    EXPECT_EQ(r->pResponseList, nullptr);
    delete r;
}

TEST(FEMsgTargetList, AppendGrowsAFullListByOne)
{
    FEMsgTargetList list;
    list.Allocate(2);
    // The test compares addresses only, so three distinct ints are enough as targets.
    int a = 0, b = 0, c = 0;
    list.AppendTarget(reinterpret_cast<FEObject *>(&a));
    list.AppendTarget(reinterpret_cast<FEObject *>(&b));
    list.AppendTarget(reinterpret_cast<FEObject *>(&c));
    EXPECT_EQ(list.Alloc, 3u);
    EXPECT_EQ(list.Count, 3u);
    EXPECT_EQ(list.pTargets[1], reinterpret_cast<FEObject *>(&b));
    // Shrinking cuts the count from 3 to 1 along with the space, and 0 drops the array altogether.
    list.Allocate(1);
    EXPECT_EQ(list.Count, 1u);
    list.Allocate(0);
    EXPECT_EQ(list.pTargets, nullptr);
    EXPECT_EQ(list.Alloc, 0u);
}
