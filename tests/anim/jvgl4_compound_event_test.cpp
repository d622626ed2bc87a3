/*
 * Checks event channels, the packed-bit reader, the event blender and compound channels against
 * small records written for each test. A channel test writes its records with an Elf32Writer,
 * calls Load to build the image, and only then asks for evaluators, which read the records in that
 * image. Fired events reach a Recorder through a Handlers table indexed by event id, and the tests
 * compare the log it fills. The blender needs no image: it runs on two Clip objects that note the
 * times they are given.
 */
#include "anim/jvgl4_compound.h"
#include "anim/jvgl4_event_chan.h"
#include "anim/jvgl4_phase_chan.h"
#include "anim/jvgl4_pose_anim.h"
#include "anim/jvgl4_raw_chan.h"

#include "anim/jvgl4_codec_fixture.h"
#include "support/anim_channel_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jvgl4_compound_event_test
{

using JVGL4Anim::Event;
using JVGL4Anim::EventHandler;
using JVGL4Anim::FnAnim;
using JVGL4Anim::FnEventBlender;
using JVGL4Anim::kNumEventHandlers;
using JVGL4Anim::MemoryPoolManager;
using JVGL4Anim::PlexoData;
using testsupport::Elf32Writer;

namespace
{
// One handler call as a Recorder saw it: time is what the evaluator passed in, trigger is the time
// stored in the event. params, crc and user are filled only by a plexo Recorder and keep their
// defaults otherwise.
struct Fired
{
    float time;
    int id;
    float trigger;
    std::vector<int> params;
    unsigned short crc = 0;
    void *user = nullptr;
};

class Recorder : public EventHandler
{
  public:
    // The log is held by reference, so it must outlive the recorder. Pass plexo as true only where
    // the channel hands over PlexoData, because HandleEvent then casts extraData without a check.
    explicit Recorder(std::vector<Fired> &log, bool plexo = false) : mLog(log), mPlexo(plexo) {}
    void HandleEvent(float time, const Event &event, void *extraData) override
    {
        Fired f{time, event.eventId, event.triggerTime, {}};
        if (mPlexo)
        {
            const auto *data = static_cast<const PlexoData *>(extraData);
            // The parameters are copied, so a log entry does not depend on the unpacked data once
            // this call has returned.
            f.params.assign(data->mParams, data->mParams + data->mNumParams);
            f.crc = data->mInterfaceCRC;
            f.user = data->mUserData;
        }
        mLog.push_back(f);
    }

  private:
    std::vector<Fired> &mLog;
    bool mPlexo;
};

// A handler table of kNumEventHandlers entries.
struct Handlers
{
    // Every slot starts as null, meaning that nobody handles that event id; a test fills in the
    // ids it wants to hear.
    std::vector<EventHandler *> table = std::vector<EventHandler *>(kNumEventHandlers, nullptr);
    EventHandler **Get() { return table.data(); }
};

// Keeps the firing order, so one comparison covers both which events fired and in what sequence.
std::vector<float> Triggers(const std::vector<Fired> &log)
{
    std::vector<float> t;
    for (const Fired &f : log)
        t.push_back(f.trigger);
    return t;
}

class EventChannels : public animtest::CodecTest
{
  protected:
    std::vector<Fired> log;
};

TEST_F(EventChannels, StepsFireTheEventsOfEachStep)
{
    Elf32Writer w;
    int s = w.Section(".data");
    uint32_t rec = testsupport::WriteRawEvents(w, s, {{2, 0.5f, 1.5f, 7.0f}, {3, 1.0f}});
    Load(w, s);
    Recorder recorder(log);
    Handlers h;
    h.table[2] = h.table[3] = &recorder;
    FnAnim *fn = Make(rec);
    ASSERT_NE(fn, nullptr);
    struct Step
    {
        float t0, t1;
        std::vector<float> fired;
    } steps[] = {
        {0.0f, 1.0f, {0.5f, 1.0f}}, {1.0f, 1.2f, {}},           {1.2f, 0.6f, {0.5f}}, {1.0f, 1.0f, {1.0f}},
        {0.75f, 0.75f, {}},         {0.6f, 0.5f, {1.0f, 0.5f}}, {2.0f, 2.0f, {}},
    };
    // All steps go through one evaluator although they do not join up (1.2 to 0.6 is followed by
    // 1.0 to 1.0), so each result has to follow from the step's own two times.
    for (const Step &step : steps)
    {
        log.clear();
        EXPECT_TRUE(fn->EvalEvent(step.t0, step.t1, h.Get(), nullptr));
        EXPECT_EQ(Triggers(log), step.fired) << step.t0 << " to " << step.t1;
        // The handler is told the end of the step, not the trigger time: in the first step both
        // 0.5 and 1.0 are reported at 1.0.
        for (const Fired &f : log)
            EXPECT_EQ(f.time, step.t1);
    }
    log.clear();
    fn->Eval(0.0f, 1.0f, reinterpret_cast<float *>(h.Get()));
    ASSERT_EQ(log.size(), 2u) << "Eval hands the output on as the handler table";
    EXPECT_EQ(log[0].id, 2);
    EXPECT_EQ(log[1].id, 3);
    MemoryPoolManager::DeleteFnAnim(fn);

    // A fresh evaluator wrapping from 1.0 to 0.2 fires nothing.
    fn = Make(rec);
    log.clear();
    fn->EvalEvent(1.0f, 0.2f, h.Get(), nullptr);
    EXPECT_TRUE(log.empty());
    MemoryPoolManager::DeleteFnAnim(fn);
}

// The ids kNumEventHandlers and -1 lie just outside the two ends of the table, and id 2 has a null
// slot. The last event, at 0.5, must still fire, so a skipped event may not end the scan.
TEST_F(EventChannels, UnhandledAndOutOfTableEventsAreSkipped)
{
    Elf32Writer w;
    int s = w.Section(".data");
    uint32_t rec =
        testsupport::WriteRawEvents(w, s, {{1, 0.1f}, {kNumEventHandlers, 0.2f}, {-1, 0.3f}, {2, 0.4f}, {1, 0.5f}});
    Load(w, s);
    Recorder recorder(log);
    Handlers h;
    h.table[1] = &recorder;
    FnAnim *fn = Make(rec);
    fn->EvalEvent(0.0f, 1.0f, h.Get(), nullptr);
    EXPECT_EQ(Triggers(log), (std::vector<float>{0.1f, 0.5f}));
    log.clear();
    fn->EvalEvent(1.0f, 2.0f, nullptr, nullptr);
    EXPECT_TRUE(log.empty());
    MemoryPoolManager::DeleteFnAnim(fn);
}

// Two of the four events fire. The one at 0.6 has the handled id 4 but is dropped for its claim of
// 300 parameters; the one at 0.7 is dropped for its id. The one at 0.8 uses entry 0 again with the
// second packed offset, byte 2.
TEST_F(EventChannels, PlexoParametersUnpackAgainstTheDictionary)
{
    Elf32Writer w;
    int s = w.Section(".data");
    // Entry 0: two parameters of 3 and 7 bits from 10 and -5; entry 1 claims 300 parameters;
    // entry 2 names an event id past the handler table.
    uint32_t dict = testsupport::WritePlexoDictionary(
        w, s, {10, -5}, {3, 7}, {{4, 2, 0x1234, 0}, {4, 300, 0x1234, 0}, {kNumEventHandlers + 3, 2, 0x99, 0}});
    uint32_t rec = testsupport::WritePlexoEvents(w, s, dict, {0, 2}, {0x2D, 0x01, 0xFF, 0x00},
                                                 {{0, 0, 0.5f}, {1, 0, 0.6f}, {2, 0, 0.7f}, {0, 1, 0.8f}});
    testsupport::WriteAnimBank(w, s, w.Section(".rodata"), "Bank", {{"events", rec}});
    Load(w, s);
    Recorder recorder(log, true);
    Handlers h;
    h.table[4] = &recorder;
    FnAnim *fn = Make(rec);
    ASSERT_NE(fn, nullptr);
    int user = 0;
    EXPECT_TRUE(fn->EvalEvent(0.0f, 1.0f, h.Get(), &user));
    ASSERT_EQ(log.size(), 2u);
    // Bytes 0x2D 0x01 form 0x012D, read from the lowest bit up: the low 3 bits are 5, giving 10 +
    // 5 = 15, and the next 7 are 37, giving -5 + 37 = 32.
    EXPECT_EQ(log[0].params, (std::vector<int>{15, 32}));
    EXPECT_EQ(log[0].id, 4);
    EXPECT_EQ(log[0].trigger, 0.5f);
    EXPECT_EQ(log[0].time, 1.0f);
    EXPECT_EQ(log[0].crc, 0x1234);
    EXPECT_EQ(log[0].user, &user);
    // Bytes 0xFF 0x00: 7 from 10, then bits 1, 1, 1, 1, 1, 0, 0 (31) from -5.
    EXPECT_EQ(log[1].params, (std::vector<int>{17, 26}));
    EXPECT_EQ(log[1].trigger, 0.8f);
    MemoryPoolManager::DeleteFnAnim(fn);
}

// The position is passed by reference and moves on by the width read: 3 and 7 bits bring it to 10,
// and a width of 0 gives 0 and leaves it there.
TEST(PackedBits, ReadLeastSignificantFirstAcrossBytes)
{
    const uint8_t data[] = {0x2D, 0x01, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    unsigned int pos = 0;
    EXPECT_EQ(JVGL4Anim::ReadPackedBits(data, pos, 3), 5u);
    EXPECT_EQ(JVGL4Anim::ReadPackedBits(data, pos, 7), 37u);
    EXPECT_EQ(JVGL4Anim::ReadPackedBits(data, pos, 0), 0u);
    EXPECT_EQ(pos, 10u);
    pos = 23;
    // Bit 23 is the top bit of 0x80, so this read touches five bytes: 1 bit of byte 2, 24 bits of
    // bytes 3 to 5 and the low 7 bits of byte 6. A reader that gathers only four bytes would lose
    // the end.
    EXPECT_EQ(JVGL4Anim::ReadPackedBits(data, pos, 32), 0xFFFFFFFFu);
    EXPECT_EQ(pos, 55u);
}

// Records its Eval calls.
class Clip : public FnAnim
{
  public:
    explicit Clip(std::vector<std::string> &calls, std::string name)
        : FnAnim(JVGL4Anim::AnimTypeId::ANIM_RAWEVENT), mCalls(calls), mName(std::move(name))
    {
    }
    void Eval(float t0, float t1, float *) override
    {
        // Times are cut to whole numbers to give short strings, so the rows should use whole
        // times: 4.5 would be logged as 4.
        mCalls.push_back(mName + " " + std::to_string(static_cast<int>(t0)) + " " +
                         std::to_string(static_cast<int>(t1)));
    }

  private:
    std::vector<std::string> &mCalls;
    std::string mName;
};

// The mode matters only inside the window. Before it the first animation plays in any mode, as
// SECOND_ONLY at 4 shows, and from its end at 7 only the second does, even with BOTH. The second
// gets times on its own clock: 4 to 6 on the blender's clock becomes 2 to 4.
TEST(EventBlender, ModesChooseTheAnimationsInsideTheWindow)
{
    std::vector<std::string> calls;
    Clip first(calls, "first");
    Clip second(calls, "second");
    struct Row
    {
        FnEventBlender::TriggerType mode;
        float t1;
        std::vector<std::string> want;
    } rows[] = {
        {FnEventBlender::FIRST_ONLY, 5.0f, {"first 4 5"}},         {FnEventBlender::FIRST_ONLY, 6.0f, {"first 4 6"}},
        {FnEventBlender::SECOND_ONLY, 6.0f, {"second 2 4"}},       {FnEventBlender::SECOND_ONLY, 4.0f, {"first 4 4"}},
        {FnEventBlender::BOTH, 6.0f, {"first 4 6", "second 2 4"}}, {FnEventBlender::BOTH, 7.0f, {"second 2 5"}},
        {FnEventBlender::FIRST_ONLY, 9.0f, {"second 2 7"}},
    };
    for (const Row &row : rows)
    {
        // A new blender for each row keeps one row's state from reaching the next.
        FnEventBlender blender;
        // The second animation started at 2 on the blender's clock; the window is [5, 7].
        blender.Set(&first, 0.0f, &second, 2.0f, 5.0f, 2.0f, row.mode);
        calls.clear();
        blender.Eval(4.0f, row.t1, nullptr);
        EXPECT_EQ(calls, row.want) << row.mode << " at " << row.t1;
    }
}

class Compound : public animtest::CodecTest
{
};

// The clip has 90 frames at 30 frames per second. With UseFPS on, callers pass and receive seconds
// while the sub-evaluators work in frames, so each expected value below is found by multiplying
// the time by 30.
TEST_F(Compound, SubEvaluatorsOnFirstUseWithFpsScaling)
{
    Elf32Writer w;
    int s = w.Section(".data");
    std::vector<std::vector<float>> frames;
    for (int f = 0; f < 90; ++f)
        frames.push_back({static_cast<float>(f)});
    uint32_t linear = testsupport::WriteRawLinear(w, s, {3}, frames);
    uint32_t pose = testsupport::WriteRawPose(w, s, {{2}}, {{1, 2, 3}, {3, 4, 5}});
    uint32_t phase = testsupport::WritePhase(w, s, 90, 0, 0, {}, std::vector<uint8_t>(90, 128));
    std::vector<testsupport::StateKey> keys = {{0.0f, {1}}, {15.0f, {2}}, {45.0f, {3}}};
    uint32_t state = testsupport::WriteRawState(w, s, 90, {testsupport::StateField(3, 1, 0)}, keys, 8);
    uint32_t events = testsupport::WriteRawEvents(w, s, {{0, 30.0f}});
    uint32_t compound = testsupport::WriteCompound(w, s, 90, {linear, pose, phase, state, events},
                                                   testsupport::WriteFpsAttributes(w, s, 30));
    uint32_t bare = testsupport::WriteCompound(w, s, 90, {linear});
    testsupport::WriteAnimBank(w, s, w.Section(".rodata"), "Bank", {{"bare", bare}, {"clip", compound}});
    Load(w, s);
    auto *fn = static_cast<JVGL4Anim::FnCompoundChannel *>(Make(compound));
    ASSERT_NE(fn, nullptr);
    // Making the compound does not make its sub-evaluators; the first Eval below does, and
    // GetLength works without them.
    EXPECT_EQ(fn->SubAnims(), nullptr);
    float length = 0;
    EXPECT_TRUE(fn->GetLength(length));
    EXPECT_EQ(length, 90.0f);
    fn->UseFPS(true);
    EXPECT_EQ(fn->GetFPS(), 30);
    EXPECT_TRUE(fn->GetLength(length));
    EXPECT_FLOAT_EQ(length, 3.0f);

    std::vector<float> out(12, -1.0f);
    fn->Eval(0.0f, 0.5f, out.data());
    ASSERT_NE(fn->SubAnims(), nullptr);
    EXPECT_FLOAT_EQ(out[3], 15.0f) << "half a second is frame 15";
    // Only the raw pose answers EvalSQT; all are asked.
    EXPECT_TRUE(fn->EvalSQT(1.0f / 30.0f, out.data(), nullptr));
    // 1/30 of a second is frame 1, whose pose is {3, 4, 5}; its first value lands in word 8, the
    // first translation word of bone 0.
    EXPECT_FLOAT_EQ(out[8], 3.0f);
    JVGL4Anim::State st{};
    // One second is frame 30, between the state keys at 15 and 45, so the earlier key's value 2
    // still holds.
    EXPECT_TRUE(fn->EvalState(1.0f, &st));
    EXPECT_EQ(st.mBytes[0], 2);
    float found = 0;
    class Any : public JVGL4Anim::StateTest
    {
      public:
        bool Test(const JVGL4Anim::State &s) const override { return s.mBytes[0] == 3; }
    } three;
    // The search result is scaled back the other way: the state with value 3 starts at frame 45,
    // which is returned as 45 / 30 = 1.5 seconds.
    EXPECT_TRUE(fn->FindTime(three, 0.0f, found));
    EXPECT_FLOAT_EQ(found, 1.5f);
    EXPECT_EQ(fn->GetPhaseChan(), reinterpret_cast<const JVGL4Anim::PhaseChan *>(Record(phase)));
    // No sub-channel here gives weights, so the compound reports failure.
    EXPECT_FALSE(fn->EvalWeights(0.0f, out.data()));

    std::vector<Fired> log;
    Recorder recorder(log);
    Handlers h;
    h.table[0] = &recorder;
    // 0.9 to 1.1 seconds becomes frames 27 to 33, which takes in the event at frame 30.
    EXPECT_TRUE(fn->EvalEvent(0.9f, 1.1f, h.Get(), nullptr));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_FLOAT_EQ(log[0].time, 33.0f) << "the channels see frames";

    // Rebinding drops the sub-evaluators; another record without attributes keeps frames.
    fn->SetAnimMemoryMap(Record(bare));
    EXPECT_EQ(fn->SubAnims(), nullptr);
    EXPECT_TRUE(fn->UsesFPS());
    // The wish for seconds survives the rebinding, but with a rate of 0 no scaling takes place:
    // the length is 90 again, and time 2.0 below reads frame 2.
    EXPECT_EQ(fn->GetFPS(), 0);
    EXPECT_TRUE(fn->GetLength(length));
    EXPECT_EQ(length, 90.0f);
    fn->Eval(0.0f, 2.0f, out.data());
    EXPECT_FLOAT_EQ(out[3], 2.0f);
    MemoryPoolManager::DeleteFnAnim(fn);
}

// Only the outer compound is listed in the bank. The inner compound and its pose record are
// reached through it, so EvalPose must pass down two levels before anything is written.
TEST_F(Compound, InitialisesInImageSubRecordsOfItsBank)
{
    Elf32Writer w;
    int s = w.Section(".data");
    uint32_t palettes = testsupport::WritePaletteBank(w, s, {{0, 1, {{1, 2, 3, 0}, {3, 4, 5, 0}}, {8}}});
    uint32_t pose = testsupport::WritePoseAnim(w, s, 0, {0, 1}, {0, 10});
    uint32_t inner = testsupport::WriteCompound(w, s, 10, {pose});
    uint32_t outer = testsupport::WriteCompound(w, s, 10, {inner});
    testsupport::WriteAnimBank(w, s, w.Section(".rodata"), "Bank", {{"clip", outer}});
    Load(w, s);
    int index = 0;
    void *bank = nullptr;
    // The evaluator is made through the bank object found by the loader, not with Make, so this
    // also covers the bank's own way of creating it.
    ASSERT_TRUE(mLoader->GetNextAddr(JVGL4::AnimBankType, index, bank));
    FnAnim *fn = static_cast<JVGL4Anim::AnimBank *>(bank)->NewFnAnim(0);
    ASSERT_NE(fn, nullptr);
    std::vector<float> out(12, 0.0f);
    EXPECT_TRUE(
        fn->EvalPose(10.0f, reinterpret_cast<const JVGL4Anim::PosePaletteBank *>(Record(palettes)), out.data()));
    // At time 10 the second pose, {3, 4, 5, 0}, applies, and it is written from word 8 on: word 8
    // gets 3 and word 10 gets 5.
    EXPECT_EQ(out[8], 3.0f);
    EXPECT_EQ(out[10], 5.0f);
    EXPECT_EQ(fn->GetTargetCheckSum(), 0xC5C5);
    MemoryPoolManager::DeleteFnAnim(fn);
}
} // namespace

} // namespace jvgl4_compound_event_test
