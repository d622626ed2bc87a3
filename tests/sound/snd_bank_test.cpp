// Sample banks: the timbre parser, the format check, adding (at once and asynchronously from
// memory and from a file) and removing banks.
#include "host/ar.h"
#include "snd_file_fixture.h"
#include "snd_fixture.h"
#include "sound/snd_aram.h"
#include "sound/snd_bank.h"
#include "sound/snd_bank_async.h"
#include "sound/snd_be.h"
#include "sound/snd_voice.h"
#include "support/bank_writer.h"

#include <cstring>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

namespace
{
using sndtest::SoundTest;
using testsupport::BankWriter;
using testsupport::SndPatch;
using testsupport::SndSample;
using testsupport::SndTimbre;

// Values stay between -15000 and 14999 and so fit 16 bits. With step 37 the ramp wraps at i = 811,
// where 30007 % 30000 - 15000 gives -14993.
std::vector<int16_t> Ramp(int n, int step = 37)
{
    std::vector<int16_t> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        s[static_cast<size_t>(i)] = static_cast<int16_t>((i * step) % 30000 - 15000);
    return s;
}

// A bank of one patch playing one mono PCM sample of frames frames.
BankWriter OneSampleBank(int frames, bool adpcm = false)
{
    BankWriter w;
    SndSample s;
    s.channels.push_back(Ramp(frames));
    s.adpcm = adpcm;
    int i = w.AddSample(s);
    SndPatch p;
    p.timbres.push_back(SndTimbre().Sample(i));
    w.AddPatch(p);
    return w;
}

class SndBank : public SoundTest
{
  protected:
    void TearDown() override
    {
        // The library reads banks in place, so it has to shut down before their storage is
        // released.
        SoundTest::TearDown();
        mBanks.clear();
    }
    // Keeps the bytes alive (banks are used in place) in 32-byte aligned storage.
    BANKVER5 *Keep(const std::vector<uint8_t> &bytes)
    {
        // Dividing by 8 drops a partial last word; the 2 extra words cover it and leave room to
        // spare. For example, 20 bytes get 4 words, or 32 bytes.
        mBanks.emplace_back(bytes.size() / 8 + 2);
        memcpy(mBanks.back().data(), bytes.data(), bytes.size());
        return reinterpret_cast<BANKVER5 *>(mBanks.back().data());
    }
    static bool AramHolds(uint32_t addr, const uint8_t *bytes, size_t n)
    {
        return memcmp(HostARAMData() + addr, bytes, n) == 0;
    }
    // A deque doesn't move its elements when it grows at the end, so pointers returned by earlier
    // Keep calls stay valid.
    std::deque<std::vector<uint64_t>> mBanks;
};

// ---- parsing ----

TEST(SndBankParse, TimbreWithoutTagsGetsEveryDefault)
{
    const uint8_t tags[] = {0xFF};
    const void *stream = tags;
    SNDIPATCHHEADER h;
    // A lone 0xFF ends the whole stream, and false tells the caller that no further timbre
    // follows.
    EXPECT_FALSE(SNDI_parsetimbre(&stream, &h));
    EXPECT_EQ(h.basekey, 60);
    EXPECT_EQ(h.velmin, 0);
    EXPECT_EQ(h.velmax, 127);
    EXPECT_EQ(h.keymin, 0);
    EXPECT_EQ(h.keymax, 127);
    EXPECT_EQ(h.numchan, 1);
    EXPECT_EQ(h.samplerate, 24000);
    EXPECT_EQ(h.rendermode, 512);
    EXPECT_EQ(h.samplerep, 7);
    EXPECT_EQ(h.releaseenvelope, -1);
    EXPECT_EQ(h.numenvelopes, 1);
    EXPECT_EQ(h.pan, 64);
    EXPECT_EQ(h.vol, 127);
    EXPECT_EQ(h.initialenvvol, 127);
    EXPECT_EQ(h.panmult, 1);
    EXPECT_EQ(h.platformver, 2);
    EXPECT_EQ(h.sustainstart, -1);
    EXPECT_EQ(h.sustainend, -1);
    EXPECT_EQ(h.penvelope, &snddefaultenvelope);
    EXPECT_EQ(h.pvoltable, nullptr);
    EXPECT_EQ(h.ptimbre, tags);
}

TEST(SndBankParse, TagSizesValuesAndTimbreBoundaries)
{
    testsupport::BeWriter w;
    // A filler, a 3-byte frame count 0x800000, a skipped tag 50, a user-data item with the
    // 4-byte size form, then the end of this timbre; the next one sets key 72.
    w.U8(252).U8(133).U8(3).U24(0x800000).U8(50).U8(2).U16(0x1234);
    // The byte 255 has two meanings by position: after a tag it announces a 4-byte size, while in
    // place of a tag it ends the stream. 254 ends just one timbre.
    w.U8(20).U8(255).U32(3).U8(9).U8(8).U8(7).U8(253).U8(254);
    w.U8(7).U8(1).U8(72).U8(255);
    const uint8_t *start = w.Data().data();
    const void *stream = start;
    SNDIPATCHHEADER h;
    ASSERT_EQ(SNDBANKI_parsetimbre(&stream, &h, start + w.Size()), 1);
    // Values are sign-extended from their stored width: 0x800000 in 3 bytes has its top bit set
    // and becomes -8388608.
    EXPECT_EQ(h.totalframes, -8388608);
    EXPECT_EQ(h.basekey, 60);
    ASSERT_EQ(h.numuserdata, 1);
    EXPECT_EQ(h.userdatasize[0], 3);
    EXPECT_EQ(static_cast<const uint8_t *>(h.puserdata[0])[0], 9);
    // The first call left stream at the next timbre, so the same variable is passed on. The header
    // is filled afresh, and 0 reports that this was the last timbre.
    ASSERT_EQ(SNDBANKI_parsetimbre(&stream, &h, start + w.Size()), 0);
    EXPECT_EQ(h.basekey, 72);
    // Cut one byte short of the end marker, the same stream runs past its end.
    stream = start;
    // Ten bytes hold the filler (1), the frame count item (5) and the tag 50 item (4), so the
    // parser reaches the limit without meeting an end marker.
    EXPECT_EQ(SNDBANKI_parsetimbre(&stream, &h, start + 10), SNDERR_INVDATAFORMAT);
}

TEST(SndBankParse, PatchLookup)
{
    BankWriter w;
    w.AddPatch(SndPatch{});
    w.AddPatch(SndPatch{}, false);
    w.numpatches = 3;
    std::vector<uint8_t> b = w.Bytes();
    auto *bank = reinterpret_cast<const BANKVER5 *>(b.data());
    // Table entry k sits at byte 20 + 4k and stores the distance from itself to its patch. A
    // stored 0 would point at the entry itself, which leaves 0 free to mean that there is no
    // patch.
    EXPECT_EQ(SNDBANKI_getppatch(bank, 0), reinterpret_cast<const TAGGEDPATCH *>(b.data() + w.PatchAt(0)));
    EXPECT_EQ(SNDBANKI_getppatch(bank, 1), nullptr); // offset 0
    EXPECT_EQ(SNDBANKI_getppatch(bank, 3), nullptr); // at numpatches
    EXPECT_EQ(SNDBANKI_getppatch(bank, -1), nullptr);
}

// ---- the check ----

TEST_F(SndBank, BadBanksAreRefusedAndNothingIsDownloaded)
{
    Start();
    // A case can change the bank in two places: build edits the writer before the bytes are made,
    // and damage edits the finished bytes for faults the writer wouldn't produce by itself. Either
    // may be null.
    struct Case
    {
        const char *what;
        std::function<void(BankWriter &)> build;
        std::function<void(std::vector<uint8_t> &, const BankWriter &)> damage;
    } cases[] = {
        {"patch offset past the end", nullptr,
         [](std::vector<uint8_t> &b, const BankWriter &w) { Snd::BeWrite32(&b[20], w.HeaderSize()); }},
        {"more than 512 patches", nullptr,
         [](std::vector<uint8_t> &b, const BankWriter &) { Snd::BeWrite16(&b[6], 513); }},
        {"header smaller than its table", nullptr,
         [](std::vector<uint8_t> &b, const BankWriter &) { Snd::BeWrite32(&b[8], 22); }},
        {"tag stream past the header", nullptr,
         [](std::vector<uint8_t> &b, const BankWriter &w) { Snd::BeWrite32(&b[8], w.PatchAt(0) + 12); }},
        {"samples past the sample data", [](BankWriter &w) { w.samples[0].channels[0].resize(4000); },
         [](std::vector<uint8_t> &b, const BankWriter &) { Snd::BeWrite32(&b[12], 2000); }},
        {"seven channels", [](BankWriter &w) { w.patches[0].timbres[0].Int(130, 7); }, nullptr},
        {"volume table outside the header", [](BankWriter &w) { w.patches[0].timbres[0].Int(18, 0x100000, 4); },
         nullptr},
        {"short codebook",
         [](BankWriter &w) {
             w.patches[0].timbres[0].Bytes(143, {1, 2, 3});
         },
         nullptr},
        {"loop end past the frames", [](BankWriter &w) { w.patches[0].timbres[0].Int(134, 0, 4).Int(135, 5000, 4); },
         nullptr},
        // Resolving writes each timbre's address into its own tag: a stream two patches share would
        // be rewritten under the other one after the check.
        {"two patches on one tag stream", [](BankWriter &w) { w.AddPatch(w.patches[0]); },
         [](std::vector<uint8_t> &b, const BankWriter &w) { Snd::BeWrite32(&b[24], w.PatchAt(0) - 24); }},
        {"a patch inside another's tag stream",
         [](BankWriter &w)
         {
             // Patch 0 needs a second timbre so that the other patch has somewhere inside its
             // stream to begin. Passing an element of the vector to its own push_back is allowed,
             // even when the vector reallocates.
             w.patches[0].timbres.push_back(w.patches[0].timbres[0]);
             w.AddPatch(SndPatch{});
         },
         [](std::vector<uint8_t> &b, const BankWriter &w)
         {
             // Patch 1 starts so that its tags are patch 0's second timbre, address tag and all.
             const void *stream = b.data() + w.PatchAt(0) + 4;
             SNDIPATCHHEADER h;
             // A result of 1 confirms that another timbre follows, so stream now points at the
             // second one.
             ASSERT_EQ(SNDBANKI_parsetimbre(&stream, &h, b.data() + w.HeaderSize()), 1);
             const auto second = static_cast<uint32_t>(static_cast<const uint8_t *>(stream) - b.data());
             // Tags begin 4 bytes into a patch, and the offset counts from the table entry at byte
             // 24. If the second timbre were at byte 100, patch 1 would start at 96 and the entry
             // would hold 72.
             Snd::BeWrite32(&b[24], second - 4 - 24);
         }},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        BankWriter w = OneSampleBank(1000);
        if (c.build)
            c.build(w);
        std::vector<uint8_t> b = w.Bytes();
        if (c.damage)
            c.damage(b, w);
        // The DMA counter and the largest free run are noted before the call. Both must be
        // unchanged afterwards, which shows that the check runs before a transfer is issued and
        // that no auxiliary RAM stays taken.
        int32_t issued = snddrvdma.dmaissued;
        uint32_t freeAddr = 0;
        int largest = SNDARAM_largestfree(&freeAddr);
        int h = -1;
        EXPECT_EQ(SNDbankadd(&h, Keep(b)), SNDERR_INVDATAFORMAT);
        EXPECT_EQ(h, -1);
        EXPECT_EQ(snddrvdma.dmaissued, issued);
        uint32_t after = 0;
        EXPECT_EQ(SNDARAM_largestfree(&after), largest);
        // SNDBANKI_alloc finds a free entry without claiming it, which is why each pass can expect
        // 0 again.
        EXPECT_EQ(SNDBANKI_alloc(), 0);
    }
}

// ---- adding and removing ----

TEST_F(SndBank, AddDownloadsIn4096BytePiecesAndResolvesAddresses)
{
    Start();
    BankWriter w = OneSampleBank(5000);
    std::vector<uint8_t> b = w.Bytes();
    BANKVER5 *bank = Keep(b);
    uint32_t spu = SNDBANKI_spusize(bank);
    // 5000 frames of 16-bit PCM are 10000 bytes, rounded up to 313 blocks of 32 bytes, or 10016.
    ASSERT_EQ(spu, 10016u);
    int32_t issued = snddrvdma.dmaissued;
    int h = -1;
    // The positive result only reports success; the handle comes back through the first argument.
    ASSERT_EQ(SNDbankadd(&h, bank), 7);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(snddrvdma.dmaissued - issued, 3); // 4096, 4096, 1824
    uint32_t ram = sndgs.banklist[h].pspuram;
    ASSERT_NE(ram, 0u);
    EXPECT_TRUE(AramHolds(ram, b.data() + w.HeaderSize(), spu));
    // The timbre's address tag now holds the sample's address in auxiliary RAM.
    const TAGGEDPATCH *patch = SNDBANKI_getppatch(bank, 0);
    // The tag stream starts behind the first 4 bytes of the patch.
    const void *stream = patch->bytes + 4;
    SNDIPATCHHEADER hdr;
    SNDI_parsetimbre(&stream, &hdr);
    // The only sample lies at the start of the sample data, so its address equals the start of the
    // bank's block.
    EXPECT_EQ(SNDBANKI_timbreaddress(&hdr, h), ram);
    EXPECT_EQ(sndgs.banklist[h].locked, 0);
    EXPECT_EQ(SNDbankheadersize(h), static_cast<int>(w.HeaderSize()));
    EXPECT_EQ(SNDbankremove(h), 0);
    EXPECT_EQ(sndgs.banklist[h].phdr, nullptr);
    // Removal cleared phdr, so the handle no longer names a bank and a second removal is refused.
    EXPECT_EQ(SNDbankremove(h), SNDERR_INVPARAM);
}

TEST_F(SndBank, AddWithAuxiliaryRamShortFailsAndFreesTheEntry)
{
    Start();
    uint32_t addr = 0;
    int largest = SNDARAM_largestfree(&addr);
    // Taking all but 4096 bytes of the largest run leaves too little for the 10016 bytes this bank
    // needs.
    uint32_t hog = SNDPLATFORM_memalloc(0, largest - 4096);
    ASSERT_NE(hog, 0u);
    BankWriter w = OneSampleBank(5000);
    int h = -1;
    EXPECT_EQ(SNDbankadd(&h, Keep(w.Bytes())), SNDERR_MEM);
    EXPECT_EQ(SNDBANKI_valid(h), SNDERR_INVPARAM);
    // Unlike a format error, this failure comes after the handle was written. The entry it names
    // must be free again, so the next search finds the same one.
    EXPECT_EQ(SNDBANKI_alloc(), h);
    SNDPLATFORM_memfree(0, hog);
}

TEST_F(SndBank, RemoveAllOnAnEmptyTableAndRemovalReportsUserData)
{
    Start();
    EXPECT_EQ(SNDbankremove(-1), 0);
    // The callback lambda has no captures and can reach the list only because it is static. It
    // also outlives one run of the test, hence the clear.
    static std::vector<int> types;
    types.clear();
    sndgs.userdataclient[0] = [](SNDUSERDATACBINFO *info) { types.push_back(info->type); };
    sndgs.numuserdataclients = 1;
    BankWriter w;
    SndPatch p;
    p.timbres.push_back(SndTimbre().Bytes(20, {1, 2}).Int(133, 1, 4).Int(140, 4, 2));
    w.AddPatch(p);
    int h = -1;
    ASSERT_EQ(SNDbankadd(&h, Keep(w.Bytes())), 8);
    // The header part moved elsewhere still plays: patch offsets are relative.
    std::vector<uint64_t> copy(SNDbankheadersize(h) / 8 + 1);
    // The bank now uses the copy as its header, so copy has to stay alive until the removal below.
    ASSERT_EQ(SNDbankheadercopy(copy.data(), h), 0);
    EXPECT_EQ(sndgs.banklist[h].phdr, reinterpret_cast<BANKVER5 *>(copy.data()));
    SNDPLAYOPTS po;
    SNDplaysetdef(&po);
    // The play call is made inside the library's critical section, which also covers the check of
    // its result.
    SNDSYS_entercritical();
    EXPECT_GE(SNDBANK_play(h, 0, &po), 0);
    SNDSYS_leavecritical();
    EXPECT_EQ(SNDbankremove(-1), 0);
    // One event of each type, in this order: moving the header must not report the user data as
    // loaded again.
    EXPECT_EQ(types, (std::vector<int>{SNDUSERDATA_LOADED, SNDUSERDATA_PLAYED, SNDUSERDATA_REMOVED}));
    EXPECT_EQ(SNDBANKI_valid(h), SNDERR_INVPARAM);
    // Removing a bank also ends the voices that play from it, so no channel may stay active.
    for (int v = 0; v < sndgs.voicestotal; ++v)
        EXPECT_EQ(sndgs.chan[v].status, 0) << v;
}

TEST_F(SndBank, AsyncLoadsWithAFullTableFail)
{
    Start();
    BankWriter w;
    SndPatch p;
    p.timbres.push_back(SndTimbre().Int(133, 1, 4).Int(140, 4, 2));
    w.AddPatch(p);
    std::vector<uint8_t> b = w.Bytes();
    for (int i = 0; i < sndgs.sso.set.maxbanks; ++i)
    {
        int h;
        // Each entry gets its own copy of the bytes, because adding a bank can rewrite tags in
        // place.
        ASSERT_EQ(SNDbankadd(&h, Keep(b)), 8);
    }
    int h = -1;
    EXPECT_EQ(SNDBANK_asyncloadmem(&h, Keep(b)), SNDERR_NOVOICEORMEM);
    // A load buffer is 460 bytes of fixed overhead plus four read buffers, here of 1024 bytes
    // each.
    std::vector<uint64_t> loadbuf((460 + 4 * 1024) / 8 + 1);
    EXPECT_EQ(SNDBANK_asyncload("mem:none", 0, loadbuf.data(), static_cast<int>(loadbuf.size() * 8),
                                [](int) -> void * { return nullptr; }),
              SNDERR_NOVOICEORMEM);
    // A refused load must leave no state behind, or the library would look busy with a load that
    // never began.
    EXPECT_EQ(sndbas.pi, nullptr);
}

TEST_F(SndBank, AsyncMemoryLoadAdvances65536BytesPerTick)
{
    Start();
    BankWriter w = OneSampleBank(100000);
    std::vector<uint8_t> b = w.Bytes();
    BANKVER5 *bank = Keep(b);
    ASSERT_EQ(SNDBANKI_spusize(bank), 200000u);
    int h = -1;
    ASSERT_EQ(SNDBANK_asyncloadmem(&h, bank), 7);
    // The handle is given out at once, but the bank counts as in use until the last piece has
    // arrived.
    EXPECT_EQ(SNDBANKI_valid(h), SNDERR_INUSE);
    std::vector<int> progress;
    // The limit of 8 ticks keeps a stuck load from hanging the test; the expected run takes 5.
    for (int tick = 0; tick < 8 && !SNDBANK_asyncloadmemdone(); ++tick)
    {
        AXHostPumpFrames(2);
        progress.push_back(sndbams.spudownloaded);
    }
    // Three full steps reach 196608 and the fourth brings the last 3392 bytes. The fifth moves
    // nothing and only completes the load.
    EXPECT_EQ(progress, (std::vector<int>{65536, 131072, 196608, 200000, 200000}));
    EXPECT_TRUE(SNDBANK_asyncloadmemdone());
    EXPECT_EQ(SNDBANKI_valid(h), 0);
    EXPECT_TRUE(AramHolds(sndgs.banklist[h].pspuram, b.data() + w.HeaderSize(), 200000));
}

// ---- from a file ----

class SndBankFile : public sndtest::SoundFileTest
{
  protected:
    int Load(const char *name, int loadbufsize)
    {
        // The buffer is built from 64-bit words for alignment, with one extra for a partial word;
        // the load is still told the exact byte size.
        mLoadBuf.assign(static_cast<size_t>(loadbufsize) / 8 + 1, 0);
        int h = SNDBANK_asyncload(name, 0, mLoadBuf.data(), loadbufsize,
                                  [](int n) -> void *
                                  {
                                      // Header storage is kept in a static member because this
                                      // callback can't capture the fixture.
                                      sHeaders.emplace_back(static_cast<size_t>(n) / 8 + 1);
                                      return sHeaders.back().data();
                                  });
        // The loop ends on success as well as on an error, since both make SNDBANK_asyncdone
        // nonzero. A negative handle means that no load started, so there is nothing to step.
        for (int i = 0; i < 4000 && h >= 0 && SNDBANK_asyncdone() == 0; ++i)
            Step();
        return h;
    }
    void TearDown() override
    {
        // A load still running uses mLoadBuf, so it gets up to 400 steps to finish before the
        // fixture goes away.
        for (int i = 0; i < 400 && sndbas.pi != nullptr; ++i)
            Step();
        SoundFileTest::TearDown();
    }
    std::vector<uint64_t> mLoadBuf;
    static std::deque<std::vector<uint64_t>> sHeaders;
};
std::deque<std::vector<uint64_t>> SndBankFile::sHeaders;

TEST_F(SndBankFile, LoadThroughFullSizeBuffersWithAHeaderSplitAcrossThem)
{
    // Each read buffer is a quarter of what remains after 460 bytes, up to a limit of 0x6000; the
    // larger size on the next line gains nothing.
    EXPECT_EQ(SNDBANKI_asyncbufsize(460 + 4 * 0x6000), 0x6000);
    EXPECT_EQ(SNDBANKI_asyncbufsize(460 + 4 * 0x8000), 0x6000);
    BankWriter w = OneSampleBank(70000, true);
    // A large user-data item makes the header longer than one read buffer.
    w.patches[0].timbres[0].Bytes(20, std::vector<uint8_t>(0x7000, 0x5A));
    std::vector<uint8_t> b = w.Bytes();
    // Guards the purpose of the test: with a shorter header the load would pass without a header
    // crossing two buffers.
    ASSERT_GT(w.HeaderSize(), 0x6000u);
    mem.Put("bank.bin", b);
    int h = Load("mem:bank.bin", 460 + 4 * 0x6000);
    ASSERT_GE(h, 0);
    ASSERT_EQ(SNDBANK_asyncdone(), 1);
    ASSERT_EQ(SNDBANKI_valid(h), 0);
    const BANKLIST &e = sndgs.banklist[h];
    uint32_t spu = SNDBANKI_spusize(e.phdr);
    // The patch offset is relative and survives loading unchanged. The whole header isn't
    // compared, because address tags are rewritten when the bank is resolved.
    EXPECT_EQ(memcmp(reinterpret_cast<const uint8_t *>(e.phdr) + 20, b.data() + 20, 4), 0);
    EXPECT_EQ(memcmp(HostARAMData() + e.pspuram, b.data() + w.HeaderSize(), spu), 0);
    SNDSAMPLEFORMAT sf;
    SNDSAMPLEATTR sa;
    SNDSAMPLEDESC sd;
    ASSERT_EQ(SNDBANK_patchinfo(h, 0, &sf, &sa, &sd), 0);
    EXPECT_EQ(sd.totalframes, 70000);
    // The ADPCM bank reports 18 here, where a timbre without a format tag would report the default
    // of 7.
    EXPECT_EQ(sf.samplerep, 18);
    EXPECT_EQ(SNDbankremove(h), 0);
}

TEST_F(SndBankFile, MissingFileAndBadBankEndWithErrors)
{
    // A missing file may be reported by the call itself or later through SNDBANK_asyncdone, and
    // both are accepted.
    int h = Load("mem:missing.bin", 460 + 4 * 1024);
    if (h >= 0)
        EXPECT_EQ(SNDBANK_asyncdone(), SNDERR_FILE);
    else
        EXPECT_EQ(h, SNDERR_FILE);
    BankWriter w = OneSampleBank(3000);
    std::vector<uint8_t> b = w.Bytes();
    Snd::BeWrite32(&b[20], 0x7FFFFF00);
    mem.Put("bad.bin", b);
    uint32_t addr = 0;
    int largest = SNDARAM_largestfree(&addr);
    h = Load("mem:bad.bin", 460 + 4 * 1024);
    // The header can be checked only once it has been read, so the load starts normally and the
    // format error arrives through SNDBANK_asyncdone.
    ASSERT_GE(h, 0);
    EXPECT_EQ(SNDBANK_asyncdone(), SNDERR_INVDATAFORMAT);
    EXPECT_EQ(SNDBANKI_valid(h), SNDERR_INVPARAM);
    // The failed load must also give back any auxiliary RAM it took, as a refused SNDbankadd does.
    EXPECT_EQ(SNDARAM_largestfree(&addr), largest);
}
} // namespace
