/*
 * Exercises the TernInput interface with simulated controller ports in place of hardware. A test
 * writes a port's status, a pad sample latches it, and the interface's Update turns the sample
 * into device data and queued events, which the test drains and compares with an expected list.
 * The interface is one shared instance per process, so every test that creates one must release it
 * before the next begins. The fixture checks this at teardown through an allocator that counts
 * live blocks and references. The last test replays a written script twice and expects identical
 * logs.
 */
#include "core/input.h"
#include "core/input_gc.h"

#include "base/memory_pool.h"
#include "host/pad.h"

#include "support/scripted_input_writer.h"
#include "support/scripted_pads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
using namespace TernInput;
using testsupport::ScriptedInputWriter;
using testsupport::ScriptedPads;

// Heap allocator that counts what is live and keeps the tags of the last request.
class CountingAllocator final : public JV::Allocator::IAllocator
{
  public:
    void *Alloc(unsigned int size, const JV::TagValuePair *options) override
    {
        // The tags are recorded before the failure switch is looked at, so a refused request
        // leaves its tags as well. Only tag and value are copied; the link is set to null so that
        // no record points into the caller's chain.
        lastTags.clear();
        for (const JV::TagValuePair *o = options; o; o = o->mNext)
            lastTags.push_back({o->mTag, o->mValue, nullptr});
        if (failAllocs)
            return nullptr;
        ++live;
        // aligned_alloc wants a size that is a multiple of the alignment, so the request is
        // rounded up to 16: 20 bytes become (20 + 15) / 16 * 16 = 32.
        return std::aligned_alloc(16, (size + 15) / 16 * 16);
    }
    void Free(void *pointer, unsigned int) override
    {
        // Every call counts, even one with a null pointer, so a surplus Free drives the counter
        // below zero and fails the teardown check just as a leak does.
        --live;
        std::free(pointer);
    }
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }

    int live = 0;
    // Starts at one for the fixture's own hold. The object is a plain member or local, so AddRef
    // and Release only count and nothing is deleted at zero.
    int refs = 1;
    bool failAllocs = false;
    std::vector<JV::TagValuePair> lastTags;
};

// The comparable part of an event. The port stands in for the device pointer and the timestamp is
// left out, so expected lists can be written as constants.
struct Seen
{
    int port;
    Event::Type type;
    Event::Object object;
    uint32_t index;
    bool operator==(const Seen &) const = default;
};

// Test failures print through this operator, which googletest finds by argument lookup; without it
// a mismatch would show raw bytes.
std::ostream &operator<<(std::ostream &os, const Seen &s)
{
    return os << "{port " << s.port << " type " << s.type << " object " << s.object << " index " << s.index << "}";
}

class TernInputTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        // Drops whatever references the test still holds. Release returns the remaining count, and
        // the loop stops at zero because the object is gone by then. A test that lets go of the
        // last reference itself must set input to null first.
        while (input && input->Release() > 0)
        {
        }
        input = nullptr;
        EXPECT_EQ(GetInstance(), nullptr);
        EXPECT_EQ(allocator.live, 0) << "the interface left memory behind";
        // Back to the starting count: a reference taken by the interface has to be given back,
        // also when its creation failed.
        EXPECT_EQ(allocator.refs, 1) << "the allocator was not released";
        EXPECT_EQ(GetAllocator(), nullptr);
    }

    // Stores the result in input even when it is null, which makes the teardown loop skip the
    // release. The queue size counts ring containers, so the default 32 holds 31 events.
    Interface *Create(unsigned queueSize = 32, unsigned effects = 4, EnumDevicesCallback callback = nullptr,
                      unsigned userData = 0)
    {
        ConfigOptions options;
        options.mAllocator = &allocator;
        options.mpEnumDevicesCallback = callback;
        options.mEnumDevicesCallbackUserData = userData;
        options.mEventQueueSize = queueSize;
        options.mMaxNumEffects = effects;
        input = Interface::CreateInstance(options);
        return input;
    }

    // Searches by port number because a device's index need not match it: once the enumeration
    // callback rejects port 2, three devices remain. Gives null when no device has the port.
    GcPad *Pad(int port)
    {
        auto *imp = static_cast<InterfaceImp *>(input);
        for (int i = 0; i < imp->GetNumDevices(); ++i)
        {
            auto *pad = static_cast<GcPad *>(imp->GetDevice(i));
            if (pad->GetPortNum() == port)
                return pad;
        }
        return nullptr;
    }

    // One frame: a pad sample, then the interface's update; returns the events it queued.
    std::vector<Seen> Frame()
    {
        // The sample has to come first, so that a status set just before the call already shows in
        // this frame's events.
        pads.Sample();
        input->Update();
        return Drain();
    }

    // Reads until the queue answers null, so it is empty afterwards. The fields are copied out at
    // once, which keeps the list valid after the queue reuses its storage.
    std::vector<Seen> Drain()
    {
        std::vector<Seen> seen;
        while (Event *e = input->GetEvent())
        {
            int port = static_cast<GcDevice *>(e->mpDevice)->GetPortNum();
            seen.push_back({port, e->mType, e->mObject, e->mObjectIndex});
        }
        return seen;
    }

    // Plugs a pad into a port and runs the frames that connect it and read its first sample.
    void Connect(int port, HostPadKind kind = HostPadKind::Standard)
    {
        // Takes two frames: the first yields just the connect event and the second, which reads
        // real data, must yield nothing. Set sticks and buttons after this call, or the second
        // check fails. A failed ASSERT leaves only this helper; the calling test carries on.
        pads.Plug(port, kind);
        ASSERT_EQ(Frame(), (std::vector<Seen>{{port, Event::TYPE_CONNECTED, Event::OBJECT_UNKNOWN, 0}}));
        ASSERT_TRUE(Frame().empty());
    }

    ScriptedPads pads;
    CountingAllocator allocator;
    Interface *input = nullptr;
};

TEST(TernInputEventQueue, RingOfNHoldsNMinusOneAndDropsTheRest)
{
    EventQueue::Container containers[4];
    EventQueue queue(containers, 4);
    // One Event object is changed and added again and again. Reading back 0, 1, 2 therefore also
    // shows that AddEvent copies it; a stored pointer would read 4 each time.
    Event e;
    for (uint32_t i = 0; i < 3; ++i)
    {
        e.mObjectIndex = i;
        EXPECT_EQ(queue.AddEvent(e), RI_OK);
    }
    e.mObjectIndex = 3;
    // Four containers take three events, so the fourth add is refused. A refused add must not
    // overwrite an unread event, which the reads below confirm.
    EXPECT_EQ(queue.AddEvent(e), RI_EVENT_QUEUE_FULL);
    e.mObjectIndex = 4;
    EXPECT_EQ(queue.AddEvent(e), RI_EVENT_QUEUE_FULL);
    for (uint32_t i = 0; i < 3; ++i)
    {
        Event *got = queue.GetEvent();
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->mObjectIndex, i);
    }
    EXPECT_EQ(queue.GetEvent(), nullptr);

    // Room again after reading; the refused events are gone, and Clear drops unread ones.
    e.mObjectIndex = 5;
    EXPECT_EQ(queue.AddEvent(e), RI_OK);
    EXPECT_EQ(queue.GetEvent()->mObjectIndex, 5u);
    EXPECT_EQ(queue.AddEvent(e), RI_OK);
    queue.Clear();
    EXPECT_EQ(queue.GetEvent(), nullptr);
}

