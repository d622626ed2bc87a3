/*
 * Checks the speech interface table on its own first, then drives real calls through it. In the
 * call tests a published block lets SetSpeechHandles bind the global handles, a Plexo call through
 * a bound handle carries the payload to the event database, and SPCH_Play turns the event into
 * sample requests. Those land in gRequests, where they are compared with the sample file the test
 * laid out. Blocks, banks and databases must be registered before the handles are resolved and
 * called, and their bytes must outlive the registration.
 */
#include "speech/speech_interfaces.h"

#include "attrib/attrib_key.h"
#include "sound/plexo.h"
#include "sound/spch.h"
#include "support/speech_data_writer.h"
#include "support/speech_heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using Speech::kSpeechInterfaces;

TEST(SpeechInterfaces, EveryInterfaceOnceWithTheSpeechSystemsCheckValue)
{
    // Sets drop repeats, so in a table of 139 rows two that shared a name or a handle would leave
    // the count short.
    std::set<std::string> names;
    std::set<const Plexo::FunctionHandle *> handles;
    for (const Speech::SpeechInterface &entry : kSpeechInterfaces)
    {
        EXPECT_EQ(entry.id->systemCrc, 0x5BA7) << entry.id->pString;
        EXPECT_GE(entry.id->interfaceCrc, 0) << entry.id->pString;
        names.insert(entry.id->pString);
        handles.insert(entry.fh);
    }
    EXPECT_EQ(names.size(), 139u);
    EXPECT_EQ(handles.size(), 139u);
    // The first and last rows pin the order of the table, which the counts above cannot see.
    EXPECT_STREQ(kSpeechInterfaces[0].id->pString, "Acknowledge");
    EXPECT_STREQ(kSpeechInterfaces[138].id->pString, "DispIntroRace");
    EXPECT_EQ(kSpeechInterfaces[0].fh, &Plexo::gAcknowledgeHandle);

    struct Fixed
    {
        const Plexo::InterfaceId &id;
        // Signed 16 bits reach 0x7FFF; the largest value below, 0x6378, fits, in keeping with the
        // check above that none is negative.
        int16_t crc;
    };
    const Fixed fixed[] = {{Plexo::AcknowledgeId, 0x2E86},           {Plexo::Setup_SpotterId, 0x17C9},
                           {Plexo::Setup_SpotterWantedId, 0x47C7},   {Plexo::AnytimeEvents_CollWorld_SpinId, 0x6378},
                           {Plexo::ExtraCops_SuspectGoneId, 0x3ED4}, {Plexo::DispIntroRaceId, 0x3270}};
    for (const Fixed &f : fixed)
        EXPECT_EQ(f.id.interfaceCrc, f.crc) << f.id.pString;
}

TEST(SpeechInterfaces, OnlyTheScheduledInterfacesCarryAPayload)
{
    // Interfaces whose row must have payload size 0. The keys are std::string so that the lookup
    // compares text and not pointers.
    const std::set<std::string> never = {"Setup_VehicleReportTag",
                                         "Setup_DispVehDescripVinyls",
                                         "Setup_DispCustPaint",
                                         "Backup_DispHeliBUETA",
                                         "Projectile_CallForSafety",
                                         "Projectile_ProjectileLaunch",
                                         "Projectile_ProjectileHit",
                                         "Projectile_ProjectileMiss",
                                         "AnytimeEvents_Disp911CsPnt",
                                         "AnytimeEvents_Disp911NoDescrip",
                                         "AnytimeEvents_DispEVReply",
                                         "Demo_Events_Demo_Setup",
                                         "Interrupts_RegainVisualInterrupt",
                                         "ExtraCops_SuperPursuitReply",
                                         "ExtraCops_SuspectGone",
                                         "Cross_CrossBUReply",
                                         "Cross_CrossFailReply",
                                         "Cross_CrossRBFailReply",
                                         "Cross_CrossPursuitEsc",
                                         "Cross_CrossSelfStrategy",
                                         "Cross_CrossMultiStrategy",
                                         "Cross_CrossBailoutDeny_sub"};
    unsigned largest = 0;
    for (const Speech::SpeechInterface &entry : kSpeechInterfaces)
    {
        bool scheduled = never.count(entry.id->pString) == 0;
        // Cuts both ways: a listed name with a payload fails, and so does an unlisted name without
        // one.
        EXPECT_EQ(entry.payloadSize != 0, scheduled) << entry.id->pString;
        EXPECT_LE(entry.payloadSize, 32u) << entry.id->pString;
        largest = std::max(largest, entry.payloadSize);
    }
    EXPECT_EQ(largest, sizeof(Plexo::AnytimeEvents_Disp911ReportStruct));
    // C++ gives an empty struct a size of one, so an interface without fields still has a nonzero
    // payloadSize, and 0 is left to mark the names listed above.
    EXPECT_EQ(sizeof(Plexo::DispIntroRaceStruct), 1u) << "an empty struct";
}

