/*
 * Builds a speech-database record for one line and hands it to the speech manager with no actor.
 * Lines without choices go out zeroed; the others take their fields from the arguments, from the
 * sound AI or from both. Lines that read the sound AI schedule nothing when there is none. The
 * look-ups work separately from the scheduling, except that a text message's call is mapped to its
 * bucket and number first.
 */
#include "speech/misc_speech.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "attrib/collection.h"
#include "base/bmath.h"
#include "police/iroad_block.h"
#include "speech/sound_ai.h"
#include "speech/speech_manager.h"

// Lines nobody in particular speaks: no actor.
#define MISC_SCHEDULE(NAME, data)                                                                                      \
    Speech::Manager::ScheduleSpeech(data, Plexo::NAME##Id, Plexo::g##NAME##Handle, nullptr)
// NAME is pasted into the struct, id and handle names, so it must match the speech database's
// spelling. The empty braces zero the record, and the do/while keeps the expansion a single
// statement after an if.
#define MISC_SCHEDULE_EMPTY(NAME)                                                                                      \
    do                                                                                                                 \
    {                                                                                                                  \
        Plexo::NAME##Struct data{};                                                                                    \
        MISC_SCHEDULE(NAME, data);                                                                                     \
    } while (0)

namespace
{
// A positive speaker as given, else one of `count` car voices from Primary1 on.
int SpeakerOrRandom(int speaker, float count)
{
    // A speaker of 0 or less asks for a random voice, so passing back the 0 that Bailout returns
    // without a sound AI does the same. The cast drops the fraction: a count of 4 gives offsets 0
    // to 3, voices 3 to 6.
    return speaker > 0 ? speaker : Primary1 + static_cast<int>(bRandom(count));
}

// The first message of each cell-call bucket, in message order; a bucket runs to the next one's
// first message.
struct CellCallBucket
{
    // Must rise from entry to entry, because the look-up keeps the last entry whose first is not
    // above the message.
    int first;
    Type_cell_call_bucket bucket;
};
constexpr CellCallBucket kCellCallBuckets[] = {
    {10, Type_cell_call_bucket_bucket_16},        {17, Type_cell_call_bucket_bucket_15},
    {23, Type_cell_call_bucket_bucket_14},        {30, Type_cell_call_bucket_bucket_13},
    {37, Type_cell_call_bucket_bucket_12},        {42, Type_cell_call_bucket_bucket_11},
    {47, Type_cell_call_bucket_bucket_10},        {53, Type_cell_call_bucket_bucket_09},
    {58, Type_cell_call_bucket_bucket_08},        {64, Type_cell_call_bucket_bucket_07},
    {70, Type_cell_call_bucket_bucket_06},        {73, Type_cell_call_bucket_bucket_05},
    {77, Type_cell_call_bucket_bucket_04},        {80, Type_cell_call_bucket_bucket_03},
    {85, Type_cell_call_bucket_bucket_02},        {89, Type_cell_call_bucket_bucket_01},
    {97, Type_cell_call_bucket_situational_call},
};
// Closes the last bucket, which has no next entry to end it: messages 97 to 105 are its nine
// calls, bits 0 to 8.
constexpr int kLastCellCallMessage = 105;

constexpr int kNumSPAMLocations = 24;

// Roads first..last lie in region; the first has the location bit, each next road the next bit.
// Road 84 and the roads from 87 on have no location.
struct RoadLocation
{
    // Both ends are inclusive. A span may cover at most 32 roads less the position of its first
    // bit, or the shift in GetLocation drops the bit.
    int first, last;
    Type_location_region region;
    uint32_t location;
};
// The one-road entries hold roads whose id is out of step with their bit. Roads 1 to 30 use bits 0
// to 29 of the college town, for instance, and road 83 continues with bit 30; likewise road 82
// ends at 0x80000 in the city and road 86 takes 0x100000.
constexpr RoadLocation kRoadLocations[] = {
    {1, 30, Type_location_region_college_town, 1},
    {31, 61, Type_location_region_coastal, 1},
    {62, 62, Type_location_region_coastal_extra, 4},
    {63, 63, Type_location_region_coastal_extra, 1},
    {64, 64, Type_location_region_city, 1},
    {65, 82, Type_location_region_city, 4},
    {83, 83, Type_location_region_college_town, 0x40000000},
    {85, 85, Type_location_region_coastal_extra, 8},
    {86, 86, Type_location_region_city, 0x100000},
};
} // namespace

// Finds the message's bucket, then turns its offset in that bucket into one bit. Message 25 falls
// in the bucket starting at 23, bucket_14, and its offset 2 gives number 4. On false both outputs
// are left as they were.
bool MiscSpeech::MapSMSToSPCHEnums(int message, Type_cell_call_bucket &bucket, Type_cell_call_number &number)
{
    if (message < kCellCallBuckets[0].first || message > kLastCellCallMessage)
        return false;
    const CellCallBucket *found = &kCellCallBuckets[0];
    // Runs through the whole table without stopping, so the last match wins.
    for (const CellCallBucket &b : kCellCallBuckets)
        if (message >= b.first)
            found = &b;
    bucket = found->bucket;
    number = static_cast<Type_cell_call_number>(1 << (message - found->first));
    return true;
}

void MiscSpeech::SMSCellCall(int message)
{
    Plexo::CellCallStruct data{};
    if (!MapSMSToSPCHEnums(message, data.cell_call_bucket, data.cell_call_number))
        return;
    MISC_SCHEDULE(CellCall, data);
}

// Needs a sound AI to exist but reads nothing from it; the line has a fixed high-intensity type.
int MiscSpeech::Bailout(int speaker)
{
    if (SoundAI::Get() == nullptr)
        return 0;
    Plexo::AnytimeEvents_BailoutStruct data{};
    data.speaker_id = SpeakerOrRandom(speaker, 6.0f);
    data.bailout_type = Type_bailout_type_Generic_high_intensity;
    MISC_SCHEDULE(AnytimeEvents_Bailout, data);
    return data.speaker_id;
}

int MiscSpeech::LostSuspect(int speaker)
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return 0;
    Plexo::AnytimeEvents_LostSuspectStruct data{};
    data.speaker_id = SpeakerOrRandom(speaker, 6.0f);
    data.intensity = ai->IsHighIntensity() ? Type_intensity_High : Type_intensity_Normal;
    MISC_SCHEDULE(AnytimeEvents_LostSuspect, data);
    return data.speaker_id;
}

