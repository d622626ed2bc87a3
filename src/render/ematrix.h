#pragma once
// The renderer's matrix helpers, plain host code. Matrices are bMatrix4 rows; vectors are rows
// multiplied from the left (v' = v * M). Outputs may alias inputs.
struct bMatrix4;
struct bVector3;
struct bVector4;

// dst = a * b as plain arrays: dst[i][j] = sum over k of a[i][k] * b[k][j].
void eMulMatrix(bMatrix4 *dst, const bMatrix4 *a, const bMatrix4 *b);
// dst = v * m over four components.
void eMulVector(bVector4 *dst, const bMatrix4 *m, const bVector4 *v);
// dst = v * m for a point (w taken as 1).
void eMulVector(bVector3 *dst, const bMatrix4 *m, const bVector3 *v);
// General inverse by Gauss-Jordan elimination with partial pivoting. A singular matrix leaves
// dst untouched and returns false.
bool eInvertMatrix(bMatrix4 *dst, const bMatrix4 *src);
// dst = src * R, R the rotation by angle (65536 units to a turn) about the axis: about X turns
// y towards z, about Y turns z towards x, about Z turns x towards y.
void eRotateX(bMatrix4 *dst, const bMatrix4 *src, unsigned short angle);
void eRotateY(bMatrix4 *dst, const bMatrix4 *src, unsigned short angle);
void eRotateZ(bMatrix4 *dst, const bMatrix4 *src, unsigned short angle);
