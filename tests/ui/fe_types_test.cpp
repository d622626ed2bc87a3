/*
 * Checks the value types and type library that screen objects are built on: colours, quaternions,
 * matrices, vectors, field layouts and a three-layer image. The math tests feed known rotations
 * and translations through the products and compare the results with hand-worked numbers. The
 * library tests start a fresh FETypeLib each time, then walk its linked lists of types and fields
 * to check order, byte offsets and default values. The last test builds an object with the shared
 * builder, writes its layers, and compares a clone with it.
 */
#include "fe_object_builder.h"
#include "ui/fe_object.h"
#include "ui/fe_type_lib.h"
#include "ui/fe_types.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fe_types_test
{
// Copies the matrix bytes into a flat array, so `expected` is listed in memory order: translation
// sits at elements 12 to 14. The tolerance absorbs the rounding that sqrt(0.5) brings into the
// rotations.
void ExpectMatrixNear(const FEMatrix4 &m, const float (&expected)[16])
{
    float values[16];
    memcpy(values, &m, sizeof(values));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(values[i], expected[i], 1e-5f) << "element " << i;
}

// Identify runs first because the translation sets just three elements; the other thirteen must
// already hold the identity.
FEMatrix4 Translation(float x, float y, float z)
{
    FEMatrix4 m;
    m.Identify();
    m.m41 = x;
    m.m42 = y;
    m.m43 = z;
    return m;
}
} // namespace fe_types_test

using namespace fe_types_test;

TEST(FEColor, PackingClampsEachChannel)
{
    // Arguments go red, green, blue, alpha, but alpha packs into the top byte. 300 clamps to FF,
    // -4 to 00, 17 is 11 and 128 is 80, giving 80FF0011.
    FEColor c = fe_builder::Color(300, -4, 17, 128);
    EXPECT_EQ(static_cast<uint32_t>(c), 0x80FF0011u);

    FEColor unpacked(0x80FF0000u);
    EXPECT_EQ(unpacked.a, 128);
    EXPECT_EQ(unpacked.r, 255);
    EXPECT_EQ(unpacked.g, 0);
    EXPECT_EQ(unpacked.b, 0);
    // Each channel gains 1, so red becomes 255 + 1 = 256. Clamping waits until the conversion to
    // uint32_t, where red packs as FF again.
    unpacked += FEColor(0x01010101u);
    EXPECT_EQ(unpacked.r, 256); // arithmetic is unbounded
    EXPECT_EQ(static_cast<uint32_t>(unpacked), 0x81FF0101u);
    // Red is 256 - 255 = 1 here because the excess was kept; had the addition clamped, red would
    // come out 0 and the comparison would fail.
    const FEColor difference = unpacked - FEColor(0x80FF0000u);
    EXPECT_TRUE(difference == FEColor(0x01010101u));
}