TEST(TernInputEventQueue, NewEventIsAReleaseWithEveryFieldZero)
{
    Event e;
    EXPECT_EQ(e.mType, Event::TYPE_RELEASED);
    EXPECT_EQ(e.mpDevice, nullptr);
    EXPECT_EQ(e.mObject, Event::OBJECT_UNKNOWN);
    // The OR of the five fields is zero only if each of them is zero.
    EXPECT_EQ(e.mObjectIndex | e.mTimestamp | e.mVirtKey | e.mASCIIKey | e.mKeyState, 0u);
}

TEST_F(TernInputTest, EnumeratesFourPadsAndOneInstance)
{
    ASSERT_NE(Create(), nullptr);
    EXPECT_EQ(GetInstance(), input);
    auto *imp = static_cast<InterfaceImp *>(input);
    ASSERT_EQ(imp->GetNumDevices(), 4);
    for (int port = 0; port < 4; ++port)
    {
        GcPad *pad = Pad(port);
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(pad->mInfo.mType, Device::TYPE_PAD);
        EXPECT_EQ(pad->mInfo.mPlatform, PLATFORM_GC);
        EXPECT_EQ(pad->mInfo.mPortNumber, static_cast<uint32_t>(port));
        EXPECT_FALSE(pad->IsConnected());
    }
    // With all four pads present, the default pad is the one on port 3, not port 0.
    EXPECT_EQ(input->GetPad(), Pad(3));
    EXPECT_EQ(input->GetMouse(), nullptr);
    EXPECT_EQ(input->GetKeyboard(), nullptr);

    // Later creations answer the same instance without counting it.
    EXPECT_EQ(Create(), imp);
    // The count reaches 2 here only if the second creation left it at 1; had that creation
    // counted, this would be 3.
    EXPECT_EQ(input->AddRef(), 2);
    EXPECT_EQ(input->Release(), 1);
    EXPECT_EQ(GetInstance(), imp);
    EXPECT_EQ(input->Release(), 0);
    EXPECT_EQ(GetInstance(), nullptr);
    // The last reference went two lines up, so the teardown must not call Release on the dead
    // object.
    input = nullptr;
}

// Returning true keeps the device and false drops it. A missing owner rejects every device, so the
// pad count in the test also shows that the interface passes itself along. User data of zero means
// that no ports are recorded.
bool KeepAllButPort2(Device *device, unsigned userData, Interface *owner)
{
    auto *seen = reinterpret_cast<std::vector<int> *>(static_cast<uintptr_t>(userData));
    if (seen)
        seen->push_back(static_cast<int>(device->mInfo.mPortNumber));
    return owner && device->mInfo.mPortNumber != 2;
}

TEST_F(TernInputTest, EnumerationCallbackDecidesWhichPadsStay)
{
    // The user datum is 32 bits: pass the address of a static list.
    static std::vector<int> seen;
    // The list is static and would keep its ports if the test ran twice in one process.
    seen.clear();
    uintptr_t address = reinterpret_cast<uintptr_t>(&seen);
    // An address above 32 bits cannot travel in the user datum. It is replaced by 0, and then the
    // test checks only which pads stayed, not the order of the calls.
    unsigned userData = address <= 0xFFFFFFFFu ? static_cast<unsigned>(address) : 0;
    ASSERT_NE(Create(32, 4, KeepAllButPort2, userData), nullptr);
    if (userData)
    {
        EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
    }
    EXPECT_EQ(static_cast<InterfaceImp *>(input)->GetNumDevices(), 3);
    EXPECT_EQ(Pad(2), nullptr);
    EXPECT_EQ(input->GetPad(), Pad(3));
}