// Does not consult the sound AI, so the line is scheduled with or without one.
int MiscSpeech::Unit911Reply(int speaker)
{
    Plexo::AnytimeEvents_Unit911ReplyStruct data{};
    data.speaker_id = SpeakerOrRandom(speaker, 6.0f);
    MISC_SCHEDULE(AnytimeEvents_Unit911Reply, data);
    return data.speaker_id;
}

int MiscSpeech::MoreDetails(int speaker)
{
    Plexo::Setup_MoreDetailsStruct data{};
    data.speaker_id = SpeakerOrRandom(speaker, 4.0f);
    MISC_SCHEDULE(Setup_MoreDetails, data);
    return data.speaker_id;
}

void MiscSpeech::RBWarning()
{
    MISC_SCHEDULE_EMPTY(ExtraCops_RBWarning);
}

void MiscSpeech::RBPosition(int x)
{
    Plexo::ExtraCops_RBPositionStruct data{};
    // Whole-number bands: -4 and below is left, -3 to 4 is center, 5 and above is right.
    data.spikebelt_position = x < -3  ? Type_spikebelt_position_left
                              : x < 5 ? Type_spikebelt_position_center
                                      : Type_spikebelt_position_right;
    MISC_SCHEDULE(ExtraCops_RBPosition, data);
}

// The caller says whether spikes were hit; the road block itself is checked for presence and not
// asked.
void MiscSpeech::RBEngaged(bool spikes)
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr || ai->GetRoadblock() == nullptr)
        return;
    Plexo::ExtraCops_ExtraRBEngageStruct data{};
    data.roadblock_engage_type = spikes ? Type_roadblock_engage_type_spikes : Type_roadblock_engage_type_roadblock;
    MISC_SCHEDULE(ExtraCops_ExtraRBEngage, data);
}