TEST(FEQuaternion, MatrixOfIdentityAndOfAQuarterTurnAboutZ)
{
    FEMatrix4 m;
    FEQuaternion(0.0f, 0.0f, 0.0f, 1.0f).GetMatrix(&m);
    ExpectMatrixNear(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

    // A quaternion holds the sine and cosine of half the angle. For 90 degrees both are sqrt(0.5),
    // so the x axis must land on the y axis.
    const float h = std::sqrt(0.5f);
    FEQuaternion(0.0f, 0.0f, h, h).GetMatrix(&m);
    FEVector3 out;
    const FEVector3 x(1.0f, 0.0f, 0.0f);
    FEMultMatrix(&out, &m, &x);
    EXPECT_NEAR(out.x, 0.0f, 1e-6f);
    EXPECT_NEAR(out.y, 1.0f, 1e-6f);
    EXPECT_NEAR(out.z, 0.0f, 1e-6f);
}

TEST(FEQuaternion, ProductKeepsTheLeftOperandFirst)
{
    const float h = std::sqrt(0.5f);
    const FEQuaternion z90(0.0f, 0.0f, h, h);
    const FEQuaternion x90(h, 0.0f, 0.0f, h);
    // Order shows in the sign of y, which comes from the cross product of the two axes: z cross x
    // is +y, giving 0.5, while x cross z gives -0.5. The other components are the same either way.
    const FEQuaternion zx = z90 * x90;
    EXPECT_NEAR(zx.x, 0.5f, 1e-6f);
    EXPECT_NEAR(zx.y, 0.5f, 1e-6f);
    EXPECT_NEAR(zx.z, 0.5f, 1e-6f);
    EXPECT_NEAR(zx.w, 0.5f, 1e-6f);
    const FEQuaternion xz = x90 * z90;
    EXPECT_NEAR(xz.y, -0.5f, 1e-6f);
    const FEQuaternion c = z90.Conjugate();
    EXPECT_FLOAT_EQ(c.z, -h);
    EXPECT_FLOAT_EQ(c.w, h);
}

TEST(FEMultMatrix, AnAliasedResultIsTheProductNotAMix)
{
    const float h = std::sqrt(0.5f);
    FEMatrix4 rotation;
    FEQuaternion(0.0f, 0.0f, h, h).GetMatrix(&rotation);
    FEMatrix4 m = rotation;
    const FEMatrix4 t = Translation(10.0f, 20.0f, 30.0f);
    // The result overwrites the first operand, so a product that stored elements while still
    // reading m would mix old and new values. The rotation takes (x, y) to (-y, x), which turns
    // the translation (10, 20, 30) into (-20, 10, 30).
    FEMultMatrix(&m, &m, &t); // t first, then the rotation
    ExpectMatrixNear(m, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, -20, 10, 30, 1});

    FEMatrix4 n = t;
    FEMultMatrix(&n, &rotation, &n); // aliasing the second operand
    ExpectMatrixNear(n, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, -20, 10, 30, 1});

    FEVector3 p(1.0f, 0.0f, 0.0f);
    // Vectors may alias too. (1, 0, 0) rotates to (0, 1, 0), and adding the translation (-20, 10,
    // 30) gives (-20, 11, 30).
    FEMultMatrix(&p, &m, &p);
    EXPECT_NEAR(p.x, -20.0f, 1e-5f);
    EXPECT_NEAR(p.y, 11.0f, 1e-5f);
    EXPECT_NEAR(p.z, 30.0f, 1e-5f);
}

TEST(FEVector, ArithmeticLengthAndCross)
{
    FEVector3 v(3.0f, 4.0f, 0.0f);
    EXPECT_FLOAT_EQ(v.Length(), 5.0f);
    v.Normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    const FEVector3 c = FEVector3(1, 0, 0).Cross(FEVector3(0, 1, 0));
    EXPECT_FLOAT_EQ(c.z, 1.0f);
    const FEVector2 w = (FEVector2(1, 2) + FEVector2(3, 4)) / 2.0f;
    EXPECT_FLOAT_EQ(w.y, 3.0f);
    FEVector3 zero(0, 0, 0);
    zero.Normalize(); // stays zero
    EXPECT_FLOAT_EQ(zero.Length(), 0.0f);
    const FEPoint p = FEPoint{1, 2} + FEPoint{3, 4};
    EXPECT_FLOAT_EQ(p.v, 6.0f);
}

