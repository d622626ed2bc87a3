#pragma once
// JVGL4Anim::RecordCheck: the checks a data channel makes of its bank record before it reads it.
// Records are data from disc: every count, offset and pointer of a record must lead to bytes of
// the loaded image that holds the record, and every output word must lie in a pose buffer. A
// record that fails is refused when an evaluator is bound to it (creation then gives null); the
// first fault is reported on the debug channel with the record's type and byte offset in its
// image, and kept as the last record error. Main thread only.
#include "anim/jvgl4_fn_anim.h"

#include <cstddef>

namespace JVGL4Anim
{
// A pose buffer holds at most the 256 bones a BoneMask can select: records are checked to write
// only inside one of that size.
constexpr int kMaxPoseBones = 256;
constexpr unsigned int kMaxPoseFloats = kMaxPoseBones * PoseBufferLengthPerBone;

struct RecordError
{
    const char *what = nullptr; // null: no record refused since the last clear
    int type = -1;
    unsigned int offset = 0; // of the fault, in bytes from the image's start
};

class RecordCheck
{
  public:
    // Finds the image that holds the record; a record outside every loaded image, too short for
    // `headerBytes` or not 4-byte aligned fails at once.
    RecordCheck(const AnimMemoryMap *record, size_t headerBytes);

    bool Ok() const { return mOk; }
    // [p, p + bytes) lies in the record's image (null fails unless bytes is 0).
    bool Holds(const void *p, size_t bytes, const char *what);
    // The same question without a fault when the answer is no.
    bool Within(const void *p, size_t bytes) const;
    // The bytes from the record's start to `offset` + `bytes` lie in the image.
    bool HoldsFromRecord(size_t offset, size_t bytes, const char *what);
    // Output words [index, index + count) of a pose buffer.
    bool Output(unsigned int index, unsigned int count, const void *at);
    bool Require(bool condition, const char *what, const void *at);
    bool Fail(const char *what, const void *at);

    const unsigned char *Base() const { return mBase; }

  private:
    const unsigned char *mBase;
    const unsigned char *mImageBegin;
    const unsigned char *mImageEnd;
    int mType;
    bool mOk;
};

const RecordError &LastRecordError();
void ClearRecordError();
} // namespace JVGL4Anim
