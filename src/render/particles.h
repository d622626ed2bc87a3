#pragma once
// Particle drawing: each particle of an emitter batch becomes one textured, coloured square facing
// the camera, built from the camera's right and up axes and sent as four immediate vertices
// (world-space position, the particle's colour, u, v). Texture, blend mode and shading are set
// once per batch. Main thread only, inside a rendered frame.
#include "base/bvector.h"
#include "base/umath.h"

class eView;
struct TextureInfo;
struct EmitterParticle;

// The camera's right and up axes in world space (w 0), set at the start of each batch.
extern bVector4 BillboardedParticleBasisX;
extern bVector4 BillboardedParticleBasisY;
// The vertex attribute format of particle quads.
extern int crtVtxFmt;

// The view's world-to-view matrix (the identity for a view without platform data).
const bMatrix4 &afxGetWorldViewMatrix(eView *view);
// Each of the three gets the diagonal (m00, m11, m22) of the view's world-to-view matrix.
void PlatGetViewVectors(eView *view, UMath::Vector3 &right, UMath::Vector3 &up, UMath::Vector3 &forward);
// Starts a batch of one texture; the count is not used. Returns 1.
int PlatStartParticleRender(eView *view, TextureInfo *texture, unsigned int count);
// up and right turned by the particle's angle about forward, into outUp and outRight, scaled by
// the particle's half size.
void PlatRotateScaleParticle(EmitterParticle *particle, UMath::Vector3 &right, UMath::Vector3 &up,
                             UMath::Vector3 &forward, UMath::Vector3 &outUp, UMath::Vector3 &outRight);
// One camera-facing quad; the two vectors, the flags and the constraint axes do not change it.
void PlatAddParticle(const EmitterParticle &particle, const UMath::Vector3 &a, const UMath::Vector3 &b,
                     unsigned int flags, bVector4 *axisA, bVector4 *axisB);
void PlatEndParticleRender();

int afxBeginBillboardedParticles(eView *view);
int afxBeginBillboardedParticleBatch(TextureInfo *texture);
int afxEndBillboardedParticleBatch();
int afxEndBillboardedParticles();
