/*
 * Builds the dispatcher's radio lines and hands them to the speech scheduler. A line method fills
 * a zero-initialised payload from the voice's speaker id, its arguments and the sound AI's current
 * state, then passes it to JVX_SCHEDULE; when a cop, sound AI or pursuit it depends on is missing,
 * it returns without a line. The helpers ahead of the class methods turn game values (headings,
 * battalions, observations, seconds, road block counts) into the enum values the payloads carry.
 * Apart from Update, the methods store nothing in the voice, so when and how often a line is
 * requested is up to the caller.
 */
#include "speech/jvx_dispatch.h"

#include "base/bmath.h"
#include "police/ipursuit.h"
#include "speech/jvx_cop.h"
#include "speech/misc_speech.h"
#include "speech/sound_ai.h"
#include "speech/speech_manager.h"
#include "speech/speech_observer.h"

namespace
{
// Where and which way the suspect was last known to be heading.
struct SuspectPlace
{
    // The empty braces make all three fields zero, which is the "no location words" state that
    // remains when no heading names a place.
    Type_location_region region{};
    Type_location location{};
    Type_direction direction{};
};

// The first of the last announced heading, the current one and the last valid one that names a
// place; with none, the place stays empty (no location words). The direction falls back the same
// way, and to a random one of the four when no heading has one.
SuspectPlace LastKnownPlace(const SoundAI &ai)
{
    SuspectPlace place;
    // The order is the priority: what was last announced comes first, so a follow-up line agrees
    // with what listeners already heard.
    const CarHeading *headings[] = {&ai.mLastKnown, &ai.mPlayerCurrent[0], &ai.mPlayerCurrent[1]};
    for (const CarHeading *heading : headings)
        if (MiscSpeech::GetLocation(heading->roadID, place.region, place.location))
            break;
    // Direction is searched separately from location, so the two may come from different headings.
    // If mLastKnown has a direction but no named road and mPlayerCurrent[0] has a named road, the
    // line uses the current road with the announced direction.
    uint32_t direction = 0;
    for (const CarHeading *heading : headings)
        if ((direction = heading->direction) != 0)
            break;
    // Directions are single bits, so bRandom(4) yielding 0 to 3 gives 1, 2, 4 or 8. The result is
    // therefore non-zero even when nothing is known about the suspect.
    if (direction == 0)
        direction = 1u << bRandom(4);
    place.direction = static_cast<Type_direction>(direction);
    return place;
}

Type_address_group_type AddressGroupOfBattalion(int battalion)
{
    // The argument is what JVXCop::GetCallsign returns; that value holds the battalion, while
    // GetUnitNumber supplies the call sign within it.
    switch (battalion)
    {
        case Type_speaker_battalion_Rosewood:
            return Type_address_group_type_college_town;
        case Type_speaker_battalion_Coastal:
            return Type_address_group_type_coastal;
        case Type_speaker_battalion_City:
            return Type_address_group_type_city;
        case Type_speaker_battalion_Alpine:
            return Type_address_group_type_alpine;
        default:
            return Type_address_group_type_generic;
    }
}

Type_address_group_type AddressGroupOfRegion(Type_location_region region)
{
    switch (region)
    {
        case Type_location_region_college_town:
            return Type_address_group_type_college_town;
        case Type_location_region_coastal:
        case Type_location_region_coastal_extra:
            return Type_address_group_type_coastal;
        case Type_location_region_city:
            return Type_address_group_type_city;
        // Unlike the battalion mapping, this one has no alpine case, so such a region, like an
        // empty one, ends up in the generic group.
        default:
            return Type_address_group_type_generic;
    }
}

// What the escalation says the suspect did, from the observer's latest observation.
Type_pursuit_type PursuitTypeOfObservation(int observation)
{
    switch (observation)
    {
        case Speech::Collision_Cop_Suspect:
            return Type_pursuit_type_Unit_Rammed;
        case Speech::Collision_Suspect_World:
        case Speech::Collision_Suspect_Structure:
        case Speech::Collision_Suspect_Tree:
        case Speech::Collision_Suspect_Guardrail:
        case Speech::Collision_Suspect_GasStation:
            return Type_pursuit_type_Reckless;
        case Speech::Collision_Suspect_Suspect:
        case Speech::Collision_Suspect_Spikebelt:
            return Type_pursuit_type_Possible_Wanted;
        case Speech::Collision_Suspect_Traffic:
        case Speech::Collision_Suspect_Train:
        case Speech::Collision_Suspect_Semi:
            return Type_pursuit_type_Hit_and_Run;
        // Also taken for Speech::None, which PursuitEscalation passes when there is no observer.
        default:
            return Type_pursuit_type_Generic_Speeder;
    }
}

// The backup's arrival band; a band holds its upper bound. Nothing (0) within 10 s.
Type_disp_backup_eta BackupETABand(float seconds)
{
    // Upper bounds are inclusive and tested in rising order, so each test only needs its own
    // limit: 10.0 gives 0, 20.0 gives 15sec, 20.5 gives 30sec and 90 gives 1min30sec. Reordering
    // the tests would let a wide band swallow the narrower ones.
    if (seconds <= 10.0f)
        return static_cast<Type_disp_backup_eta>(0);
    if (seconds <= 20.0f)
        return Type_disp_backup_eta_15sec;
    if (seconds <= 40.0f)
        return Type_disp_backup_eta_30sec;
    if (seconds <= 75.0f)
        return Type_disp_backup_eta_1min;
    if (seconds <= 100.0f)
        return Type_disp_backup_eta_1min30sec;
    if (seconds <= 140.0f)
        return Type_disp_backup_eta_2min;
    // Open-ended band for anything above 140 s.
    return Type_disp_backup_eta_2min_;
}

Type_yes_no YesNoOf(bool yes)
{
    return yes ? Type_yes_no_Yes : Type_yes_no_No;
}

// The road block kind the sound AI's set-up gives.
Type_roadblock_type RoadblockTypeOfSetup(const SoundAI *ai)
{
    // A null sound AI is accepted and counts as fewer than two road blocks, so callers need no
    // check of their own.
    return ai != nullptr && ai->NumRoadBlocks() >= 2 ? Type_roadblock_type_Multiple_Roadblocks_disp_only_
                                                     : Type_roadblock_type_Roadblock_Generic_;
}
} // namespace

