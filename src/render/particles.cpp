/*
 * Draws particles as textured quads that face the camera. PlatStartParticleRender loads the view
 * matrix, the shading and the texture and stores the camera axes; PlatAddParticle then builds each
 * quad from those shared axes and the vertex format in crtVtxFmt. A batch must therefore be
 * started before particles are added, and the axes stay as they are until the next start with a
 * camera.
 */
#include "render/particles.h"

#include "base/bmath.h"
#include "camera/camera.h"
#include "host/gx_vertex.h"
#include "render/emitter_system.h"
#include "render/eview.h"
#include "render/pixel_shading.h"
#include "render/render_maths.h"
#include "render/render_state.h"
#include "render/render_target.h"
#include "render/texture.h"
#include "render/vertex_shading.h"

bVector4 BillboardedParticleBasisX(1.0f, 0.0f, 0.0f, 0.0f);
bVector4 BillboardedParticleBasisY(0.0f, 1.0f, 0.0f, 0.0f);
int crtVtxFmt = 0;

namespace
{
// Multiplies v as a row vector by the upper 3 x 3 part, so a translation in row 3 has no effect.
UMath::Vector3 Turn(const UMath::Vector3 &v, const UMath::Matrix4 &m, float scale)
{
    UMath::Vector3 out;
    for (int j = 0; j < 3; ++j)
        out[j] = (v.x * m[0][j] + v.y * m[1][j] + v.z * m[2][j]) * scale;
    return out;
}

// The three calls make up one vertex and must keep this order, position, colour, coordinate, as GX
// reads the attributes as a stream.
void Corner(const bVector3 &p, uint32_t colour, float u, float v)
{
    GXPosition3f32(p.x, p.y, p.z);
    GXColor1u32(colour);
    GXTexCoord2f32(u, v);
}
} // namespace

const bMatrix4 &afxGetWorldViewMatrix(eView *view)
{
    static bMatrix4 identity;
    if (view && view->PlatInfo)
        return view->PlatInfo->WorldViewMatrix;
    // Rebuilt at each fallback, as the static object is shared by all views without platform data.
    bIdentity(&identity);
    return identity;
}

void PlatGetViewVectors(eView *view, UMath::Vector3 &right, UMath::Vector3 &up, UMath::Vector3 &forward)
{
    const bMatrix4 &m = afxGetWorldViewMatrix(view);
    UMath::Vector3 diagonal{m[0].x, m[1].y, m[2].z};
    right = diagonal;
    up = diagonal;
    forward = diagonal;
}

int PlatStartParticleRender(eView *view, TextureInfo *texture, unsigned int)
{
    afxBeginBillboardedParticles(view);
    afxBeginBillboardedParticleBatch(texture);
    return 1;
}

void PlatRotateScaleParticle(EmitterParticle *particle, UMath::Vector3 &right, UMath::Vector3 &up,
                             UMath::Vector3 &forward, UMath::Vector3 &outUp, UMath::Vector3 &outRight)
{
    UMath::Matrix4 turn;
    // A full turn is 65536 angle units, so 16384 becomes 90 degrees.
    BuildRotate(turn, particle->mAngle * (360.0f / 65536.0f), forward.x, forward.y, forward.z);
    outUp = Turn(up, turn, particle->mSize);
    outRight = Turn(right, turn, particle->mSize);
}

void PlatAddParticle(const EmitterParticle &particle, const UMath::Vector3 &, const UMath::Vector3 &, unsigned int,
                     bVector4 *, bVector4 *)
{
    bVector3 x(BillboardedParticleBasisX.x, BillboardedParticleBasisX.y, BillboardedParticleBasisX.z);
    bVector3 y(BillboardedParticleBasisY.x, BillboardedParticleBasisY.y, BillboardedParticleBasisY.z);
    // The axes are scaled and then both added and subtracted, so mSize is half the side: 0.5 gives
    // a square one unit wide.
    x *= particle.mSize;
    y *= particle.mSize;
    bVector3 p(particle.mPosX, particle.mPosY, particle.mPosZ);
    // Each UV word holds u in the upper 16 bits and v in the lower, with 65535 as 1.0: 0xFFFF0000
    // gives u 1 and v 0.
    float us = static_cast<float>(particle.mUVStart >> 16) / 65535.0f;
    float vs = static_cast<float>(particle.mUVStart & 0xFFFF) / 65535.0f;
    float ue = static_cast<float>(particle.mUVEnd >> 16) / 65535.0f;
    float ve = static_cast<float>(particle.mUVEnd & 0xFFFF) / 65535.0f;
    GXBegin(GX_QUADS, static_cast<GXVtxFmt>(crtVtxFmt), 4);
    // The corners run round the edge, as GX_QUADS needs; a diagonal order would fold the quad. The
    // end coordinates belong to the positive axes.
    Corner(p + x + y, particle.mColour, ue, ve);
    Corner(p - x + y, particle.mColour, us, ve);
    Corner(p - x - y, particle.mColour, us, vs);
    Corner(p + x - y, particle.mColour, ue, vs);
    GXEnd();
}

void PlatEndParticleRender()
{
    afxEndBillboardedParticleBatch();
    afxEndBillboardedParticles();
}

int afxBeginBillboardedParticles(eView *view)
{
    eLoadPosMtxImm(afxGetWorldViewMatrix(view), GX_PNMTX0);
    crtVtxFmt = vsModel(0, -1);
    ps_Model(EPSHADER_PARTICLE, nullptr, 0);
    // The particle program leaves the colour channels as they are, so this call supplies the
    // particle's vertex colour to it.
    ps_NoLighting(1, 0);
    Camera *camera = view ? view->GetCamera() : nullptr;
    if (camera)
    {
        const bMatrix4 &m = *camera->GetCameraMatrix();
        // The axes are the first two columns of the camera matrix's rotation, not its rows.
        // Without a camera the previous axes stay in use.
        BillboardedParticleBasisX = bVector4(m[0].x, m[1].x, m[2].x, 0.0f);
        BillboardedParticleBasisY = bVector4(m[0].y, m[1].y, m[2].y, 0.0f);
    }
    return 1;
}

int afxBeginBillboardedParticleBatch(TextureInfo *texture)
{
    eSetTexture(texture, 0);
    eSetBlendMode(texture, 0);
    return 1;
}

int afxEndBillboardedParticleBatch()
{
    return 1;
}

int afxEndBillboardedParticles()
{
    return 1;
}
