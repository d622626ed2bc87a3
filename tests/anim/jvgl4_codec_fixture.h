#pragma once
// The animation library started for one test, with one image of codec records loaded: records
// are written with support/anim_codec_writer.h into one section and found by their offsets.
#include "anim/jvgl4_anim_fixture.h"
#include "anim/jvgl4_dynamic_loader.h"
#include "anim/jvgl4_memory_pool.h"
#include "support/anim_codec_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace animtest
{
class CodecTest : public AnimLibrary
{
  protected:
    void TearDown() override
    {
        delete mLoader;
        mLoader = nullptr;
        AnimLibrary::TearDown();
        mImage.reset();
    }

    // Loads what was written; records are then found by their section offsets.
    void Load(testsupport::Elf32Writer &w, int section)
    {
        testsupport::Elf32Writer::Layout layout;
        mImage = std::make_unique<testsupport::ElfImage>(w.Build(&layout));
        mBase = layout.offset[section];
        mLoader = JVGL4::DynamicLoader::Load(mImage->Data(), mImage->Size(), nullptr);
        ASSERT_NE(mLoader, nullptr);
    }
    JVGL4Anim::AnimMemoryMap *Record(uint32_t offset)
    {
        return reinterpret_cast<JVGL4Anim::AnimMemoryMap *>(mImage->Data() + mBase + offset);
    }
    JVGL4Anim::FnAnim *Make(uint32_t offset) { return JVGL4Anim::MemoryPoolManager::NewFnAnim(Record(offset)); }

    std::unique_ptr<testsupport::ElfImage> mImage;
    JVGL4::DynamicLoader *mLoader = nullptr;
    uint32_t mBase = 0;
};

inline JVGL4Anim::BoneMask MaskOf(std::initializer_list<int> bones)
{
    JVGL4Anim::BoneMask m{};
    for (int b : bones)
        m.Set(b);
    return m;
}
} // namespace animtest
