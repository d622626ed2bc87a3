#pragma once
// The matrix helpers of the console SDK that the game calls: 4 x 4 matrices, row by row.

typedef float Mtx44[4][4];
typedef float (*Mtx44Ptr)[4];

void PSMTX44Identity(Mtx44 m);
// Writes the transpose of src to xPose; src and xPose may be the same matrix.
void PSMTX44Transpose(const Mtx44 src, Mtx44 xPose);
