// The gameplay manager's icon table: the icons of triggers and of the world's hiding-spot zones and
// pursuit-breaker markers, which families are visible each tick, spawning with the track sections
// and the nearest-first list for the maps. The visible icons stay packed at the front of the table.
#include "gameplay/gmanager.h"

#include "base/string_hash.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gicon.h"
#include "gameplay/gspeed_trap.h"
#include "gameplay/gtrigger.h"
#include "gameplay/inis.h"
#include "gameplay/iplayer.h"
#include "gameplay/race_database_entry.h"
#include "hud/world_map.h"
#include "sim/isimable.h"
#include "track/path_zone.h"
#include "track/track_marker.h"
#include "track/track_path.h"
#include "track/track_streamer.h"

#include <algorithm>
#include <climits>

namespace
{
// The instance as a trigger, or null.
GTrigger *AsTrigger(GRuntimeInstance *instance)
{
    // The type is compared first because static_cast checks nothing at run time.
    return instance != nullptr && instance->GetType() == GTrigger::kType ? static_cast<GTrigger *>(instance) : nullptr;
}

// A negative number means "no section", and a section the streamer does not know counts as not
// activated.
bool SectionIsActivated(int section)
{
    const TrackStreamingSection *s = section >= 0 ? TheTrackStreamer.FindSection(section) : nullptr;
    return s != nullptr && s->Status == ACTIVATED;
}

// An icon carries two section numbers, its own and a combined one, and a match with either is
// enough.
bool IconInSection(const GIcon &icon, int section)
{
    return icon.GetSectionID() == section || icon.GetCombinedSectionID() == section;
}
} // namespace

// The brackets after the array clear its pointers to null. A second call keeps the table and only
// resets the counts; it deletes no icon, which is the work of FreeAllIcons.
void GManager::AllocateIcons()
{
    if (mIcons == nullptr)
        mIcons = new GIcon *[kMaxIcons]();
    mNumIcons = 0;
    mNumVisibleIcons = 0;
}

void GManager::ReleaseIcons()
{
    // The icons go first, since FreeIconAt still needs the table to reach them.
    FreeAllIcons();
    delete[] mIcons;
    mIcons = nullptr;
}

void GManager::FreeAllIcons()
{
    // FreeIconAt moves another icon into slot 0 and lowers the count by one, so this ends with an
    // empty table.
    while (mNumIcons > 0)
        FreeIconAt(0);
}

// The new icon goes to the end of the table, outside the visible group, and joins it at the next
// UpdateIconVisibility at the earliest. Null means that there is no table or that it is full, so
// callers have to test the result. The table owns the icon: release it with FreeIcon, not with
// delete.
GIcon *GManager::AllocIcon(int type, const UMath::Vector3 &position, float rotation, bool disposable)
{
    if (mIcons == nullptr || mNumIcons >= kMaxIcons)
        return nullptr;
    GIcon *icon = new GIcon(static_cast<GIcon::Type>(type), position, rotation);
    if (disposable)
        icon->MarkDisposable();
    mIcons[mNumIcons++] = icon;
    return icon;
}

// A null pointer or an icon that is not in the table is ignored and not deleted.
void GManager::FreeIcon(GIcon *icon)
{
    for (unsigned int i = 0; icon != nullptr && i < mNumIcons; ++i)
    {
        if (mIcons[i] == icon)
        {
            FreeIconAt(i);
            return;
        }
    }
}

// Closes the gap without shifting the whole table, so the order of icons changes. With A B C
// visible and D E hidden, freeing A puts C in its place and E in C's, giving C B visible and E D
// hidden. Loops that free while they walk must look at the same index again.
void GManager::FreeIconAt(unsigned int index)
{
    if (index >= mNumIcons)
        return;
    if (GIcon *icon = mIcons[index])
    {
        // The world map holds a pointer to the icon it guides to, which has to be dropped before
        // the icon is deleted.
        if (WorldMap::GetGPSingIcon() == icon)
            WorldMap::ClearGPSing();
        delete icon;
        mIcons[index] = nullptr;
    }
    const unsigned int last = mNumIcons - 1;
    const bool visible = index < mNumVisibleIcons;
    if (index != last)
    {
        // The hole is filled so the visible group stays whole at the front.
        if (visible && index != mNumVisibleIcons - 1)
        {
            const unsigned int lastVisible = mNumVisibleIcons - 1;
            mIcons[index] = mIcons[lastVisible];
            mIcons[lastVisible] = mIcons[last];
        }
        else
        {
            // Right for a hidden icon and also for the last visible one: that slot leaves the
            // visible group when the count drops below.
            mIcons[index] = mIcons[last];
        }
    }
    mIcons[last] = nullptr;
    if (visible)
        --mNumVisibleIcons;
    --mNumIcons;
}