TEST_F(TernInputTest, PlugAndPullGiveOneEventEachAndAReset)
{
    ASSERT_NE(Create(), nullptr);
    EXPECT_TRUE(Frame().empty()) << "nothing plugged in";
    // Taken before plugging in, as a baseline. The later check asks for more resets than this, not
    // for an exact number.
    u32 resets = HostPadGetResetCount(1);

    Connect(1);
    GcPad *pad = Pad(1);
    EXPECT_TRUE(pad->IsConnected());
    EXPECT_EQ(pad->mInfo.mControllerId, static_cast<uint32_t>(CT_STANDARD));
    EXPECT_TRUE(pad->mCapabilities.mFlags & Device::CAPS_HAS_RUMBLE);
    EXPECT_EQ(pad->mCapabilities.mNumButtons, 12u);
    EXPECT_EQ(pad->mCapabilities.mNumDirectional, 2u);
    EXPECT_GT(HostPadGetResetCount(1), resets) << "a plugged pad reads nothing until its port is reset";

    pads.Port(1).status.stickX = 40;
    pads.Port(1).status.button = PAD_BUTTON_A;
    // One event for the stick and one for the A button.
    EXPECT_EQ(Frame().size(), 2u);
    EXPECT_EQ(pad->GetData()[Device::DATA_MAIN_X], 40);

    pads.Unplug(1);
    // At the last read, A was down and the stick stood at 40. Pulling the plug gives the
    // disconnect event alone, with no release and no stick change, so code that tracks held
    // buttons has to clear them on a disconnect. The data entries are zeroed at the same time.
    EXPECT_EQ(Frame(), (std::vector<Seen>{{1, Event::TYPE_DISCONNECTED, Event::OBJECT_UNKNOWN, 0}}));
    EXPECT_FALSE(pad->IsConnected());
    for (int i = 0; i < Device::DATA_COUNT; ++i)
        EXPECT_EQ(pad->GetData()[i], 0) << "data entry " << i;
    EXPECT_TRUE(Frame().empty()) << "one disconnect only";

    // A new baseline, because plugging in again must reset the port once more.
    resets = HostPadGetResetCount(1);
    Connect(1);
    EXPECT_GT(HostPadGetResetCount(1), resets);
}

TEST_F(TernInputTest, WirelessPadHasNoRumbleAndAWheelIsNoPad)
{
    ASSERT_NE(Create(), nullptr);
    Connect(0, HostPadKind::Wireless);
    EXPECT_EQ(Pad(0)->mInfo.mControllerId, static_cast<uint32_t>(CT_WAVEBIRD));
    EXPECT_FALSE(Pad(0)->mCapabilities.mFlags & Device::CAPS_HAS_RUMBLE);
    Effect::Info info{1};
    // The pad is connected, so the refusal here comes from its lack of rumble.
    EXPECT_EQ(Pad(0)->CreateEffect(&info), nullptr);

    // The wheel replaces the pad in the same port. The pad reports a disconnect, and the frame
    // after it brings no new connect event.
    pads.Plug(0, HostPadKind::Wheel);
    EXPECT_EQ(Frame(), (std::vector<Seen>{{0, Event::TYPE_DISCONNECTED, Event::OBJECT_UNKNOWN, 0}}));
    EXPECT_TRUE(Frame().empty());
}

TEST_F(TernInputTest, FailedSamplesLeaveThePreviousSample)
{
    ASSERT_NE(Create(), nullptr);
    Connect(0);
    pads.Port(0).status.stickX = 40;
    Frame();
    // Neither error counts as a disconnect. While it lasts, the new stick value 60 and the START
    // bit are ignored, and the pad keeps 40, stays connected and queues nothing.
    for (s8 err : {PAD_ERR_TRANSFER, PAD_ERR_NOT_READY})
    {
        pads.Port(0).status.stickX = 60;
        pads.Port(0).status.button = PAD_BUTTON_START;
        pads.Port(0).status.err = err;
        EXPECT_TRUE(Frame().empty()) << "error " << int(err);
        EXPECT_EQ(Pad(0)->GetData()[Device::DATA_MAIN_X], 40);
        EXPECT_TRUE(Pad(0)->IsConnected());
    }
    pads.Port(0).status.err = PAD_ERR_NONE;
    // With the error gone, the waiting status is read as usual: one event for the move from 40 to
    // 60 and one for START.
    EXPECT_EQ(Frame().size(), 2u);
    EXPECT_EQ(Pad(0)->GetData()[Device::DATA_MAIN_X], 60);
}

