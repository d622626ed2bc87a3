#pragma once
// SoundAI ("SoundAI"): the police-speech activity, the one current instance, absent when police
// speech is not running. It follows the vehicles attached to it and the current pursuit's level,
// whose TimeInactiveFor911 and siren attributes the police read, what the speech is about (focus)
// and whether it is at high intensity. Made by the cop manager through the activity factory;
// allocated from FastMem. Main thread only.
// TODO: the sound-AI work completes the activity (listening for MUnspawnCop on the port "SoundAI",
// following the player's heat and speed and the pursuit's duration, choosing its focus and
// intensity, scheduling speech); until then the fields are set by whoever runs police speech.
#include "attrib/attrib_classes.h"
#include "base/utl_listable.h"
#include "sim/sim_activity.h"

#include <cstddef>

class JVXAirSupport;
namespace Speech
{
class Observer;
}

class SoundAI : public Sim::Activity, public UTL::Collections::Singleton<SoundAI>
{
  public:
    // How a pursuit's speech ends.
    enum BailoutType
    {
        kOutrunBail = 0,
        kForcedBail = 1,
    };
    // mFocus once the speech has nothing more to say about the pursuit.
    static constexpr int kTerminal = 999;

    SoundAI();
    ~SoundAI() override;

    static Sim::IActivity *Construct(Sim::Param params);
    static void *operator new(std::size_t size);
    static void operator delete(void *ptr, std::size_t size);

    // Whether the interactive pursuit music plays.
    bool IsMusicActive() const;
    bool IsHighIntensity() const { return mHighIntensity; }
    // Forgets the pursuit it followed (all of its state with full).
    void ResetPursuit(bool full);
    // Ends the pursuit's speech with the bail-out lines of that kind.
    void TerminatePursuit(BailoutType type);

    int mFocus = 0;                           // what the speech is about; 1 and 666 matter to the sirens
    int mPursuitCount = 0;                    // live pursuits it follows
    float mPursuitDuration = 0.0f;            // s of the pursuit it follows
    int mPlayerHeat = 0;                      // the player's heat, truncated
    float mPlayerSpeed = 0.0f;                // mph
    Attrib::Gen::speechtune mTune;            // the speech tuning: the class's default collection
    Attrib::Gen::pursuitlevels mPursuitLevel; // the followed pursuit's level; invalid until one is set
    bool mHighIntensity = false;
    JVXAirSupport *mHeli = nullptr; // the helicopter's radio voice; none while no helicopter speaks
    // What the speech hears of the player's driving; none until the speech work creates it.
    Speech::Observer *mObserver = nullptr;
};