// Icons of this type that were not allocated as disposable stay. This lets the refresh methods
// rebuild their own icons without touching others.
void GManager::FreeDisposableIcons(int type)
{
    for (unsigned int i = 0; i < mNumIcons;)
    {
        const GIcon *icon = mIcons[i];
        if (icon != nullptr && icon->GetIsDisposable() && icon->GetType() == type)
            FreeIconAt(i); // another icon now stands at i
        else
            ++i;
    }
}

// Relies on the packing: only the first mNumVisibleIcons slots are searched. The answer is as
// fresh as the last UpdateIconVisibility.
bool GManager::GetIsIconVisible(const GIcon *icon) const
{
    for (unsigned int i = 0; icon != nullptr && mIcons != nullptr && i < mNumVisibleIcons; ++i)
    {
        if (mIcons[i] == icon)
            return true;
    }
    return false;
}

// An index is no lasting handle, because freeing and the visibility update both move icons between
// slots.
GIcon *GManager::GetIcon(unsigned int index) const
{
    return index < mNumIcons ? mIcons[index] : nullptr;
}

bool GManager::GetIsIconTypeVisible(int type) const
{
    // The order of the tests is the priority: the tweak shows all types even while an INIS exists,
    // and an INIS hides even the types that are otherwise shown without a condition.
    if (TWEAK_ShowAllGameplayIcons)
        return true;
    if (INIS::Exists())
        return false;
    switch (type)
    {
        case GIcon::kType_RaceSprint:
        case GIcon::kType_RaceCircuit:
        case GIcon::kType_RaceDrag:
        case GIcon::kType_RaceKnockout:
        case GIcon::kType_RaceTollbooth:
        case GIcon::kType_RaceSpeedtrap:
        case GIcon::kType_RaceRival:
            return mEventIconsShown;
        case GIcon::kType_GateSafehouse:
            // Reads the engage rule directly, so the safe house can stay visible in a cool-down
            // while the event and menu icons are hidden.
            return mAllowEngageSafehouse;
        case GIcon::kType_GateCarLot:
        case GIcon::kType_GateCustomShop:
            return mMenuGateIconsShown;
        case GIcon::kType_HidingSpot:
            return mHidingSpotIconsShown;
        case GIcon::kType_PursuitBreaker:
            return mPursuitBreakerIconsShown;
        case GIcon::kType_SpeedTrap:
            return mSpeedTrapIconsShown;
        case GIcon::kType_SpeedTrapInRace:
            return mSpeedTrapRaceIconsShown;
        case GIcon::kType_AreaUnlock:
            return true;
        default:
            return false;
    }
}

// Sorts the table into visible and hidden icons in a single pass and enables or disables icons to
// match. The family flags are copied first because GetIsIconTypeVisible reads them.
void GManager::UpdateIconVisibility()
{
    mSpeedTrapIconsShown = mAllowEngageEvents;
    mMenuGateIconsShown = mAllowMenuGates;
    mEventIconsShown = mAllowEngageEvents;
    mSpeedTrapRaceIconsShown = GRaceStatus::Exists() && GRaceStatus::Get()->IsSpeedTrapRace();
    // Answered once per type, not once per icon.
    bool typeVisible[GIcon::kType_Count];
    for (int type = 0; type < GIcon::kType_Count; ++type)
        typeVisible[type] = GetIsIconTypeVisible(type);
    // The visible group is rebuilt from empty. It cannot grow past the slot being looked at, so
    // each swap brings back only an icon already handled. For H V W with H hidden, V swaps with H,
    // then W swaps with H, giving V W H and a count of 2.
    mNumVisibleIcons = 0;
    for (unsigned int i = 0; i < mNumIcons; ++i)
    {
        GIcon *icon = mIcons[i];
        if (icon == nullptr)
            continue;
        const int type = icon->GetType();
        // The comparison with kType_Count keeps the index inside typeVisible.
        if (icon->GetVisibleInWorld() && type < GIcon::kType_Count && typeVisible[type])
        {
            // Enable and Disable are called only on a change, not on each update.
            if (!icon->GetIsEnabled())
                icon->Enable();
            std::swap(mIcons[i], mIcons[mNumVisibleIcons]);
            ++mNumVisibleIcons;
        }
        else if (icon->GetIsEnabled())
        {
            icon->Disable();
        }
    }
}