TEST_F(TernInputTest, TriggerGivesPressChangeRelease)
{
    ASSERT_NE(Create(), nullptr);
    Connect(2);
    std::vector<Seen> seen;
    // Leaving zero is a press, moving between two nonzero values is a change, and returning to
    // zero is a release. The repeated 80 adds nothing, so four frames give three events, while the
    // data entry follows the raw value throughout.
    for (u8 value : {40, 80, 80, 0})
    {
        pads.Port(2).status.triggerRight = value;
        for (const Seen &s : Frame())
            seen.push_back(s);
        EXPECT_EQ(Pad(2)->GetData()[Device::DATA_BUTTON + SC_ARTRIG], value);
    }
    EXPECT_EQ(seen, (std::vector<Seen>{{2, Event::TYPE_PRESSED, Event::OBJECT_BUTTON, SC_ARTRIG},
                                       {2, Event::TYPE_CHANGE, Event::OBJECT_BUTTON, SC_ARTRIG},
                                       {2, Event::TYPE_RELEASED, Event::OBJECT_BUTTON, SC_ARTRIG}}));
}

TEST_F(TernInputTest, ButtonBitsMapToIndicesSkippingBit7)
{
    struct Row
    {
        u16 bit;
        int index;
    };
    const Row rows[] = {{PAD_BUTTON_LEFT, SC_DLEFT}, {PAD_BUTTON_RIGHT, SC_DRIGHT}, {PAD_BUTTON_DOWN, SC_DDOWN},
                        {PAD_BUTTON_UP, SC_DUP},     {PAD_TRIGGER_Z, SC_DZ},        {PAD_TRIGGER_R, SC_DR},
                        {PAD_TRIGGER_L, SC_DL},      {PAD_BUTTON_A, SC_DA},         {PAD_BUTTON_B, SC_DB},
                        {PAD_BUTTON_X, SC_DX},       {PAD_BUTTON_Y, SC_DY},         {PAD_BUTTON_START, SC_DSTART}};
    ASSERT_NE(Create(), nullptr);
    Connect(0);
    for (const Row &row : rows)
    {
        pads.Port(0).status.button = row.bit;
        uint32_t index = static_cast<uint32_t>(row.index);
        EXPECT_EQ(Frame(), (std::vector<Seen>{{0, Event::TYPE_PRESSED, Event::OBJECT_BUTTON, index}}))
            << "bit " << row.bit;
        // Digital buttons share the data array with the analog triggers and read 255 when down and
        // 0 when up.
        EXPECT_EQ(Pad(0)->GetData()[Device::DATA_BUTTON + row.index], 255);
        // Sending bit 7 instead of zero checks two things in one frame: the previous button is
        // released, and the unmapped bit brings no press of its own.
        pads.Port(0).status.button = 0x0080; // not a button
        EXPECT_EQ(Frame(), (std::vector<Seen>{{0, Event::TYPE_RELEASED, Event::OBJECT_BUTTON, index}}));
        EXPECT_EQ(Pad(0)->GetData()[Device::DATA_BUTTON + row.index], 0);
    }
    // Held buttons repeat nothing.
    pads.Port(0).status.button = PAD_BUTTON_B;
    EXPECT_EQ(Frame().size(), 1u);
    EXPECT_TRUE(Frame().empty());
}