// The dispatcher sits in no car, hence the null handle and the zero call sign and unit number.
JVXDispatch::JVXDispatch() : JVXCharacter(Dispatch, nullptr, 0, 0) {}

JVXDispatch::~JVXDispatch()
{
    // Clears the speech queued for this voice while the object still exists, so that no queued
    // line is left referring to a destroyed actor.
    Speech::Manager::FlushSpeechForActor(this);
}

void JVXDispatch::Update()
{
    JVXCharacter::Update();
    // Set after the base update so that the flag is true on return, whatever the base class did
    // with it.
    mSuspectLOS = true;
}

void JVXDispatch::BackupReply(JVXCop *cop, bool yes, int type)
{
    if (SoundAI::Get() == nullptr || cop == nullptr)
        return;
    Plexo::Backup_DispBackupReplyStruct data{};
    data.speaker_id = mSpeakerID;
    data.yes_no = YesNoOf(yes);
    data.subject_battalion = static_cast<Type_subject_battalion>(cop->GetCallsign());
    data.subject_call_sign_id = static_cast<Type_subject_call_sign_id>(cop->GetUnitNumber());
    data.code = Type_code_dont_use_10_code;
    // type is cast unchecked, so the caller must pass a Type_disp_backup_type value.
    data.disp_backup_type = static_cast<Type_disp_backup_type>(type);
    JVX_SCHEDULE(Backup_DispBackupReply, data);
}

void JVXDispatch::ArrestReply()
{
    // The single initialiser goes to the payload's first member and the remaining ones are zeroed;
    // the other one-value payloads here work the same way.
    Plexo::Arrest_DispArrestReplyStruct data{mSpeakerID};
    JVX_SCHEDULE(Arrest_DispArrestReply, data);
}

