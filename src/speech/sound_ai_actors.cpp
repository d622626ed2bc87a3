// The sound AI's voice actors: one cop voice per police car near the player and one for the
// helicopter, how speaker ids and call signs are dealt, re-used and given back, who leads the
// radio talk, and the look-ups the speech flows use to pick a speaker.
#include "base/bmath.h"
#include "base/string_hash.h"
#include "base/umath.h"
#include "physics/ivehicle.h"
#include "physics/vehicle_class.h"
#include "police/ipursuit_ai.h"
#include "police/iroad_block.h"
#include "sim/isimable.h"
#include "speech/jvx_air_support.h"
#include "speech/jvx_cop.h"
#include "speech/jvx_dispatch.h"
#include "speech/misc_speech.h"
#include "speech/pursuit_flow.h"
#include "speech/sound_ai.h"
#include "speech/speech_cache.h"
#include "speech/speech_manager.h"
#include "speech/speech_observer.h"
#include "vehicle/irenderable.h"

#include <vector>

int DESTROY_COPS_ON_INACTIVITY = 0;
int FORCE_VOICE_RANDOMIZATION = 0;

namespace
{
// A pursuit AI that saw its target this recently counts as seeing it.
constexpr float kLOSMaxTimeSinceSeen = 0.05f;
// Cars without a voice remembered in one sync.
constexpr unsigned kNewCopsReserved = 30;

float Distance(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return VU0_sqrt(VU0_v3distancesquare(a, b));
}

HSIMABLE__ *HandleOf(IVehicle *car)
{
    ISimable *simable = car->GetSimable();
    return simable != nullptr ? simable->GetOwnerHandle() : nullptr;
}

bool InRoadblock(IRoadBlock *roadblock, HSIMABLE__ *handle)
{
    return roadblock != nullptr && roadblock->IsComprisedOf(handle) != nullptr;
}

// Relies on the speaker ids from Primary1 to Cross being one unbroken run; FreeVoice uses this to
// keep ids such as the helicopter's out of the free list.
bool IsCarVoice(int speakerID)
{
    return speakerID >= Primary1 && speakerID <= Cross;
}

// Each battalion's deck and the last call sign it is refilled up to.
struct CallSignDeck
{
    Type_speaker_battalion battalion;
    // A pointer to member, so the constant table can name a deck without being tied to one
    // VoiceUsage; GetCallsign applies it to mUsage.
    Speech::VoiceList Speech::VoiceUsage::*deck;
    Type_speaker_call_sign_id last;
};
constexpr CallSignDeck kCallSignDecks[] = {
    {Type_speaker_battalion_Rosewood, &Speech::VoiceUsage::cs_Rosewood, Type_speaker_call_sign_id_CallSign10},
    {Type_speaker_battalion_Coastal, &Speech::VoiceUsage::cs_Coastal, Type_speaker_call_sign_id_CallSign10},
    {Type_speaker_battalion_City, &Speech::VoiceUsage::cs_City, Type_speaker_call_sign_id_CallSign20},
    {Type_speaker_battalion_Alpine, &Speech::VoiceUsage::cs_Alpine, Type_speaker_call_sign_id_CallSign10},
    {Type_speaker_battalion_Super_Pursuit, &Speech::VoiceUsage::cs_SuperPursuit, Type_speaker_call_sign_id_CallSign05},
    {Type_speaker_battalion_Rhino_Units, &Speech::VoiceUsage::cs_Rhino, Type_speaker_call_sign_id_CallSign06},
};

// Picks a voice among candidates: mode 0 any, 1 a primary one, 2 a non-primary one.
JVXCop *PickByMode(const Speech::copList &candidates, int mode)
{
    if (candidates.empty())
        return nullptr;
    if (candidates.size() == 1)
    {
        // A lone candidate must still fit the mode: a single secondary voice asked for with mode 1
        // gives null, not the secondary.
        JVXCop *only = candidates[0];
        if (mode == 0 || (mode == 1 && only->IsPrimary()) || (mode == 2 && !only->IsPrimary()))
            return only;
        return nullptr;
    }
    if (mode == 0)
        return candidates[bRandom(static_cast<int>(candidates.size()))];
    if (mode != 1 && mode != 2)
        return nullptr;
    // Filters before drawing, so the draw is even among the fitting voices and cannot miss: with
    // three candidates of which one is primary, mode 1 gives that one on each call.
    Speech::copList fitting;
    for (JVXCop *cop : candidates)
        if (cop->IsPrimary() == (mode == 1))
            fitting.push_back(cop);
    if (fitting.empty())
        return nullptr;
    return fitting[bRandom(static_cast<int>(fitting.size()))];
}

} // namespace

