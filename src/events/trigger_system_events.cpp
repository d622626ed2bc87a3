// The work of the trigger and event-list events.
#include "ai/itraffic_ai.h"
#include "events/event_catalogue.h"
#include "events/event_dynamic_data.h"
#include "events/trigger_events.h"
#include "gameplay/gmanager.h"
#include "gameplay/gtrigger.h"
#include "gameplay/iplayer.h"
#include "hud/ihud.h"
#include "hud/imenu_zone_trigger.h"
#include "main/event_queue.h"
#include "physics/irigidbody.h"
#include "sim/isimable.h"
#include "world/wtrigger.h"

#include <cmath>
#include <cstdint>

namespace RRandom
{
// The initial multiplier of 1 leaves the first product equal to the state, so the first draw is
// simply bits 8 to 23 of kInitialState.
uint32_t fastRandom = kInitialState;
uint32_t randSeed = 1;

// Every random event shares this one sequence, so an extra draw anywhere shifts the results of all
// later ones. From the initial state 0xF874AF01 the first result is 0x74AF, or 29871.
unsigned int Draw()
{
    const uint32_t p = fastRandom * randSeed;
    const unsigned int r = (p >> 8) & 0xFFFFu;
    // The draw keeps the system's first value, but the old state update (p & 0xFFFF with a
    // multiplier of 1) repeated one value forever after; a full LCG step keeps later draws varying.
    fastRandom = p * 1664525u + 1013904223u;
    return r;
}

void Reset()
{
    // Both values go back together, so the sequence replays from its first draw.
    fastRandom = kInitialState;
    randSeed = 1;
}
} // namespace RRandom

