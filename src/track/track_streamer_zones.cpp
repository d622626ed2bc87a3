// Streaming positions, zone prediction and switching, the needed-section lists, loading
// priorities, the backlog estimate and the loading bar.
#include "track/track_streamer.h"

#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/bstring.h"
#include "data/resource_file.h"
#include "main/timer.h"
#include "track/path_zone.h"
#include "track/track_path.h"
#include "track/visible_section.h"

namespace
{
// Each streaming position is turned into a zone number, and when a zone changes or a refresh is
// requested, the set of sections that should be in memory is rebuilt. HandleZoneSwitching drives
// this: DetermineCurrentZones predicts one zone per position, then SwitchZones commits them,
// rebuilds the needed list, unactivates what dropped out and ranks what remains.
// CurrentStreamingSections and the per-position bits in CurrentlyVisible are the shared state; the
// priority, backlog and loading bar code all read that list, so it must be rebuilt before they
// run. Positions are fed in separately through the set and predict calls.
constexpr float kMaxPredictionSpeed = 400.0f * 0.4470273f; // 178.8109 units per second
constexpr float kPredictionSeconds = 1.5f;
constexpr float kMaxPredictionDistance = 100.0f;
constexpr float kFarLoadDistance = 30.0f;
constexpr float kNoBoundaryDistance = 10000.0f;
constexpr float kDistanceLimit = 999.0f;
constexpr int kLoadingPriorityClassScale = 100000;
constexpr int kNoPriorityClass = 99;
constexpr float kLoadingBarDistance = 5.0f;
const short kAlwaysNeededSections[] = {2500, 2400, 2600};

float Dot(const bVector2 &a, const bVector2 &b)
{
    return a.x * b.x + a.y * b.y;
}

// "%c%d", or "--" for no section.
void GetSectionName(char *buffer, int size, int sectionNumber)
{
    if (sectionNumber > 0)
        bSNPrintf(buffer, size, "%c%d", GetSectionLetter(sectionNumber), sectionNumber % 100);
    else
        bSafeStrCpy(buffer, "--", size);
}

// Data is read as a zero-terminated list, so entries after the first 0 are ignored and section 0
// can never match. A list without a 0 is read to the end of the array.
bool ZoneListsSection(const TrackPathZone *zone, int sectionNumber)
{
    for (int number : zone->Data)
    {
        if (number == 0)
            return false;
        if (number == sectionNumber)
            return true;
    }
    return false;
}

// The sign of Elevation picks the kind of limit: 15 admits elevations of 15 and above, -15 admits
// elevations of 15 and below, and 0 sets no limit.
bool PassesElevationTest(const TrackPathZone *zone, float elevation)
{
    if (zone->Elevation > 0.0f)
        return elevation >= zone->Elevation;
    if (zone->Elevation < 0.0f)
        return elevation <= -zone->Elevation;
    return true;
}
} // namespace

// --- Positions ---

void TrackStreamer::ClearStreamingPositions()
{
    // CurrentZone is left as it was. The next DetermineCurrentZones call yields -1 for an unset
    // entry, and that difference is what triggers the switch away from the old zone.
    for (StreamingPositionEntry &entry : StreamingPositionEntries)
    {
        entry.PositionSet = false;
        entry.FollowingCar = false;
    }
}

// Places an entry with no motion, so prediction, which scales Velocity, stays at the position
// itself until PredictStreamingPosition supplies a velocity.
void TrackStreamer::SetStreamingPosition(int entry, const bVector3 *position)
{
    StreamingPositionEntry &e = StreamingPositionEntries[entry];
    e.Position = bVector2(position->x, position->y);
    e.Elevation = position->z;
    e.Velocity = bVector2(0.0f, 0.0f);
    e.Direction = bVector2(0.0f, 0.0f);
    e.PositionSet = true;
    e.FollowingCar = false;
    e.PredictedZone = 0;
    // -1 marks a freshly placed entry; DetermineCurrentZones turns it into 1000 instead of 1 when
    // the first zone found differs from 0.
    e.PredictedZoneValidTime = -1;
    // Forces a switch even if the new position resolves to the zone already current.
    CurrentZoneNeedsRefreshing = true;
}

