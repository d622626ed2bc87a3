/*
 * Checks the corners, colours and pixels that billboarded particles produce, and the helpers that
 * rotate or constrain their axes. Corner tests swap in a recording backend, open a particle pass
 * for the view, add one particle, close the pass and read back the vertices. Pixel tests draw into
 * the EFB through the shared draw fixture and probe colours at chosen points. Both fixtures point
 * player one's view at its camera, which is global state, so the view table is saved first and
 * restored afterwards.
 */
#include "render/particles.h"

#include "base/bmath.h"
#include "host/gx_backend.h"
#include "render/ematrix.h"
#include "render/emitter_system.h"
#include "render/pixel_shading.h"
#include "render/render_state.h"
#include "render/vertex_shading.h"
#include "support/gx_draw_fixture.h"
#include "support/gx_recording_backend.h"
#include "support/view_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The shading layers send only changes; a test starts from a state they have not seen, with the
// vertex formats that graphics start-up sets (a test before may have drawn with others).
void ForgetShadingCaches()
{
    vsVtxAttrFmt(0);
    vsReset(0);
    psReset(RESET_OPTION_DEFAULT);
    eForgetRenderStateCache();
}

using RecordingBackend = testsupport::GXRecordingBackend;

class ParticleDrawing : public testing::Test
{
  protected:
    void SetUp() override
    {
        views.Save();
        // The call hands back the backend that was installed, which TearDown needs to undo the
        // swap. The caches are reset after the swap so that whatever this sends goes to the
        // recorder and not to the earlier backend.
        previous = HostGXSetBackend(&backend);
        ForgetShadingCaches();
        view = &eViews[EVIEW_PLAYER1];
        view->pCamera = &Player1Camera;
    }
    void TearDown() override
    {
        // The recorder is a member of this fixture and dies with it, so the global backend must
        // stop pointing at it first.
        HostGXSetBackend(previous);
        views.Restore();
    }
    // The camera's matrix turned by angle about z: its first two columns are the quad's axes.
    void TurnCamera(uint16_t angle)
    {
        bMatrix4 m;
        bIdentity(&m);
        eRotateZ(&m, &m, angle);
        *Player1Camera.GetCameraMatrix() = m;
    }
    static EmitterParticle Particle(float size, uint16_t angle)
    {
        EmitterParticle p{};
        p.mPosX = 10.0f;
        p.mPosY = 20.0f;
        p.mPosZ = 30.0f;
        p.mSize = size;
        p.mAngle = angle;
        // Red is the top byte and alpha the lowest: 0x11223344 has red 0x11 and alpha 0x44, which
        // the size-zero test expects back as 17/255 and 68/255.
        p.mColour = 0x11223344u;
        p.mUVStart = 0x00000000u;
        p.mUVEnd = 0xFFFFFFFFu;
        return p;
    }
    // Draws one particle the way the emitter system does and returns its four corners.
    std::vector<HostGXVertex> Draw(const EmitterParticle &particle, unsigned int flags = 0)
    {
        backend.vertices.clear();
        afxBeginBillboardedParticles(view);
        UMath::Vector3 a{0, 0, 0}, b{0, 0, 0};
        bVector4 axisA(0, 1, 0, 0), axisB(0, 0, 1, 0);
        // The axes are passed as a pair, and only for nonzero flags. An unturned camera gives a
        // quad in x and y, so a quad built on these y and z axes instead would show up as
        // different corner positions.
        PlatAddParticle(particle, a, b, flags, flags ? &axisA : nullptr, flags ? &axisB : nullptr);
        PlatEndParticleRender();
        return backend.vertices;
    }

    testsupport::ViewTableState views;
    RecordingBackend backend;
    HostGXBackend *previous = nullptr;
    eView *view = nullptr;
};

TEST_F(ParticleDrawing, SizeZeroSendsADegenerateQuad)
{
    TurnCamera(0);
    std::vector<HostGXVertex> v = Draw(Particle(0.0f, 0));
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(backend.primitives.back(), GX_QUADS);
    for (const HostGXVertex &c : v)
    {
        EXPECT_FLOAT_EQ(c.pos[0], 10.0f);
        EXPECT_FLOAT_EQ(c.pos[1], 20.0f);
        EXPECT_FLOAT_EQ(c.pos[2], 30.0f);
        EXPECT_NEAR(c.clr[0][0], 0x11 / 255.0f, 1e-3f);
        EXPECT_NEAR(c.clr[0][3], 0x44 / 255.0f, 1e-3f);
    }
}

