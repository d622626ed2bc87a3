#pragma once
// WWorldMath: geometry helpers of the world queries, in the ground plane (x-z) unless stated.
// Pure functions.
namespace UMath
{
struct Vector3;
struct Vector4;
struct Matrix4;
} // namespace UMath

namespace WWorldMath
{
// The point of the infinite line through line[0] and line[1] nearest to point, in x-z: y is 0,
// w is interpolated with x and z. A line shorter than 0.001 m gives line[0].
void NearestPointLine2D(const UMath::Vector4 &point, const UMath::Vector4 *line, UMath::Vector4 &out);
// The same for three-component points: the line through start and end.
void NearestPointLine2D3(const UMath::Vector3 &point, const UMath::Vector3 &start, const UMath::Vector3 &end,
                         UMath::Vector3 &out);

// Height of the plane through p0 with normal n at p's x and z; p0.y when the plane is vertical.
float GetPlaneY(const UMath::Vector3 &n, const UMath::Vector3 &p0, const UMath::Vector3 &p);
// The space of the segment a-b: origin a, y axis pointing from b to a (rows 0 to 2 orthonormal, row 3
// = a). False when a and b differ by less than 0.0001 on every axis.
bool MakeSegSpaceMatrix(const UMath::Vector3 &a, const UMath::Vector3 &b, UMath::Matrix4 &m);
// Where segment a-b meets the plane through p with normal n: the point and its parameter t along
// the segment; true when 0 <= t <= 1, false also when the segment is parallel to the plane.
// Where segments a and b cross in x-z (ends count, with a slack of 0.0001 on the parameters'
// numerators); the point interpolated along a (w 1) when out is given. Parallel segments never cross.
bool SegmentIntersect(const UMath::Vector4 *a, const UMath::Vector4 *b, UMath::Vector4 *out);
// Where the segment (x1, z1)-(x2, z2) meets the circle: parameters t1 <= t2 on the segment's line;
// true when either lies in 0..1, or (t1 = t2 = 0) when both ends lie inside or the segment is a point.
bool IntersectCircle(float x1, float z1, float x2, float z2, float cx, float cz, float r, float &t1, float &t2);
bool IntersectSegPlane(const UMath::Vector4 &a, const UMath::Vector4 &b, const UMath::Vector3 &p,
                       const UMath::Vector3 &n, UMath::Vector4 &out, float &t);
} // namespace WWorldMath
