/*
 * Tests a record against the loaded image that holds it before its fields are used. The
 * constructor finds the image and sets the limits; the other checks compare pointers, offsets and
 * output indices with them. The first fault clears mOk, and the record's type, the offset and the
 * reason go to the file-wide last error. After that Holds, HoldsFromRecord and Require answer
 * false at once, so the first reason is the one kept.
 */
#include "anim/jvgl4_record_check.h"

#include "anim/jvgl4_dynamic_loader.h"
#include "base/bprintf.h"

#include <cstdint>

namespace JVGL4Anim
{
namespace
{
// Outlives the RecordCheck that set it. A later record that passes does not clear it, so a caller
// that wants the outcome of one binding calls ClearRecordError first.
RecordError gLastRecordError;
} // namespace

RecordCheck::RecordCheck(const AnimMemoryMap *record, size_t headerBytes)
    : mBase(reinterpret_cast<const unsigned char *>(record)), mImageBegin(nullptr), mImageEnd(nullptr),
      mType(record != nullptr ? record->GetType() : -1), mOk(true)
{
    const JVGL4::DynamicLoader *image = record != nullptr ? JVGL4::DynamicLoader::FindImage(record) : nullptr;
    if (image == nullptr)
    {
        mOk = false;
        gLastRecordError = RecordError{"record lies in no loaded image", mType, 0};
        bReleasePrintf("JVGL4Anim: record of type %d refused: it lies in no loaded image\n", mType);
        return;
    }
    mImageBegin = image->ImageBegin();
    mImageEnd = mImageBegin + image->ImageLength();
    if (reinterpret_cast<uintptr_t>(mBase) % 4 != 0)
        Fail("record is not 4-byte aligned", mBase);
    else
        HoldsFromRecord(0, headerBytes, "record header runs past the image");
}

bool RecordCheck::Holds(const void *p, size_t bytes, const char *what)
{
    if (!mOk)
        return false;
    const auto *at = static_cast<const unsigned char *>(p);
    if (bytes == 0)
        return true;
    // Compares the size with the bytes left instead of forming at + bytes, which could wrap for a
    // huge count. With 16 bytes left, a request for 16 passes and one for 17 fails.
    if (at == nullptr || at < mImageBegin || at >= mImageEnd || bytes > static_cast<size_t>(mImageEnd - at))
        return Fail(what, at != nullptr && at >= mImageBegin && at < mImageEnd ? at : mBase);
    return true;
}

bool RecordCheck::Within(const void *p, size_t bytes) const
{
    const auto *at = static_cast<const unsigned char *>(p);
    return mImageBegin != nullptr && at >= mImageBegin && at < mImageEnd &&
           bytes <= static_cast<size_t>(mImageEnd - at);
}

bool RecordCheck::HoldsFromRecord(size_t offset, size_t bytes, const char *what)
{
    if (!mOk)
        return false;
    const size_t left = static_cast<size_t>(mImageEnd - mBase);
    if (offset > left || bytes > left - offset)
        return Fail(what, offset < left ? mBase + offset : mBase);
    return true;
}

bool RecordCheck::Output(unsigned int index, unsigned int count, const void *at)
{
    return Require(index <= kMaxPoseFloats && count <= kMaxPoseFloats - index, "output index lies past the pose buffer",
                   at);
}

// The caller has already evaluated the condition, so a condition that reads record data must stand
// behind the check of those bytes, after a short-circuit or an early return.
bool RecordCheck::Require(bool condition, const char *what, const void *at)
{
    if (!mOk)
        return false;
    return condition || Fail(what, at);
}

bool RecordCheck::Fail(const char *what, const void *at)
{
    if (!mOk)
        return false;
    mOk = false;
    const auto *p = static_cast<const unsigned char *>(at);
    const unsigned int offset =
        p != nullptr && p >= mImageBegin && p < mImageEnd ? static_cast<unsigned int>(p - mImageBegin) : 0;
    gLastRecordError = RecordError{what, mType, offset};
    bReleasePrintf("JVGL4Anim: record of type %d refused at image offset 0x%x: %s\n", mType, offset, what);
    return false;
}

const RecordError &LastRecordError()
{
    return gLastRecordError;
}

void ClearRecordError()
{
    gLastRecordError = RecordError{};
}
} // namespace JVGL4Anim
