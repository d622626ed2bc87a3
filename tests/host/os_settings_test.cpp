/*
 * Checks that the sound mode reads stereo after a reset and mono once set, and that setting 2
 * reads back as stereo.
 */
#include "host/os_settings.h"

#include <gtest/gtest.h>

TEST(OSSettings, SoundModeIsStoredAsMonoOrStereoAndStartsStereo)
{
    HostOSResetSettings();
    EXPECT_EQ(OSGetSoundMode(), OS_SOUND_MODE_STEREO);
    OSSetSoundMode(OS_SOUND_MODE_MONO);
    EXPECT_EQ(OSGetSoundMode(), OS_SOUND_MODE_MONO);
    OSSetSoundMode(2);
    EXPECT_EQ(OSGetSoundMode(), OS_SOUND_MODE_STEREO);
    OSSetSoundMode(OS_SOUND_MODE_MONO);
    HostOSResetSettings();
    EXPECT_EQ(OSGetSoundMode(), OS_SOUND_MODE_STEREO);
}
