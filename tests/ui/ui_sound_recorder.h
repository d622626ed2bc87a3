#pragma once
// The sound manager for the screen framework's tests: sound on, with interface players that
// record the triggers played. The manager, the switch and the global slot are put back after.
#include "audio/jvx_sound.h"
#include "audio/sound_switches.h"
#include "support/sound_manager_hooks.h"

#include <vector>

namespace fe_screen_fixture
{
class UISoundRecorder
{
  public:
    UISoundRecorder()
    {
        mSound.m_pCmnSnd = mCommon; // the manager deletes its players
        mSound.m_pFESnd = mFrontEnd;
        g_pJVXSound = &mSound;
        IsSoundEnabled = 1;
    }
    ~UISoundRecorder()
    {
        g_pJVXSound = mSaved;
        IsSoundEnabled = mSavedOn;
    }
    UISoundRecorder(const UISoundRecorder &) = delete;
    UISoundRecorder &operator=(const UISoundRecorder &) = delete;

    // The triggers played since the last call, front-end ones as their trigger numbers.
    std::vector<int> Take()
    {
        std::vector<int> played = mCommon->played;
        for (int id : mFrontEnd->played)
            played.push_back(id + UISND_FIRST_FE);
        mCommon->played.clear();
        mFrontEnd->played.clear();
        return played;
    }

  private:
    JVXSound *mSaved = g_pJVXSound;
    int mSavedOn = IsSoundEnabled;
    JVXSound mSound;
    testsupport::RecordingCommonPlayer *mCommon = new testsupport::RecordingCommonPlayer;
    testsupport::RecordingFrontEndPlayer *mFrontEnd = new testsupport::RecordingFrontEndPlayer;
};
} // namespace fe_screen_fixture
