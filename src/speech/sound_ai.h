#pragma once
// SoundAI ("SoundAI"): the police-speech activity, the singleton while it lives. It follows the
// vehicles attached to it and the current pursuit's level, whose TimeInactiveFor911 and siren
// attributes the police read. Made by the cop manager through the activity factory; allocated
// from FastMem. Main thread only.
#include "attrib/attrib_classes.h"
#include "base/utl_listable.h"
#include "sim/sim_activity.h"

#include <cstddef>

class SoundAI : public Sim::Activity, public UTL::Collections::Singleton<SoundAI>
{
  public:
    SoundAI();
    ~SoundAI() override;

    static Sim::IActivity *Construct(Sim::Param params);
    static void *operator new(std::size_t size);
    static void operator delete(void *ptr, std::size_t size);

    // Whether the interactive pursuit music plays.
    bool IsMusicActive() const;
    bool IsHighIntensity() const;
    // Forgets the pursuit it followed (all of its state with full).
    void ResetPursuit(bool full);

    int mFocus = 0;                       // what the speech is about
    int mPursuitCount = 0;                // live pursuits it follows
    float mPursuitDuration = 0.0f;        // s
    Attrib::Gen::pursuitlevels mPursuitLevel; // invalid until a pursuit sets it
};
