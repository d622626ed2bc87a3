/*
 * Turns the award texts of a gameplay record into a marker kind, then either pays it out or keeps
 * it as an offer. Inventory and offers are fixed tables in which a slot of kind MARKER_NONE is
 * free: adding takes the first free slot, spending frees one in place. Car-part slots and upgrade
 * types are first mapped to a marker kind and then spent with parameter 0. Pink slips and cash
 * that are paid at once go to user profile 0 and bypass the inventory.
 */
#include "profile/career_awards.h"

#include "attrib/attrib_classes.h"
#include "base/bprintf.h"
#include "base/bstring.h"
#include "cars/car_part_names.h"
#include "profile/fe_database_entry.h"
#include "ui/fe_hash.h"

FEMarkerManager TheFEMarkerManager;

namespace
{
// The award texts and amount of a gameplay record.
constexpr uint32_t kRewardMarkerTypeKey = 0x06A077D5u;
constexpr uint32_t kUpgradePartIDKey = 0x3C2FDAABu;
constexpr uint32_t kCashRewardKey = 0xAB0179F4u;

const char *ReadText(const Attrib::Gen::gameplay &collection, uint32_t key)
{
    // The attribute holds a bPtr32 to the text, not the characters, so it takes a second step to
    // reach them. A null pointer is replaced so that the comparisons in ConvertBigBangMarkerAward
    // get a real string.
    const char *text =
        static_cast<const bPtr32<const char> *>(Attrib::Gen::ReadAttribute(collection, key, 0, 4))->Get();
    return text != nullptr ? text : "";
}
} // namespace

// Resets both tables, but mNumDropped keeps its count.
void FEMarkerManager::Default()
{
    for (OwnedMarker &slot : OwnedMarkers)
        slot = OwnedMarker();
    ClearMarkersForLaterSelection();
}

bool FEMarkerManager::AddMarkerToInventory(ePossibleMarker marker, int param)
{
    for (OwnedMarker &slot : OwnedMarkers)
    {
        // UtilizeMarker leaves gaps, so a free slot may lie between used ones; the order of the
        // table says nothing about the order of the awards.
        if (slot.Marker != MARKER_NONE)
            continue;
        slot = OwnedMarker{marker, param, MARKER_STATE_OWNED};
        return true;
    }
    // The saved inventory holds 63: a further marker is lost, but not silently.
    ++mNumDropped;
    bReleasePrintf("reward marker %d (%d) dropped: the inventory is full\n", static_cast<int>(marker), param);
    return false;
}

void FEMarkerManager::UtilizeMarker(ePossibleMarker marker, int param)
{
    for (OwnedMarker &slot : OwnedMarkers)
    {
        if (slot.Marker != marker || slot.Param != param || slot.State != MARKER_STATE_OWNED)
            continue;
        // Both fields are cleared: Marker frees the slot for AddMarkerToInventory, and State keeps
        // it out of GetNumMarkers. The old Param may stay, as the next marker overwrites the whole
        // slot. Returning here spends one marker even when several are alike.
        slot.Marker = MARKER_NONE;
        slot.State = MARKER_STATE_NOT_OWNED;
        return;
    }
}

FEMarkerManager::ePossibleMarker FEMarkerManager::GetMarkerForCarSlot(int carSlot)
{
    // Half-open range test: with a count of 6 it accepts first to first + 5.
    const auto decalTexture = [carSlot](int first, int count) { return carSlot >= first && carSlot < first + count; };
    switch (carSlot)
    {
        case CARSLOTID_BODY:
            return MARKER_BODY;
        case CARSLOTID_SPOILER:
            return MARKER_SPOILER;
        case CARSLOTID_ROOF:
            return MARKER_ROOF_SCOOP;
        case CARSLOTID_HOOD:
            return MARKER_HOOD;
        case CARSLOTID_FRONT_WHEEL:
            return MARKER_RIMS;
        case CARSLOTID_BASE_PAINT:
            return MARKER_PAINT;
        case CARSLOTID_VINYL_LAYER0:
            return MARKER_VINYL;
        case CARSLOTID_CUSTOM_HUD:
            return MARKER_CUSTOM_HUD;
        default:
            // The window and quarter decals, and the doors' textures 0 to 5 (not their numbers).
            if (decalTexture(CARSLOTID_DECAL_FRONT_WINDOW_TEX0, 8) || decalTexture(CARSLOTID_DECAL_REAR_WINDOW_TEX0, 8) ||
                decalTexture(CARSLOTID_DECAL_LEFT_DOOR_TEX0, 6) || decalTexture(CARSLOTID_DECAL_RIGHT_DOOR_TEX0, 6) ||
                decalTexture(CARSLOTID_DECAL_LEFT_QUARTER_TEX0, 8) || decalTexture(CARSLOTID_DECAL_RIGHT_QUARTER_TEX0, 8))
                return MARKER_DECAL;
            return MARKER_NONE;
    }
}

