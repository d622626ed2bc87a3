// Saves and loads through the card library's public interface on the host card, and the sweep
// that cuts one save at every point where it touches the card.
#include "host/card.h"
#include "profile/ternmc_gc_interface.h"
#include "profile/ternmc_iface.h"
#include "profile/ternmc_iface_impl.h"
#include "profile/ternmc_utilities.h"
#include "support/card_game_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ternmc_save_load_test
{
using namespace TernmcIface;
using testsupport::CardGameFixture;

// The sizes of the two parts of each save. In the save's user data they follow a 28-byte record,
// so the header part takes bytes 28 to 35 and the body starts at 36. PatchSaveLoadFile's offsets
// count on this layout.
constexpr uint32_t kSaveLoadHeaderSize = 8;
constexpr uint32_t kSaveLoadBodySize = 62653;
constexpr const char *kSaveLoadName = "KESTRUNE_PROFILE";

// A repeatable byte stream: the same size and seed give the same bytes, so expected data can be
// rebuilt instead of kept. Each byte is bits 16 to 23 of a linear congruential generator, and the
// + 1 gives seed 0 a nonzero start.
std::vector<unsigned char> SaveLoadPayload(uint32_t size, unsigned seed)
{
    std::vector<unsigned char> bytes(size);
    uint32_t x = seed * 2654435761u + 1;
    for (auto &b : bytes)
    {
        x = x * 1103515245u + 12345u;
        b = static_cast<unsigned char>(x >> 16);
    }
    return bytes;
}

struct SaveLoadParts
{
    std::vector<unsigned char> header, body;
};

// The body's seed is 100 above the header's, so seeds 10 and 20 use the streams 10, 110, 20 and
// 120. No part shares its stream with another, and a mixed-up load cannot compare equal by
// accident.
SaveLoadParts MakeSaveLoadParts(unsigned seed)
{
    return {SaveLoadPayload(kSaveLoadHeaderSize, seed), SaveLoadPayload(kSaveLoadBodySize, seed + 100)};
}

// The sizes here must agree with the buffers handed to Save, which takes the body as a bare
// pointer. A test that drops the header part must set mHeaderSize to 0 as well.
SaveInfo SaveLoadInfo()
{
    SaveInfo info;
    info.mHeaderSize = kSaveLoadHeaderSize;
    info.mBodySize = kSaveLoadBodySize;
    info.mContentName = u"Profile";
    info.mGcSaveInfo.mComment1 = "Kestrune";
    info.mGcSaveInfo.mComment1Size = 8;
    return info;
}

// The answers a player gives who always goes ahead and, after a failure, goes on without saving.
void AnswerLikeAPlayer(testsupport::ScriptedCardGame &game)
{
    game.AnswerAlways(25, CHOICE_OPTION2); // overwrite: yes
    game.AnswerAlways(24, CHOICE_OPTION2);
    game.AnswerAlways(26, CHOICE_OPTION1);
    game.AnswerAlways(30, CHOICE_OPTION1);
    for (int id : {14, 15, 17, 22, 28, 29, 32, 33, 36, 39})
        game.AnswerAlways(id, CHOICE_OPTION2); // continue
    game.AnswerAlways(16, CHOICE_OPTION3);     // continue without formatting
}

// Saves parts; the name of the callback that ended it.
std::string SaveParts(CardGameFixture &f, const SaveLoadParts &parts, const SaveInfo &info)
{
    // An empty header goes in as null, since data() of an empty vector may or may not be null.
    f.mc->Save(kSaveLoadName, parts.header.empty() ? nullptr : parts.header.data(), parts.body.data(), info,
               nullptr);
    // If neither callback comes within the limit, the result is a text that no callback uses, so
    // comparisons with "SaveDone" or "Failed" fail by themselves.
    if (!f.RunUntilEvent({"SaveDone", "Failed"}, 6000))
        return "no answer";
    return f.Last().what;
}

// Loads into exact-size buffers; the callback that ended it.
std::string LoadParts(CardGameFixture &f, SaveLoadParts &out)
{
    // Zeroing both buffers first keeps bytes of an earlier load from passing for the result of
    // this one.
    out.header.assign(kSaveLoadHeaderSize, 0);
    out.body.assign(kSaveLoadBodySize, 0);
    f.mc->Load(kSaveLoadName, out.header.data(), kSaveLoadHeaderSize, out.body.data(), kSaveLoadBodySize,
               u"Profile", nullptr, nullptr);
    if (!f.RunUntilEvent({"LoadDone", "Failed"}, 6000))
        return "no answer";
    return f.Last().what;
}

TEST(CardSaveLoad, ASaveLoadsBackTheSameBytesThroughThePublicInterface)
{
    CardGameFixture f;
    ASSERT_TRUE(f.Create());
    AnswerLikeAPlayer(f.game);
    const SaveLoadParts saved = MakeSaveLoadParts(1);
    ASSERT_EQ(SaveParts(f, saved, SaveLoadInfo()), "SaveDone");
    EXPECT_EQ(f.Last().name, kSaveLoadName);
    // A new save skips the overwrite question: ready, then the timed saving message.
    EXPECT_EQ(f.game.mShown, (std::vector<int>{26, 27}));
    // The messages are compared before this load, because the load may add its own to mShown.
    SaveLoadParts loaded;
    ASSERT_EQ(LoadParts(f, loaded), "LoadDone");
    EXPECT_EQ(loaded.header, saved.header);
    EXPECT_EQ(loaded.body, saved.body);
    EXPECT_EQ(f.game.mLoadReadyCalls, 0) << "caller buffers: LoadReady is never asked";

    // Without buffers the game is asked for them with the record's sizes.
    f.mc->Load(kSaveLoadName, nullptr, 0, nullptr, 0, u"Profile", nullptr, nullptr);
    ASSERT_TRUE(f.RunUntilEvent({"LoadDone", "Failed"}));
    EXPECT_EQ(f.Last().what, "LoadDone");
    EXPECT_EQ(f.game.mLoadReadyCalls, 1);
    EXPECT_EQ(f.game.mBodyBuffer, saved.body);
}

TEST(CardSaveLoad, ASaveAndALoadRunOnTheWorkerThreadAsWell)
{
    CardGameFixture f;
    // The false and true here replace the defaults that the other tests create the library with.
    // The steps after it repeat the plain round trip, so a difference in the result comes from the
    // way the library runs.
    ASSERT_TRUE(f.Create(false, true));
    AnswerLikeAPlayer(f.game);
    const SaveLoadParts saved = MakeSaveLoadParts(7);
    ASSERT_EQ(SaveParts(f, saved, SaveLoadInfo()), "SaveDone");
    SaveLoadParts loaded;
    ASSERT_EQ(LoadParts(f, loaded), "LoadDone");
    EXPECT_EQ(loaded.body, saved.body);
    EXPECT_EQ(loaded.header, saved.header);
    // Destroyed by hand rather than at the end of the scope, because the thread pointer can be
    // checked only after the shutdown.
    f.Destroy();
    EXPECT_EQ(Ternmc::gInterfaceThread, nullptr) << "the worker was joined";
}

TEST(CardSaveLoad, AnEmptyHeaderPartIsSignedZeroAndTheBodyFollowsTheRecord)
{
    CardGameFixture f;
    ASSERT_TRUE(f.Create());
    AnswerLikeAPlayer(f.game);
    // Both sides have to say that there is no header: the size in info, and the cleared vector
    // that SaveParts turns into a null pointer.
    SaveInfo info = SaveLoadInfo();
    info.mHeaderSize = 0;
    SaveLoadParts parts = MakeSaveLoadParts(2);
    parts.header.clear();
    ASSERT_EQ(SaveParts(f, parts, info), "SaveDone");
    // The record starts with its four-character version and holds the header part's CRC at bytes
    // 16 to 19. The CRC of zero bytes is 0, which is why four zeros are expected there.
    const unsigned char *record = f.mc->GetImpl()->mFileHeader;
    EXPECT_EQ(std::memcmp(record, "MC02", 4), 0);
    EXPECT_EQ(std::memcmp(record + 16, "\0\0\0\0", 4), 0) << "the header part's CRC";
    std::vector<unsigned char> body(kSaveLoadBodySize);
    f.mc->Load(kSaveLoadName, nullptr, 0, body.data(), kSaveLoadBodySize, u"Profile", nullptr, nullptr);
    ASSERT_TRUE(f.RunUntilEvent({"LoadDone", "Failed"}));
    EXPECT_EQ(f.Last().what, "LoadDone");
    EXPECT_EQ(body, parts.body);
}

// Changes the save's bytes on the card: offset counts from the start of the save's user data.
void PatchSaveLoadFile(int offset, unsigned char bitFlip, bool resignRecord)
{
    // The helper mounts the card on its own through the CARD calls, and closes and unmounts it at
    // the end so that the library can mount it for the load that follows. The return type is void
    // because the ASSERT macros need it.
    std::vector<unsigned char> work(CARD_WORKAREA_SIZE);
    ASSERT_EQ(CARDMount(0, work.data(), nullptr), CARD_RESULT_READY);
    CARDFileInfo file;
    ASSERT_EQ(CARDOpen(0, kSaveLoadName, &file), CARD_RESULT_READY);
    CARDStat stat;
    ASSERT_EQ(CARDGetStatus(0, file.fileNo, &stat), CARD_RESULT_READY);
    std::vector<unsigned char> bytes(size_t(file.length));
    ASSERT_EQ(CARDRead(&file, bytes.data(), file.length, 0), CARD_RESULT_READY);
    // The library header says where the user data starts: 16 bytes, then its IPL data.
    const uint32_t ipl = uint32_t(bytes[8]) << 24 | uint32_t(bytes[9]) << 16 | uint32_t(bytes[10]) << 8 | bytes[11];
    unsigned char *user = bytes.data() + 16 + ipl;
    user[offset] ^= bitFlip;
    // Signing again puts the CRC of the record's first 24 bytes, high byte first, into bytes 24 to
    // 27. The load then gets past the record's CRC and has to notice the changed field itself;
    // without it, a change inside the record shows up as a CRC mismatch.
    if (resignRecord)
    {
        const uint32_t crc = TernmcUtils::Crc32(user, 24);
        for (int i = 0; i < 4; ++i)
            user[24 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    }
    ASSERT_EQ(CARDWrite(&file, bytes.data(), file.length, 0), CARD_RESULT_READY);
    CARDClose(&file);
    CARDUnmount(0);
}

TEST(CardSaveLoad, ASaveWhoseRecordOrPartsDoNotMatchLoadsAsCorrupted)
{
    // Offsets below 28 hit the record, the others a part. Two of the flips traced: offset 1 turns
    // the C of "MC02" (0x43) into A (0x41), and offset 11 turns the header size 8 into 8 ^ 0x10 =
    // 24, more than the 8-byte buffer of LoadParts.
    const struct
    {
        const char *what;
        int offset;
        unsigned char flip;
        bool resign;
    } rows[] = {
        {"record size differs from the allocated length, CRCs good", 6, 0x01, true},
        {"flipped byte in the record", 13, 0x10, false},
        {"flipped version", 1, 0x02, true},
        {"flipped byte in the header part", 28 + 3, 0x80, false},
        {"flipped byte in the body", 28 + 8 + 40000, 0x04, false},
        {"header size larger than its buffer", 11, 0x10, true},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.what);
        // Each row makes its own fixture and its own save, so the damage of one row does not carry
        // over into the next.
        CardGameFixture f;
        ASSERT_TRUE(f.Create());
        AnswerLikeAPlayer(f.game);
        ASSERT_EQ(SaveParts(f, MakeSaveLoadParts(3), SaveLoadInfo()), "SaveDone");
        PatchSaveLoadFile(row.offset, row.flip, row.resign);
        // Drops the messages of the save, so that the list below holds those of the load alone.
        f.game.mShown.clear();
        SaveLoadParts loaded;
        EXPECT_EQ(LoadParts(f, loaded), "Failed");
        EXPECT_EQ(f.Last().result, RESULT_CANCELLED);
        EXPECT_EQ(f.Last().status, STATUS_ENTRY_CORRUPTED);
        EXPECT_EQ(f.game.mShown, (std::vector<int>{30, 31, 29})) << "the corrupt-file message";
    }
}

// --- No save lost ---

enum class SweepFault
{
    PowerCut,
    Pull,
    FullCard,
    DamagedBlock,
};

// What one run came to: the callbacks that ended the save and the load, and which payload the load
// brought back. Both flags stay false when the loaded bytes are neither save complete.
struct SweepOutcome
{
    std::string save;
    std::string load;
    bool first = false;
    bool second = false;
};

// Holds a card image with the first save on it and replays the second save over that image under a
// chosen fault. Each Run starts by writing the image back, so runs do not depend on each other or
// on their order.
class NoSaveLost
{
  public:
    NoSaveLost()
    {
        // The payload members have their initializers, so both are ready before this body runs.
        // The image is read only after Destroy, when the library has let go of the card.
        Reopen();
        AnswerLikeAPlayer(f.game);
        EXPECT_EQ(SaveParts(f, first, SaveLoadInfo()), "SaveDone");
        f.Destroy();
        image = f.ReadImage(0);
    }

    // Stands for switching the console off and on: the load afterwards goes through a newly
    // created library, not the one that was cut off. The answers are scripted once, in the
    // constructor, and have to last through this.
    void Reopen()
    {
        f.Destroy();
        CARDInit();
        EXPECT_TRUE(f.Create());
    }

    SweepOutcome Run(const HostCardFaults &faults)
    {
        f.WriteImage(0, image);
        Reopen();
        // Set after Reopen, so the fault is aimed at the save and not at restoring the image or
        // creating the library.
        HostCardSetFaults(0, faults);
        SweepOutcome out;
        out.save = SaveParts(f, second, SaveLoadInfo());
        // The counts are read before the load below, which would add card calls of its own.
        calls = HostCardCalls(0);
        writeEnds.assign(256, 0);
        writeEnds.resize(size_t(HostCardWritePoints(0, writeEnds.data(), 256)));
        // The load must run without the fault: it is there to show what the cut save left on the
        // card.
        HostCardSetFaults(0, HostCardFaults{});
        Reopen();
        SaveLoadParts loaded;
        out.load = LoadParts(f, loaded);
        // Both parts have to come from the same save, so an old header with a new body counts as
        // neither.
        out.first = loaded.header == first.header && loaded.body == first.body;
        out.second = loaded.header == second.header && loaded.body == second.body;
        return out;
    }

    CardGameFixture f;
    SaveLoadParts first = MakeSaveLoadParts(10);
    SaveLoadParts second = MakeSaveLoadParts(20);
    std::vector<unsigned char> image;
    int calls = 0;
    std::vector<s64> writeEnds;
};

// The rule for every fault: after a restart one complete save loads. A save that reported failure
// may leave either of the two, but one that reported success must have left the second.
void ExpectNoSaveLost(const SweepOutcome &out, const std::string &where)
{
    EXPECT_EQ(out.load, "LoadDone") << where << ": the card holds a complete save";
    EXPECT_TRUE(out.first || out.second) << where << ": the first or the second save, verified";
    if (out.save == "SaveDone")
        EXPECT_TRUE(out.second) << where << ": a save reported as done is the one on the card";
    EXPECT_NE(out.save, "no answer") << where;
}

TEST(CardNoSaveLost, EveryWritePointAndEveryCallOfASecondSaveLeavesOneCompleteSave)
{
    NoSaveLost sweep;
    // A clean second save, to learn its write points and its calls.
    const SweepOutcome clean = sweep.Run(HostCardFaults{});
    ASSERT_EQ(clean.save, "SaveDone");
    ASSERT_TRUE(clean.second);
    const std::vector<s64> ends = sweep.writeEnds;
    const int calls = sweep.calls;
    // Lower bounds that keep the sweep from passing with next to nothing to cut.
    ASSERT_GT(ends.size(), 4u);
    ASSERT_GT(calls, 10);

    int sawFirst = 0;
    int sawSecond = 0;
    // With write points at 8192 and 16384, the first gives cuts at 8192 and 12288. The last point
    // has no write after it, so its second cut lies one byte further on.
    for (size_t i = 0; i < ends.size(); ++i)
    {
        // Cut exactly after this write point, and in the middle of the write that follows it.
        for (s64 cut : {ends[i], ends[i] + (i + 1 < ends.size() ? (ends[i + 1] - ends[i]) / 2 : 1)})
        {
            HostCardFaults faults;
            faults.powerCutAfterByte = cut;
            const SweepOutcome out = sweep.Run(faults);
            ExpectNoSaveLost(out, "power cut after byte " + std::to_string(cut));
            sawFirst += out.first;
            sawSecond += out.second;
        }
    }
    // Calls are counted from 1, so the loop includes the last call of the clean save.
    for (int call = 1; call <= calls; ++call)
    {
        HostCardFaults faults;
        faults.pullAtCall = call;
        const SweepOutcome out = sweep.Run(faults);
        ExpectNoSaveLost(out, "card pulled at call " + std::to_string(call));
        sawFirst += out.first;
        sawSecond += out.second;
    }
    // Both saves must have turned up, which shows that the cuts fell on both sides of the moment
    // when the new copy takes over.
    EXPECT_GT(sawFirst, 0);
    EXPECT_GT(sawSecond, 0) << "cuts after the replace keep the new save";
}

TEST(CardNoSaveLost, AFullCardADamagedBlockOrAFailedCallKeepsACompleteSave)
{
    NoSaveLost sweep;
    HostCardFaults full;
    full.fullBlocks = true;
    SweepOutcome out = sweep.Run(full);
    EXPECT_EQ(out.save, "Failed");
    EXPECT_TRUE(out.first);
    ExpectNoSaveLost(out, "full card");
    int failedSaves = 0;
    // Damage in a block that the save does not write leaves it free to succeed, so either result
    // is allowed here. The count afterwards makes sure that some blocks did matter.
    for (int block = 0; block < 32; ++block)
    {
        HostCardFaults damaged;
        damaged.damagedBlock = block;
        out = sweep.Run(damaged);
        ExpectNoSaveLost(out, "damaged block " + std::to_string(block));
        if (out.save == "Failed")
        {
            ++failedSaves;
            EXPECT_TRUE(out.first) << "block " << block << ": a failed save leaves the first one";
        }
    }
    EXPECT_GT(failedSaves, 0) << "the new copy's blocks were hit";
    // One failing call anywhere in the save: a write that fails once leaves an incomplete copy,
    // which must never take the first save's place.
    const int calls = [&]
    {
        // A run without faults gives the number of calls. It starts from the stored image like the
        // others, so the damaged runs before it do not change the count.
        sweep.Run(HostCardFaults{});
        return sweep.calls;
    }();
    for (int call = 1; call <= calls; ++call)
    {
        HostCardFaults once;
        once.ioErrorAtCall = call;
        ExpectNoSaveLost(sweep.Run(once), "I/O error at call " + std::to_string(call));
    }
}
} // namespace ternmc_save_load_test