// What one sync counts over the cop cars.
struct SoundAI::CopCarCounts
{
    int active = 0;
    int ahead = 0;
    int inView = 0;
    int los = 0;
    float closest = 65535.0f; // m to the closest active one
};

// ---- per-task syncs ----

void SoundAI::SyncCarsToActors()
{
    SyncRacerProximity();

    IRoadBlock *roadblock = GetRoadblock();
    CopCarCounts counts;
    // Cars without a voice are set aside and served after the loop. If AddNewCop ran inside it, a
    // takeover could strip a car whose turn is still to come, and that car would then be queued as
    // new in the same sync.
    std::vector<IVehicle *> newCops;
    newCops.reserve(kNewCopsReserved);
    for (IVehicle *car : IVehicle::GetList(VEHICLE_AICOPS))
    {
        if (car->GetDriverClass() != DRIVER_COP)
            continue;
        const UCrc32 &vehicleClass = car->GetVehicleClass();
        if (vehicleClass == VehicleClass::CAR)
        {
            if (!SyncCopCar(car, roadblock, counts))
                newCops.push_back(car);
        }
        else if (vehicleClass == VehicleClass::CHOPPER)
            SyncHeliCar(car);
    }

    mCopsInView = static_cast<uint8_t>(counts.inView);
    mLOSCount = static_cast<int16_t>(counts.los);
    mPursuitDist = counts.closest;
    mNumActiveCopCars = counts.active;
    // Set when no active car is behind the player. With no active cars both counts are 0, so the
    // flag is set then too.
    if (counts.active == counts.ahead)
        mFlags |= COPS_ARE_AHEAD;
    else
        mFlags &= ~static_cast<uint32_t>(COPS_ARE_AHEAD);

    for (IVehicle *car : newCops)
        AddNewCop(car);
    RemoveDeadVoice();

    if (mDispatch != nullptr)
        mDispatch->Update();
}

// Keeps RACERS_PROXIMAL in step with the nearest renderable AI racer. The distance starts at
// 65535, so having no racers, or none renderable, counts as far away.
void SoundAI::SyncRacerProximity()
{
    const auto &racers = IVehicle::GetList(VEHICLE_AIRACERS);
    mRacerCount = static_cast<int8_t>(racers.size());
    float closest = 65535.0f;
    for (IVehicle *racer : racers)
    {
        IRenderable *renderable = nullptr;
        if (racer->QueryInterface(&renderable) && renderable->IsRenderable() && renderable->DistanceToView() < closest)
            closest = renderable->DistanceToView();
    }
    if (closest <= mTune.AIRacerProximity())
    {
        mFlags |= RACERS_PROXIMAL;
        return;
    }
    // From here on the racers are out of range. Only the change from near to far makes a cop
    // speak; without this test the line would be asked for on each sync spent away from racers.
    if ((mFlags & RACERS_PROXIMAL) == 0)
        return;
    if (JVXCop *cop = GetRandomActiveCop(0, false))
        cop->FocusChange();
    mFlags &= ~static_cast<uint32_t>(RACERS_PROXIMAL);
}

