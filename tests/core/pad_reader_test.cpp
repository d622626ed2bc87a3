/*
 * Drives the pad reader with scripted pads and a hand-set clock, then checks the ring of readings,
 * the latest pad status and the wheel calibration. The reader keeps its state in globals, so the
 * fixture clears the ring and status before and after each test. A reading pass needs
 * PlatformInitJoystick first, then a new time and a fresh pad sample, in the order ReadAt applies
 * them.
 */
#include "core/pad_reader.h"

#include "host/pad.h"
#include "main/timer.h"

#include "support/scripted_pads.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using testsupport::ScriptedPads;

// Live ports and a fresh reader; the real clock is put back afterwards.
class PadReader : public testing::Test
{
  protected:
    void SetUp() override
    {
        savedRealTimer = RealTimer;
        Forget();
    }
    void TearDown() override
    {
        Forget();
        RealTimer = savedRealTimer;
    }
    // Leaves calibrationTimer and notYetCalibrating alone; a reading pass with the port unplugged
    // is what sets notYetCalibrating back to 1.
    static void Forget()
    {
        JoystickInitialized = false;
        JoystickRingBufferTop = 0;
        JoystickRingBufferBottom = 0;
        std::memset(HardwarePadStatus, 0, sizeof(HardwarePadStatus));
    }
    // One pad sample and one reading pass at that real time.
    bool ReadAt(float seconds)
    {
        RealTimer.SetTime(seconds);
        pads.Sample();
        return ActualReadJoystickData();
    }
    u32 Calibrations(int port) const { return plat_lgwheels->GetForces(port).calibrations; }

    ScriptedPads pads;
    Timer savedRealTimer;
};

TEST_F(PadReader, ReadsNothingBeforeItStarts)
{
    pads.Plug(1, HostPadKind::Wheel);
    pads.Sample();
    EXPECT_FALSE(ActualReadJoystickData());
    EXPECT_FALSE(IsWheelActiveForProgressiveMenu(1));
    EXPECT_EQ(ReadLGWheelButtonsForProgressiveMenu(1), 0);
}

TEST_F(PadReader, KeepsReadingPastAFullRing)
{
    pads.Plug(0);
    pads.Sample();
    PlatformInitJoystick();
    for (int call = 1; call <= 3 * kJoystickRingSize; ++call)
    {
        // Nothing here takes readings out, so the ring is long full when the button goes down.
        if (call == 2 * kJoystickRingSize)
            pads.Port(0).status.button = PAD_BUTTON_A;
        ASSERT_TRUE(ReadAt(0.1f * call)) << "call " << call;
        ASSERT_NE(JoystickRingBufferTop, JoystickRingBufferBottom) << "the ring keeps 31 readings";
    }
    EXPECT_EQ(HardwarePadStatus[0].err, PAD_ERR_NONE);
    EXPECT_EQ(HardwarePadStatus[0].button, PAD_BUTTON_A) << "a pass after the ring filled still reads the pads";
    // The newest reading sits just before the top index; adding the ring size first keeps the sum
    // from going negative when top is 0.
    int last = (JoystickRingBufferTop + kJoystickRingSize - 1) % kJoystickRingSize;
    EXPECT_EQ(PadRingBuffer[last][0].isWheel, 0);
    EXPECT_EQ(PadRingBuffer[last][0].pad.button, PAD_BUTTON_A);
}

TEST_F(PadReader, CalibrationWaitsWhileTheCountdownStandsAtFiveSeconds)
{
    PlatformInitJoystick();
    pads.Plug(1, HostPadKind::Wheel);
    // This pass finds the wheel, so it has to come before the test overwrites the countdown.
    ASSERT_TRUE(ReadAt(10.0f));
    const u32 before = Calibrations(1);
    // A countdown of exactly 5 s is not below 5 s yet.
    calibrationTimer[1] = 5.0f;
    ASSERT_TRUE(ReadAt(10.5f));
    EXPECT_EQ(Calibrations(1), before);
    ASSERT_TRUE(ReadAt(11.0f));
    EXPECT_EQ(Calibrations(1), before + 1);
    pads.Unplug(1); // forgotten again, as the next case expects
    ASSERT_TRUE(ReadAt(11.5f));
    EXPECT_EQ(notYetCalibrating[1], 1);
}

TEST_F(PadReader, CalibratesAWheelOnceTwoSecondsAfterItIsSeen)
{
    PlatformInitJoystick();
    pads.Plug(1, HostPadKind::Wheel);
    pads.Port(1).status.button = PAD_BUTTON_START;
    pads.Port(1).wheel.rotation = -20;

    // The countdown starts at 7 s when the wheel is seen at 10.0 and stands at 5.1 s after 11.9.
    // The pass at 12.2 still compares 5.1 and only then drops to 4.8, so the calibration falls to
    // the pass at 12.5.
    for (float t : {10.0f, 11.0f, 11.9f, 12.2f})
    {
        ASSERT_TRUE(ReadAt(t));
        EXPECT_EQ(Calibrations(1), 0u) << "at " << t << " s";
    }
    ASSERT_TRUE(ReadAt(12.5f));
    EXPECT_EQ(Calibrations(1), 1u) << "the countdown of 7 s fell below 5 s";
    LGWheelForces forces = plat_lgwheels->GetForces(1);
    EXPECT_TRUE(forces.springPlaying);
    EXPECT_EQ(forces.springSaturation, 180);
    ASSERT_TRUE(ReadAt(30.0f));
    EXPECT_EQ(Calibrations(1), 1u) << "once only";

    // The reset and menu checks see the wheel's buttons in the pad's place.
    EXPECT_EQ(HardwarePadStatus[1].button, PAD_BUTTON_START);
    EXPECT_TRUE(IsWheelActiveForProgressiveMenu(1));
    EXPECT_EQ(ReadLGWheelButtonsForProgressiveMenu(1), PAD_BUTTON_START);
    EXPECT_FALSE(IsWheelActiveForProgressiveMenu(0));
    int last = (JoystickRingBufferTop + kJoystickRingSize - 1) % kJoystickRingSize;
    EXPECT_EQ(PadRingBuffer[last][1].isWheel, 1);
    // The cast reads the byte as signed, so 0xEC compares as -20.
    EXPECT_EQ(static_cast<s8>(PadRingBuffer[last][1].wheelStatus[3]), -20);

    // Unplugged, the wheel is forgotten and its port reset; plugged back, it is calibrated again.
    pads.Unplug(1);
    // Taken after the unplugging, so the difference counts just the reset made by the reading
    // pass.
    u32 resets = HostPadGetResetCount(1);
    ASSERT_TRUE(ReadAt(31.0f));
    EXPECT_EQ(HardwarePadStatus[1].button, 0);
    EXPECT_EQ(notYetCalibrating[1], 1);
    EXPECT_EQ(HostPadGetResetCount(1), resets + 1);
    pads.Plug(1, HostPadKind::Wheel);
    for (float t : {40.0f, 41.0f, 41.9f, 42.2f})
        ASSERT_TRUE(ReadAt(t));
    // The count is back at 0 for the replugged wheel, and the same time steps lead to one new
    // calibration.
    EXPECT_EQ(Calibrations(1), 0u);
    ASSERT_TRUE(ReadAt(42.5f));
    EXPECT_EQ(Calibrations(1), 1u);
}
} // namespace
