#pragma once
// The checks the raw, phase, pose, event and compound channels make of their records when an
// evaluator is bound (anim/jvgl4_record_check.h): the record and every table it points to lie in
// its image, and its counts, offsets and codes hold together for its evaluator. A compound is
// checked with its nested compounds, at most kMaxCompoundDepth deep and kMaxCompoundEntries
// channel entries in all (a compound listing itself or a huge fan-out is refused); its other
// sub-records are checked when their evaluators are made. Records without frames or keys pass:
// their evaluations give nothing. Main thread only.
#include "anim/jvgl4_fn_anim.h"

namespace JVGL4Anim
{
constexpr int kMaxCompoundDepth = 8;
constexpr int kMaxCompoundEntries = 4096;

bool AcceptsRawPose(const AnimMemoryMap *record);
bool AcceptsRawLinear(const AnimMemoryMap *record);
bool AcceptsRawState(const AnimMemoryMap *record);
bool AcceptsRawEvents(const AnimMemoryMap *record);
bool AcceptsPlexoEvents(const AnimMemoryMap *record);
bool AcceptsPhase(const AnimMemoryMap *record);
bool AcceptsCompound(const AnimMemoryMap *record);
bool AcceptsPoseAnim(const AnimMemoryMap *record);
} // namespace JVGL4Anim
