#pragma once
// JVXCharacter: one speaker on the police radio (a cop car, the helicopter, the dispatcher) and
// the actor of the speech events it schedules. It knows its speaker id, call sign and the
// simulated object it speaks for, keeps that object's position, speed and distance to the player
// up to date (Update), and says the lines every speaker shares. A speech act only fills a payload
// and hands it to Speech::Manager::ScheduleSpeech, which decides whether and when it is said.
// Voices live in the sound AI's actor slot pool (operator new is null without a sound AI or with
// the pool full). Main thread only (the sound AI's tasks).
#include "audio/audio_memory.h"
#include "base/umath.h"
#include "speech/speech_interfaces.h"
#include "speech/speech_manager.h"

#include <cstddef>
#include <cstdint>

struct HSIMABLE__;

// A call sign: battalion and unit number.
struct Battalion
{
    int32_t name;   // the battalion bit of Type_speaker_battalion
    int32_t number; // the call-sign bit of Type_speaker_call_sign_id
};

class JVXCharacter : public AudioMemBase
{
  public:
    JVXCharacter(int speakerID, HSIMABLE__ *handle, int callsign, int unitNumber);
    ~JVXCharacter() override;

    // A slot of the sound AI's actor pool; null without a sound AI, with the pool full or for a
    // class larger than a slot.
    static void *operator new(std::size_t size) noexcept;
    // Gives the slot back (nothing once the sound AI is gone).
    static void operator delete(void *mem);

    virtual void Ack();
    virtual void Deny();
    virtual void InterruptStatic();
    virtual void InterruptExpletive();
    virtual void InterruptViolent();
    virtual void InterruptComposedLow();
    virtual void InterruptComposedHigh();
    virtual void DriverHistory();
    virtual void HeatJump(Type_heat_level level);
    virtual HSIMABLE__ *GetHandle() const { return mHandle; }
    virtual void SetHandle(HSIMABLE__ *handle) { mHandle = handle; }
    virtual int GetSpeakerID() const { return mSpeakerID; }    // a SpeakerID
    virtual int GetCallsign() const { return mCallsign.name; } // the battalion
    virtual int GetUnitNumber() const { return mCallsign.number; }
    virtual void SetCallsign(int battalion) { mCallsign.name = battalion; }
    virtual void SetUnitNumber(int number) { mCallsign.number = number; }
    virtual void SetSpeakerID(int id) { mSpeakerID = id; }
    virtual void SetPosition(const UMath::Vector3 &pos) { mPos = pos; }
    virtual const UMath::Vector3 &GetPosition() const { return mPos; }
    virtual void SetSpeed(float mph) { mSpeed = mph; }
    // Follows the simulated object: gone → inactive with a null handle; else, while active,
    // position, speed (mph) and distance to the player.
    virtual void Update();
    virtual float GetDistance() const { return mDistance; } // m to the player
    virtual float GetHealth() const { return mHealth; }     // 0 to 1
    virtual bool IsActive() const { return mActive; }
    virtual void SetActive(bool on) { mActive = on; }
    virtual float GetSpeed() const { return mSpeed; } // mph
    virtual bool IsDead() const { return mDestroyed; }
    virtual bool HasLOS() const { return mSuspectLOS; }
    virtual void SetLOS(bool los) { mSuspectLOS = los; }
    virtual Type_code GetRandomizedCode() const { return Type_code_dont_use_10_code; }
    // Distance, health, destruction, activity, position, speed and sight all back to 0.
    virtual void Reset();

    int32_t mTimeLastSpoken = 0; // kept for the speech manager
    int32_t mLastEvent = 0;      // kept for the speech manager

  protected:
    // The yes_no word of an acknowledgement: a destroyed voice says no.
    Type_yes_no YesNo() const { return mDestroyed ? Type_yes_no_No : Type_yes_no_Yes; }

    int32_t mSpeakerID;
    HSIMABLE__ *mHandle; // null for the dispatcher
    Battalion mCallsign;
    UMath::Vector3 mPos{};
    float mSpeed = 0.0f;    // mph
    float mDistance = 0.0f; // m to the player
    float mHealth = 1.0f;
    bool mDestroyed = false;
    bool mActive = false;
    bool mSuspectLOS = false; // the car sees the player
};

// Schedules the payload data of the speech interface NAME with this voice as the actor.
#define JVX_SCHEDULE(NAME, data) Speech::Manager::ScheduleSpeech(data, Plexo::NAME##Id, Plexo::g##NAME##Handle, this)

namespace Speech
{
// The payload rules every voice shares.
// num_suspects: several when AI racers are close by.
Type_num_suspects Suspects();
// intensity: high while the sound AI is at high intensity.
Type_intensity HighIntensity();
} // namespace Speech
