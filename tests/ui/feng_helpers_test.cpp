// The FEng* object helpers on packages the package writer made, loaded through the real package
// queue over the front-end rig.
#include "base/string_hash.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_script.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/feng_chunk_loaders.h"
#include "ui/feng_font.h"

#include "support/feng_queue_rig.h"
#include "support/fng_writer.h"
#include "support/font_chunk_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using testsupport::FngFloatBits;
using testsupport::FngObject;
using testsupport::FngScript;
namespace fng = testsupport::fng;

// HelperPackage prefixes this name with "C:" to make the file name, while lookups in the tests use
// the bare package name.
constexpr const char *kPackage = "Helpers.fng";
constexpr uint32_t kInit = 0x001744B3;
// The image's second script, 100 long. INIT has length 0, so RUN is the script whose clock the
// tests watch.
constexpr uint32_t kRun = 0x500;
constexpr uint32_t kGroup = 0xA0, kShown = 0xA1, kPcOnly = 0xA2, kImage = 0xB0, kText = 0xC0, kWrapped = 0xC1;
constexpr uint32_t kButtonA = 0xD1, kButtonB = 0xD2;
constexpr uint32_t kMulti = 0xE0;

// An object data block: colour, pivot, position, identity rotation, size, then the extra words.
std::vector<uint32_t> Block(float x, float y, float w, float h, std::vector<uint32_t> extra = {})
{
    // Raw 32-bit words in block order: 4 of colour, 3 of pivot, 3 of position, 4 of rotation and 3
    // of size, 17 in all. Colours are integers while the other values are float bit patterns,
    // which is why 1.0 has to go through FngFloatBits and zero does not.
    std::vector<uint32_t> words = {0xFF,
                                   0xFF,
                                   0xFF,
                                   0xFF,
                                   0,
                                   0,
                                   0,
                                   FngFloatBits(x),
                                   FngFloatBits(y),
                                   0,
                                   0,
                                   0,
                                   0,
                                   FngFloatBits(1.0f),
                                   FngFloatBits(w),
                                   FngFloatBits(h),
                                   FngFloatBits(1.0f)};
    // What follows the common 17 words depends on the type. Images pass four texture coordinates,
    // the multi-image passes 19 words, and groups and strings pass nothing.
    words.insert(words.end(), extra.begin(), extra.end());
    return words;
}

FngObject Object(uint32_t type, uint32_t guid, uint32_t hash, std::vector<uint32_t> data, uint32_t flags = 0)
{
    FngObject object;
    object.type = type;
    object.guid = guid;
    object.nameHash = hash;
    object.flags = flags;
    object.data = std::move(data);
    // Each object gets an INIT script, which is the one current after loading.
    // SetScriptRestartsOnlyWhenAsked relies on that when it asks for INIT before any script has
    // been set.
    object.scripts.push_back(FngScript().Name("INIT").Header(kInit, 0, 0, 0));
    return object;
}