TEST_F(ParticleDrawing, QuadFacesTheCameraWhateverRotationOrConstraint)
{
    const uint16_t cameraTurns[] = {0, 0x2000, 0x9000};
    for (uint16_t turn : cameraTurns)
    {
        TurnCamera(turn);
        const bMatrix4 &m = *Player1Camera.GetCameraMatrix();
        // The axes are matrix columns, so each is gathered across the first three rows. Reading
        // rows instead would still pass at turn 0 and go wrong at 0x2000, an eighth of a turn.
        bVector3 right(m[0].x, m[1].x, m[2].x), up(m[0].y, m[1].y, m[2].y);
        std::vector<HostGXVertex> plain = Draw(Particle(2.0f, 0));
        for (uint16_t angle : {uint16_t(0x1234), uint16_t(0x8000)})
        {
            for (unsigned int flags : {0u, 2u})
            {
                std::vector<HostGXVertex> v = Draw(Particle(2.0f, angle), flags);
                ASSERT_EQ(v.size(), 4u);
                for (int i = 0; i < 4; ++i)
                {
                    for (int k = 0; k < 3; ++k)
                        EXPECT_FLOAT_EQ(v[i].pos[k], plain[i].pos[k]) << turn << " " << angle << " " << flags;
                }
            }
        }
        // Corner 0 is P + X + Y: half size 2 along the camera's right and up axes.
        bVector3 expected = bVector3(10, 20, 30) + right * 2.0f + up * 2.0f;
        // At turn 0 the axes are (1, 0, 0) and (0, 1, 0), so the corner is (10 + 2, 20 + 2, 30) =
        // (12, 22, 30).
        EXPECT_NEAR(plain[0].pos[0], expected.x, 1e-4f) << turn;
        EXPECT_NEAR(plain[0].pos[1], expected.y, 1e-4f) << turn;
        EXPECT_NEAR(plain[0].pos[2], expected.z, 1e-4f) << turn;
    }
}

TEST_F(ParticleDrawing, FullRectangleShowsTheTextureUpright)
{
    TurnCamera(0);
    std::vector<HostGXVertex> v = Draw(Particle(1.0f, 0));
    ASSERT_EQ(v.size(), 4u);
    struct Corner
    {
        float x, y, u, v;
    } expected[] = {{11, 21, 1, 1}, {9, 21, 0, 1}, {9, 19, 0, 0}, {11, 19, 1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(v[i].pos[0], expected[i].x) << i;
        EXPECT_FLOAT_EQ(v[i].pos[1], expected[i].y) << i;
        EXPECT_FLOAT_EQ(v[i].tex[0][0], expected[i].u) << i;
        EXPECT_FLOAT_EQ(v[i].tex[0][1], expected[i].v) << i << ": v grows from P - Y to P + Y";
    }
}

TEST_F(ParticleDrawing, RotateScaleTurnsTheViewVectorsAboutForward)
{
    EmitterParticle p = Particle(3.0f, 0x4000); // a quarter turn
    UMath::Vector3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1}, outUp{}, outRight{};
    PlatRotateScaleParticle(&p, right, up, forward, outUp, outRight);
    EXPECT_NEAR(std::fabs(outUp.x), 3.0f, 1e-4f);
    EXPECT_NEAR(outUp.y, 0.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(outRight.y), 3.0f, 1e-4f);
    // The fabs checks leave the direction of the turn open; the product settles that both axes
    // agree. A quarter turn gives up (-3, 0) with right (0, 3), or (3, 0) with (0, -3), and either
    // way the product is -9. Opposite turns would give +9.
    EXPECT_NEAR(outUp.x * outRight.y, -9.0f, 1e-3f) << "both turned the same way";
}