// Adds the car to the counts before looking for its voice, so a car that has none still affects
// the view, sight, distance and ahead figures of this sync. Returning false asks the caller to
// queue the car for AddNewCop.
bool SoundAI::SyncCopCar(IVehicle *car, IRoadBlock *roadblock, CopCarCounts &counts)
{
    HSIMABLE__ *handle = HandleOf(car);
    const bool inRB = InRoadblock(roadblock, handle);
    const bool active = car->IsActive();

    IRenderable *renderable = nullptr;
    const bool inView = car->QueryInterface(&renderable) && renderable->IsRenderable() && renderable->InView();
    if (inView)
        ++counts.inView;

    IPursuitAI *pursuitAI = nullptr;
    const bool seesTarget =
        active && car->QueryInterface(&pursuitAI) && pursuitAI->GetTimeSinceTargetSeen() < kLOSMaxTimeSinceSeen;
    // A car in the road block needs no pursuit AI to count as seeing the player: being on screen
    // is enough. Any other car must be active and have seen its target within the last 0.05 s.
    const bool los = seesTarget || (inRB && inView);
    if (los)
        ++counts.los;

    const UMath::Vector3 &pos = car->GetPosition();
    bool ahead = false;
    if (active || inView)
    {
        UMath::Vector3 toCar;
        UMath::Vector3 dir;
        VU0_v3sub(pos, mPlayerPos, toCar);
        VU0_v3unit(toCar, dir);
        // Positive for anything in the half space in front of the player: a car 10 m straight
        // ahead gives 1, one exactly abeam gives 0 and counts as not ahead.
        ahead = VU0_v3dotprod(dir, mPlayerFW) > 0.0f;
    }
    if (active)
    {
        ++counts.active;
        const float dist = Distance(pos, mPlayerPos);
        if (dist < counts.closest)
            counts.closest = dist;
        if (ahead)
            ++counts.ahead;
    }

    JVXCop *cop = mActors.Find(handle);
    if (cop == nullptr)
        return false;
    if (active && !cop->IsActive())
        cop->SetActive(true);
    else if (!active)
    {
        if (DESTROY_COPS_ON_INACTIVITY != 0)
        {
            // The voice is deleted here, so cop must not be used afterwards. Returning true keeps
            // the car from being queued as new in the same sync.
            RemoveCop(handle);
            return true;
        }
        cop->SetActive(false);
    }
    cop->SetLOS(los);
    cop->SetAhead(ahead);
    cop->Update();
    NoteBlowby(cop, ahead);
    return true;
}

// Records a cop the player is passing: the cop must not be ahead and must be slower than the
// player.
void SoundAI::NoteBlowby(JVXCop *cop, bool ahead)
{
    const float copSpeed = cop->GetSpeed();
    if (ahead || mPlayerSpeed <= copSpeed)
        return;
    const float difference = mPlayerSpeed - copSpeed;
    const BlowByRecord record{cop->GetDistance(), difference, WorldTimer};
    // An old record gives way to any new one, whatever its distance. The test below then compares
    // a distance with itself and changes nothing.
    if (Speech::SecondsSince(mRecentBlowby.timestamp) > mTune.BlowbyInterval())
        mRecentBlowby = record;
    // Within the interval a record is replaced only by a nearer and clearly faster pass. At 100
    // mph past a cop doing 20 the difference is 80, above the limit of 75, so a closer cop
    // replaces it; past one doing 30 it is 70 and the old record stays.
    if (cop->GetDistance() < mRecentBlowby.distance && difference > 0.75f * mPlayerSpeed)
        mRecentBlowby = record;
}

// One voice serves the helicopter. When a chopper with another handle turns up, the existing voice
// is moved to it instead of a second one being made.
void SoundAI::SyncHeliCar(IVehicle *car)
{
    if (mHeli == nullptr)
    {
        AddNewHeli(car);
        return;
    }
    HSIMABLE__ *handle = HandleOf(car);
    if (mHeli->GetHandle() != handle)
    {
        // The map keeps the helicopter under its car's current handle (its pair found by the voice:
        // the voice's own handle may already be cleared), so that an unspawn of the new car finds it.
        for (const Speech::copPair &pair : mActors)
            if (pair.cop == mHeli)
            {
                mActors.ModifyHandle(pair.hsimable, handle);
                break;
            }
        mHeli->SetHandle(handle);
    }
    const bool active = car->IsActive();
    mHeli->SetActive(active);
    IPursuitAI *pursuitAI = nullptr;
    if (active && car->QueryInterface(&pursuitAI))
        mHeli->SetLOS(pursuitAI->GetTimeSinceTargetSeen() < kLOSMaxTimeSinceSeen);
    mHeli->Update();
}