// Unlike SetStreamingPosition, this keeps PredictedZone and its valid time and requests no
// refresh, so regular updates let the count grow while the prediction holds.
void TrackStreamer::PredictStreamingPosition(int entry, const bVector3 *position, const bVector3 *velocity,
                                             const bVector3 *direction, bool followingCar)
{
    StreamingPositionEntry &e = StreamingPositionEntries[entry];
    e.Position = bVector2(position->x, position->y);
    e.Elevation = position->z;
    e.Velocity = bVector2(velocity->x, velocity->y);
    e.Direction = bVector2(direction->x, direction->y);
    e.FollowingCar = followingCar;
    e.PositionSet = true;
}

// --- Zones ---

int TrackStreamer::GetPredictedZone(StreamingPositionEntry *entry)
{
    const float speed = bLength(&entry->Velocity);
    bVector2 point = entry->Position;
    // Looks 1.5 seconds ahead, but at most 100 units: at 50 units per second the point is 75
    // ahead, at 80 it would be 120 and is cut to 100. Above the maximum speed there is no
    // look-ahead and the point stays at the position. The division is reached only above about
    // 66.7 units per second, so speed is never zero there.
    if (speed <= kMaxPredictionSpeed)
    {
        if (speed * kPredictionSeconds <= kMaxPredictionDistance)
            point = entry->Position + entry->Velocity * kPredictionSeconds;
        else
            point = entry->Position + entry->Velocity * (kMaxPredictionDistance / speed);
    }
    int candidate = 0;
    // Prediction zones are looked up at the present position, while the section comes from the
    // predicted point. The predicted section counts only if a zone the position is in lists it.
    for (TrackPathZone *zone =
             TheTrackPathManager.FindZone(&entry->Position, TRACK_PATH_ZONE_STREAMER_PREDICTION, nullptr);
         zone != nullptr;
         zone = TheTrackPathManager.FindZone(&entry->Position, TRACK_PATH_ZONE_STREAMER_PREDICTION, zone))
    {
        if (!PassesElevationTest(zone, entry->Elevation))
            continue;
        const DrivableScenerySection *drivable = TheVisibleSectionManager.FindDrivableSection(&point);
        if (drivable != nullptr && ZoneListsSection(zone, drivable->SectionNumber))
            candidate = drivable->SectionNumber;
    }
    // A barrier crossed by the line from the position to the predicted point cancels the
    // prediction, so the section beyond it is not chosen early. With the two points practically
    // equal there is no line to test.
    if (candidate != 0 && !bEqual(&point, &entry->Position, 0.001f))
    {
        for (int i = 0; i < NumBarriers; ++i)
            if (DoLinesIntersect(pBarriers[i].Points[0], pBarriers[i].Points[1], entry->Position, point))
                candidate = 0;
    }
    if (candidate != 0)
        return candidate;
    // Fallback when nothing was predicted: the section under the position itself, or 0 if there is
    // none.
    const DrivableScenerySection *here = TheVisibleSectionManager.FindDrivableSection(&entry->Position);
    return here != nullptr ? here->SectionNumber : 0;
}