// Writes at most mNumVisibleIcons pointers to out, which must have room for them, and returns how
// many. With a player that has a simable they come nearest first; otherwise they keep the table's
// order.
unsigned int GManager::GatherVisibleIcons(GIcon **out, IPlayer *player) const
{
    struct Entry
    {
        unsigned int key; // squared ground distance, truncated
        GIcon *icon;
    };
    Entry entries[kMaxIcons];
    const ISimable *simable = player != nullptr ? player->GetSimable() : nullptr;
    UMath::Vector3 at{};
    if (simable != nullptr)
    {
        const UMath::Vector3 &p = simable->GetPosition();
        // Turns simulation axes into the icons' axes, where x and y are the ground: (10, 2, 30)
        // becomes (30, -10, 2).
        at = {p.z, -p.x, p.y};
    }
    unsigned int count = 0;
    for (unsigned int i = 0; i < mNumVisibleIcons; ++i)
    {
        GIcon *icon = mIcons[i];
        if (icon == nullptr || !icon->GetVisibleInWorld() || !icon->GetVisibleOnMap())
            continue;
        unsigned int key = 0;
        if (simable != nullptr)
        {
            const float dx = icon->GetPosition().x - at.x;
            const float dy = icon->GetPosition().y - at.y;
            // A distance beyond the integer range (a stray position) sorts last rather than
            // overflowing the conversion.
            const float squared = dx * dx + dy * dy;
            // Fractions are cut off, so squared distances of 12.2 and 12.9 both give 12. Icons
            // with equal keys come in no fixed order, as std::sort is not stable.
            key = squared < static_cast<float>(INT_MAX) ? static_cast<unsigned int>(static_cast<int>(squared))
                                                        : static_cast<unsigned int>(INT_MAX);
        }
        entries[count++] = {key, icon};
    }
    if (simable != nullptr)
        std::sort(entries, entries + count, [](const Entry &a, const Entry &b) { return a.key < b.key; });
    for (unsigned int i = 0; i < count; ++i)
        out[i] = entries[i].icon;
    return count;
}

// Catches up for icons whose section was loaded before they existed, since SpawnSectionIcons acts
// only when a section is reported.
void GManager::SpawnAllLoadedSectionIcons()
{
    for (unsigned int i = 0; i < mNumIcons; ++i)
    {
        GIcon *icon = mIcons[i];
        if (icon == nullptr)
            continue;
        icon->FindSection();
        if (icon->GetSectionID() < 0)
            continue;
        const TrackStreamingSection *s = TheTrackStreamer.FindSection(icon->GetSectionID());
        // The icon's own section decides if the streamer knows it, even when it is not activated.
        // The combined section is asked only when the own one is not found.
        const bool activated = s != nullptr ? s->Status == ACTIVATED : SectionIsActivated(icon->GetCombinedSectionID());
        if (activated)
            icon->Spawn();
    }
}

void GManager::SpawnSectionIcons(int section)
{
    for (unsigned int i = 0; i < mNumIcons; ++i)
    {
        GIcon *icon = mIcons[i];
        if (icon == nullptr)
            continue;
        // Refreshes the icon's section numbers, which IconInSection compares on the next line.
        icon->FindSection();
        if (IconInSection(*icon, section))
            icon->Spawn();
    }
}

// The icons stay in the table, so they spawn again when the section comes back.
void GManager::UnspawnSectionIcons(int section)
{
    for (unsigned int i = 0; i < mNumIcons; ++i)
    {
        GIcon *icon = mIcons[i];
        if (icon == nullptr)
            continue;
        icon->FindSection();
        if (IconInSection(*icon, section))
            icon->Unspawn();
    }
}

void GManager::UnspawnAllIcons()
{
    for (unsigned int i = 0; i < mNumIcons; ++i)
        if (mIcons[i] != nullptr)
            mIcons[i]->Unspawn();
}

// The notice can arrive while no manager exists and is then dropped.
void GManager::NotifyCollisionPackLoaded(int section, bool loaded)
{
    if (!Exists())
        return;
    if (loaded)
        Get()->SpawnSectionIcons(section);
    else
        Get()->UnspawnSectionIcons(section);
}

void GManager::RefreshZoneIcons()
{
    // The old icons go first, so that a second refresh does not double them and their slots are
    // free for the new ones.
    FreeDisposableIcons(GIcon::kType_HidingSpot);
    // Null starts the search, and passing the last zone found continues behind it.
    for (TrackPathZone *zone = TheTrackPathManager.FindZone(nullptr, TRACK_PATH_ZONE_HIDDEN, nullptr); zone != nullptr;
         zone = TheTrackPathManager.FindZone(nullptr, TRACK_PATH_ZONE_HIDDEN, zone))
    {
        const UMath::Vector3 position{zone->Position.x, zone->Position.y, zone->Elevation};
        GIcon *icon = AllocIcon(GIcon::kType_HidingSpot, position, 0.0f, true);
        // The table is full, so further zones would fail as well.
        if (icon == nullptr)
            break;
        icon->SetFlag(GIcon::kFlag_ShowInWorld | GIcon::kFlag_ShowOnMap);
    }
    if (mInGameplay)
        SpawnAllLoadedSectionIcons();
}