FEMarkerManager::ePossibleMarker FEMarkerManager::GetMarkerForPerfType(Physics::Upgrades::Type type)
{
    // Indexed by the number of the upgrade type, so the entries must keep that enum's order. The
    // range test below keeps a negative type or PUT_MAX from reading outside the table.
    static const ePossibleMarker kByType[Physics::Upgrades::PUT_MAX] = {
        MARKER_TIRES, MARKER_BRAKES, MARKER_CHASSIS, MARKER_TRANSMISSION, MARKER_ENGINE, MARKER_INDUCTION, MARKER_NOS};
    return type >= 0 && type < Physics::Upgrades::PUT_MAX ? kByType[type] : MARKER_NONE;
}

void FEMarkerManager::UtilizeMarker(int carSlot)
{
    const ePossibleMarker marker = GetMarkerForCarSlot(carSlot);
    // A slot that no marker pays for spends nothing. Otherwise one marker goes: CARSLOTID_HOOD,
    // for instance, spends one MARKER_HOOD held with parameter 0.
    if (marker != MARKER_NONE)
        UtilizeMarker(marker, 0);
}

void FEMarkerManager::UtilizeMarker(Physics::Upgrades::Type type)
{
    const ePossibleMarker marker = GetMarkerForPerfType(type);
    if (marker != MARKER_NONE)
        UtilizeMarker(marker, 0);
}

int FEMarkerManager::GetNumMarkers(ePossibleMarker marker, int param) const
{
    int count = 0;
    // With owned vinyls of parameters 0, 5 and 5, asking for 0 counts 3 and asking for 5 counts 2.
    for (const OwnedMarker &slot : OwnedMarkers)
        if (slot.Marker == marker && slot.State == MARKER_STATE_OWNED &&
            (slot.Param == param || (marker == MARKER_VINYL && param == 0)))
            ++count;
    return count;
}

bool FEMarkerManager::IsMarkerAvailable(ePossibleMarker marker, int param) const
{
    return GetNumMarkers(marker, param) > 0;
}

int FEMarkerManager::GetNumCustomizeMarkers() const
{
    int count = 0;
    // Steps through the enum's numbers 1 to 15, so renumbering the kinds changes what is counted.
    // Parameter 0 takes in vinyls of any parameter, but other kinds only when theirs is 0.
    for (int m = MARKER_BRAKES; m <= MARKER_DECAL; ++m)
        count += GetNumMarkers(static_cast<ePossibleMarker>(m), 0);
    return count;
}

bool FEMarkerManager::AddMarkerForLaterSelection(ePossibleMarker marker, int param)
{
    for (OwnedMarker &offer : TempSelectionMarkers)
    {
        if (offer.Marker != MARKER_NONE)
            continue;
        // State stays MARKER_STATE_NOT_OWNED: an offer is recognised by its Marker and counted in
        // iNumTempMarkers, and does not belong to the player yet.
        offer.Marker = marker;
        offer.Param = param;
        ++iNumTempMarkers;
        return true;
    }
    ++mNumDropped;
    bReleasePrintf("reward marker offer %d (%d) dropped: six offers already\n", static_cast<int>(marker), param);
    return false;
}

void FEMarkerManager::GetMarkerForLaterSelection(int index, ePossibleMarker &marker, int &param) const
{
    // An index outside 0 to 5 reads the same as an empty offer, so a caller can test for
    // MARKER_NONE alone.
    if (index < 0 || index >= kNumOffers)
    {
        marker = MARKER_NONE;
        param = 0;
        return;
    }
    marker = TempSelectionMarkers[index].Marker;
    param = TempSelectionMarkers[index].Param;
}

void FEMarkerManager::ClearMarkersForLaterSelection()
{
    for (OwnedMarker &offer : TempSelectionMarkers)
        offer = OwnedMarker();
    iNumTempMarkers = 0;
}