// Fills zones for every position and returns whether a switch is due. CurrentZone is only compared
// here; SwitchZones writes it.
bool TrackStreamer::DetermineCurrentZones(short *zones)
{
    bool switchDue = CurrentZoneNeedsRefreshing;
    for (int p = 0; p < MAX_STREAMING_POSITIONS; ++p)
    {
        StreamingPositionEntry &entry = StreamingPositionEntries[p];
        // -1 stands for an unset position and 0 for a set one with no section, so going from one
        // to the other also counts as a zone change.
        const short zone = static_cast<short>(entry.PositionSet ? GetPredictedZone(&entry) : -1);
        if (zone == entry.PredictedZone)
            ++entry.PredictedZoneValidTime;
        else
        {
            // Counts the consecutive calls that gave the same zone, restarting at 1 on a change.
            // The switch decision below does not wait for this count.
            entry.PredictedZoneValidTime = entry.PredictedZoneValidTime == -1 ? 1000 : 1;
            entry.PredictedZone = zone;
        }
        zones[p] = zone;
        if (zone != entry.CurrentZone)
            switchDue = true;
    }
    return switchDue;
}

// An early return leaves CurrentZoneNeedsRefreshing untouched, so a refresh requested meanwhile is
// honoured once switching is possible again.
void TrackStreamer::HandleZoneSwitching()
{
    // Before InitRegion names the region's stream file there is nothing to read its sections from.
    if (ZoneSwitchingDisabled || !HasMemoryPool() || StreamFilenames[TRACK_STREAMING_FILE_REGION][0] == '\0')
        return;
    short zones[MAX_STREAMING_POSITIONS];
    if (DetermineCurrentZones(zones))
        SwitchZones(zones);
}

// Smallest distance from any corner of the old zone's boundary to the outside of the new one. If
// either boundary is missing the result is 10000, which SwitchZones treats as a far load because
// it exceeds 30.
float TrackStreamer::GetZoneSwitchDistance(int oldZone, int newZone)
{
    const VisibleSectionBoundary *oldBoundary = TheVisibleSectionManager.FindBoundary(oldZone);
    const VisibleSectionBoundary *newBoundary = TheVisibleSectionManager.FindBoundary(newZone);
    float distance = kNoBoundaryDistance;
    if (oldBoundary == nullptr || newBoundary == nullptr)
        return distance;
    for (int i = 0; i < oldBoundary->NumPoints && i < VISIBLE_SECTION_BOUNDARY_MAX_POINTS; ++i)
    {
        const float d = newBoundary->GetDistanceOutside(&oldBoundary->Points[i], kDistanceLimit);
        if (d < distance)
            distance = d;
    }
    return distance;
}

// Must run after CurrentZone has been updated. The second name is added only when position 1 has a
// real zone; otherwise the first stands alone, as "--" if it has none.
void TrackStreamer::WriteCurrentZoneName()
{
    char first[16];
    GetSectionName(first, sizeof(first), StreamingPositionEntries[0].CurrentZone);
    if (StreamingPositionEntries[1].CurrentZone > 0)
    {
        char second[16];
        GetSectionName(second, sizeof(second), StreamingPositionEntries[1].CurrentZone);
        bSNPrintf(CurrentZoneName, CURRENT_ZONE_NAME_SIZE, "%s - %s", first, second);
    }
    else
        bSafeStrCpy(CurrentZoneName, first, CURRENT_ZONE_NAME_SIZE);
}