// A frame may span several samples: a button down in any of them reaches the next read once, its
// release the read after, however short the press was.
TEST_F(TernInputTest, APressBetweenTwoReadsCountsOnce)
{
    ASSERT_NE(Create(), nullptr);
    Connect(1);
    const Seen pressed{1, Event::TYPE_PRESSED, Event::OBJECT_BUTTON, static_cast<uint32_t>(SC_DA)};
    const Seen released{1, Event::TYPE_RELEASED, Event::OBJECT_BUTTON, static_cast<uint32_t>(SC_DA)};
    // Samples run down, up or down, down, up before the first update. Both must read as one press,
    // though the button is already up when the update comes.
    for (int samplesDown : {1, 2})
    {
        SCOPED_TRACE(samplesDown);
        pads.Port(1).status.button = PAD_BUTTON_A;
        for (int i = 0; i < samplesDown; ++i)
            pads.Sample();
        pads.Port(1).status.button = 0;
        pads.Sample();
        input->Update();
        EXPECT_EQ(Drain(), (std::vector<Seen>{pressed}));
        // No sample is taken before this update, so the release has to come from what the earlier
        // samples left behind.
        input->Update();
        EXPECT_EQ(Drain(), (std::vector<Seen>{released})) << "the next read, with no sample between";
        EXPECT_TRUE(Frame().empty());
    }
    // Held across the reads, it stays one press.
    pads.Port(1).status.button = PAD_BUTTON_A;
    EXPECT_EQ(Frame(), (std::vector<Seen>{pressed}));
    EXPECT_TRUE(Frame().empty());
    pads.Port(1).status.button = 0;
    EXPECT_EQ(Frame(), (std::vector<Seen>{released}));
}

TEST_F(TernInputTest, StickChangesReportOncePerAxisAfterTheClamp)
{
    ASSERT_NE(Create(), nullptr);
    Connect(3);
    PADStatus &s = pads.Port(3).status;
    s.stickX = -100; // beyond the reach: clamped
    s.stickY = 5;    // inside the dead zone
    s.substickY = 30;
    // An event names the stick, not the axis: object LEFT with index 0 is the main stick, and
    // RIGHT with index 1 is the other one. A reader has to look in the data to see which axis
    // moved.
    EXPECT_EQ(Frame(), (std::vector<Seen>{{3, Event::TYPE_CHANGE, Event::OBJECT_DIRECTIONLEFT, 0},
                                          {3, Event::TYPE_CHANGE, Event::OBJECT_DIRECTIONRIGHT, 1}}));
    const int *data = Pad(3)->GetData();
    EXPECT_EQ(data[Device::DATA_MAIN_X], PD_ALSTICKXMIN);
    EXPECT_EQ(data[Device::DATA_MAIN_Y], 0);
    EXPECT_EQ(data[Device::DATA_SUB_Y], 30);
    // The last reported values are kept per axis: entry 0 is the main stick's X and entry 3 the
    // second stick's Y. They hold clamped values, so a raw -100 that stays put is no change in the
    // next frame.
    EXPECT_EQ(data[Device::DATA_LAST_AXIS + 0], PD_ALSTICKXMIN);
    EXPECT_EQ(data[Device::DATA_LAST_AXIS + 3], 30);
    EXPECT_TRUE(Frame().empty());

    // The main stick's second axis is the left directional too.
    s.stickY = 60;
    EXPECT_EQ(Frame(), (std::vector<Seen>{{3, Event::TYPE_CHANGE, Event::OBJECT_DIRECTIONLEFT, 0}}));
    // Only checked to be nonzero: X is still held beyond its reach, and the test does not pin down
    // what the clamp makes of both axes together.
    EXPECT_NE(Pad(3)->GetData()[Device::DATA_MAIN_Y], 0);
}

