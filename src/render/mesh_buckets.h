#pragma once
// Mesh submission by texture bucket: meshes queued per texture during a pass and drawn when the
// bucket list is flushed.
// TODO: the mesh-submission work completes this (the buckets, their slot pools and strip
// drawing); until then nothing is queued and a flush draws nothing.

inline void eFlushTextureBucketList() {}
// The slot pools of the mesh buckets.
inline void InitSlotPoolsEx() {}