namespace fe_types_test
{
// One expected field: `trackIndex` is its position in the type's field list, counted from 0, and
// `offset` is its byte position in the object's data.
struct TypeFieldCase
{
    uint32_t type;
    const char *field;
    int trackIndex;
    uint32_t offset;
    FEParamType paramType;
};

// Compares node addresses rather than names, so it finds the very node that GetField returned. A
// node that is not in this type's list gives -1.
int FieldIndex(const FETypeNode *type, const FEFieldNode *field)
{
    int i = 0;
    for (const FEFieldNode *f = type->GetFirstField(); f; f = f->GetNext(), ++i)
        if (f == field)
            return i;
    return -1;
}

// Offsets add up from the sizes of the fields before. Size starts at 56 and takes 12 bytes, so
// extra fields start at 68. An image adds two 8-byte corners, reaching 84. From there a coloured
// image's fourth 16-byte colour starts at 84 + 3 * 16 = 132, and a multi image's sixth 8-byte
// corner at 84 + 5 * 8 = 124.
const TypeFieldCase kTypeFieldCases[] = {
    {FE_Image, "Color", 0, 0, PT_Color},
    {FE_String, "Size", 4, 56, PT_Vector3},
    {FE_Image, "Lower Right", 6, 76, PT_Vector2},
    {FE_AnimImage, "Frame Number", 7, 84, PT_Int},
    {FE_ColoredImage, "Top Left", 7, 84, PT_Color},
    {FE_ColoredImage, "Bottom Left", 10, 132, PT_Color},
    {FE_MultiImage, "Tex 1: Top Left", 7, 84, PT_Vector2},
    {FE_MultiImage, "Tex 3: Bottom Right", 12, 124, PT_Vector2},
    {FE_MultiImage, "Pivot Rot (Z)", 13, 132, PT_Vector3},
    {FE_MultiImage, "upper left", 5, 68, PT_Vector2}, // names ignore case
};

// GoogleTest finds this by argument lookup and prints the field name in place of the raw bytes of
// the case.
void PrintTo(const TypeFieldCase &c, std::ostream *os)
{
    *os << c.field;
}
} // namespace fe_types_test

class FETypeLibFieldTest : public ::testing::TestWithParam<fe_types_test::TypeFieldCase>
{
};

TEST_P(FETypeLibFieldTest, FieldHasItsTrackIndexOffsetAndType)
{
    FETypeLib lib;
    lib.Startup();
    const auto &c = GetParam();
    const FETypeNode *type = lib.FindType(c.type);
    // Fatal checks here and on the field, because the lines after them dereference the pointers.
    ASSERT_NE(type, nullptr);
    const FEFieldNode *field = type->GetField(c.field);
    ASSERT_NE(field, nullptr) << c.field;
    EXPECT_EQ(fe_types_test::FieldIndex(type, field), c.trackIndex);
    EXPECT_EQ(field->Offset, c.offset);
    EXPECT_EQ(field->Type, c.paramType);
    EXPECT_EQ(field->Size, FEKeyTypeSize[c.paramType]);
}

INSTANTIATE_TEST_SUITE_P(Fields, FETypeLibFieldTest, ::testing::ValuesIn(fe_types_test::kTypeFieldCases));

TEST(FETypeLib, BuildsTheTwelveTypesInOrderWithDefaults)
{
    FETypeLib lib;
    lib.Startup();
    const char *names[] = {"Image", "CBV Image", "Anim Image", "Simple Image", "MultiImage", "String",
                           "Model", "Movie",     "Effect",     "List",         "Group",      "Code List"};
    const uint32_t sizes[] = {84, 148, 88, 68, 144, 68, 68, 68, 68, 68, 68, 68};
    int i = 0;
    for (const FETypeNode *type = lib.GetFirstType(); type; type = type->GetNext(), ++i)
    {
        // Stops the test before a thirteenth type could index past the ends of `names` and
        // `sizes`.
        ASSERT_LT(i, 12);
        EXPECT_STREQ(type->GetName(), names[i]);
        uint32_t end = 0;
        // Fields are listed in offset order, so the end of the last one is the size of the type's
        // data.
        for (const FEFieldNode *f = type->GetFirstField(); f; f = f->GetNext())
            end = f->Offset + f->Size;
        EXPECT_EQ(end, sizes[i]) << names[i];
    }
    EXPECT_EQ(i, 12);
    EXPECT_EQ(lib.FindType(99), nullptr);
    EXPECT_FALSE(lib.bAutoCreateHideScripts);

    const FETypeNode *image = lib.FindType(FE_Image);
    FEColor white;
    // `pDefault` is raw storage, so the value is copied out by bytes into the type the field
    // holds. A colour is stored unpacked, one int per channel, which is why red reads 255.
    memcpy(&white, image->GetField("Color")->pDefault, sizeof(white));
    EXPECT_EQ(static_cast<uint32_t>(white), 0xFFFFFFFFu);
    EXPECT_EQ(white.r, 255);
    FEVector3 size;
    memcpy(&size, image->GetField("Size")->pDefault, sizeof(size));
    EXPECT_FLOAT_EQ(size.y, 1.0f);
    FEQuaternion rot;
    memcpy(&rot, image->GetField("Rotation")->pDefault, sizeof(rot));
    EXPECT_FLOAT_EQ(rot.w, 1.0f);
    FEVector2 lowerRight;
    memcpy(&lowerRight, image->GetField("Lower Right")->pDefault, sizeof(lowerRight));
    EXPECT_FLOAT_EQ(lowerRight.x, 1.0f);
    // A simple image ends at 68 bytes, before the texture corners, so the lookup must return null.
    EXPECT_EQ(lib.FindType(FE_SimpleImage)->GetField("Upper Left"), nullptr);
}