std::vector<uint8_t> HelperPackage()
{
    // The button count has to agree with the two objects flagged FF_IsButton at the end of the
    // list.
    testsupport::FngPackage package;
    package.name = kPackage;
    package.fileName = std::string("C:") + kPackage;
    package.buttonCount = 2;
    package.objects.push_back(Object(5, 10, kGroup, Block(100, 100, 1, 1)));
    // Child positions are relative to the group at (100, 100). This one is centred at x 95 and 10
    // wide, so it covers x 90 to 100 and y 95 to 105, which fixes the group's left edge for the
    // intersection test.
    FngObject shown = Object(1, 11, kShown, Block(-5, 0, 10, 10, {0, 0, FngFloatBits(1), FngFloatBits(1)}));
    // Parents are named by guid, not by name hash: 10 is the group pushed just before.
    shown.parent = 10;
    package.objects.push_back(shown);
    // Mirrors the first child on the group's right side. The extra flag 0x8 is what keeps it
    // hidden when the group is shown.
    FngObject pcOnly = Object(1, 12, kPcOnly, Block(5, 0, 10, 10, {0, 0, FngFloatBits(1), FngFloatBits(1)}), 0x8);
    pcOnly.parent = 10;
    package.objects.push_back(pcOnly);
    FngObject image = Object(1, 20, kImage, Block(10, 20, 40, 30, {0, 0, FngFloatBits(1), FngFloatBits(1)}));
    image.scripts.push_back(FngScript().Name("RUN").Header(kRun, 100, 0, 0));
    package.objects.push_back(image);
    FngObject text = Object(2, 30, kText, Block(100, 50, 1, 1));
    // The buffer length of 8 includes the terminator, so later prints keep at most 7 characters.
    // Both centre flags put the text's middle at the object's position.
    text.tags = {fng::StringBufferLength(8), fng::StringText(u"ABC"),
                 fng::StringFormat(_FESTRING_JUSTIFY_HCENTER | _FESTRING_JUSTIFY_VCENTER)};
    package.objects.push_back(text);
    FngObject wrapped = Object(2, 31, kWrapped, Block(0, 0, 1, 2));
    // At 10 per glyph "AAA BBB" is 70 wide, more than the maximum of 50, so it breaks at the space
    // into two lines. The object's height word of 2 acts as its y scale.
    wrapped.tags = {fng::StringText(u"AAA BBB"), fng::StringFormat(_FESTRING_FORMAT_WORDWRAP), fng::StringLeading(2),
                    fng::StringMaxWidth(50)};
    package.objects.push_back(wrapped);
    std::vector<uint32_t> layers(19, 0);
    // Words 2 and 3 are the bottom-right texture coordinates, in the same place as in a plain
    // image's extra words.
    layers[2] = layers[3] = FngFloatBits(1.0f);
    package.objects.push_back(Object(12, 50, kMulti, Block(0, 0, 8, 8, layers)));
    package.objects.push_back(Object(1, 40, kButtonA, Block(0, 0, 1, 1, {0, 0, 0, 0}), FF_IsButton));
    package.objects.push_back(Object(1, 41, kButtonB, Block(0, 0, 1, 1, {0, 0, 0, 0}), FF_IsButton));
    return package.Write();
}

// Glyphs " " to "^" advancing by 10, lines 20 high, as the font chunk "BODY".
class HeldFont
{
  public:
    // The loader is handed a pointer into mBytes, so the vector must keep its storage until the
    // destructor has unloaded the same chunk. Copying is deleted because a copy would unload a
    // second time, from another buffer.
    HeldFont()
    {
        testsupport::FontChunkWriter w;
        w.font.lineHeight = 20;
        // The range ends before the lower-case letters, so the texts whose size is checked are in
        // capitals.
        w.font.glyphs = testsupport::BoxGlyphs(32, '^', 10, 16, 10);
        mBytes = w.Chunk();
        LoaderFEngFont(Chunk());
    }
    ~HeldFont() { UnloaderFEngFont(Chunk()); }
    HeldFont(const HeldFont &) = delete;
    HeldFont &operator=(const HeldFont &) = delete;

  private:
    bChunk *Chunk() { return reinterpret_cast<bChunk *>(mBytes.data() + 8); }
    std::vector<uint8_t> mBytes;
};

// Loads the package and the font anew for each test, so a test may move, resize or reprint objects
// without affecting the next one.
class FEngHelpers : public testing::Test
{
  protected:
    void SetUp() override
    {
        mFE.rig.AddPackage(kPackage, HelperPackage());
        mFE.feng.PushNoControlPackage(kPackage, FE_PACKAGE_PRIORITY_FIFTH_CLOSEST);
        // A fatal failure here keeps the test body from running and stops before the loop below
        // dereferences the strings it looks up.
        ASSERT_TRUE(mFE.feng.IsPackagePushed(kPackage));
        // The package lists no font resource, so the strings are tied to the font by hand.
        // Measuring finds the font through Handle, which holds the hash of its upper-case name.
        for (uint32_t hash : {kText, kWrapped})
            FEngFindString(kPackage, hash)->Handle = FEHashUpper("BODY");
    }
    FEObject *Find(uint32_t hash) { return FEngFindObject(kPackage, hash); }
    std::string Own(uint32_t hash) { return mFE.Text(kPackage, hash); }