// ---- the interfaces against a published speech block and event database ----

std::vector<SPCHType_SampleRequestData> gRequests;
int Request(SPCHType_SampleRequestData *r)
{
    // Copies the record instead of keeping the pointer, so the tests can read it after SPCH_Play
    // has returned.
    gRequests.push_back(*r);
    return 0;
}

// The library, the registry and the handles are global, so SetUp starts them for each test and
// TearDown undoes them in an order that matters.
class SpeechInterfaceCallTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        gRequests.clear();
        // Set before SPCH_Init, so whatever the library allocates from then on comes from the test
        // heap.
        SPCH_SetMemCallbacks(testsupport::SpeechHeapAlloc, testsupport::SpeechHeapFree);
        ASSERT_EQ(SPCH_Init(Request, 0, 4410), 1);
        mBankPtrs.assign(SPCH_GetBankPtrMemSize(4), 0);
        SPCH_InitBankMem(4, reinterpret_cast<char *>(mBankPtrs.data()));
        Plexo::System::SetAllocator(&testsupport::gPlexoHeap);
        Plexo::System::Init();
    }
    void TearDown() override
    {
        // The blocks leave the registry while it is still running and while mKept still holds
        // their bytes.
        for (std::vector<uint8_t> *block : mBlocks)
            Plexo::System::Unsubscribe(block->data());
        Plexo::System::Shutdown();
        // The handles are globals and would otherwise carry this test's bindings into the next
        // one.
        for (const Speech::SpeechInterface &entry : kSpeechInterfaces)
            *entry.fh = Plexo::FunctionHandle();
        // The library is started again while the test heap's callbacks are in place; only then are
        // they removed and the heap freed.
        SPCH_Init(Request, 0, 4410);
        SPCH_SetMemCallbacks(nullptr, nullptr);
        testsupport::FreeSpeechHeap();
    }

    // Kept until the test ends: the registry and the library work in place.
    std::vector<uint8_t> &Keep(std::vector<uint8_t> bytes)
    {
        // Each vector sits behind its own unique_ptr, so the returned reference and its data()
        // stay valid when mKept grows.
        mKept.push_back(std::make_unique<std::vector<uint8_t>>(std::move(bytes)));
        return *mKept.back();
    }
    void Publish(const std::vector<uint8_t> &block)
    {
        // Subscribes the kept copy, as the caller's block may be a temporary. It is noted for
        // TearDown only once the registry has accepted it.
        std::vector<uint8_t> &kept = Keep(block);
        ASSERT_EQ(Plexo::System::Subscribe(kept.data(), static_cast<unsigned>(kept.size())), Plexo::RESULT_OK);
        mBlocks.push_back(&kept);
    }

    std::vector<uint8_t> mBankPtrs;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> mKept;
    std::vector<std::vector<uint8_t> *> mBlocks;
};

