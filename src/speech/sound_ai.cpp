#include "speech/sound_ai.h"

#include "base/fastmem.h"
#include "base/string_hash.h"

namespace
{
Sim::IActivity::Prototype gSoundAIPrototype(UCrc32("SoundAI"), &SoundAI::Construct);
} // namespace

SoundAI::SoundAI()
    : Sim::Activity(0), UTL::Collections::Singleton<SoundAI>(this),
      mTune(Attrib::FindCollectionWithDefault(Attrib::Gen::speechtune::ClassKey(), 0))
{
}

SoundAI::~SoundAI() {}

Sim::IActivity *SoundAI::Construct(Sim::Param)
{
    return new SoundAI();
}

void *SoundAI::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "SoundAI");
}

void SoundAI::operator delete(void *ptr, std::size_t size)
{
    gFastMem.Free(ptr, static_cast<unsigned>(size), "SoundAI");
}

bool SoundAI::IsMusicActive() const
{
    // TODO: the police-radio and speech work answers from the interactive music it drives.
    return false;
}

void SoundAI::ResetPursuit(bool full)
{
    // TODO: the police-radio and speech work also stops the pursuit's scheduled speech.
    mFocus = 0;
    mPursuitCount = 0;
    mPursuitDuration = 0.0f;
    if (full)
        mPursuitLevel = Attrib::Gen::pursuitlevels();
}

void SoundAI::TerminatePursuit(BailoutType)
{
    // TODO: the police-radio and speech work also ends the music flow, clears the cop speech and
    // has a cop say the bail-out lines of the kind; until then only the focus ends.
    mFocus = kTerminal;
}