    // Members are built in this order and destroyed in reverse: the font is there before the rig
    // and outlives the package whose strings refer to it.
    HeldFont mFont;
    testsupport::FEngQueueRig mFE;
};

TEST_F(FEngHelpers, FindingByTypeAndMissingPackages)
{
    // The typed finders return null both for a missing object and for one of another type, so a
    // caller can tell a wrong type from the result alone.
    EXPECT_NE(FEngFindGroup(kPackage, kGroup), nullptr);
    EXPECT_EQ(FEngFindGroup(kPackage, kImage), nullptr);
    EXPECT_NE(FEngFindImage(kPackage, kImage), nullptr);
    EXPECT_EQ(FEngFindImage(kPackage, kText), nullptr);
    EXPECT_NE(FEngFindString(kPackage, kText), nullptr);
    EXPECT_EQ(FEngFindObject("Absent.fng", kImage), nullptr);
    EXPECT_EQ(FEngFindObject(nullptr, kImage), nullptr);
    EXPECT_EQ(FEngFindObject(kPackage, 0x12345), nullptr);
    // Printing reports a missing package with -1; a print that finds its object returns 0.
    EXPECT_EQ(FEPrintf("Absent.fng", static_cast<int>(kText), "x"), -1);
}

TEST_F(FEngHelpers, SetVisibleLeavesAPcOnlyChildHidden)
{
    FEngSetInvisible(Find(kGroup));
    for (uint32_t hash : {kGroup, kShown, kPcOnly})
        EXPECT_NE(Find(hash)->Flags & FEOBJ_HIDDEN, 0u) << std::hex << hash;
    // Hiding may have left the bit set. Clearing it first means the check below can pass only if
    // showing the group marks the child as changed.
    Find(kShown)->Flags &= ~FF_DirtyCode;
    FEngSetVisible(Find(kGroup));
    EXPECT_EQ(Find(kGroup)->Flags & FEOBJ_HIDDEN, 0u);
    EXPECT_EQ(Find(kShown)->Flags & FEOBJ_HIDDEN, 0u);
    EXPECT_NE(Find(kShown)->Flags & FF_DirtyCode, 0u);
    EXPECT_NE(Find(kPcOnly)->Flags & FEOBJ_HIDDEN, 0u) << "never shown on this platform";
    // The string is not in the group, so finding it hidden shows that the whole package was
    // walked.
    FEngSetAllObjectsInPackageVisibility(kPackage, false);
    EXPECT_NE(Find(kText)->Flags & FEOBJ_HIDDEN, 0u);
    // Null objects are accepted; these two calls pass by returning.
    FEngSetInvisible(nullptr);
    FEngSetVisible(nullptr);
}

TEST_F(FEngHelpers, SetScriptRestartsOnlyWhenAsked)
{
    FEObject *image = Find(kImage);
    // An unknown script gives null and leaves the current one in place, so INIT is still set on
    // the next line.
    EXPECT_EQ(FEngSetScript(image, 0x999, true), nullptr) << "no such script";
    EXPECT_TRUE(FEngIsScriptSet(image, kInit));
    ASSERT_EQ(FEngSetScript(kPackage, kImage, kRun, false), image);
    EXPECT_TRUE(FEngIsScriptSet(kPackage, kImage, kRun));
    // Moves RUN to 60 of its 100. Being in the middle is what lets the next calls tell a restart,
    // which goes to 0, from a script left alone.
    mFE.rig.Step(1, 60, false);
    ASSERT_EQ(image->pCurrentScript->CurTime, 60);
    FEngSetScript(image, kRun, false);
    EXPECT_EQ(image->pCurrentScript->CurTime, 60) << "current: left running";
    FEngSetScript(image, kRun, true);
    EXPECT_EQ(image->pCurrentScript->CurTime, 0);
    EXPECT_EQ(FEngGetScript(kPackage, kImage, kRun), image->pCurrentScript);

    // The end is inclusive: at 100 the script still counts as running, at 101 it does not. INIT
    // fails the last check because it is no longer current.
    image->pCurrentScript->CurTime = 100; // its length
    EXPECT_TRUE(FEngIsScriptRunning(image, kRun));
    image->pCurrentScript->CurTime = 101;
    EXPECT_FALSE(FEngIsScriptRunning(kPackage, kImage, kRun));
    EXPECT_FALSE(FEngIsScriptRunning(image, kInit));
}