TEST_F(SpeechInterfaceCallTest, HandlesResolveFromTheSpeechBlock)
{
    Publish(testsupport::SpeechPlexoBlock({"Setup_Spotter", "CellCall", "DispIntroRace"}));
    EXPECT_EQ(Speech::SetSpeechHandles(), 3);
    EXPECT_EQ(Plexo::gCellCallHandle.Valid(), Plexo::RESULT_OK);
    EXPECT_NE(Plexo::gAcknowledgeHandle.Valid(), Plexo::RESULT_OK);

    // The second block comes on top of the first. The result is the total of bound handles,
    // including the three bound before, not just the new ones.
    Publish(testsupport::SpeechPlexoBlock());
    EXPECT_EQ(Speech::SetSpeechHandles(), Speech::kNumSpeechInterfaces);
}

// The payload of a call reaches the event database's event, which voices a sentence from the
// bank: the sample requests point at the lines of the speech sample file.
TEST_F(SpeechInterfaceCallTest, APayloadCallVoicesTheEventsSentence)
{
    // The two lines differ in length, so the byte counts checked below can tell them apart.
    testsupport::SpeechFiles files = testsupport::LayOutSpeechFiles(
        {testsupport::SpeechBankOf({testsupport::SpeechLine(300), testsupport::SpeechLine(700)})});
    std::vector<uint8_t> &bank = Keep(files.index.banks[0].header);
    ASSERT_EQ(SPCH_AddBank(reinterpret_cast<char *>(bank.data()), static_cast<unsigned>(bank.size())), 0);
    Publish(testsupport::SpeechPlexoBlock({"Acknowledge", "DispIntroRace"}));
    // In each row the first number comes back as the event id (7 and 9) and the second as the
    // count of requests from SPCH_Play (2 and 1).
    std::vector<uint8_t> &db =
        Keep(testsupport::SpeechDatabase({{"Acknowledge", 7, 2}, {"DispIntroRace", 9, 1}}).Write());
    ASSERT_EQ(SPCH_AddEventDB(reinterpret_cast<char *>(db.data()), 0, static_cast<unsigned>(db.size())), 1);
    ASSERT_EQ(Speech::SetSpeechHandles(), 2);

    Plexo::AcknowledgeStruct ack = {Dispatch, Type_intensity(1), Type_yes_no(0)};
    ASSERT_EQ(Plexo::Function::Call(&Plexo::gAcknowledgeHandle, &ack), Plexo::RESULT_OK);
    EXPECT_EQ(SPCH_Play(0), 2);
    ASSERT_EQ(gRequests.size(), 2u);
    for (const SPCHType_SampleRequestData &r : gRequests)
    {
        EXPECT_EQ(r.eventSpec.eventID, 7);
        const std::vector<uint32_t> &at = files.sampleAt[0];
        // Finds which line the request points at. An offset that matches no line gives i equal to
        // the size, and the assertion stops before sampleBytes is indexed with it.
        size_t i = std::find(at.begin(), at.end(), static_cast<uint32_t>(r.sampleOffset)) - at.begin();
        ASSERT_LT(i, at.size()) << "offset " << r.sampleOffset;
        EXPECT_EQ(static_cast<uint32_t>(r.numBytes), files.sampleBytes[0][i]);
        // Sample offsets count from the start of the bank, so the bank's own position is added to
        // reach the line in the file.
        EXPECT_EQ(memcmp(files.big.data() + files.bankAt[0] + r.sampleOffset, "SCHl", 4), 0);
    }

    // Without this the count below would still include the two requests of the first call.
    gRequests.clear();
    Plexo::DispIntroRaceStruct none;
    ASSERT_EQ(Plexo::Function::Call(&Plexo::gDispIntroRaceHandle, &none), Plexo::RESULT_OK);
    EXPECT_EQ(SPCH_Play(0), 1);
    ASSERT_EQ(gRequests.size(), 1u);
    EXPECT_EQ(gRequests[0].eventSpec.eventID, 9);
}
} // namespace