FEMarkerManager::ePossibleMarker FEMarkerManager::ConvertBigBangMarkerAward(const char *type, const char *subType)
{
    struct Row
    {
        const char *type;
        const char *subType; // null: any
        ePossibleMarker marker;
    };
    // The first matching row wins. A "backroom" award needs a known subtype, so "backroom" with a
    // null or unknown one gives MARKER_NONE, while "cash_bonus" gives MARKER_CASH whatever the
    // subtype.
    static const Row kRows[] = {
        {"backroom", "brakes", MARKER_BRAKES},
        {"backroom", "chassis", MARKER_CHASSIS},
        {"backroom", "engine", MARKER_ENGINE},
        {"backroom", "induction", MARKER_INDUCTION},
        {"backroom", "nos", MARKER_NOS},
        {"backroom", "tires", MARKER_TIRES},
        {"backroom", "transmission", MARKER_TRANSMISSION},
        {"backroom", "bodykit", MARKER_BODY},
        {"backroom", "decals", MARKER_DECAL},
        {"backroom", "hood", MARKER_HOOD},
        {"backroom", "hud", MARKER_CUSTOM_HUD},
        {"backroom", "paint", MARKER_PAINT},
        {"backroom", "rims", MARKER_RIMS},
        {"backroom", "roofscoop", MARKER_ROOF_SCOOP},
        {"backroom", "spoiler", MARKER_SPOILER},
        {"backroom", "vinyls", MARKER_VINYL},
        {"add_impound_box", nullptr, MARKER_ADD_IMPOUND_BOX},
        {"cash_bonus", nullptr, MARKER_CASH},
        {"out_of_jail_free", nullptr, MARKER_GET_OUT_OF_JAIL},
        {"pink_slip", nullptr, MARKER_PINK_SLIP},
        {"release_car_from_impound", nullptr, MARKER_IMPOUND_RELEASE},
    };
    if (type == nullptr)
        return MARKER_NONE;
    for (const Row &row : kRows)
        if (bStrICmp(row.type, type) == 0 &&
            (row.subType == nullptr || (subType != nullptr && bStrICmp(row.subType, subType) == 0)))
            return row.marker;
    return MARKER_NONE;
}

void FEMarkerManager::AwardMarker(const Attrib::Gen::gameplay &collection, bool now)
{
    const ePossibleMarker marker =
        ConvertBigBangMarkerAward(ReadText(collection, kRewardMarkerTypeKey), ReadText(collection, kUpgradePartIDKey));
    if (marker == MARKER_NONE)
        return;
    // The amount is stored as a float and cut towards zero, so 2500.75 becomes 2500. It is read
    // for every kind but used only for cash.
    const int cash =
        static_cast<int>(*static_cast<const float *>(Attrib::Gen::ReadAttribute(collection, kCashRewardKey, 0, 4)));
    CareerSettings *career = FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->TheCareerSettings : nullptr;
    // The rival's car: the preset of the current bin's rival.
    char rival[16];
    // In bin 5 this gives "BL5", and its hash is the preset key; without a database the name is
    // "BL0".
    bSNPrintf(rival, static_cast<int>(sizeof(rival)), "BL%d", career != nullptr ? career->CurrentBin : 0);
    const unsigned int rivalKey = FEHashUpper(rival);
    if (!now)
    {
        // An offer has to carry what the later payout needs, so Param holds the key or the amount.
        // The 32-bit key goes into a signed field and may look negative; casting it back to
        // unsigned restores it.
        int param = 0;
        if (marker == MARKER_PINK_SLIP)
            param = static_cast<int>(rivalKey);
        else if (marker == MARKER_CASH)
            param = cash;
        AddMarkerForLaterSelection(marker, param);
        return;
    }
    // Paid out now, a pink slip or cash needs the database and does nothing without one. The other
    // kinds need only this manager.
    if (marker == MARKER_PINK_SLIP)
    {
        if (FEDatabase != nullptr)
            FEDatabase->GetUserProfile(0)->PlayersCarStable.AwardRivalCar(rivalKey);
    }
    else if (marker == MARKER_CASH)
    {
        if (career != nullptr)
            career->AwardCash(static_cast<unsigned int>(cash));
    }
    else
        AddMarkerToInventory(marker, 0);
}