void MiscSpeech::RBAverted()
{
    const SoundAI *ai = SoundAI::Get();
    // Folds a missing sound AI and a missing road block into one null test.
    const IRoadBlock *roadblock = ai != nullptr ? ai->GetRoadblock() : nullptr;
    if (roadblock == nullptr)
        return;
    Plexo::ExtraCops_ExtraRBAvertedStruct data{};
    // Unlike RBEngaged, the kind comes from the road block: a single spike strip is enough to call
    // it spikes.
    data.roadblock_engage_type =
        roadblock->GetNumSpikeStrips() == 0 ? Type_roadblock_engage_type_roadblock : Type_roadblock_engage_type_spikes;
    MISC_SCHEDULE(ExtraCops_ExtraRBAverted, data);
}

void MiscSpeech::SwarmingReply()
{
    MISC_SCHEDULE_EMPTY(ExtraCops_SwarmingReply);
}

void MiscSpeech::SwarmingReplyFollow()
{
    MISC_SCHEDULE_EMPTY(ExtraCops_SwarmingReplyFollow);
}

void MiscSpeech::QuadrantForming()
{
    MISC_SCHEDULE_EMPTY(ExtraCops_QuadrentForming);
}

void MiscSpeech::SuspectPossiblyGone()
{
    MISC_SCHEDULE_EMPTY(ExtraCops_SuspectPossiblyGone);
}

void MiscSpeech::QuadrantMoving()
{
    MISC_SCHEDULE_EMPTY(ExtraCops_QuadrentMoving);
}

void MiscSpeech::OtherLead()
{
    MISC_SCHEDULE_EMPTY(ExtraCops_OtherLead);
}

void MiscSpeech::PossibleSuspect()
{
    MISC_SCHEDULE_EMPTY(ExtraCops_PossibleSuspect);
}

void MiscSpeech::WrongSuspect()
{
    MISC_SCHEDULE_EMPTY(ExtraCops_WrongSuspect);
}

void MiscSpeech::D_Day()
{
    MISC_SCHEDULE_EMPTY(D_Day);
}

void MiscSpeech::DispIntroRace()
{
    MISC_SCHEDULE_EMPTY(DispIntroRace);
}

// Refuses by verbal type first, then by the car's ancestry in the attribute database.
bool MiscSpeech::IsVehicleTypeOK()
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return false;
    const Attrib::Gen::pvehicle &vehicle = ai->mPVehicle;
    const uint32_t verbal = vehicle.VerbalType();
    if (verbal == 0 || verbal == static_cast<uint32_t>(Type_car_type_Exotic))
        return false;
    static const uint32_t kDefault = Attrib::StringHash32("default");
    static const uint32_t kRefused[] = {Attrib::StringHash32("traffic"), Attrib::StringHash32("cops"),
                                        Attrib::StringHash32("tractors")};
    // Climbs from the car's own collection through its parents, so a car several levels below a
    // refused kind is refused too. The walk ends at the default collection or at the root.
    for (const Attrib::Collection *c = vehicle.GetConstCollection(); c != nullptr && c->GetKey() != kDefault;
         c = c->GetParent())
        for (uint32_t refused : kRefused)
            if (c->GetKey() == refused)
                return false;
    return true;
}

bool MiscSpeech::GetSPAMLocation(int id, Type_offroad_moment_id &out)
{
    if (id < 0 || id >= kNumSPAMLocations)
        return false;
    // Id 0 gives 1, id 5 gives 32 and id 23 gives 0x800000.
    out = static_cast<Type_offroad_moment_id>(1 << id);
    return true;
}

bool MiscSpeech::GetLocation(RoadNames road, Type_location_region &region, Type_location &location)
{
    for (const RoadLocation &entry : kRoadLocations)
        if (road >= entry.first && road <= entry.last)
        {
            region = entry.region;
            // Road 66 lies in the span 65 to 82, which starts at bit value 4, so it becomes 4 << 1
            // = 8 in the city.
            location = static_cast<Type_location>(entry.location << (road - entry.first));
            return true;
        }
    return false;
}