TEST_F(FEngHelpers, ImagesByTheirCentreAndSize)
{
    FEObject *image = Find(kImage);
    float x = 0, y = 0;
    // The image's position is its centre. With centre (10, 20) and size 40 by 30 the corners are
    // (10 - 20, 20 - 15) = (-10, 5) and (30, 35).
    FEngGetTopLeft(image, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(-10.0f, 5.0f));
    FEngGetBottomRight(image, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(30.0f, 35.0f));
    FEngGetCenter(image, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(10.0f, 20.0f));
    FEngGetSize(image, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(40.0f, 30.0f));

    // Setting a corner moves the image without resizing it. Top-left at the origin puts the centre
    // at (20, 15); bottom-right at the origin puts the top-left at (-40, -30).
    FEngSetTopLeft(image, 0, 0);
    FEngGetCenter(image, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(20.0f, 15.0f));
    FEngSetBottomRight(image, 0, 0);
    FEngGetTopLeft(image, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(-40.0f, -30.0f));
    FEngSetSize(image, 8, 6);
    FEngGetSize(image, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(8.0f, 6.0f));
    // The group overwrites the 8 by 6 left in x and y with zeros, unlike a string without its
    // font, which leaves them alone.
    FEngGetSize(Find(kGroup), x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0.0f, 0.0f)) << "other types have no size";

    // Edges belong to the object; a group spans its children.
    FEngSetCenter(image, 10, 20);
    FEngSetSize(image, 40, 30);
    // Points on the edge count as inside, so both corners hit and 30.01 misses.
    EXPECT_TRUE(FEngTestForIntersection(30.0f, 35.0f, image));
    EXPECT_TRUE(FEngTestForIntersection(-10.0f, 5.0f, image));
    EXPECT_FALSE(FEngTestForIntersection(30.01f, 20.0f, image));
    EXPECT_FALSE(FEngTestForIntersection(10.0f, 4.99f, image));
    EXPECT_TRUE(FEngTestForIntersection(90.0f, 95.0f, Find(kGroup)));
    EXPECT_FALSE(FEngTestForIntersection(89.0f, 95.0f, Find(kGroup)));
    EXPECT_FALSE(FEngTestForIntersection(0.0f, 0.0f, nullptr));
}

TEST_F(FEngHelpers, StringsByTheirFontsMeasure)
{
    // Three glyphs of 10 and one line of 20 around (100, 50) reach from (85, 40) to (115, 60).
    FEObject *text = Find(kText); // "ABC" centred at (100, 50): 30 by 20
    float x = 0, y = 0;
    FEngGetTopLeft(text, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(85.0f, 40.0f));
    FEngGetBottomRight(text, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(115.0f, 60.0f));
    FEngGetCenter(text, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(100.0f, 50.0f));
    FEngSetTopLeft(text, 0, 0);
    FEngGetCenter(text, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(15.0f, 10.0f));

    // Wrapped at 50 into two lines of 20 with a leading of 2, scaled by 2 in y.
    FEngGetSize(Find(kWrapped), x, y);
    // Height counts the wrapped lines: (20 + 2 + 20) * 2 = 84. Width is that of the unbroken text,
    // 7 glyphs of 10 = 70, which the x scale of 3 below turns into 210.
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(70.0f, 84.0f));
    EXPECT_EQ(FEngGetScaleY(Find(kWrapped)), 2.0f);
    FEngSetScaleX(Find(kWrapped), 3.0f);
    FEngGetSize(Find(kWrapped), x, y);
    EXPECT_EQ(x, 210.0f);

    FEngFindString(kPackage, kText)->Handle = 0x1234; // no such font: nothing written
    x = y = -1;
    FEngGetSize(text, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(-1.0f, -1.0f));
}

