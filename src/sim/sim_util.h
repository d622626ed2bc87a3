#pragma once
// Small simulation maths: an orientation from a forward direction, and a car's inertia.
#include "base/umath.h"

// Rows x, y, z (fourth components 0) and (0, 0, 0, 1): z along forward, x = up x z, y = z x x.
// A null up means (0, 1, 0).
void Util_GenerateMatrix(UMath::Matrix4 &out, const UMath::Vector3 &forward, const UMath::Vector3 *up);
// Diagonal inertia of a solid box of the given mass (kg) and half-dimensions (m), in kg m^2,
// multiplied component by component by scale.
UMath::Vector3 Util_GenerateCarTensor(float mass, float halfWidth, float halfHeight, float halfLength,
                                      const UMath::Vector3 &scale);
