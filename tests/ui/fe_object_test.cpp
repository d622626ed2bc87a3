/*
 * Checks how UI objects change through their setters, switch scripts, get cloned and start tracks
 * that move from wherever the object is. A setter has two places to keep in step, the object's
 * data block and the base key of the matching track in each script, because animation adds its
 * delta keys to that base. Most tests share an object with two scripts, whose tracks are marked
 * settled so that a change shows up. Objects are deleted by the tests themselves.
 */
#include "fe_object_builder.h"
#include "ui/fe_hash.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/fe_script.h"
#include "ui/fengine.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fe_builder;

namespace fe_object_test
{
// An object with two scripts that both animate colour and position from base keys only.
FEObject *MakeTwoScriptObject()
{
    // The caller owns the object. INIT is its current script, and its flags are still zero.
    FEObject *object = MakeObject();
    for (const char *name : {"INIT", "FADE"})
    {
        FEScript *script = AddScript(object, name, 100, AT_Once, 3);
        SetupTrack(script, 0, FETrack_Color, PT_Color, IT_Linear);
        SetupTrack(script, 1, FETrack_Position, PT_Vector3, IT_Linear);
        SetupTrack(script, 2, FETrack_Rotation, PT_Quaternion, IT_Linear);
        // The identity is set by hand, as a quaternion of all zeros is not a rotation.
        script->pTracks[2].BaseKey.Val.q = {0, 0, 0, 1};
    }
    object->SetCurrentScript(object->FindScript(FE_SCRIPT_INIT));
    for (FEScript *script = object->GetFirstScript(); script; script = script->GetNext())
        for (uint32_t i = 0; i < 3; ++i)
            script->pTracks[i].SetSettled();
    // Written straight into the block, past the setters, so no flag is raised and the tracks stay
    // settled.
    Data(object)->Col = Color(100, 100, 100, 255);
    Data(object)->Pos = FEVector3(10, 20, 30);
    return object;
}

struct SetterCase
{
    const char *what;
    void (*change)(FEObject *);
    // Whether FF_DirtyCode is expected after the change.
    bool dirty;
};

// The starting values are colour (100, 100, 100, 255) and position (10, 20, 30). A colour may be
// off by 1 in every channel without counting as a change, while 2 in a single channel counts.
// Relative forms are judged by the size of the step, so (0, 0, 0, -2) marks the object. Rotations
// have no such tolerance: even setting the same one marks it.
const SetterCase kSetterCases[] = {
    {"colour within 1 in every channel", [](FEObject *o) { o->SetColor(Color(101, 99, 101, 254), false); }, false},
    {"colour 2 away in one channel", [](FEObject *o) { o->SetColor(Color(100, 102, 100, 255), false); }, true},
    {"relative colour of 1", [](FEObject *o) { o->SetColor(Color(1, -1, 1, 0), true); }, false},
    {"relative colour of 2", [](FEObject *o) { o->SetColor(Color(0, 0, 0, -2), true); }, true},
    {"position within 1e-6", [](FEObject *o) { o->SetPosition(FEVector3(10.0f, 20.0f, 30.0f), false); }, false},
    {"position 1 away", [](FEObject *o) { o->SetPosition(FEVector3(11.0f, 20.0f, 30.0f), false); }, true},
    {"relative position of 0", [](FEObject *o) { o->SetPosition(FEVector3(0, 0, 0), true); }, false},
    {"relative position of 1e-5", [](FEObject *o) { o->SetPosition(FEVector3(0, 0, 1e-5f), true); }, true},
    {"rotation to the same", [](FEObject *o) { o->SetRotation(FEQuaternion(0, 0, 0, 1), false); }, true},
    {"relative identity rotation", [](FEObject *o) { o->SetRotation(FEQuaternion(0, 0, 0, 1), true); }, true},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SetterCase; failures then name the case instead of dumping its bytes.
void PrintTo(const SetterCase &c, std::ostream *os)
{
    *os << c.what;
}
} // namespace fe_object_test

class FEObjectSetterTest : public ::testing::TestWithParam<fe_object_test::SetterCase>
{
};

TEST_P(FEObjectSetterTest, MarksCodeDirtyOnlyForARealChange)
{
    FEObject *object = fe_object_test::MakeTwoScriptObject();
    GetParam().change(object);
    EXPECT_EQ((object->Flags & FF_DirtyCode) != 0, GetParam().dirty) << GetParam().what;
    // No setter may raise any other flag.
    EXPECT_EQ(object->Flags & ~FF_DirtyCode, 0u);
    delete object;
}

INSTANTIATE_TEST_SUITE_P(Setters, FEObjectSetterTest, ::testing::ValuesIn(fe_object_test::kSetterCases));

TEST(FEObject, SetTrackValueRewritesTheBaseKeyOfEveryScript)
{
    FEObject *object = fe_object_test::MakeTwoScriptObject();
    // A script without tracks has no base key to rewrite; the setter must pass over it, as the
    // loop below does.
    AddScript(object, "NO TRACKS", 10, AT_Once);
    object->SetPosition(FEVector3(1, 2, 3), false);
    for (FEScript *script = object->GetFirstScript(); script; script = script->GetNext())
    {
        FEKeyTrack *track = script->FindTrack(FETrack_Position);
        if (!track)
            continue;
        EXPECT_FLOAT_EQ(track->BaseKey.Val.v3.y, 2.0f) << script->pName;
        // Changing the base key also unsettles that track, while the colour track in the same
        // script stays settled.
        EXPECT_FALSE(track->IsSettled()) << script->pName;
        EXPECT_TRUE(script->FindTrack(FETrack_Color)->IsSettled());
    }
    EXPECT_FLOAT_EQ(Data(object)->Pos.z, 3.0f);

    // The relative step adds to what the absolute call stored, so x becomes 1 + 1 = 2 in both the
    // base key and the block.
    object->SetPosition(FEVector3(1, 1, 1), true);
    EXPECT_FLOAT_EQ(object->FindScript(FEHashUpper("FADE"))->FindTrack(FETrack_Position)->BaseKey.Val.v3.x, 2.0f);
    EXPECT_FLOAT_EQ(Data(object)->Pos.x, 2.0f);

    object->SetColor(Color(1, 2, 3, 4), false);
    const FEColor &base = object->FindScript(FEHashUpper("FADE"))->FindTrack(FETrack_Color)->BaseKey.Val.c;
    EXPECT_EQ(base.g, 2);
    EXPECT_EQ(Data(object)->Col.a, 4);

    const float h = std::sqrt(0.5f);
    // With h = sqrt(0.5), (0, 0, h, h) is a quarter turn about z. Applied twice it gives z = 2 * h
    // * h = 1 and w = h * h - h * h = 0, a half turn.
    object->SetRotation(FEQuaternion(0, 0, h, h), false);
    object->SetRotation(FEQuaternion(0, 0, h, h), true); // two quarter turns
    EXPECT_NEAR(Data(object)->Rot.z, 1.0f, 1e-6f);
    EXPECT_NEAR(object->FindScript(FEHashUpper("FADE"))->FindTrack(FETrack_Rotation)->BaseKey.Val.q.w, 0.0f, 1e-6f);
    delete object;
}

TEST(FEObject, SettersLeaveUserTypesAlone)
{
    FEObject *object = fe_object_test::MakeTwoScriptObject();
    // A type above FE_UserMin makes the three object setters return without touching the block or
    // the flags, so the values from the builder function remain.
    object->Type = static_cast<FEObjType>(FE_UserMin + 1);
    object->SetPosition(FEVector3(5, 5, 5), false);
    object->SetColor(Color(0, 0, 0, 0), false);
    object->SetRotation(FEQuaternion(1, 0, 0, 0), false);
    EXPECT_EQ(object->Flags, 0u);
    EXPECT_FLOAT_EQ(Data(object)->Pos.x, 10.0f);
    EXPECT_EQ(Data(object)->Col.a, 255);
    // The generic form still writes: only the object setters skip user types.
    object->SetTrackValue(FETrack_Size, FEVector3(2, 2, 2), false);
    EXPECT_FLOAT_EQ(Data(object)->Size.x, 2.0f);
    delete object;
}

TEST(FEObject, SetTrackValueNeverWritesPastASmallBlock)
{
    // A 16-byte block holds nothing beyond the colour, so a position has no room in it and must be
    // dropped. The 0x5A pattern in the second block would show a write that ran into it.
    FEObject *small = MakeObject(16); // only a colour
    FEObject *neighbour = MakeObject(16);
    memset(neighbour->pData, 0x5A, 16);
    small->SetTrackValue(FETrack_Position, FEVector3(1, 2, 3), false);
    small->SetPosition(FEVector3(1, 2, 3), false);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(neighbour->pData[i], 0x5A);
    // The object is still marked dirty, although its block could not take the value.
    EXPECT_NE(small->Flags & FF_DirtyCode, 0u);
    delete small;
    delete neighbour;
}

TEST(FEObject, SetScriptRestartsOnlyWhenForcedOrNew)
{
    FEObject *object = fe_object_test::MakeTwoScriptObject();
    FEScript *init = object->pCurrentScript;
    // A time other than zero tells a restart from a call that did nothing: 40 survives the
    // unforced call for the script already current, and the forced one resets it.
    init->CurTime = 40;
    object->SetScript(init, false);
    EXPECT_EQ(init->CurTime, 40);
    object->SetScript(FE_SCRIPT_INIT, true);
    EXPECT_EQ(init->CurTime, 0);
    // The hash is taken over upper-case letters, so "fade" finds the script named "FADE".
    FEScript *fade = object->FindScript(FEHashUpper("fade"));
    fade->CurTime = 77;
    // Changing to another script restarts it even without force, so the old time of 77 is lost.
    object->SetScript(FEHashUpper("FADE"), false);
    EXPECT_EQ(object->pCurrentScript, fade);
    EXPECT_EQ(fade->CurTime, 0);
    object->SetScript(0x1234, true); // none of its scripts: nothing changes
    EXPECT_EQ(object->pCurrentScript, fade);
    EXPECT_EQ(FEObject::GetDataOffset(FETrack_Color4), 132u);
    // An index past the last track has no field, and its offset comes back as 0.
    EXPECT_EQ(FEObject::GetDataOffset(Num_BaseFETracks), 0u);
    delete object;
}

TEST(FEObject, CloneHasANewGUIDAZeroBlockAndRelinkedScripts)
{
    FEObject *object = fe_object_test::MakeTwoScriptObject();
    object->SetName("Title");
    object->Flags = FF_IsButton | 0x1;
    object->ResourceIndex = 3;
    object->Handle = 0x77;
    FEScript *init = object->FindScript(FE_SCRIPT_INIT);
    FEScript *fade = object->FindScript(FEHashUpper("FADE"));
    // This link points inside the source object; the clone must point at its own FADE script, or
    // it would chain into an object that may be deleted first.
    init->pChainTo = fade;
    object->SetCurrentScript(fade);
    AddKey(fade->pTracks[1], 50, FEVector3(5, 0, 0));
    FEMessageResponse *response = new FEMessageResponse;
    response->MsgID = 0xC407210;
    response->SetCount(1);
    response->pResponseList[0].ResponseID = MR_PushPackageGlobal;
    response->pResponseList[0].SetParam("Next.fng");
    object->Responses.AddTail(response);

    for (bool reference : {false, true})
    {
        // Reading the next GUID does not use it up, so the clone made right afterwards receives
        // this very value.
        const uint32_t guid = FEngine::GetSysGUID();
        FEObject *copy = object->Clone(reference);
        EXPECT_EQ(copy->GUID, guid);
        EXPECT_NE(copy->GUID, object->GUID);
        EXPECT_STREQ(copy->pName, "Title");
        EXPECT_EQ(copy->NameHash, object->NameHash);
        EXPECT_EQ(copy->Flags, object->Flags);
        EXPECT_EQ(copy->ResourceIndex, 3);
        EXPECT_EQ(copy->Handle, 0x77u);
        ASSERT_EQ(copy->DataSize, object->DataSize);
        // The block has the source's size but not its contents: colour and position stay zero
        // although the source has both set.
        for (uint32_t i = 0; i < copy->DataSize; ++i)
            ASSERT_EQ(copy->pData[i], 0) << i;
        FEScript *copyInit = copy->FindScript(FE_SCRIPT_INIT);
        FEScript *copyFade = copy->FindScript(FEHashUpper("FADE"));
        ASSERT_NE(copyInit, init);
        EXPECT_EQ(copy->pCurrentScript, copyFade);
        EXPECT_EQ(copyInit->pChainTo, copyFade);
        // A reference clone shares the source's delta keys, so the first-key pointers are equal. A
        // plain clone has its own keys with the same values.
        EXPECT_EQ(copyFade->pTracks[1].DeltaKeys.IsReference(), reference);
        EXPECT_EQ(copyFade->pTracks[1].GetFirstDeltaKey() == fade->pTracks[1].GetFirstDeltaKey(), reference);
        EXPECT_FLOAT_EQ(copyFade->pTracks[1].GetFirstDeltaKey()->Val.v3.x, 5.0f);
        FEMessageResponse *copyResponse = copy->FindResponse(0xC407210);
        ASSERT_NE(copyResponse, nullptr);
        // Response strings are duplicated for both kinds of clone, unlike the delta keys.
        EXPECT_NE(copyResponse->pResponseList[0].GetParamString(), response->pResponseList[0].GetParamString());
        EXPECT_STREQ(copyResponse->pResponseList[0].GetParamString(), "Next.fng");
        delete copy;
    }
    // The shared keys stayed with the source.
    EXPECT_EQ(fade->pTracks[1].DeltaKeys.GetNumElements(), 1u);
    delete object;
}

TEST(FEGroup, ClonesChildrenAndFindsThemDepthFirst)
{
    FEGroup *group = MakeObject<FEGroup>();
    FEGroup *inner = MakeObject<FEGroup>();
    FEObject *leaf = MakeObject<FEImage>(sizeof(FEImageData));
    FEObject *sibling = MakeObject();
    leaf->SetName("Leaf");
    sibling->SetName("Sibling");
    inner->Children.AddTail(leaf);
    group->Children.AddTail(inner);
    group->Children.AddTail(sibling);
    // The leaf sits one group further down, so finding it from the outer group takes a search
    // through the nested children.
    EXPECT_EQ(group->FindChildRecursive(FEHashUpper("leaf")), leaf);
    EXPECT_EQ(group->FindChildRecursive(FEHashUpper("Sibling")), sibling);
    EXPECT_EQ(group->FindChildRecursive(FEHashUpper("Nobody")), nullptr);

    auto *copy = dynamic_cast<FEGroup *>(group->Clone(false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Children.GetNumElements(), 2u);
    FEObject *copyLeaf = copy->FindChildRecursive(FEHashUpper("Leaf"));
    ASSERT_NE(copyLeaf, nullptr);
    EXPECT_NE(copyLeaf, leaf);
    // The copy must keep the class of each child: an image cloned through its base class is still
    // an image.
    EXPECT_NE(dynamic_cast<FEImage *>(copyLeaf), nullptr);
    delete copy;
    delete group;
}

TEST(FEObject, MoveToTrackStartsFromTheValueNowInTheBlock)
{
    FEObject *object = MakeObject();
    FEScript *init = AddScript(object, "INIT", 100, AT_Once, 1);
    FEScript *slide = AddScript(object, "SLIDE", 100, AT_Once, 1);
    FEKeyTrack &track = SetupTrack(slide, 0, FETrack_Position, PT_Vector3, IT_MoveToLinear);
    // Track values are base plus delta. With base 1 and deltas 0 and 9, the track would by itself
    // run from 1 to 10.
    track.BaseKey.Val.v3 = FEVector3(1, 0, 0);
    AddKey(track, 0, FEVector3(0, 0, 0));
    AddKey(track, 100, FEVector3(9, 0, 0)); // ends at base + 9 = 10
    track.SetSettled();
    SetupTrack(init, 0, FETrack_Position, PT_Vector3, IT_Linear);
    object->SetCurrentScript(init);

    // Moved by a setter: the base keys follow, and the first key makes the start the new place.
    object->SetPosition(FEVector3(51, 0, 0), false);
    object->SetScript(slide, false);
    EXPECT_FALSE(track.IsSettled());
    EXPECT_FLOAT_EQ(track.GetFirstDeltaKey()->Val.v3.x, 0.0f);
    FEVector3 at;
    FEKeyInterp(&track, 0, &at);
    EXPECT_FLOAT_EQ(at.x, 51.0f);
    FEKeyInterp(&track, 100, &at);
    EXPECT_FLOAT_EQ(at.x, 60.0f);

    // Moved by another animation: the base stays and the track still starts where the object is.
    Data(object)->Pos = FEVector3(20, 0, 0);
    track.BaseKey.Val.v3 = FEVector3(1, 0, 0);
    // Forced because the script is already current. The first key becomes 20 - 1 = 19, so the
    // track runs from 20 to 10, and halfway the delta is (19 + 9) / 2 = 14, giving 15.
    object->SetScript(slide, true);
    EXPECT_FLOAT_EQ(track.GetFirstDeltaKey()->Val.v3.x, 19.0f);
    FEKeyInterp(&track, 0, &at);
    EXPECT_FLOAT_EQ(at.x, 20.0f);
    FEKeyInterp(&track, 50, &at);
    EXPECT_FLOAT_EQ(at.x, 15.0f);
    FEKeyInterp(&track, 100, &at);
    EXPECT_FLOAT_EQ(at.x, 10.0f);
    delete object;
}

// The quaternion form of the same rule: the first key is the block's rotation times the conjugate
// of the base, so that combining it with the base gives the block's rotation back.
TEST(FEObject, MoveToQuaternionKeyIsTheBlockTimesTheConjugateBase)
{
    FEObject *object = MakeObject();
    FEScript *spin = AddScript(object, "SPIN", 100, AT_Once, 1);
    FEKeyTrack &track = SetupTrack(spin, 0, FETrack_Rotation, PT_Quaternion, IT_MoveToLinear);
    const float h = std::sqrt(0.5f);
    // The base turns about z and the block about x. Quaternion products depend on order, so with
    // different axes a swapped product or a missing conjugate would not lead back to (h, 0, 0, h).
    track.BaseKey.Val.q = FEQuaternion(0, 0, h, h);
    AddKey(track, 0, FEQuaternion(0, 0, 0, 1));
    Data(object)->Rot = FEQuaternion(h, 0, 0, h);
    // Making the script current through this call also rewrites the first key, which was added as
    // the identity.
    object->SetCurrentScript(spin);
    FEQuaternion at;
    FEKeyInterp(&track, 0, &at);
    EXPECT_NEAR(at.x, h, 1e-6f);
    EXPECT_NEAR(at.z, 0.0f, 1e-6f);
    EXPECT_NEAR(at.w, h, 1e-6f);
    delete object;
}
