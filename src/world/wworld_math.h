#pragma once
// WWorldMath: geometry helpers of the world queries, in the ground plane (x-z) unless stated.
// Pure functions.
namespace UMath
{
struct Vector3;
struct Vector4;
} // namespace UMath

namespace WWorldMath
{
// The point of the infinite line through line[0] and line[1] nearest to point, in x-z: y is 0,
// w is interpolated with x and z. A line shorter than 0.001 m gives line[0].
void NearestPointLine2D(const UMath::Vector4 &point, const UMath::Vector4 *line, UMath::Vector4 &out);
// The same for three-component points: the line through start and end.
void NearestPointLine2D3(const UMath::Vector3 &point, const UMath::Vector3 &start, const UMath::Vector3 &end,
                         UMath::Vector3 &out);
} // namespace WWorldMath