TEST_F(FEngHelpers, PrintedTextsAreCutToTheStringsRoom)
{
    FEObject *text = Find(kText);
    // Cleared so that the check after the print proves FEPrintf sets it. The flag says the text
    // comes from code and not from the label hash.
    text->Flags &= ~FEOBJ_CODE_TEXT;
    FEPrintf(static_cast<FEString *>(text), "%s and more", "a long text");
    EXPECT_EQ(Own(kText), "a long ") << "a room of 8 keeps 7";
    EXPECT_NE(text->Flags & FEOBJ_CODE_TEXT, 0u);
    EXPECT_EQ(FEPrintf(kPackage, static_cast<int>(kText), "%d!", 42), 0);
    EXPECT_EQ(Own(kText), "42!");
    // A group prints once into every string among its descendants; other types take nothing.
    EXPECT_EQ(FEPrintf(kPackage, static_cast<int>(kGroup), "x"), 0);
    // The group's two children are images and this string lies outside it, so its text stays as it
    // was.
    EXPECT_EQ(Own(kText), "42!");

    FEngSetLanguageHash(static_cast<FEString *>(text), 0xBEEF);
    EXPECT_EQ(static_cast<FEString *>(text)->LabelHash, 0xBEEFu);
    EXPECT_EQ(text->Flags & FEOBJ_CODE_TEXT, 0u) << "shows its label again";
    // String objects hold 16-bit characters, so the array needs its own terminating zero.
    const uint16_t own[] = {'H', 'I', 0};
    FESetString(static_cast<FEString *>(text), own);
    EXPECT_EQ(Own(kText), "HI");
    EXPECT_NE(text->Flags & FEOBJ_CODE_TEXT, 0u);
}

TEST(FEngText, BoundedFormattingAndHiding)
{
    char small[4];
    // Returns the 3 characters kept, where the standard snprintf would return the 6 it wanted to
    // write.
    EXPECT_EQ(FEngSNPrintf(small, sizeof(small), "%s", "abcdef"), 3);
    EXPECT_STREQ(small, "abc");
    char hidden[5];
    // Here the result is the full source length, 8, although the buffer of 5 has room for four
    // stars and the terminator.
    EXPECT_EQ(FEngSNMakeHidden(hidden, sizeof(hidden), "12345678"), 8);
    EXPECT_STREQ(hidden, "****");
    const uint16_t wide[] = {'a', 'b', 0};
    EXPECT_EQ(FEngSNMakeHidden(hidden, sizeof(hidden), wide), 2);
    EXPECT_STREQ(hidden, "**");
    EXPECT_EQ(FEngHashString("CAR_%d", 7), bStringHash("CAR_7"));
    const std::string longText(400, 'x');
    EXPECT_EQ(FEngHashString("%s", longText.c_str()), bStringHash(longText.substr(0, 255).c_str()))
        << "bounded by its 256-character buffer";
}