TEST_F(TernInputTest, UpdateDropsUnreadEventsAndAFullQueueLosesTheRest)
{
    ASSERT_NE(Create(3), nullptr); // room for two events
    Connect(0);
    pads.Port(0).status.button = PAD_BUTTON_A | PAD_BUTTON_B | PAD_BUTTON_X;
    pads.Sample();
    input->Update();
    // Three buttons go down at once, but the queue has room for two events. A and B are kept in
    // order, and the press of X is lost for good, so only the data shows it.
    EXPECT_EQ(Drain(), (std::vector<Seen>{{0, Event::TYPE_PRESSED, Event::OBJECT_BUTTON, SC_DA},
                                          {0, Event::TYPE_PRESSED, Event::OBJECT_BUTTON, SC_DB}}));
    EXPECT_EQ(Pad(0)->GetData()[Device::DATA_BUTTON + SC_DX], 255) << "the data still changes";

    pads.Port(0).status.button = 0;
    pads.Sample();
    // This update queues the releases. Nobody reads them, and the next update empties the queue
    // before it finds that nothing has changed.
    input->Update();
    pads.Sample();
    input->Update();
    EXPECT_TRUE(Drain().empty()) << "the releases were not read before the next update";
}

TEST_F(TernInputTest, EventsCarryTheDeviceAndTheTimerTick)
{
    ASSERT_NE(Create(), nullptr);
    pads.Plug(1);
    pads.Sample();
    // Brackets the update with two timer readings, between which the event's timestamp must lie.
    // The event is read directly, since Drain drops the timestamp and the device pointer.
    uint32_t before = ITimer::GetTime();
    input->Update();
    Event *e = input->GetEvent();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->mpDevice, Pad(1));
    EXPECT_GE(e->mTimestamp, before);
    EXPECT_LE(e->mTimestamp, ITimer::GetTime());
}

TEST_F(TernInputTest, RumbleEffectDrivesTheMotor)
{
    // One effect slot for the whole interface, shared by all pads.
    ASSERT_NE(Create(32, 1), nullptr);
    // The field decides how the motor is stopped: 0 leads to PAD_MOTOR_STOP, 1 to
    // PAD_MOTOR_STOP_HARD.
    Effect::Info soft{0};
    EXPECT_EQ(Pad(0)->CreateEffect(&soft), nullptr) << "not connected";
    Connect(0);
    Connect(1);
    Effect *effect = Pad(0)->CreateEffect(&soft);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(Pad(0)->GetEffect(), effect);
    EXPECT_EQ(effect->GetDevice(), Pad(0));
    EXPECT_EQ(Pad(1)->CreateEffect(&soft), nullptr) << "the one slot is taken";

    EXPECT_EQ(effect->Start(), RI_OK);
    EXPECT_EQ(effect->GetStatus(), Effect::STATUS_PLAYING);
    EXPECT_EQ(effect->Stop(), RI_OK);
    EXPECT_EQ(effect->GetStatus(), Effect::STATUS_STOPPED);
    effect->Start();
    Effect::Info hard{1};
    effect->SetInfo(&hard); // while playing: starts again
    effect->Stop();
    using Cmd = std::pair<int, u32>;
    // Start, Stop, Start, SetInfo while playing, Stop: five commands for port 0. SetInfo sends a
    // rumble of its own, which makes three rumbles, and the final stop is the hard one because the
    // new info is already in force.
    EXPECT_EQ(pads.MotorCommands(), (std::vector<Cmd>{{0, PAD_MOTOR_RUMBLE},
                                                      {0, PAD_MOTOR_STOP},
                                                      {0, PAD_MOTOR_RUMBLE},
                                                      {0, PAD_MOTOR_RUMBLE},
                                                      {0, PAD_MOTOR_STOP_HARD}}));
    HostPadMotorRecord record = HostPadGetMotorRecord(0);
    EXPECT_EQ(record.rumbleCount, 3u);
    EXPECT_EQ(record.hardStopCount, 1u);
    EXPECT_EQ(record.lastCommand, PAD_MOTOR_STOP_HARD);

    // A new effect for the pad frees its old slot first.
    EXPECT_NE(Pad(0)->CreateEffect(&hard), nullptr);
}