// Finds an active voice whose car no longer exists in the simulation, which the walk over the cars
// cannot notice because such a car is not in the list.
void SoundAI::RemoveDeadVoice()
{
    for (const Speech::copPair &pair : mActors)
    {
        if (!pair.cop->IsActive())
            continue;
        HSIMABLE__ *handle = pair.cop->GetHandle();
        if (handle == nullptr || ISimable::FindInstance(handle) == nullptr)
        {
            // Removal goes by the map's key, since the voice's own handle may be null here. The
            // return also matters because RemoveCop has just changed the map this loop walks.
            RemoveCop(pair.hsimable);
            return; // one per update
        }
    }
}

void SoundAI::SyncFormations()
{
    for (const Speech::copPair &pair : mActors)
    {
        JVXCop *cop = pair.cop;
        HSIMABLE__ *handle = cop->GetHandle();
        // The list is searched by handle, so a voice already in it is not added twice and one that
        // left its formation can be erased.
        Speech::copList::iterator listed = mCopsInFormation.begin();
        while (listed != mCopsInFormation.end() && (*listed)->GetHandle() != handle)
            ++listed;
        if (!cop->GetInFormation() || cop->IsHeli())
        {
            if (listed != mCopsInFormation.end())
                mCopsInFormation.erase(listed);
        }
        else if (listed == mCopsInFormation.end())
            mCopsInFormation.push_back(cop);
    }
    // Taken only while exactly one cop is left and not cleared when the list empties, so the last
    // cop to hold the formation stays known until RemoveCop deletes it.
    if (mCopsInFormation.size() == 1)
        mLastCopInFormation = mCopsInFormation[0];
    // Stamped on each sync with a formation, so once the list is empty the timer keeps the moment
    // of the last sync that had one.
    if (!mCopsInFormation.empty())
        mT_outofFormation = WorldTimer;
}

void SoundAI::ShuffleActors()
{
    if (mActors.empty())
        return;
    Speech::copList active;
    // Keys are gathered first because RemoveCop changes the map and must not run while it is being
    // walked. Only inactive voices go in here, so the pointers in active stay valid for the two
    // calls below.
    std::vector<HSIMABLE__ *> inactive;
    for (const Speech::copPair &pair : mActors)
        if (pair.cop->IsActive())
            active.push_back(pair.cop);
    for (const Speech::copPair &pair : mActors)
    {
        if (pair.cop->IsActive())
            continue;
        for (JVXCop *cop : active)
            if (cop->GetSpeakerID() == pair.cop->GetSpeakerID())
            {
                inactive.push_back(pair.hsimable);
                break;
            }
    }
    for (HSIMABLE__ *handle : inactive)
        RemoveCop(handle);

    RemoveDuplicateVoices(active);
    ChooseLeader(active);
}

void SoundAI::RemoveDuplicateVoices(Speech::copList &active)
{
    // After a removal the same index is looked at again, because another duplicate may have moved
    // into place. Three voices with id 4 at 50, 80 and 30 m: 80 goes against 50, then 50 goes
    // against 30, and the 30 m voice stays.
    unsigned i = 0;
    while (i < active.size())
    {
        bool removed = false;
        for (unsigned j = i + 1; j < active.size() && !removed; ++j)
        {
            JVXCop *a = active[i];
            JVXCop *b = active[j];
            if (a->GetSpeakerID() != b->GetSpeakerID() || a->GetHandle() == b->GetHandle())
                continue;
            // The farther one goes; on a tie the earlier one.
            const unsigned victim = b->GetDistance() > a->GetDistance() ? j : i;
            RemoveCop(active[victim]->GetHandle());
            // RemoveCop has deleted the voice, so its pointer must leave the list at once;
            // ChooseLeader reads the same list next.
            active.erase(active.begin() + victim);
            removed = true;
        }
        if (!removed)
            ++i;
    }
}