void GManager::RefreshTrackMarkerIcons()
{
    FreeDisposableIcons(GIcon::kType_PursuitBreaker);
    ForEachTrackPositionMarker(
        [](TrackPositionMarker *marker, unsigned int) -> bool
        {
            // Hashed on the first marker and kept for later calls.
            static const unsigned int kIconMarkerHash = bStringHash("IconMarker");
            // True carries on with the next marker. The false returned further down, when the
            // table is full, ends the walk.
            if (marker->NameHash != kIconMarkerHash)
                return true;
            const UMath::Vector3 position{marker->Position.x, marker->Position.y, marker->Position.z};
            GIcon *icon = Get()->AllocIcon(GIcon::kType_PursuitBreaker, position, 0.0f, true);
            if (icon != nullptr)
                icon->SetFlag(GIcon::kFlag_ShowInWorld | GIcon::kFlag_ShowOnMap);
            return icon != nullptr;
        },
        0);
    if (mInGameplay)
        SpawnAllLoadedSectionIcons();
}

// Takes a position in simulation axes and hides the pursuit-breaker icons within the radius,
// height included. Both sides stay squared, so no root is needed: offsets of 3, 4 and 0 give 25,
// which a radius of 5 still covers. The icons stay in the table for RestorePursuitBreakerIcons.
void GManager::HidePursuitBreakerIcon(const UMath::Vector3 &position, float radius)
{
    const UMath::Vector3 at{position.z, -position.x, position.y};
    for (unsigned int i = 0; i < mNumIcons; ++i)
    {
        GIcon *icon = mIcons[i];
        if (icon == nullptr || icon->GetType() != GIcon::kType_PursuitBreaker)
            continue;
        const float dx = icon->GetPosition().x - at.x;
        const float dy = icon->GetPosition().y - at.y;
        const float dz = icon->GetPosition().z - at.z;
        if (dx * dx + dy * dy + dz * dz <= radius * radius)
            icon->Hide();
    }
}

// Shows again the pursuit-breaker icons of one section (-1: of every section) when its props are back.
void GManager::RestorePursuitBreakerIcons(int section)
{
    for (unsigned int i = 0; i < mNumIcons; ++i)
    {
        GIcon *icon = mIcons[i];
        if (icon == nullptr || icon->GetType() != GIcon::kType_PursuitBreaker)
            continue;
        // Show alone does not put the icon in the visible group; it still has to pass
        // UpdateIconVisibility.
        if (section == -1 || IconInSection(*icon, section))
            icon->Show();
    }
}

// Goes from each engage trigger to its target activity and from there to the race with the same
// collection key. Triggers that lead to no race keep the icon state they have.
void GManager::RefreshEngageTriggerIcons()
{
    GRaceDatabase *db = GRaceDatabase::mObj;
    if (db == nullptr)
        return;
    for (GObjectIterator<GTrigger> it(GRuntimeInstance::kFlag_TriggerEngage); it.IsValid(); it.Advance())
    {
        GTrigger *trigger = it.GetInstance();
        const GRuntimeInstance *target = trigger->GetTargetActivity();
        const GRaceParameters *race = target != nullptr ? db->GetRaceFromKey(target->GetCollection()) : nullptr;
        if (race == nullptr)
            continue;
        const uint32_t hash = race->GetEventHash();
        // Only a race that is unlocked and not yet completed in the career shows its icon. A
        // locked race and a finished one are both hidden.
        if (db->CheckRaceScoreFlags(hash, GRaceDatabase::kUnlocked_Career) &&
            !db->CheckRaceScoreFlags(hash, GRaceDatabase::kCompleted_ContextCareer))
            trigger->ShowIcon();
        else
            trigger->HideIcon();
    }
}

void GManager::RefreshSpeedTrapIcons()
{
    for (unsigned int i = 0; i < mNumSpeedTraps; ++i)
    {
        const GSpeedTrap &trap = mSpeedTraps[i];
        GTrigger *trigger = AsTrigger(trap.GetTrapTrigger());
        if (trigger == nullptr)
            continue;
        // A trap shows only while it is active and not completed. Traps whose trigger is missing
        // or of another type were skipped above.
        if (!trap.GetIsActive() || trap.GetIsCompleted())
            trigger->HideIcon();
        else
            trigger->ShowIcon();
    }
}

void GManager::RefreshWorldParticleEffects()
{
    for (GObjectIterator<GTrigger> it(GRuntimeInstance::kFlag_Valid); it.IsValid(); it.Advance())
        it.GetInstance()->RefreshParticleEffects();
    for (unsigned int i = 0; i < mNumIcons; ++i)
        if (mIcons[i])
            mIcons[i]->RefreshEffects();
}
