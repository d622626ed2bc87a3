/*
 * Holds the out-of-line parts of the evaluator base and of the attribute records. A static object
 * fills the two reserved dictionary entries during static initialisation. Attribute lookups read
 * the image's big-endian records in place, and deleted evaluators give their memory back through
 * the library's free hook.
 */
#include "anim/jvgl4_fn_anim.h"

#include "anim/jvgl4_alloc.h"

namespace JVGL4Anim
{
bool FnAnim::gReverseDeltaSumEnabled = true;
AttributeMetaData AttributeDictionary::sReserved[2];

namespace
{
// The library's start-up fills the reserved attribute entries (after they are constructed, in
// this file); the loader's pools and the scratch buffers start empty as static data.
struct StartUp
{
    StartUp() { AttributeDictionary::InitReserved(); }
} gStartUp;
} // namespace

void FnAnim::operator delete(void *p, size_t size)
{
    JVGL4Internal::JVGL4Free(p, static_cast<unsigned int>(size));
}

void AttributeDictionary::InitReserved()
{
    static const char kFps[] = "FPS";
    AttributeMetaData &invalid = sReserved[0];
    invalid.mName = nullptr;
    invalid.mPad.Set(0);
    invalid.mType.Set(static_cast<uint16_t>(AttributeMetaData::AT_INVALID));
    invalid.mSize.Set(0);
    invalid.mId.mId.Set(AttributeId::ID_INVALID);
    AttributeMetaData &fps = sReserved[1];
    fps.mName = kFps;
    fps.mPad.Set(0);
    fps.mType.Set(AttributeMetaData::AT_UNSIGNEDCHAR);
    fps.mSize.Set(1);
    fps.mId.mId.Set(AttributeId::ID_FPS);
}

// Binary search, so the records must stay sorted by ascending id; an empty block starts with high
// at -1 and gives null.
const Attribute *AttributeBlock::FindAttribute(unsigned short id) const
{
    int low = 0;
    int high = mNumAttributes.Get() - 1;
    const Attribute *records = Records();
    while (low <= high)
    {
        int mid = low + (high - low) / 2;
        unsigned short at = records[mid].mId.mId.Get();
        if (at == id)
            return &records[mid];
        if (at < id)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return nullptr;
}

// An absent id leaves data untouched, so the caller has to test the result before using it.
bool AttributeBlock::GetAttribute(unsigned short id, void *&data) const
{
    const Attribute *attribute = FindAttribute(id);
    if (attribute == nullptr)
        return false;
    data = attribute->mData;
    return true;
}
} // namespace JVGL4Anim