void SoundAI::ChooseLeader(const Speech::copList &active)
{
    // A leader that is active and not the helicopter is kept, even when it has lost sight of the
    // player, so the lead does not jump between cars on each shuffle.
    const bool wanted = mLeader == nullptr || !mLeader->IsActive() || mLeader->IsHeli();
    if (active.empty() || !wanted)
        return;
    // The first active primary voice with line of sight, in map order, takes the lead; distance
    // plays no part.
    for (JVXCop *cop : active)
    {
        if (!cop->IsPrimary() || !cop->HasLOS())
            continue;
        mLeader = cop;
        if (mFocus == kStrategyFlow && !cop->IsHeli())
            cop->PrimaryEngage();
        break;
    }
    if (mLeader != nullptr && !mLeader->IsActive())
        MakeLeader(mLeader);
}

// ---- creating and removing voices ----

int SoundAI::DeriveBattalion(unsigned int key, int road)
{
    int battalion = GetBattalionFromKey(key);
    if (battalion > 0)
        return battalion;
    // Comes after the key test, so a car whose key names its battalion gets one even off the named
    // roads.
    if (road == MAX_ROADNAMES)
        return -1;
    battalion = GetBattalionFromRoadID(road);
    if (battalion > 0)
        return battalion;
    // For roads whose region has no battalion of its own. bRandom(4) gives 0 to 3, so the result
    // is one of the bits 1, 2, 4 or 8.
    return 1 << bRandom(4);
}

void SoundAI::AddNewCop(IVehicle *car)
{
    HSIMABLE__ *handle = HandleOf(car);
    const RoadNames road = Speech::GetCarRoad(handle);
    const unsigned int key = car->GetVehicleKey();
    const bool cross = key == stringhash32("copcross");
    const bool inRB = InRoadblock(GetRoadblock(), handle);

    int battalion = DeriveBattalion(key, road);
    if (battalion <= 0)
        return; // a car on no named road gets no voice

    JVXCop *cop = nullptr;
    // Ordinary cars try a takeover first, which holds the number of voices down. A copcross car
    // does so only when the free list is empty, since it wants the Cross id, and a road-block car
    // never does, so no chasing car loses its voice to it.
    if ((mUsage.voices.empty() || !cross) && !inRB)
        cop = TakeOverFartherVoice(car, handle, key, road, battalion);
    // The type picks the range GetVoice searches: 3 for the Cross id, 2 for the secondary ids, 0
    // for primary or secondary.
    if (cop == nullptr)
        cop = CreateVoice(handle, cross ? 3 : inRB ? 2 : 0, battalion);
    if (cop == nullptr)
        return;

    mLatestCop = cop;
    // The arrival is spoken only during a pursuit with the strategy flow in focus, and not by
    // road-block cars; an even draw picks one of the two lines.
    if ((mPursuitState == kActive || mPursuitState == kSearching) && !inRB && mFocus == kStrategyFlow)
    {
        if (bRandom(1.0f) > 0.5f)
            cop->BackupArrives();
        else
            cop->UnitBackupReply();
    }
}

JVXCop *SoundAI::TakeOverFartherVoice(IVehicle *car, HSIMABLE__ *handle, unsigned int key, int road, int battalion)
{
    const float distance = Distance(car->GetPosition(), mPlayerPos);
    JVXCop *cop = nullptr;
    HSIMABLE__ *from = nullptr;
    // Takes the first voice in map order that is farther away than the new car, not the farthest
    // one. The car that loses it has no voice and is queued as new on the next sync in which it is
    // still listed.
    for (const Speech::copPair &pair : mActors)
    {
        if (!pair.cop->IsHeli() && pair.cop->GetDistance() > distance)
        {
            cop = pair.cop;
            from = pair.hsimable;
            break;
        }
    }
    if (cop == nullptr)
        return nullptr;
    if (cop->GetCallsign() != battalion)
        battalion = DeriveBattalion(key, road);
    // The map key and the voice's handle must change together: some callers remove a voice by its
    // key and others by GetHandle, and RemoveCop does nothing for a handle that is not in the map.
    mActors.ModifyHandle(from, handle);
    cop->SetHandle(handle);
    // The setter named Callsign receives the battalion here, while the call sign dealt by
    // GetCallsign goes to SetUnitNumber.
    cop->SetCallsign(battalion);
    cop->SetUnitNumber(GetCallsign(static_cast<Type_speaker_battalion>(battalion)));
    cop->Update();
    return cop;
}

