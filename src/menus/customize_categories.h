#pragma once
// The customisation categories: a number per screen and entry (the screen in bits 8 to 15, the
// entry in bits 0 to 7), and per category the reward marker that pays for it in the back room and
// the label of that marker's name. A screen switch carries the target category in the low 16 bits
// of its argument and the category it came from in the high 16 bits. The lock, new and unlock
// message rules are the customisation manager's (customize_categories.cpp). Main thread only.
#include "profile/career_awards.h"

#include <cstdint>

enum eCustomizeCategory : int
{
    CC_NO_CATEGORY = 0,
    CC_ID_MASK = 0xFF00,
    CC_TO_CAT_MASK = 0xFFFF,
    CC_FROM_CAT_MASK = static_cast<int>(0xFFFF0000u),
    CC_SCREEN_ID_PARTS = 0x100,
    CC_SCREEN_ID_PERFORMANCE = 0x200,
    CC_SCREEN_ID_VISUAL = 0x300,
    CC_SCREEN_ID_VINYL_TYPES = 0x400,
    CC_SCREEN_ID_DECAL_LOCATION = 0x500,
    CC_SCREEN_ID_DECAL_POSITION = 0x600,
    CC_SCREEN_ID_RIM_BRANDS = 0x700,
    CC_SCREEN_ID_MAIN = 0x800,

    CC_PARTS = 2049,
    CC_PERFORMANCE = 2050,
    CC_VISUAL = 2051,
    CC_BODY_KIT = 257,
    CC_SPOILERS = 258,
    CC_RIM_BRANDS = 259,
    CC_HOODS = 260,
    CC_ROOF_SCOOPS = 261,
    CC_ENGINE = 513,
    CC_TRANSMISSION = 514,
    CC_SUSPENSION = 515,
    CC_NITROUS = 516,
    CC_TIRES = 517,
    CC_BRAKES = 518,
    CC_FORCED_INDUCTION = 519,
    CC_PAINT = 769,
    CC_VINYL_TYPES = 770,
    CC_RIM_PAINT = 771,
    CC_WINDOW_TINT = 772,
    CC_DECAL_LOCATION = 773,
    CC_NUMBERS = 774,
    CC_CUSTOM_HUD = 775,
    CC_VINYL_GROUP_STOCK = 1025,
    CC_VINYL_GROUP_FLAME = 1026,
    CC_VINYL_GROUP_TRIBAL = 1027,
    CC_VINYL_GROUP_STRIPE = 1028,
    CC_VINYL_GROUP_RACING_FLAG = 1029,
    CC_VINYL_GROUP_NATIONAL_FLAG = 1030,
    CC_VINYL_GROUP_BODY = 1031,
    CC_VINYL_GROUP_UNIQUE = 1032,
    CC_VINYL_GROUP_CONTEST = 1033,
    CC_DECAL_WINDSHIELD = 1281,
    CC_DECAL_REAR_WINDOW = 1282,
    CC_DECAL_LEFT_DOOR = 1283,
    CC_DECAL_RIGHT_DOOR = 1284,
    CC_DECAL_LEFT_QP = 1285,
    CC_DECAL_RIGHT_QP = 1286,
    CC_DECAL_SLOT_1 = 1537,
    CC_DECAL_SLOT_6 = 1542,
    CC_RIM_BRAND_STOCK = 1793,
    CC_RIM_BRAND_01 = 1794,
    CC_RIM_BRAND_10 = 1803,
};

// The screen a category belongs to (CC_SCREEN_ID_*).
inline int GetCustomizeScreenID(int category) { return category & CC_ID_MASK; }
// A screen argument: the target category and the one it was opened from.
inline unsigned int PackCustomizeArgs(int to, int from)
{
    return (static_cast<unsigned int>(to) & 0xFFFFu) | (static_cast<unsigned int>(from) << 16);
}
inline int GetCustomizeToCategory(unsigned int args) { return static_cast<int>(args & 0xFFFFu); }
// Signed: the high half is read as a short.
inline int GetCustomizeFromCategory(unsigned int args) { return static_cast<int16_t>(args >> 16); }

FEMarkerManager::ePossibleMarker TranslateCustomizeCatToMarker(int category);
// The label of the category's marker name; 0 for none.
unsigned int GetMarkerNameFromCategory(int category);
// Owned markers of the category's kind; the three main categories sum their members.
int GetNumMarkersFromCategory(int category);
// The brand hash (part attribute 0xEBB03E66) of a rim-brand category; 0 for any other category.
unsigned int GetRimBrandHashFromCategory(int category);