void TrackStreamer::SwitchZones(const short *zones)
{
    const float now = GetDebugRealTime();
    StartLoadingTime = now;
    CurrentZoneNeedsRefreshing = false;
    for (int p = 0; p < MAX_STREAMING_POSITIONS; ++p)
    {
        StreamingPositionEntry &entry = StreamingPositionEntries[p];
        if (zones[p] == entry.CurrentZone)
            continue;
        // Measured before CurrentZone is overwritten, since the old zone is one end of the
        // comparison. The flag is only raised here, so one far position is enough and a near one
        // does not lower it.
        if (GetZoneSwitchDistance(entry.CurrentZone, zones[p]) > kFarLoadDistance)
            CurrentZoneFarLoad = true;
        entry.CurrentZone = zones[p];
        entry.BeginLoadingPosition = entry.Position;
        entry.BeginLoadingTime = now;
        entry.NumSectionsToLoad = 0;
        entry.NumSectionsLoaded = 0;
        entry.AmountToLoad = 0;
        entry.AmountLoaded = 0;
    }
    WriteCurrentZoneName();
    // Refreshes CurrentlyVisible, which the unactivation loop below tests; run later, that loop
    // would judge sections by the previous zones.
    DetermineStreamingSections();

    // Held up for the whole loop, so that a single explicit PostLoadFixup follows the batch once
    // the count is back down.
    ++PostLoadFixupDisabled;
    bool unactivated = false;
    for (int i = 0; i < NumTrackStreamingSections; ++i)
    {
        TrackStreamingSection &section = pTrackStreamingSections[i];
        // Texture and geometry sections stay activated here even when no position needs them.
        if (section.Status == ACTIVATED && section.CurrentlyVisible == 0 && !IsTextureSection(section.SectionNumber) &&
            !IsGeometrySection(section.SectionNumber))
        {
            UnactivateSection(&section);
            unactivated = true;
        }
    }
    --PostLoadFixupDisabled;
    if (unactivated)
    {
        PostLoadFixup();
        SkipNextHandleLoad = true;
    }

    FreeSectionMemory();
    SetLoadingPhase(ALLOCATING_TEXTURE_SECTIONS);
    NumJettisonedSections = 0;
    AmountJettisoned = 0;
    CurrentZoneOutOfMemory = false;
    CurrentZoneAllocatedButIncomplete = false;
    MemorySafetyMargin = 0;
    // Both calls walk CurrentStreamingSections and so depend on the rebuild done above.
    AssignLoadingPriority();
    CalculateLoadingBacklog();
}

// --- Needed sections ---

void TrackStreamer::RemoveCurrentStreamingSections()
{
    // Clearing just the listed sections is enough because AddCurrentStreamingSections sets a bit
    // only on a section that is in the list. The loop needs the old count, so the count is reset
    // last.
    for (int i = 0; i < NumCurrentStreamingSections; ++i)
        CurrentStreamingSections[i]->CurrentlyVisible = 0;
    CurrentVisibleSectionTable.ClearTable();
    NumCurrentStreamingSections = 0;
}

void TrackStreamer::DetermineStreamingSections()
{
    RemoveCurrentStreamingSections();
    // The section-viewer tool's blinking section has no host here; the keep table does.
    short always[3 + MAX_KEEP_SECTIONS];
    int count = 0;
    for (short number : kAlwaysNeededSections)
        always[count++] = number;
    for (short number : KeepSectionTable)
        if (number != 0)
            always[count++] = number;
    // The fixed and kept sections are added for every position, including unset ones, so they stay
    // needed whatever the zones are.
    for (int p = 0; p < MAX_STREAMING_POSITIONS; ++p)
        AddCurrentStreamingSections(always, count, p);

    for (int p = 0; p < MAX_STREAMING_POSITIONS; ++p)
    {
        const int zone = StreamingPositionEntries[p].CurrentZone;
        if (zone < 1)
            continue;
        // A loading section takes precedence over the drivable section's own visible list, which
        // is used only when no loading section exists for the zone.
        LoadingSection *loading = TheVisibleSectionManager.FindLoadingSection(zone);
        if (loading != nullptr)
        {
            short numbers[MAX_SECTIONS_TO_LOAD];
            const int n = TheVisibleSectionManager.GetSectionsToLoad(loading, numbers, MAX_SECTIONS_TO_LOAD);
            AddCurrentStreamingSections(numbers, n, p);
            continue;
        }
        const DrivableScenerySection *drivable = TheVisibleSectionManager.FindDrivableSection(zone);
        if (drivable != nullptr)
            AddCurrentStreamingSections(drivable->VisibleSections, drivable->NumVisibleSections, p);
    }
}