TEST(FETypeNode, AddFieldRecomputesOffsets)
{
    FETypeNode type;
    type.AddField("A", PT_Int);
    FEFieldNode *b = type.AddField("B", PT_Color);
    FEFieldNode *c = type.AddField("C", PT_Vector2);
    EXPECT_EQ(b->Offset, 4u);
    EXPECT_EQ(c->Offset, 20u);
    // RemHead unlinks the node and leaves the caller to delete it. The remaining offsets are stale
    // until UpdateOffsets runs; then B moves from 4 to 0 and C from 20 to 16, the size of a
    // colour.
    delete type.Fields.RemHead();
    type.UpdateOffsets();
    EXPECT_EQ(b->Offset, 0u);
    EXPECT_EQ(c->Offset, 16u);
}

TEST(FEMultiImage, LayersOutsideThreeAreIgnoredAndClonesKeepTextures)
{
    FEMultiImage *image = fe_builder::MakeObject<FEMultiImage>(sizeof(FEMultiImageData));
    EXPECT_EQ(image->TextureFlags[2], 1u);
    image->hTexture[0] = 0x111;
    image->hTexture[1] = 0x222;
    image->hTexture[2] = 0x333;
    image->TextureFlags[1] = FEMI_TILE_U | FEMI_MASK;
    image->ImageFlags = 7;
    EXPECT_EQ(image->GetTexture(2), 0x333u);
    EXPECT_EQ(image->GetTexture(3), 0xFFFFFFFFu);
    image->SetUVs(1, FEVector2(0.25f, 0.5f), FEVector2(0.75f, 1.0f));
    image->SetUVs(3, FEVector2(9, 9), FEVector2(9, 9)); // ignored
    FEVector2 tl(-1, -1), br(-1, -1);
    image->GetUVs(1, tl, br);
    EXPECT_FLOAT_EQ(tl.y, 0.5f);
    EXPECT_FLOAT_EQ(br.x, 0.75f);
    const auto *data = reinterpret_cast<const FEMultiImageData *>(image->pData);
    EXPECT_FLOAT_EQ(data->TopLeftUV[1].x, 0.25f);
    EXPECT_FLOAT_EQ(data->BottomRightUV[2].x, 0.0f);
    // A bad layer leaves the output arguments alone, so `tl` still holds the corner read from
    // layer 1.
    image->GetUVs(5, tl, br);
    EXPECT_FLOAT_EQ(tl.y, 0.5f);

    // Texture handles and flags are members of the object, not part of the block at `pData`, so a
    // clone that copied the data block alone would lose them. The caller owns the clone and
    // deletes it.
    FEObject *clone = image->Clone(false);
    auto *copy = dynamic_cast<FEMultiImage *>(clone);
    ASSERT_NE(copy, nullptr);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(copy->GetTexture(i), image->GetTexture(i));
        EXPECT_EQ(copy->TextureFlags[i], image->TextureFlags[i]);
    }
    EXPECT_EQ(copy->ImageFlags, 7u);
    EXPECT_EQ(copy->Type, FE_MultiImage);
    delete clone;
    delete image;
}
