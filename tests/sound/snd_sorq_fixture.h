#pragma once
// The sound library started over the memory file device, with the registry bound to the library
// lock and a class interface block ("SIREN", "ENGINE", a function "HORN" and a global "SPEED")
// published; module banks kept in 8-byte aligned game memory. Tick() pumps frames until the
// module update tick has run once. Everything is removed and reset after each test.
#include "snd_file_fixture.h"
#include "sound/plexo.h"
#include "sound/snd_be.h"
#include "sound/snd_sorq.h"
#include "support/abk_writer.h"
#include "support/plexo_writer.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <new>
#include <vector>

namespace sndtest
{
// Registry memory with a count of live blocks.
class SorqCore : public JV::Allocator::ICoreAllocator
{
  public:
    void *Alloc(unsigned int size, const char *, unsigned int) override
    {
        ++live;
        return ::operator new(size);
    }
    void *Alloc(unsigned int size, const char *name, unsigned int flags, unsigned int, unsigned int) override
    {
        return Alloc(size, name, flags);
    }
    void Free(void *p, unsigned int) override
    {
        --live;
        ::operator delete(p);
    }
    int live = 0;
};

const int16_t kSystemCrc = 0x1234;
const int16_t kSirenCrc = 0x0362, kEngineCrc = 0x0022, kHornCrc = 0x0011, kSpeedCrc = 0x0033;

class SorqTest : public SoundFileTest
{
  protected:
    void SetUp() override
    {
        SoundFileTest::SetUp();
        SNDSORQ_hostreset();
        ASSERT_EQ(Plexo::System::SetAllocator(&mCore), Plexo::RESULT_OK);
        ASSERT_EQ(Plexo::System::Init(), Plexo::RESULT_OK);
        Snd::System::VectorToPlexoMutex();
        testsupport::PlexoBlockWriter w;
        w.systemCrc = static_cast<uint16_t>(kSystemCrc);
        w.functions = {{"HORN", static_cast<uint16_t>(kHornCrc)}};
        w.classes = {{"SIREN", static_cast<uint16_t>(kSirenCrc)}, {"ENGINE", static_cast<uint16_t>(kEngineCrc)}};
        w.globals = {{"SPEED", static_cast<uint16_t>(kSpeedCrc), 77}};
        std::vector<uint8_t> b = w.Write();
        mBlockSize = static_cast<unsigned>(b.size());
        mBlock = new (std::align_val_t(16)) unsigned char[mBlockSize];
        memcpy(mBlock, b.data(), b.size());
        Plexo::BlockError error;
        ASSERT_EQ(Plexo::System::Subscribe(mBlock, mBlockSize, &error), Plexo::RESULT_OK) << error.mText;
        const Plexo::InterfaceId siren = {"SIREN", kSystemCrc, kSirenCrc};
        ASSERT_EQ(mSiren.Set(&siren), Plexo::RESULT_OK);
    }
    void TearDown() override
    {
        for (int i = 0; i < 400 && sndsorq.asyncloading; ++i)
            Step();
        for (Plexo::Class *c : mGame)
            c->Release();
        mGame.clear();
        SNDSORQI_restore();
        if (sndgs.installed)
            SNDSYS_restore();
        SNDSYS_hostreset();
        Plexo::System::Unsubscribe(mBlock);
        operator delete[](mBlock, std::align_val_t(16));
        EXPECT_EQ(Plexo::System::Shutdown(), Plexo::RESULT_OK);
        EXPECT_EQ(mCore.live, 0) << "the registry is left with nothing allocated";
        SNDSORQ_hostreset();
        SoundFileTest::TearDown();
        sBanks.clear();
    }

    // A copy of a bank in game memory, 8-byte aligned and exactly its size in whole words.
    static ModuleBank *Keep(const std::vector<uint8_t> &b)
    {
        sBanks.emplace_back((b.size() + 7) / 8);
        memcpy(sBanks.back().data(), b.data(), b.size());
        return reinterpret_cast<ModuleBank *>(sBanks.back().data());
    }
    static void *InPlace(ModuleBank *bank, int, int) { return bank; }
    static void *Elsewhere(ModuleBank *, int size, int)
    {
        sBanks.emplace_back(static_cast<size_t>(size) / 8 + 1);
        return sBanks.back().data();
    }
    static void *Heap(int size)
    {
        sBanks.emplace_back(static_cast<size_t>(size) / 8 + 1);
        return sBanks.back().data();
    }

    int Add(const std::vector<uint8_t> &b, void *(*alloc)(ModuleBank *, int, int) = Elsewhere)
    {
        return SNDSORQ_addmodulebank(Keep(b), nullptr, 0, alloc);
    }

    // A game instance of SIREN with up to four parameters.
    Plexo::Class *Create(std::vector<int32_t> params = {})
    {
        params.resize(4, 0);
        Plexo::Class *c = nullptr;
        EXPECT_EQ(Plexo::Class::CreateInstance(&mSiren, params.data(), &c), Plexo::RESULT_OK);
        if (c)
            mGame.push_back(c);
        return c;
    }
    void Release(Plexo::Class *c)
    {
        std::erase(mGame, c);
        c->Release();
    }

    // Pumps frames until the module tick ran once.
    void Tick()
    {
        int32_t t = Snd::gVariableTimerTick;
        for (int i = 0; i < 64 && Snd::gVariableTimerTick == t; ++i)
            AXHostPumpFrames(1);
    }

    static SNDSORQBANK *Bank(int handle) { return SNDSORQI_findbank(handle); }
    // The newest instance of a bank's module, or null.
    static MODULEINSTANCE *Newest(int handle, int module = 0)
    {
        SNDSORQBANK *b = Bank(handle);
        return b ? reinterpret_cast<MODULEINSTANCE *>(b->modules[module].moduleInstance.phead) : nullptr;
    }
    static int32_t Field(const MODULEINSTANCE *inst, uint32_t at)
    {
        return static_cast<int32_t>(Snd::BeRead32(inst->data + at));
    }

    testsupport::AbkModule SirenModule() { return testsupport::AbkMinimalModule("SIREN", kSystemCrc, kSirenCrc); }

    SorqCore mCore;
    unsigned char *mBlock = nullptr;
    unsigned mBlockSize = 0;
    Plexo::ClassHandle mSiren;
    std::vector<Plexo::Class *> mGame;
    static inline std::deque<std::vector<uint64_t>> sBanks;
};
} // namespace sndtest