void JVXDispatch::PursuitUpdate(JVXCop *cop)
{
    if (cop == nullptr)
        return;
    Plexo::AnytimeEvents_DispPursuitUpdateStruct data{};
    data.speaker_id = mSpeakerID;
    data.subject_battalion = static_cast<Type_subject_battalion>(cop->GetCallsign());
    data.subject_call_sign_id = static_cast<Type_subject_call_sign_id>(cop->GetUnitNumber());
    JVX_SCHEDULE(AnytimeEvents_DispPursuitUpdate, data);
}

void JVXDispatch::PursuitEscalationGeneric()
{
    if (SoundAI::Get() == nullptr)
        return;
    Plexo::AnytimeEvents_DispPursEscGenStruct data{};
    data.speaker_id = mSpeakerID;
    data.num_suspects = Speech::Suspects();
    JVX_SCHEDULE(AnytimeEvents_DispPursEscGen, data);
}

void JVXDispatch::PursuitEscalation()
{
    SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    // Without a valid heading the detailed line would have to make up a direction, so the generic
    // escalation, which carries no place, is said instead.
    if (!ai->IsHeadingValid())
    {
        PursuitEscalationGeneric();
        return;
    }
    const JVXCop *furthest = ai->FindFurthestCop(true);
    const Speech::Observer *observer = ai->GetObserver();
    const SuspectPlace place = LastKnownPlace(*ai);
    Plexo::AnytimeEvents_DispPursuitEscalationStruct data{};
    data.speaker_id = mSpeakerID;
    // The address group follows the battalion of the cop found, not the suspect's region as in
    // Report911; with no cop it is generic.
    data.address_group_type =
        furthest != nullptr ? AddressGroupOfBattalion(furthest->GetCallsign()) : Type_address_group_type_generic;
    data.pursuit_type = PursuitTypeOfObservation(observer != nullptr ? observer->GetLastEvent() : Speech::None);
    data.num_suspects = Speech::Suspects();
    data.direction = place.direction;
    data.location = place.location;
    data.location_region = place.region;
    JVX_SCHEDULE(AnytimeEvents_DispPursuitEscalation, data);
}

void JVXDispatch::BackupUpdate(JVXCop *, bool yes)
{
    Plexo::Backup_DispBackupUpdateStruct data{};
    data.speaker_id = mSpeakerID;
    data.yes_no = YesNoOf(yes);
    JVX_SCHEDULE(Backup_DispBackupUpdate, data);
}

void JVXDispatch::BreakAway()
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    // There is no heading check here, so with nothing known the line still goes out with an empty
    // location and a random direction.
    const SuspectPlace place = LastKnownPlace(*ai);
    Plexo::AnytimeEvents_DispBreakAwayStruct data{};
    data.speaker_id = mSpeakerID;
    data.location_region = place.region;
    data.location = place.location;
    data.direction = place.direction;
    JVX_SCHEDULE(AnytimeEvents_DispBreakAway, data);
}

void JVXDispatch::GoAhead()
{
    Plexo::Setup_DispGoAheadStruct data{mSpeakerID};
    JVX_SCHEDULE(Setup_DispGoAhead, data);
}

void JVXDispatch::TimeExpired()
{
    Plexo::AnytimeEvents_DispTimeExpiredStruct data{mSpeakerID};
    JVX_SCHEDULE(AnytimeEvents_DispTimeExpired, data);
}

void JVXDispatch::Report911(Type_pursuit_type type)
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    const SuspectPlace place = LastKnownPlace(*ai);
    Plexo::AnytimeEvents_Disp911ReportStruct data{};
    data.speaker_id = mSpeakerID;
    data.pursuit_type = type;
    data.num_suspects = Speech::Suspects();
    data.encounter = Type_encounter_first_encounter;
    data.location = place.location;
    data.location_region = place.region;
    data.direction = place.direction;
    data.address_group_type = AddressGroupOfRegion(place.region);
    // bRandom(3) yields 0 to 2, so about one report in three drops the regional group for the
    // generic one.
    if (bRandom(3) == 2)
        data.address_group_type = Type_address_group_type_generic;
    JVX_SCHEDULE(AnytimeEvents_Disp911Report, data);
}

