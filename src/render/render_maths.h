#pragma once
// The renderer's matrix and vector toolkit beside the products of ematrix.h: rotation, translation
// and look-at matrices, the inverses of rigid and rotation matrices, the polynomial sine, the
// screen projection of a point and the conversion to the graphics processor's 3 x 4 column form.
// Matrices are bMatrix4 rows (a point p goes to p x M, translation in row 3); angles are radians
// or 16-bit units, 65536 to a turn. Every result may be one of the inputs: inputs are read in full
// before the result is written. Pure functions except the two constant matrices of eMathInit and
// the scratch matrix of eLoadPosMtxImm. Main thread only.
#include "base/bvector.h"
#include "host/gx_raster.h"
#include "render/ematrix.h"

#include <cmath>

// Filled by eMathInit, read as constants.
extern bMatrix4 eMathIdentityMatrix;
extern bMatrix4 eMathZeroMatrix;
// The graphics processor's copy of the last matrix eLoadPosMtxImm loaded.
extern float mhL2V[3][4];

void eMathInit();

void eCopyMatrix(bMatrix4 *dest, const bMatrix4 *src);

// Sine of a in radians by an odd polynomial of degree 9 over the first quarter turn.
float eSin(float a);
inline float ePowf(float x, float y)
{
    return std::pow(x, y);
}

// dest = rows (c, s, 0, 0), (-s, c, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1) for the 16-bit angle.
void eCreateRotationZ(bMatrix4 *dest, unsigned short angle);
// Rotation by angle about a unit axis (the base library's table sine and cosine).
void eCreateAxisRotationMatrix(bMatrix4 *dest, const bVector3 &axis, unsigned short angle);
// dest = T(tran): the identity with row 3 = (tran, 1).
void eCreateTranslationMatrix(bMatrix4 *dest, const bVector3 &tran);
// dest = a x T(tran).
void eTranslate(bMatrix4 *dest, const bMatrix4 *a, const bVector3 *tran);
// World to view: view x right, y opposite to up (screen y grows downward), z the distance in
// front of the eye.
void eCreateLookAtMatrix(bMatrix4 *mat, const bVector3 &eye, const bVector3 &center, const bVector3 &up);
// Inverse of a rotation-plus-translation matrix: T(-t) x transpose(R); returns dest.
bMatrix4 *eInvertTransformationMatrix(bMatrix4 *dest, const bMatrix4 *tm);
// The transpose with all of row 3 and column 3 cleared, [3][3] included: the light set-up reads
// only the upper 3 x 3. Returns dest.
bMatrix4 *eInvertRotationMatrix(bMatrix4 *dest, const bMatrix4 *src);

// mGX[r][c] = mBW[c][r] for r 0 to 2, c 0 to 3 (the fourth column of mBW is dropped).
void eConvertToGX34(float (&mGX)[3][4], const bMatrix4 &mBW);
// Loads mL2V as position and normal matrix of the slot and makes the slot current. The normal
// matrix is the same 3 x 4, right for rotations with uniform scale. Returns mhL2V, valid until the
// next call.
float (*eLoadPosMtxImm(const bMatrix4 &mL2V, GXPosNrmMtx stage))[4];

// Screen position of (x, y, z): mtx the 3 x 4 model-view in column form; pm seven floats (pm[0]
// unread, then P00, P02, P11, P12, P22, P23 of a perspective projection); vp the viewport x, y,
// width, height, near and far depth. A point in the eye plane gives (0, 0, -2).
void eProject(float x, float y, float z, const float (*mtx)[4], const float *pm, const float *vp, float *sx, float *sy,
              float *sz);
// World point to screen x, y and depth through the world-to-view matrix wv (rows) and the
// view-to-screen matrix vs (the graphics processor's column-vector layout).
void eRotTransPers(bVector3 *dest, const bVector3 *src, const bMatrix4 *wv, const bMatrix4 *vs, float xOrig,
                   float yOrig, float width, float height, float zNear, float zFar);