// Merges a list of numbers into the needed set for one position. A section wanted by positions 0
// and 1 is listed once and ends with CurrentlyVisible at 3.
void TrackStreamer::AddCurrentStreamingSections(const short *numbers, int count, int position)
{
    StreamingPositionEntry &entry = StreamingPositionEntries[position];
    const signed char bit = static_cast<signed char>(1 << position);
    for (int i = 0; i < count; ++i)
    {
        int number = numbers[i];
        if (number < 0 || number >= SECTION_NUMBER_TABLE_BITS)
            continue;
        // Records the number before the split-screen mapping, so the table holds the original
        // numbers while the list holds the mapped sections.
        CurrentVisibleSectionTable.Set(number);
        if (SplitScreen)
            number = Get2PlayerSectionNumber(number);
        TrackStreamingSection *section = FindSection(number);
        if (section == nullptr)
            continue;
        section->LastNeededTimestamp = RealTimeFrames;
        if (section->CurrentlyVisible == 0)
        {
            // When the list is full the section keeps CurrentlyVisible at 0, so the rest of the
            // code treats it as not needed.
            if (NumCurrentStreamingSections >= MAX_CURRENT_STREAMING_SECTIONS)
            {
                bReleasePrintf("TrackStreamer: more than %d sections needed, %s left out\n",
                               MAX_CURRENT_STREAMING_SECTIONS, section->SectionName);
                continue;
            }
            CurrentStreamingSections[NumCurrentStreamingSections++] = section;
        }
        // A number repeated for the same position stops here, so its size is not added to the
        // totals twice.
        if ((section->CurrentlyVisible & bit) != 0)
            continue;
        section->CurrentlyVisible = static_cast<signed char>(section->CurrentlyVisible | bit);
        if (section->Status == UNLOADED || section->Status == ALLOCATED || section->Status == LOADING)
        {
            ++entry.NumSectionsToLoad;
            entry.AmountToLoad += section->Size;
        }
    }
}

// --- Priorities and the backlog ---

int TrackStreamer::GetLoadingPriority(TrackStreamingSection *section, StreamingPositionEntry *entry, bool jettisoning)
{
    const VisibleSectionBoundary *boundary = section->pBoundary;
    if (boundary == nullptr)
        return 0;
    // Jettisoning uses a fixed speed, which gives the heading its full weight and passes the
    // low-speed exit, and takes the heading from Direction, so it works for a standing position
    // too.
    const float speed = jettisoning ? 100.0f : bLength(&entry->Velocity);
    if (speed < 1.0f)
        return 0;
    // One second of travel ahead.
    const bVector2 ahead = entry->Position + entry->Velocity;
    const float d = boundary->GetDistanceOutside(&ahead, kDistanceLimit);
    bVector2 heading;
    bNormalize(&heading, jettisoning ? &entry->Direction : &entry->Velocity);
    const bVector2 towardRaw = section->Centre - ahead;
    bVector2 toward;
    bNormalize(&toward, &towardRaw);
    float s = speed / 60.0f;
    if (s > 1.0f)
        s = 1.0f;
    // Subtracting the arcsine from a quarter turn gives the arccosine in 16-bit angle units: a dot
    // product of 1 gives 0 degrees, 0 gives 0x4000 or 90 degrees. The cast wraps the result into
    // one turn.
    const unsigned short angle16 = static_cast<unsigned short>(0x4000 - bASin(Dot(heading, toward)));
    float angle = static_cast<float>(angle16) * (360.0f / 65536.0f);
    if (angle < 20.0f)
        angle = 20.0f;
    if (angle > 90.0f)
        angle = 90.0f;
    // Runs from 1 at 20 degrees or less to 0 at 90 or more. For a section 200 units away at 60
    // units per second or faster, dead ahead gives 200 * 0.33 / 75 = 0.88, class 0; sideways gives
    // 200 / 75 = 2.67, class 2.
    const float a = (90.0f - angle) / 70.0f;
    int priorityClass = static_cast<int>(d * (1.0f - 0.67f * s * a) / 75.0f);
    if (priorityClass < 0)
        priorityClass = 0;
    if (priorityClass > 2)
        priorityClass = 2;
    return priorityClass;
}