JVXCop *SoundAI::CreateVoice(HSIMABLE__ *handle, int voiceType, int battalion)
{
    if (mUsage.voices.empty())
        return nullptr;
    // GetVoice takes the id off the free list, so from here on it must end up in a voice or be put
    // back. It can still give -1 with ids left, when none lies in the range asked for.
    const int speaker = GetVoice(voiceType);
    if (speaker <= 0)
        return nullptr;
    const int callsign = GetCallsign(static_cast<Type_speaker_battalion>(battalion));
    JVXCop *cop = new JVXCop(speaker, handle, battalion, callsign);
    if (cop == nullptr)
    {
        // No slot for the voice: the speaker id stays free.
        mUsage.voices.push_back(speaker);
        return nullptr;
    }
    // Read before the voice is added, so the first voice in an empty map gets rank 0.
    cop->SetRank(static_cast<int>(mActors.size()));
    mActors.Add(handle, cop);
    gSpeechCache.AddSpeaker(speaker);
    cop->Update();
    return cop;
}

void SoundAI::AddNewHeli(IVehicle *car)
{
    HSIMABLE__ *handle = HandleOf(car);
    // The fixed id Heli is used rather than one from GetVoice, so the helicopter never uses up a
    // car's id.
    JVXAirSupport *heli =
        new JVXAirSupport(Heli, handle, Type_speaker_battalion_Air_Support, Type_speaker_call_sign_id_CallSign01);
    if (heli == nullptr)
        return;
    mActors.Add(handle, heli);
    mHeli = heli;
    // In the pursuit flow the introduction is only requested through a flag; in the other flows,
    // except the cull check and the terminal state, the helicopter announces itself at once.
    if (mFocus == kPursuitFlow)
        mFlags |= HELI_INTRO_REQ;
    else if (mFocus != kCullCheck && mFocus != kTerminal)
        heli->BackupArrives();
}

// Drops each reference held here, and tells the pursuit flow and the observer, before the voice is
// deleted, so none of them is left with a dangling pointer. An unknown handle is ignored.
void SoundAI::RemoveCop(HSIMABLE__ *handle)
{
    JVXCop *cop = mActors.Find(handle);
    if (cop == nullptr)
        return;
    const int speaker = cop->GetSpeakerID();
    gSpeechCache.RemoveSpeaker(speaker);
    mCopsInFormation.remove(cop);
    if (mLastCopInFormation == cop)
        mLastCopInFormation = nullptr;
    if (mLeader == cop)
        mLeader = nullptr;
    if (mHeli == cop)
        mHeli = nullptr;
    if (mLatestCop == cop)
        mLatestCop = nullptr;
    if (mPursuitFlow != nullptr)
        mPursuitFlow->OnCopRemoved(cop);
    if (mObserver != nullptr)
        mObserver->OnCopRemoved(cop);
    // Must come before FreeVoice, which looks in the map for another user of the id: with this
    // voice still listed, the id would look taken and never return to the free list.
    mActors.Remove(handle);
    FreeVoice(speaker);
    delete cop;
}

void SoundAI::FreeVoice(int speaker)
{
    // Only car voices are dealt from the free list, and an id another voice still speaks with (or
    // already listed) is not free: the list never holds an id twice or one in use.
    if (!IsCarVoice(speaker) || mUsage.voices.Contains(speaker) || GetCop(speaker) != nullptr)
        return;
    // Goes to the end while GetVoice searches from the front, so an id just given up is reused
    // after the others in its range.
    mUsage.voices.push_back(speaker);
}

void SoundAI::ForceGlobalVoiceChange()
{
    // The first pair is fetched anew each time because RemoveCop shrinks the map, which would
    // spoil a running iterator.
    while (!mActors.empty())
        RemoveCop(mActors.begin()->hsimable);
    mCopsInFormation.clear();
}

// ---- speaker ids and call signs ----