void JVXDispatch::RBUpdate(JVXCop *, signed char n)
{
    Plexo::StaticRoadblock_DispRBUpdateStruct data{};
    data.speaker_id = mSpeakerID;
    data.code = GetRandomizedCode();
    // n counts as yes from 1 upwards; zero and negative values are a no.
    data.yes_no = YesNoOf(n >= 1);
    data.roadblock_type = RoadblockTypeOfSetup(SoundAI::Get());
    JVX_SCHEDULE(StaticRoadblock_DispRBUpdate, data);
}

void JVXDispatch::RBReply(JVXCop *cop, signed char n, int type)
{
    if (cop == nullptr)
        return;
    const SoundAI *ai = SoundAI::Get();
    Plexo::StaticRoadblock_DispRBReplyStruct data{};
    data.speaker_id = mSpeakerID;
    data.code = GetRandomizedCode();
    // Precedence: an explicit type wins, then spikes, then the number of road blocks. With type 0,
    // spikes enabled and three road blocks the reply is about spikes; with spikes off it is about
    // multiple road blocks. RBUpdate looks at the count alone.
    if (type != 0)
        data.roadblock_type = static_cast<Type_roadblock_type>(type);
    else if (ai != nullptr && ai->SpikesEnabled())
        data.roadblock_type = Type_roadblock_type_Spikes;
    else
        data.roadblock_type = RoadblockTypeOfSetup(ai);
    data.yes_no = YesNoOf(n >= 1);
    data.subject_battalion = static_cast<Type_subject_battalion>(cop->GetCallsign());
    data.subject_call_sign_id = static_cast<Type_subject_call_sign_id>(cop->GetUnitNumber());
    JVX_SCHEDULE(StaticRoadblock_DispRBReply, data);
}

void JVXDispatch::JurisShift(Type_jurisdiction jurisdiction)
{
    if (SoundAI::Get() == nullptr)
        return;
    Plexo::AnytimeEvents_DispJurisShiftStruct data{};
    data.speaker_id = mSpeakerID;
    data.jurisdiction = jurisdiction;
    JVX_SCHEDULE(AnytimeEvents_DispJurisShift, data);
}

void JVXDispatch::BackupETA()
{
    const SoundAI *ai = SoundAI::Get();
    const IPursuit *pursuit = ai != nullptr ? ai->GetPursuit() : nullptr;
    if (pursuit == nullptr)
        return;
    const Type_disp_backup_eta band = BackupETABand(pursuit->GetBackupETA());
    // Band 0 means the backup is 10 s away or less, too close for an estimate to be worth saying.
    if (band == 0)
        return;
    Plexo::Backup_DispBUETAStruct data{};
    data.speaker_id = mSpeakerID;
    data.disp_backup_eta = band;
    JVX_SCHEDULE(Backup_DispBUETA, data);
}

void JVXDispatch::VehicleDescription()
{
    const SoundAI *ai = SoundAI::Get();
    // Colour 0 stands for no known colour and keeps the line silent. It does not switch to
    // NoVehicleDescription; the caller has to ask for that line itself.
    if (ai == nullptr || ai->GetPlayerCarColor() == 0)
        return;
    Plexo::Setup_DispVehDescripStruct data{};
    data.speaker_id = mSpeakerID;
    data.car_color = static_cast<Type_car_color>(ai->GetPlayerCarColor());
    data.car_type = static_cast<Type_car_type>(ai->mPVehicle.VerbalType());
    JVX_SCHEDULE(Setup_DispVehDescrip, data);
}

void JVXDispatch::NoVehicleDescription()
{
    Plexo::Setup_DispNoVehDescripStruct data{mSpeakerID};
    JVX_SCHEDULE(Setup_DispNoVehDescrip, data);
}

void JVXDispatch::SubRBReply()
{
    Plexo::StaticRoadblock_DispSubRBStruct data{mSpeakerID};
    JVX_SCHEDULE(StaticRoadblock_DispSubRB, data);
}
