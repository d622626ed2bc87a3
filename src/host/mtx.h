#pragma once
// The matrix helpers of the console SDK that the game calls, as plain maths. Matrices are stored
// row by row in the column-vector convention the graphics processor takes: a point p goes to
// M x p, so a 3 x 4 matrix holds its translation in column 3. Every function reads its inputs
// completely before it writes, so a result may be one of the inputs.
#include "host/os_types.h"

typedef float Mtx[3][4];
typedef float (*MtxPtr)[4];
typedef float Mtx44[4][4];
typedef float (*Mtx44Ptr)[4];

struct Vec
{
    float x;
    float y;
    float z;
};
typedef Vec *VecPtr;
typedef Vec Point3d;
typedef Vec *Point3dPtr;

void PSMTX44Identity(Mtx44 m);
// Writes the transpose of src to xPose; src and xPose may be the same matrix.
void PSMTX44Transpose(const Mtx44 src, Mtx44 xPose);
void PSMTX44Copy(const Mtx44 src, Mtx44 dst);
// The general 4 x 4 inverse; 0 (and inv untouched) when m is singular, else 1.
u32 C_MTX44Inverse(const Mtx44 m, Mtx44 inv);

void PSMTXIdentity(Mtx m);
// ab = a x b, both taken as 4 x 4 with the row (0, 0, 0, 1) below.
void PSMTXConcat(const Mtx a, const Mtx b, Mtx ab);
void PSMTXScale(Mtx m, float xS, float yS, float zS);
void PSMTXTrans(Mtx m, float xT, float yT, float zT);
// dst = a translation by (xT, yT, zT) applied after src.
void PSMTXTransApply(const Mtx src, Mtx dst, float xT, float yT, float zT);
// A rotation by rad radians about the axis 'x', 'y' or 'z' (either case); any other axis gives
// the identity.
void PSMTXRotRad(Mtx m, char axis, float rad);
// The inverse transpose of src's upper 3 x 3, translation zero (the normal matrix of src); 0 (and
// invX untouched) when src is singular, else 1.
u32 PSMTXInvXpose(const Mtx src, Mtx invX);

// Projections of the graphics processor: view-space points in front of the camera have z < 0;
// clip depth runs from -w at the near plane to 0 at the far plane.
void C_MTXOrtho(Mtx44 m, float t, float b, float l, float r, float n, float f);
// fovY in degrees; aspect is width / height.
void C_MTXPerspective(Mtx44 m, float fovY, float aspect, float n, float f);
// The projections of a texture from a light (3 x 4, for texture matrices): clip x and y scaled by
// scaleS, scaleT and moved by transS, transT so that the view maps to texture coordinates.
void C_MTXLightPerspective(Mtx m, float fovY, float aspect, float scaleS, float scaleT, float transS, float transT);
void C_MTXLightFrustum(Mtx m, float t, float b, float l, float r, float n, float scaleS, float scaleT, float transS,
                       float transT);
// The world-to-camera matrix of a camera at camPos looking at target, camUp pointing up; the
// camera looks down its -z axis.
void C_MTXLookAt(Mtx m, const Point3d *camPos, const Vec *camUp, const Point3d *target);