TEST_F(TernInputTest, AllocatesThroughTheAllocatorWithTags)
{
    // Sets the allocator without creating an interface, so input stays null and the references are
    // balanced by ReleaseAllocator below.
    SetAllocator(&allocator);
    EXPECT_EQ(allocator.refs, 2);
    void *block = AllocateMemSize(nullptr, 64, 32, 4, 0);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(allocator.lastTags.size(), 4u);
    // The request carries four tags, numbered 1 to 4 in chain order. The second holds the third
    // argument, 32, and the third holds the fourth argument, 4.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(allocator.lastTags[i].mTag, i + 1);
    EXPECT_EQ(allocator.lastTags[1].mValue, 32u);
    EXPECT_EQ(allocator.lastTags[2].mValue, 4u);
    FreeMemSize(block, 64);
    ReleaseAllocator();
    EXPECT_EQ(allocator.refs, 1);
    EXPECT_EQ(AllocateMemSize("none", 64, 0, 0, 0), nullptr) << "no allocator";
}

TEST_F(TernInputTest, NoMemoryGivesNoInterface)
{
    // Creation fails partway, and the teardown checks still apply: the allocator's reference must
    // be returned and the global allocator cleared.
    allocator.failAllocs = true;
    EXPECT_EQ(Create(), nullptr);
    EXPECT_EQ(GetInstance(), nullptr);
}

// Runs a scripted session through a fresh interface and records every event and the data after
// each frame.
std::vector<std::vector<int>> PlayScript(const std::string &text, int frames)
{
    // Pads, allocator and interface are all local, so that a second call starts from the same
    // state as the first.
    ScriptedPads pads(text);
    CountingAllocator allocator;
    ConfigOptions options;
    options.mAllocator = &allocator;
    options.mMaxNumEffects = 4;
    Interface *input = Interface::CreateInstance(options);
    std::vector<std::vector<int>> log;
    for (int f = 0; f < frames; ++f)
    {
        pads.Sample();
        input->Update();
        std::vector<int> frame;
        while (Event *e = input->GetEvent())
        {
            // Each event of any port adds three numbers: port, type, object index.
            frame.push_back(static_cast<int>(static_cast<GcDevice *>(e->mpDevice)->GetPortNum()));
            frame.push_back(e->mType);
            frame.push_back(static_cast<int>(e->mObjectIndex));
        }
        // Only device 0's data is logged. It goes after the events, whose number varies, so an
        // entry is found by counting from the end: size minus DATA_COUNT plus the entry's index.
        const int *data = static_cast<InterfaceImp *>(input)->GetDevice(0)->GetData();
        frame.insert(frame.end(), data, data + Device::DATA_COUNT);
        log.push_back(frame);
    }
    // Must bring the count to zero; otherwise the next call would get this instance back, tied to
    // an allocator that no longer exists.
    input->Release();
    return log;
}

TEST(TernInputScript, ScriptedFileReplaysIdentically)
{
    ScriptedInputWriter w;
    w.Plug(0, 0).Plug(0, 1, "wireless").Stick(3, 0, -72, 40).Press(3, 0, "a start").Triggers(4, 0, 75, 0);
    // Frame 5 moves the stick in the same frame as the transfer error, so the move must not show
    // up there.
    w.Error(5, 0, "transfer").Stick(5, 0, 10, 10).Release(6, 0, "all").CStick(6, 1, 59, -59).Unplug(8, 0);
    std::vector<std::vector<int>> first = PlayScript(w.Text(), 12);
    std::vector<std::vector<int>> second = PlayScript(w.Text(), 12);
    EXPECT_EQ(first, second);
    // Frame 3 holds the stick and the buttons; frame 5's failed sample changes nothing.
    EXPECT_EQ(first[3][Device::DATA_MAIN_X + first[3].size() - Device::DATA_COUNT], -72);
    // A length of exactly DATA_COUNT means no event from any port; a single one would add three.
    EXPECT_EQ(first[5].size(), static_cast<size_t>(Device::DATA_COUNT));
}
} // namespace