// Headless: particles drawn through the particle shading over a white texture, in EFB pixels (the
// fixture's projection, an identity world-to-view matrix and camera).
class ParticlePixels : public testsupport::GXDrawPixels
{
  protected:
    void SetUp() override
    {
        testsupport::GXDrawPixels::SetUp();
        // A skip raised in the base SetUp only leaves that function, so it has to be tested here
        // before more state is touched.
        if (IsSkipped())
            return;
        views.Save();
        ForgetShadingCaches();
        vsVtxAttrFmt(0); // the attribute formats start-up sets
        view = &eViews[EVIEW_PLAYER1];
        view->pCamera = &Player1Camera;
        bIdentity(Player1Camera.GetCameraMatrix());
        if (view->PlatInfo)
            bIdentity(&view->PlatInfo->WorldViewMatrix);
    }
    void TearDown() override
    {
        // After a skip the view table was not saved, so there is nothing to restore; the base
        // still gets its own TearDown.
        if (!IsSkipped())
        {
            psReset(RESET_OPTION_DEFAULT);
            views.Restore();
        }
        testsupport::GXDrawPixels::TearDown();
    }
    void LoadWhiteTexture()
    {
        for (int i = 0; i < 64; ++i)
            texels[i] = 255;
        GXInitTexObj(&obj, texels, 4, 4, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
        HostGXSetTexObjImageSize(&obj, sizeof(texels));
        GXLoadTexObj(&obj, GX_TEXMAP0);
    }
    static EmitterParticle At(float x, float y, float halfSize, uint32_t colour)
    {
        EmitterParticle p{};
        p.mPosX = x;
        p.mPosY = y;
        p.mPosZ = -10.0f;
        p.mSize = halfSize;
        p.mColour = colour;
        p.mUVEnd = 0xFFFFFFFFu;
        return p;
    }

    testsupport::ViewTableState views;
    eView *view = nullptr;
    alignas(32) u8 texels[64] = {};
    GXTexObj obj;
};

TEST_F(ParticlePixels, FewParticlesCoverTheirSquaresInTheirColours)
{
    afxBeginBillboardedParticles(view);
    LoadWhiteTexture();
    const EmitterParticle particles[] = {At(100, 100, 20, 0xFF0000FFu), At(300, 200, 10, 0x00FF00FFu),
                                         At(500, 300, 0, 0x0000FFFFu)};
    for (const EmitterParticle &p : particles)
        PlatAddParticle(p, UMath::Vector3{}, UMath::Vector3{}, 0, nullptr, nullptr);
    PlatEndParticleRender();
    const std::vector<u8> efb = ReadEFB();
    // The first square spans 80 to 120 both ways, so (85, 115) is inside and (125, 100) is 5
    // pixels out. The second spans 190 to 210 in y, so 215 misses it.
    struct Probe
    {
        int x, y;
        u8 r, g, b;
    } probes[] = {
        {100, 100, 255, 0, 0}, {85, 115, 255, 0, 0}, {125, 100, 0, 0, 0}, // inside, near the corner, outside
        {300, 200, 0, 255, 0}, {300, 215, 0, 0, 0},                       // the smaller one
        {500, 300, 0, 0, 0},                                              // size 0 draws nothing
    };
    for (const Probe &p : probes)
    {
        // The base class's pixel reader must be named in full, because this fixture's own At,
        // which builds a particle, hides it.
        const u8 *px = testsupport::GXDrawPixels::At(efb, p.x, p.y);
        EXPECT_NEAR(px[0], p.r, 3) << p.x << "," << p.y;
        EXPECT_NEAR(px[1], p.g, 3) << p.x << "," << p.y;
        EXPECT_NEAR(px[2], p.b, 3) << p.x << "," << p.y;
    }
}

TEST(ParticleConstraints, AxesTurnByTheParticleAngle)
{
    bVector4 a, b;
    EXPECT_FALSE(GetConstraintBasis(CONSTRAIN_PARTICLE_NONE, &a, &b, 0, nullptr));
    EXPECT_FALSE(GetConstraintBasis(CONSTRAIN_PARTICLE_CAMERA, &a, &b, 0, nullptr)) << "needs the matrix";
    ASSERT_TRUE(GetConstraintBasis(CONSTRAIN_PARTICLE_XY_AXIS, &a, &b, 0, nullptr));
    EXPECT_FLOAT_EQ(a.x, 1.0f);
    EXPECT_FLOAT_EQ(b.y, 1.0f);
    // A right-handed quarter turn about y takes x to -z and z to x, hence a.z = -1 and b.x = 1.
    // The same turn about x, below, takes y to z and z to -y.
    ASSERT_TRUE(GetConstraintBasis(CONSTRAIN_PARTICLE_XZ_AXIS, &a, &b, 0x4000, nullptr));
    EXPECT_NEAR(a.z, -1.0f, 1e-5f);
    EXPECT_NEAR(b.x, 1.0f, 1e-5f);
    ASSERT_TRUE(GetConstraintBasis(CONSTRAIN_PARTICLE_YZ_AXIS, &a, &b, 0x4000, nullptr));
    EXPECT_NEAR(a.z, 1.0f, 1e-5f);
    EXPECT_NEAR(b.y, -1.0f, 1e-5f);
}
} // namespace