// A section needed by several positions takes the lowest class among them. The class outweighs
// SectionPriority as long as the latter stays below 100000: class 1 with priority 250 becomes
// 100250.
void TrackStreamer::AssignLoadingPriority()
{
    for (int i = 0; i < NumCurrentStreamingSections; ++i)
    {
        TrackStreamingSection *section = CurrentStreamingSections[i];
        int best = kNoPriorityClass;
        for (int p = 0; p < MAX_STREAMING_POSITIONS; ++p)
        {
            if ((section->CurrentlyVisible & (1 << p)) == 0)
                continue;
            const int c = GetLoadingPriority(section, &StreamingPositionEntries[p], false);
            if (c < best)
                best = c;
        }
        section->LoadingPriority = best * kLoadingPriorityClassScale + section->SectionPriority;
    }
}

void TrackStreamer::CalculateLoadingBacklog()
{
    float backlog = 0.0f;
    for (int i = 0; i < NumCurrentStreamingSections; ++i)
    {
        const TrackStreamingSection *section = CurrentStreamingSections[i];
        if (section->CurrentlyVisible == 0 || section->Status == LOADED || section->Status == ACTIVATED)
            continue;
        // Estimated seconds: 0.15 per section plus 0.0004 per whole kilobyte. A 512 KB section
        // costs about 0.355, cut to about 0.142 for base priority 1 and 0.071 for base priority 2.
        // The integer division drops any part of a kilobyte.
        float seconds = static_cast<float>(section->Size / 1024) * 0.0004f + 0.15f;
        if (section->BaseLoadingPriority == 1)
            seconds *= 0.4f;
        else if (section->BaseLoadingPriority == 2)
            seconds *= 0.2f;
        backlog += seconds;
    }
    LoadingBacklog = backlog;
}

// --- Loading bar ---

float TrackStreamer::GetLoadingBarEstimate(const StreamingPositionEntry &entry, float closest)
{
    // A step of 0.01 seconds, used to measure how fast each boundary is approaching; the factor
    // 100 below turns the difference into a rate per second.
    const bVector2 soon = entry.Position + entry.Velocity * 0.01f;
    for (int i = 0; i < NumCurrentStreamingSections; ++i)
    {
        const TrackStreamingSection *section = CurrentStreamingSections[i];
        const VisibleSectionBoundary *boundary = section->pBoundary;
        const int n = section->SectionNumber % 100;
        if (boundary == nullptr || !IsScenerySectionLetter(section->SectionNumber) || n < 1 ||
            n > 2 * ScenerySectionLODOffset - 1 || section->Status == ACTIVATED)
            continue;
        // At 12 units away and closing at 50 per second, d1 is 11.5 and the estimate is 12 - 0.5 *
        // 20 = 2, under the 5 unit threshold. Moving away makes the estimate larger than d0.
        const float d0 = boundary->GetDistanceOutside(&entry.Position, kDistanceLimit);
        const float d1 = boundary->GetDistanceOutside(&soon, kDistanceLimit);
        // The distance expected 0.2 s ahead.
        const float estimate = d0 - (d0 - d1) * 100.0f * 0.2f;
        if (estimate < closest)
            closest = estimate;
    }
    return closest;
}

bool TrackStreamer::CheckLoadingBar()
{
    // Starts at the limit, so the result is false when no section gets measured.
    float closest = kDistanceLimit;
    for (const StreamingPositionEntry &entry : StreamingPositionEntries)
    {
        if (!IsLoadingInProgress() || IsFarLoadingInProgress() || !entry.PositionSet || !entry.FollowingCar ||
            bLength(&entry.Velocity) > kMaxPredictionSpeed)
            break;
        closest = GetLoadingBarEstimate(entry, closest);
    }
    return closest < kLoadingBarDistance;
}