int SoundAI::GetVoice(int type)
{
    int first = Primary1;
    int last = Secondary3;
    if (type == 1)
        last = Primary3;
    else if (type == 2)
        first = Secondary1;
    else if (type == 3)
        first = last = Cross;
    // The first id within range wins, in list order: with 9, 7, 4 free, type 0 (3 to 8) skips 9
    // and gives 7, leaving 9 and 4.
    for (Speech::VoiceList::iterator it = mUsage.voices.begin(); it != mUsage.voices.end(); ++it)
    {
        const int id = *it;
        if (id >= first && id <= last)
        {
            mUsage.voices.erase(it);
            return id;
        }
    }
    return -1;
}

int SoundAI::GetCallsign(Type_speaker_battalion battalion)
{
    for (const CallSignDeck &row : kCallSignDecks)
    {
        if (row.battalion != battalion)
            continue;
        Speech::VoiceList &deck = mUsage.*row.deck;
        // A deck is refilled only when it has run out, so no call sign of a battalion is dealt
        // twice until all of them have been dealt.
        if (deck.empty())
            RandomizeCallsign(deck, Type_speaker_call_sign_id_CallSign01, row.last);
        const int callsign = deck[0];
        deck.erase(deck.begin());
        return callsign;
    }
    // Reached by battalions not in the table, air support among them; AddNewHeli therefore passes
    // a fixed call sign.
    return -1;
}

void SoundAI::RandomizeCallsign(Speech::VoiceList &deck, int first, int last)
{
    // Doubling 0 or a negative number would never pass last, so the loop below would not end.
    if (first <= 0)
        return;
    // Call signs are single bits, hence the doubling: first 1 and last 8 give 1, 2, 4, 8. The wide
    // type lets the step beyond last go past the int range without overflow.
    for (long long sign = first; sign <= last; sign *= 2)
        deck.push_back(static_cast<int>(sign));
    deck.Shuffle();
}

int SoundAI::GetBattalionFromKey(unsigned int key)
{
    // Hashed once, on the first call, and kept for later ones.
    static const unsigned int rhino[] = {stringhash32("copsuvpatrol"), stringhash32("copsuv"), stringhash32("copsuvl")};
    static const unsigned int superPursuit[] = {stringhash32("copsport"), stringhash32("copsportghost"),
                                                stringhash32("copsporthench"), stringhash32("copcross")};
    for (unsigned int k : rhino)
        if (k == key)
            return Type_speaker_battalion_Rhino_Units;
    for (unsigned int k : superPursuit)
        if (k == key)
            return Type_speaker_battalion_Super_Pursuit;
    return -1;
}

int SoundAI::GetBattalionFromRoadID(int road)
{
    Type_location_region region{};
    Type_location location{};
    // An unknown road and a region without a case below both give -1, which sends DeriveBattalion
    // to its random choice.
    if (!MiscSpeech::GetLocation(static_cast<RoadNames>(road), region, location))
        return -1;
    switch (region)
    {
        case Type_location_region_college_town:
            return Type_speaker_battalion_Rosewood;
        case Type_location_region_coastal:
        case Type_location_region_coastal_extra:
            return Type_speaker_battalion_Coastal;
        case Type_location_region_city:
            return Type_speaker_battalion_City;
        default:
            return -1;
    }
}

// ---- look-ups ----

JVXCop *SoundAI::GetRandomActiveCop(int mode, bool los)
{
    Speech::copList candidates;
    for (const Speech::copPair &pair : mActors)
        if (pair.cop->IsActive() && (!los || pair.cop->HasLOS()))
            candidates.push_back(pair.cop);
    return PickByMode(candidates, mode);
}

JVXCop *SoundAI::GetRandomCop(int mode)
{
    Speech::copList candidates;
    for (const Speech::copPair &pair : mActors)
        candidates.push_back(pair.cop);
    return PickByMode(candidates, mode);
}

JVXCop *SoundAI::FindClosestCop(bool los, bool heli)
{
    JVXCop *closest = nullptr;
    for (const Speech::copPair &pair : mActors)
    {
        JVXCop *cop = pair.cop;
        if ((los && !cop->HasLOS()) || (!heli && cop->IsHeli()))
            continue;
        // Strictly nearer, so on a tie the earlier voice in the map stays. Inactive voices are
        // considered too; a caller that needs an active one must check.
        if (closest == nullptr || cop->GetDistance() < closest->GetDistance())
            closest = cop;
    }
    return closest;
}

