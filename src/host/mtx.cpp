#include "host/mtx.h"

void PSMTX44Identity(Mtx44 m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0f : 0.0f;
}

void PSMTX44Transpose(const Mtx44 src, Mtx44 xPose)
{
    Mtx44 t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t[c][r] = src[r][c];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            xPose[r][c] = t[r][c];
}
