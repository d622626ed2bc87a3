/*
 * Checks that asking for the Device output with no sound device present falls back to None with a
 * single notice, while audio frames keep coming.
 */
#include "host/ai.h"
#include "host/ax.h"
#include "host/host_options.h"

#include "support/eventually.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(AudioOutput, WithoutASoundDeviceFallsBackToNowhereOnceAndFramesRunOn)
{
    HostOptions saved = HostGetOptions();
    HostOptions options = saved;
    options.audio = HostAudioOutput::Device;
    HostSetOptions(options);
    AIHostSetDeviceAbsent(true);
    // The output opens at the first AIInit: one that an earlier case's sound start left open goes.
    AIHostClose();
    testing::internal::CaptureStderr();
    AIInit(nullptr);
    // The repeated call must find the output already settled and print nothing more.
    AIInit(nullptr);
    std::string notices = testing::internal::GetCapturedStderr();
    EXPECT_EQ(AIHostOutput(), HostAIOutput::None);
    size_t first = notices.find("sound goes nowhere");
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(notices.find("sound goes nowhere", first + 1), std::string::npos) << "one notice";
    AXInit();
    EXPECT_TRUE(testsupport::Eventually([] { return AXHostFrameCount() >= 4; })) << "frames on the host clock";
    AXQuit();
    AIHostClose();
    // These settings outlive the case, so they are put back for the ones that follow.
    AIHostSetDeviceAbsent(false);
    HostSetOptions(saved);
}
} // namespace