JVXCop *SoundAI::FindFurthestCop(bool heli)
{
    JVXCop *furthest = nullptr;
    for (const Speech::copPair &pair : mActors)
    {
        JVXCop *cop = pair.cop;
        if (!heli && cop->IsHeli())
            continue;
        if (furthest == nullptr || cop->GetDistance() > furthest->GetDistance())
            furthest = cop;
    }
    return furthest;
}

JVXCop *SoundAI::GetCop(int speakerID)
{
    // Gives the first match. Two voices may share an id until ShuffleActors removes one, so this
    // does not tell which of them is returned.
    for (const Speech::copPair &pair : mActors)
        if (pair.cop->GetSpeakerID() == speakerID)
            return pair.cop;
    return nullptr;
}

JVXCop *SoundAI::GetCopInRB()
{
    IRoadBlock *roadblock = GetRoadblock();
    if (roadblock == nullptr)
        return nullptr;
    for (const Speech::copPair &pair : mActors)
    {
        JVXCop *cop = pair.cop;
        // Primary voices are passed over; AddNewCop deals road-block cars secondary ids, so their
        // voices fit this test.
        if (cop->IsActive() && !cop->IsPrimary() && roadblock->IsComprisedOf(cop->GetHandle()) != nullptr)
            return cop;
    }
    return nullptr;
}

// ---- the leader ----

bool SoundAI::MakeLeader(JVXCop *cop)
{
    if (cop == nullptr)
        return false;
    // Compares speaker ids rather than pointers, so a voice with the leader's id counts as leading
    // already and mLeader stays as it is.
    if (mLeader != nullptr && mLeader->GetSpeakerID() == cop->GetSpeakerID())
        return true;
    if (!cop->IsActive() || !cop->IsPrimary())
    {
        bool inMap = false;
        for (const Speech::copPair &pair : mActors)
            inMap = inMap || pair.cop == cop;
        if (!inMap)
            return false;
        JVXCop *other = nullptr;
        // Looks for a voice to swap with, Primary3 first and Cross last. The cop itself is left
        // out, or an inactive primary cop would find its own id and swap with itself.
        for (int id : {Primary3, Primary2, Primary1, Cross})
        {
            other = GetOtherCop(id, cop);
            if (other != nullptr)
                break;
        }
        if (other == nullptr)
        {
            const int old = cop->GetSpeakerID();
            const int id = Primary1 + bRandom(3);
            cop->SetSpeakerID(id);
            // No other voice holds a primary id here, so the drawn one may still be on the free
            // list; left there, GetVoice could deal it to a second car.
            mUsage.voices.remove(id);
            mLeader = cop;
            gSpeechCache.AddSpeaker(id);
            // The id the cop gives up goes back to the free list, so that the voices never drain.
            if (old != id && GetOtherCop(old, cop) == nullptr)
            {
                gSpeechCache.RemoveSpeaker(old);
                FreeVoice(old);
            }
            return true;
        }
        const int own = cop->GetSpeakerID();
        // A swap keeps the set of ids in use the same, so neither the free list nor the speech
        // cache needs a change: a cop with 7 and another with 5 end as 5 and 7.
        cop->SetSpeakerID(other->GetSpeakerID());
        other->SetSpeakerID(own);
    }
    mLeader = cop;
    if (mFocus == kStrategyFlow)
        cop->PrimaryEngage();
    return true;
}

JVXCop *SoundAI::GetOtherCop(int speakerID, const JVXCop *notThis)
{
    for (const Speech::copPair &pair : mActors)
        if (pair.cop != notThis && pair.cop->GetSpeakerID() == speakerID)
            return pair.cop;
    return nullptr;
}

void SoundAI::RandomBailoutDeny(JVXCop *cop)
{
    if (cop == nullptr || !cop->GetInFormation() || mActors.size() < 2 || mPursuitState == kInactive)
        return;
    // Nothing is drawn at random: each primary voice with a different speaker id is asked to deny,
    // whether or not it is active.
    for (const Speech::copPair &pair : mActors)
        if (pair.cop->IsPrimary() && pair.cop->GetSpeakerID() != cop->GetSpeakerID())
            pair.cop->DenyBailout();
}
