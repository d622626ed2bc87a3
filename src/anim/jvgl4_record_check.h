#pragma once
// The check a bank's construction runs on each of its records before anything reads them: the
// record, every table it points to and (for a compound) every sub-record, to a nesting depth of
// kMaxCompoundDepth, lie inside the image, and counts, offsets and codes hold together for the
// record's evaluator. A record that fails is reported with its type and image offset and refuses
// its bank. Records without frames or keys pass: their evaluations give nothing. Records of
// types whose evaluators check themselves when bound pass here.
#include "anim/jvgl4_fn_anim.h"

namespace JVGL4
{
class DynamicLoader;
}

namespace JVGL4Anim
{
constexpr int kMaxCompoundDepth = 8;

bool RecordFitsImage(const AnimMemoryMap *record, const JVGL4::DynamicLoader &loader);
} // namespace JVGL4Anim