namespace TriggerRecord
{
// Built byte by byte, so neither the record's alignment nor the host's byte order matters: bytes
// 01 02 00 80 read as 0x80000201.
uint32_t ReadWord32(const unsigned char *record, unsigned int at)
{
    return static_cast<uint32_t>(record[at]) | (static_cast<uint32_t>(record[at + 1]) << 8) |
           (static_cast<uint32_t>(record[at + 2]) << 16) | (static_cast<uint32_t>(record[at + 3]) << 24);
}

// The inverse of ReadWord32. It overwrites all four bytes, so a caller changing one flag must
// start from the word it read.
void WriteWord32(unsigned char *record, unsigned int at, uint32_t value)
{
    for (unsigned int i = 0; i < 4; ++i)
        record[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

uint16_t ReadWord16(const unsigned char *record, unsigned int at)
{
    return static_cast<uint16_t>(record[at] | (record[at + 1] << 8));
}

void WriteWord16(unsigned char *record, unsigned int at, uint16_t value)
{
    record[at] = static_cast<unsigned char>(value);
    record[at + 1] = static_cast<unsigned char>(value >> 8);
}
} // namespace TriggerRecord

namespace
{
unsigned char *Bytes(void *record)
{
    return static_cast<unsigned char *>(record);
}

void SetTriggerEnabled(BRISQ::Trigger *trigger, bool on)
{
    if (trigger == nullptr)
        return;
    using namespace TriggerRecord;
    // The whole word is read and written back because the flags fill only 24 of its bits; the byte
    // above them must keep its value.
    const uint32_t word = ReadWord32(Bytes(trigger), kFlagsWordAt);
    WriteWord32(Bytes(trigger), kFlagsWordAt, on ? (word | kEnabledBit) : (word & ~kEnabledBit));
}

HSIMABLE__ *ToHandle(unsigned int handle)
{
    return reinterpret_cast<HSIMABLE__ *>(static_cast<uintptr_t>(handle));
}

// Handle 0 stands for no object and is answered without a lookup. A null result is normal, and
// callers test for it.
ISimable *FindSimable(unsigned int handle)
{
    return handle != 0 ? ISimable::FindInstance(ToHandle(handle)) : nullptr;
}

void FireTrigger(BRISQ::Trigger *trigger, unsigned int hSimable)
{
    // A BRISQ::Trigger is the world trigger's record as it lies in memory.
    if (trigger != nullptr)
        reinterpret_cast<WTrigger *>(trigger)->FireEvents(ToHandle(hSimable));
}

// Null when there is no local player, no HUD or no such element on it; the enter and exit events
// then do nothing.
IMenuZoneTrigger *LocalMenuZoneTrigger()
{
    IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    IHud *hud = player != nullptr ? player->GetHud() : nullptr;
    return hud != nullptr ? hud->GetMenuZoneTrigger() : nullptr;
}
} // namespace

void EDisableTrigger::ActAtDrain()
{
    SetTriggerEnabled(fTrigger, false);
}

void EEnableTrigger::ActAtDrain()
{
    SetTriggerEnabled(fTrigger, true);
}

void EEnableCollisionElement::ActAtDrain()
{
    if (fColElement == nullptr)
        return;
    using namespace TriggerRecord;
    const uint16_t flags = ReadWord16(Bytes(fColElement), kObjectFlagsAt);
    // The bit means disabled, so enabling clears it: flags 0x0021 become 0x0001. The casts bring
    // the int result of the bit operations back to 16 bits.
    const uint16_t next = fEnable != 0 ? static_cast<uint16_t>(flags & ~kObjectDisabledBit)
                                       : static_cast<uint16_t>(flags | kObjectDisabledBit);
    WriteWord16(Bytes(fColElement), kObjectFlagsAt, next);
}

void EFireEventList::ActAtOnce()
{
    // At once: the list's events see the context of whatever is firing now.
    if (fDelayed == 0 && fEventList != nullptr)
        EventManager::FireEventList(fEventList, fVerbose != 0);
}

void EFireEventList::ActAtDrain()
{
    // The counterpart of the test in ActAtOnce: fDelayed sends the list down exactly one of the
    // two paths, so it never fires twice.
    if (fDelayed == 0 || fEventList == nullptr)
        return;
    // The shared context may still hold data of an unrelated firing by now, so the list starts
    // with an empty one.
    gEventDynamicData = EventDynamicData{};
    EventManager::FireEventList(fEventList, fVerbose != 0);
}

void ERandomEventList::ActAtDrain()
{
    // Returning before the draw means an empty list does not use up a number of the shared
    // sequence.
    if (fEventList == nullptr || fEventList->fNumEvents == 0)
        return;
    gEventDynamicData = EventDynamicData{};
    const unsigned int r = RRandom::Draw();
    // The product in 64 bits: a list of more than 65536 records still picks inside it.
    const auto index = static_cast<unsigned int>((static_cast<uint64_t>(fEventList->fNumEvents) * r) >> 16);
    // The index stays below fNumEvents because r is at most 65535. With 5 events and r = 29871 the
    // product 149355 shifts down to index 2.
    EventManager::FireOneEvent(fEventList, index, false);
}

void EFireRandomTrigger::ActAtDrain()
{
    const unsigned int r = RRandom::Draw();
    // Maps 0 to 65535 onto 0 up to just under 100, so the chances are percentages.
    const float x = static_cast<float>(r) * 100.0f * (1.0f / 65536.0f);
    // Running sums turn the chances into adjoining bands. Chances 10, 20, 30 and 40 give limits
    // 10, 30, 60 and 100, and r = 29871 gives x of about 45.6, which picks the third trigger.
    const float c1 = fChance1;
    const float c2 = c1 + fChance2;
    const float c3 = c2 + fChance3;
    const float c4 = c3 + fChance4;
    // A tie goes to the earlier trigger.
    BRISQ::Trigger *picked = nullptr;
    if (x <= c1)
        picked = fTrigger1;
    else if (x <= c2)
        picked = fTrigger2;
    else if (x <= c3)
        picked = fTrigger3;
    else if (x <= c4)
        picked = fTrigger4;
    // When the chances add up to less than 100, x can lie above the last limit; picked is then
    // null and nothing fires.
    FireTrigger(picked, fhSimable);
}

void EFireTriggerSpeedCondition::ActAtDrain()
{
    if (fTrigger == nullptr)
        return;
    ISimable *simable = FindSimable(fhSimable);
    // An object without a rigid body has no speed to compare: nothing fires.
    const IRigidBody *body = simable != nullptr ? simable->GetRigidBody() : nullptr;
    if (body == nullptr)
        return;
    const UMath::Vector3 &v = body->GetLinearVelocity();
    // The full length of the velocity, vertical part included, so direction plays no role.
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Both comparisons are strict: a speed exactly equal to fSpeed fires in neither mode.
    const bool fire = fTriggerIfSpeedBelow != 0 ? speed < fSpeed : speed > fSpeed;
    if (fire)
        FireTrigger(fTrigger, fhSimable);
}

void EGTriggerInternal::ActAtOnce()
{
    ISimable *simable = FindSimable(fhSimable);
    if (simable == nullptr || !GManager::Exists())
        return;
    // Traffic cars never reach gameplay triggers.
    ITrafficAI *traffic = nullptr;
    if (simable->QueryInterface(&traffic))
        return;
    // The key can find a runtime instance of another type, and static_cast checks nothing, so the
    // type test must come before the cast.
    GRuntimeInstance *instance = GManager::Get()->FindInstance(fTriggerKey);
    if (instance != nullptr && instance->GetType() == kGameplayObjType_Trigger)
        static_cast<GTrigger *>(instance)->NotifySimableTrigger(simable, fTriggerStimulus);
}

void EEnterEngagableTrigger::ActAtDrain()
{
    if (IMenuZoneTrigger *zone = LocalMenuZoneTrigger())
        zone->EnterTrigger(fRaceActivity);
}

void EExitEngagableTrigger::ActAtDrain()
{
    if (IMenuZoneTrigger *zone = LocalMenuZoneTrigger())
        zone->ExitTrigger();
}
