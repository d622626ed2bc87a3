/*
 * Holds what the radio voices have in common: their pool storage, the shared lines and the
 * following of a simulated object. A line is a payload built on the stack and scheduled with the
 * voice as its actor. Update refreshes the position, speed and distance that derived voices read
 * afterwards. The two free functions at the end turn sound AI state into payload words and fall
 * back to one suspect and normal intensity without a sound AI.
 */
#include "speech/jvx_character.h"

#include "base/slot_pool.h"
#include "physics/ivehicle.h"
#include "sim/isimable.h"
#include "speech/sound_ai.h"

JVXCharacter::JVXCharacter(int speakerID, HSIMABLE__ *handle, int callsign, int unitNumber)
    : mSpeakerID(speakerID), mHandle(handle), mCallsign{callsign, unitNumber}
{
}

JVXCharacter::~JVXCharacter() {}

// Being noexcept, a null result makes the new expression skip the constructor and yield null, so
// whoever creates a voice must test the pointer.
void *JVXCharacter::operator new(std::size_t size) noexcept
{
    SoundAI *ai = SoundAI::Get();
    SlotPool *pool = ai != nullptr ? ai->GetActorPool() : nullptr;
    // Derived voices inherit this operator and may be larger, while the slots of the pool have one
    // fixed size.
    if (pool == nullptr || size > static_cast<std::size_t>(pool->SlotSize))
        return nullptr;
    return bOMalloc(pool);
}

void JVXCharacter::operator delete(void *mem)
{
    SoundAI *ai = SoundAI::Get();
    SlotPool *pool = ai != nullptr ? ai->GetActorPool() : nullptr;
    // A voice outlived by its pool has no slot to give back.
    if (mem != nullptr && pool != nullptr && pool->IsInPool(mem))
        bFree(pool, mem);
}

void JVXCharacter::Ack()
{
    Plexo::AcknowledgeStruct data{mSpeakerID, Type_intensity_Normal, YesNo()};
    JVX_SCHEDULE(Acknowledge, data);
}

void JVXCharacter::Deny()
{
    // The normal intensity in a high-intensity pursuit and the high one otherwise: kept on purpose,
    // the lines are recorded that way round.
    const SoundAI *ai = SoundAI::Get();
    const bool high = ai != nullptr && ai->IsHighIntensity();
    Plexo::AcknowledgeStruct data{mSpeakerID, high ? Type_intensity_Normal : Type_intensity_High, YesNo()};
    JVX_SCHEDULE(Acknowledge, data);
}

void JVXCharacter::InterruptStatic()
{
    // The payload carries no speaker id; the voice is passed just as the actor.
    Plexo::Interrupts_StaticInterruptStruct data{};
    JVX_SCHEDULE(Interrupts_StaticInterrupt, data);
}

void JVXCharacter::InterruptExpletive()
{
    Plexo::Interrupts_InterruptRamStruct data{mSpeakerID};
    JVX_SCHEDULE(Interrupts_InterruptRam, data);
}

void JVXCharacter::InterruptViolent()
{
    Plexo::Interrupts_InterruptRamHighStruct data{mSpeakerID};
    JVX_SCHEDULE(Interrupts_InterruptRamHigh, data);
}

void JVXCharacter::InterruptComposedLow()
{
    Plexo::Interrupts_InterruptStruct data{mSpeakerID, Type_intensity_Normal};
    JVX_SCHEDULE(Interrupts_Interrupt, data);
}

void JVXCharacter::InterruptComposedHigh()
{
    Plexo::Interrupts_InterruptStruct data{mSpeakerID, Type_intensity_High};
    JVX_SCHEDULE(Interrupts_Interrupt, data);
}

void JVXCharacter::DriverHistory()
{
    Plexo::AnytimeEvents_DriverHistoryStruct data{mSpeakerID, Type_region_Coastal};
    JVX_SCHEDULE(AnytimeEvents_DriverHistory, data);
}

void JVXCharacter::HeatJump(Type_heat_level level)
{
    if (!SoundAI::Exists())
        return;
    Plexo::AnytimeEvents_HeatJumpStruct data{mSpeakerID, level};
    JVX_SCHEDULE(AnytimeEvents_HeatJump, data);
}

void JVXCharacter::Update()
{
    ISimable *simable = ISimable::FindInstance(mHandle);
    if (simable == nullptr)
    {
        // Written directly instead of through SetActive, so a car that is removed from the world
        // does not trigger the bail-out lines of the cop voice.
        mActive = false;
        mHandle = nullptr;
    }
    const SoundAI *ai = SoundAI::Get();
    IVehicle *vehicle = nullptr;
    // An inactive voice keeps its last position, speed and distance.
    if (ai == nullptr || simable == nullptr || !simable->QueryInterface(&vehicle) || vehicle == nullptr || !mActive)
        return;
    mPos = vehicle->GetPosition();
    // Metres per second to miles per hour: 20 m/s becomes about 44.7 mph.
    mSpeed = vehicle->GetAbsoluteSpeed() * 2.23699f;
    // Uses the position stored just above, so it must follow it.
    mDistance = VU0_sqrt(VU0_v3distancesquare(mPos, ai->GetPlayerPos()));
}

// The handle, speaker id and call sign survive, so the voice still belongs to the same object.
void JVXCharacter::Reset()
{
    mDistance = 0.0f;
    mHealth = 0.0f;
    mDestroyed = false;
    mActive = false;
    mPos = UMath::Vector3{};
    mSpeed = 0.0f;
    mSuspectLOS = false;
}

namespace Speech
{
Type_num_suspects Suspects()
{
    const SoundAI *ai = SoundAI::Get();
    return ai != nullptr && ai->AreRacersNearby() ? Type_num_suspects_multiple_suspects : Type_num_suspects_one_suspect;
}

Type_intensity HighIntensity()
{
    const SoundAI *ai = SoundAI::Get();
    return ai != nullptr && ai->IsHighIntensity() ? Type_intensity_High : Type_intensity_Normal;
}
} // namespace Speech