TEST_F(FEngHelpers, TexturesRotationColourAndButtons)
{
    auto *image = static_cast<FEImage *>(Find(kImage));
    FEngSetTextureHash(image, 0x77);
    EXPECT_EQ(FEngGetTextureHash(image), 0x77u);
    // Both bits start clear, so any marking by the second, equal hash would show. The button
    // texture call then uses a different hash and does mark the image.
    image->Flags &= ~(FF_Dirty | FF_DirtyCode);
    FEngSetTextureHash(image, 0x77);
    EXPECT_EQ(image->Flags & (FF_Dirty | FF_DirtyCode), 0u) << "the same hash is no change";
    FEngSetButtonTexture(image, 0x78);
    EXPECT_NE(image->Flags & FF_Dirty, 0u);

    FEngSetRotationZ(image, 90.0f);
    FEMatrix4 m;
    image->GetObjData()->Rot.GetMatrix(&m);
    // The rotation is stored as a quaternion and expanded to a matrix, so cos 90 and sin 90 come
    // back with rounding error.
    EXPECT_NEAR(m.m11, 0.0f, 1e-6f);
    EXPECT_NEAR(m.m12, 1.0f, 1e-6f) << "rows (cos, sin), (-sin, cos)";
    EXPECT_NEAR(m.m21, -1.0f, 1e-6f);

    // Four different bytes, so a swapped channel would change the packed value read back.
    FEngSetColor(image, 0x80102030u);
    EXPECT_EQ(static_cast<uint32_t>(FEngGetObjectColor(image)), 0x80102030u);
    EXPECT_EQ(static_cast<uint32_t>(FEngGetObjectColor(nullptr)), 0u);

    FEngSetCurrentButton(kPackage, kButtonB);
    EXPECT_EQ(FEngGetCurrentButton(kPackage), Find(kButtonB));
    FEngSetButtonState(kPackage, kButtonA, false);
    // Switching a button off sets an ignore bit and switching it on clears that bit.
    EXPECT_NE(Find(kButtonA)->Flags & FF_IgnoreButton, 0u);
    FEngSetButtonState(kPackage, kButtonA, true);
    EXPECT_EQ(Find(kButtonA)->Flags & FF_IgnoreButton, 0u);
}

TEST_F(FEngHelpers, TextureCoordinatesAndMaskRotation)
{
    // Without its texture loaded a texel is the whole texture.
    auto *image = static_cast<FEImage *>(Find(kImage));
    float u = 0, v = 0;
    FEngGetBottomRightUV(image, u, v);
    EXPECT_EQ(std::make_pair(u, v), std::make_pair(1.0f, 1.0f));
    image->Flags &= ~FF_DirtyCode;
    // The two values differ, so exchanged axes would be noticed.
    FEngSetBottomRightUV(image, 0.5f, 0.25f);
    FEngGetBottomRightUV(image, u, v);
    EXPECT_EQ(std::make_pair(u, v), std::make_pair(0.5f, 0.25f));
    EXPECT_NE(image->Flags & FF_DirtyCode, 0u);

    auto *multi = static_cast<FEMultiImage *>(Find(kMulti));
    // The static_cast checks nothing, so the type is confirmed before any multi-image member is
    // used.
    ASSERT_EQ(multi->Type, FE_MultiImage);
    FEVector2 topLeft{0.25f, 0.5f};
    FEVector2 bottomRight{0.0f, 0.0f};
    // Layer 1 gets a top-left other than zero, so that a setter overwriting it along with the
    // bottom-right would be caught.
    multi->SetUVs(1, topLeft, FEVector2(0.75f, 0.75f));
    FEVector2 corner{0.9f, 0.8f};
    FEngSetMultiImageBottomRightUVs(multi, corner, 1);
    multi->GetUVs(1, topLeft, bottomRight);
    EXPECT_EQ(std::make_pair(topLeft.x, topLeft.y), std::make_pair(0.25f, 0.5f)) << "the top-left stays";
    EXPECT_EQ(std::make_pair(bottomRight.x, bottomRight.y), std::make_pair(0.9f, 0.8f));
    FEngSetMultiImageRot(multi, 30.0f);
    // The angle is stored as given, 30 in and 30 out, with no conversion to radians.
    EXPECT_EQ(reinterpret_cast<FEMultiImageData *>(multi->pData)->PivotRot.z, 30.0f);
    FEngSetMultiImageRot(nullptr, 30.0f);
}

TEST_F(FEngHelpers, TickSinglePackageRunsItsScripts)
{
    FEObject *image = Find(kImage);
    FEngSetScript(image, kRun, true);
    // Two ticks of 25 add up to 50, well inside the script's 100. Ticking a package that is not
    // there does nothing.
    FEngTickSinglePackage(kPackage, 25);
    FEngTickSinglePackage(kPackage, 25);
    EXPECT_EQ(image->pCurrentScript->CurTime, 50);
    FEngTickSinglePackage("Absent.fng", 25);
}
} // namespace
