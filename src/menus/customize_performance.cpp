// The performance item screen.
#include "menus/customize_performance.h"

#include "attrib/attrib_classes.h"
#include "audio/jvx_sound.h"
#include "menus/car_customize_manager.h"
#include "menus/customize_categories.h"
#include "profile/fe_career_record.h"
#include "profile/fe_database_entry.h"
#include "render/texture.h"
#include "ui/fe_node_list.h"
#include "ui/fe_object.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/language.h"

namespace
{
using Physics::Upgrades::Type;
using namespace Physics::Upgrades;

constexpr float kSliderWidth = 160.0f;

// Ties a menu category to its upgrade type and title label. A category without a row makes
// FindCategory return null, which GetType turns into PUT_ENGINE and Setup into a title hash of 0.
struct PerfCategory
{
    int category;
    Type type;
    uint32_t title;
};
constexpr PerfCategory kCategories[] = {
    {CC_ENGINE, PUT_ENGINE, 0x9853d9a6},
    {CC_TRANSMISSION, PUT_TRANSMISSION, 0x29aa74ba},
    {CC_SUSPENSION, PUT_CHASSIS, 0x6e101aa7},
    {CC_NITROUS, PUT_NOS, 0x4ce19aa4},
    {CC_TIRES, PUT_TIRES, 0x05aa9137},
    {CC_BRAKES, PUT_BRAKES, 0x91997ee8},
    {CC_FORCED_INDUCTION, PUT_INDUCTION, 0x05b1255c},
};
constexpr uint32_t kTitleSupercharger = 0xbb6812bb;

// Per type (PUT_ order): the level-0 label, its logo, and the array attributes of levels 1 to 4.
struct PerfText
{
    uint32_t junkmanDesc;
    uint32_t junkmanLogo;
    uint32_t logoArrays[4];
};
// The upgrade type is the direct index, so a row out of enum order would still compile and show
// another type's texts and logos. A missing row would be zero-filled just as silently.
constexpr PerfText kTexts[PUT_MAX] = {
    {0xe5c1020c, 0xad6a0504, {0xf0c7c400, 0x01e6ddf1, 0x92378a0a, 0x16b700d6}}, // tires
    {0x927db4fd, 0xa1a5e9e5, {0xe4af1260, 0x70b14851, 0x8e8b78e1, 0xb4df5439}}, // brakes
    {0x8c96b853, 0xad6a0504, {0x37ea2169, 0xe5650914, 0xe321687d, 0xfb1ef23f}}, // suspension
    {0x2f525e4f, 0x98ed935e, {0x1e823f0b, 0x79c8d7e9, 0xa1b53a33, 0xf424c06d}}, // transmission
    {0xe74dedbb, 0x7d0ac98f, {0x512303af, 0xdb8a8a1d, 0x4f56a655, 0x85ab21da}}, // engine
    {0x5317eb31, 0x9e8f71ad, {0x0e141cde, 0x4d3b62f3, 0xea7f3fe4, 0xb6be1d52}}, // induction
    {0x9a0ef8f9, 0x98ed935e, {0x7f6e85a3, 0xd810d2dc, 0xa459ecef, 0x8da087a4}}, // nitrous
};
constexpr uint32_t kSuperchargerJunkmanDesc = 0x704a6d50;
constexpr uint32_t kSponsorEngineLogo = 0x0b95d4df;
constexpr int kSponsorLine = 3;
constexpr int kSponsorLevel = 4;

CarCustomizeManager &M()
{
    return gCarCustomizeManager;
}

const PerfCategory *FindCategory(int category)
{
    for (const PerfCategory &c : kCategories)
        if (c.category == category)
            return &c;
    return nullptr;
}

// The hero car is excluded, so in the back room it still gets the ordinary package list from
// BuildOptions.
bool IsBackRoomVisit()
{
    return CustomizeIsInBackRoom() && !M().IsHeroCar();
}

UserProfile *Profile()
{
    return FEDatabase != nullptr ? FEDatabase->GetUserProfile(0) : nullptr;
}

void SetShown(FEObject *object, bool shown)
{
    // Objects the package lacks arrive here as null and are skipped, so callers need no check of
    // their own.
    if (object != nullptr)
        shown ? FEngSetVisible(object) : FEngSetInvisible(object);
}
} // namespace

CustomizePerformance::CustomizePerformance(ScreenConstructorData *sd) : CustomizationScreen(sd)
{
    // The base part is complete by now, so Setup can use its state. A virtual call from a
    // constructor runs this class's version, not one from a class derived further.
    Setup();
}

Type CustomizePerformance::GetType() const
{
    const PerfCategory *c = FindCategory(Category);
    return c != nullptr ? c->type : PUT_ENGINE;
}

uint32_t CustomizePerformance::GetPerfPkgDesc(Type type, int level, int line, bool turbo, bool sponsor, bool rotary)
{
    if (type < 0 || type >= PUT_MAX)
        return 0;
    if (level == 0)
        return type == PUT_INDUCTION && !turbo ? kSuperchargerJunkmanDesc : kTexts[type].junkmanDesc;
    switch (type)
    {
        case PUT_TIRES:
            return FEngHashString("PD_TIRES_%d_%d", level, line);
        case PUT_BRAKES:
            return FEngHashString("PD_BRAKES_%d_%d", level, line);
        case PUT_CHASSIS:
            return FEngHashString("PD_CHASSIS_%d_%d", level, line);
        case PUT_TRANSMISSION:
            return FEngHashString("PD_TRANSMISSION_%d_%d", level, line);
        case PUT_INDUCTION:
            return FEngHashString(turbo ? "PD_TURBO_%d_%d" : "PD_SUPERCHARGER_%d_%d", level, line);
        case PUT_NOS:
            return FEngHashString("PD_NITROUS_%d_%d", level, line);
        case PUT_ENGINE:
            // Two special engines describe some lines in words of their own.
            if (sponsor && level == kSponsorLevel && line == kSponsorLine)
                return FEngHashString("PD_ENGINE_%d_%d_SPONSOR", level, line);
            if (rotary && line == 1 && (level == 2 || level == 4))
                return FEngHashString("PD_ENGINE_%d_%d_ROTARY", level, line);
            return FEngHashString("PD_ENGINE_%d_%d", level, line);
        default:
            return 0;
    }
}

// Returns the logo's texture hash, or 0 for no logo, on which ShowDescription hides the icon.
// Level 0 uses the fixed logo of the type; levels 1 to 4 read the tuning car's own attributes.
uint32_t CustomizePerformance::GetPerfPkgBrand(Type type, int level, int line)
{
    if (type < 0 || type >= PUT_MAX || line < 1 || line > kNumDescLines)
        return 0;
    if (level == 0)
        return kTexts[type].junkmanLogo;
    // Keeps the logoArrays index below within 0 to 3.
    if (level < 1 || level > 4)
        return 0;
    if (type == PUT_ENGINE && level == kSponsorLevel && line == kSponsorLine && M().IsSponsorCar())
        return kSponsorEngineLogo;
    const FECarRecord *car = M().GetTuningCar();
    if (car == nullptr)
        return 0;
    // The logos are stored per car under its FEKey. An absent element comes back as null and ends
    // as 0.
    const Attrib::Gen::frontend frontend(car->FEKey);
    const void *entry =
        frontend.GetAttributePointer(kTexts[type].logoArrays[level - 1], static_cast<unsigned int>(line - 1));
    return entry != nullptr ? *static_cast<const uint32_t *>(entry) : 0u;
}

// Counts down from the top, so the car's highest package is named after PPL_LEVEL_6 however many
// it has. With 4 packages, level 4 gets PPL_LEVEL_6 and level 3 the name one below.
uint32_t CustomizePerformance::GetLevelNameHash(int level, int numPackages)
{
    return FEngHashString("PN_LEVEL_%d", level - numPackages + PPL_LEVEL_6);
}

eMenuSoundTriggers CustomizePerformance::GetInstallSound(int category)
{
    switch (category)
    {
        case CC_ENGINE:
            return UISND_CUST_INST_EXHAUST;
        case CC_TRANSMISSION:
            return UISND_CUST_INST_TRANSMISSION;
        case CC_NITROUS:
            return UISND_CUST_INST_NOS;
        case CC_TIRES:
            return UISND_CUST_INST_TIRES;
        case CC_FORCED_INDUCTION:
            return UISND_CUST_INST_TURBO;
        default:
            return UISND_CUST_INST_GENERIC;
    }
}

bool CustomizePerformance::OffersJunkman()
{
    if (!M().CanInstallJunkman(GetType()))
        return false;
    UserProfile *profile = Profile();
    if (profile == nullptr)
        return false;
    // Outside career mode the reward flag alone is enough, even for the hero car. Failing that, in
    // either mode, the career must have been completed once and the car must not be the hero car.
    if (!CarCustomizeManager::IsCareerMode() && profile->TheCareerSettings.Has(CS_AWARDED_BK_REWARD))
        return true;
    return profile->CareerModeHasBeenCompletedAtLeastOnce && !M().IsHeroCar();
}

void CustomizePerformance::Setup()
{
    const char *package = GetPackageName();
    if (!CarCustomizeManager::IsCareerMode() && cFEng::Get() != nullptr)
        cFEng::Get()->QueuePackageMessage(kMsgNotCareer, package, nullptr);
    // The package numbers its text lines and icons from 1, the arrays from 0.
    for (int i = 0; i < kNumDescLines; ++i)
    {
        DescLines[i] = FEngFindString(package, FEngHashString("DETAIL_TEXT_LINE%d", i + 1));
        DescBullets[i] = FEngFindImage(package, FEngHashString("PERFORMANCE_DETAILS_ICON%d", i + 1));
    }
    AccelSlider.Init(package, "ACCELERATION", 0.0f, 1.0f, 0.0f, M().GetPerformanceRating(PRT_ACCELERATION, false),
                     M().GetPerformanceRating(PRT_ACCELERATION, true), kSliderWidth);
    HandlingSlider.Init(package, "HANDLING", 0.0f, 1.0f, 0.0f, M().GetPerformanceRating(PRT_HANDLING, false),
                        M().GetPerformanceRating(PRT_HANDLING, true), kSliderWidth);
    TopSpeedSlider.Init(package, "TOPSPEED", 0.0f, 1.0f, 0.0f, M().GetPerformanceRating(PRT_TOP_SPEED, false),
                        M().GetPerformanceRating(PRT_TOP_SPEED, true), kSliderWidth);
    const PerfCategory *c = FindCategory(Category);
    DisplayHelper.TitleHash =
        c == nullptr ? 0u : (c->type == PUT_INDUCTION && !M().IsTurbo() ? kTitleSupercharger : c->title);
    // Must precede RefreshHeader, which reads the selected option's part.
    BuildOptions();
    RefreshHeader();
}

void CustomizePerformance::BuildOptions()
{
    const Type type = GetType();
    // This part does not come from the manager's list, so its installed and in-cart marks are set
    // here by asking the manager. The option it is passed to owns it.
    auto junkman = [&]
    {
        SelectablePart *part = new SelectablePart(nullptr, 0, PPL_LEVEL_JUNKMAN, type, true, CPS_AVAILABLE, 0, true);
        if (M().IsPartInstalled(part))
            part->SetInstalled();
        if (M().IsPartInCart(part) != nullptr)
            part->SetInCart();
        return part;
    };
    // A career visit to the back room offers the junkman part alone, so option 1 is the one to
    // select.
    if (CarCustomizeManager::IsCareerMode() && IsBackRoomVisit())
    {
        AddPartOption(junkman(), kPackageIcon, PPL_LEVEL_JUNKMAN, 0, 0, false);
        SetInitialOption(1);
        return;
    }
    bTList<SelectablePart> list;
    M().GetPerformancePartsList(type, list);
    while (!list.IsEmpty())
    {
        // Unlinking the part first lets the option take it over, and it is also what empties the
        // list and ends the loop.
        SelectablePart *part = list.GetHead()->Remove();
        const int level = static_cast<int>(part->GetUpgradeLevel());
        AddPartOption(part, kPackageIcon, static_cast<uint32_t>(level), 0,
                      M().GetUnlockHash(Category, M().GetMappedPackageLevel(type, level)), M().IsPartLocked(part, 0));
    }
    // Added last so that it sits at the number of packages plus 1, the position the highlight
    // below relies on.
    if (OffersJunkman())
        AddPartOption(junkman(), kPackageIcon, PPL_LEVEL_JUNKMAN, 0, 0, false);
    // A part in the cart takes precedence over the installed one: level 2 installed and level 3 in
    // the cart highlights 3. The junkman level is not a position, so with 3 packages it becomes 4.
    int highlight = M().GetInstalledPerfPkg(type);
    if (ShoppingCartItem *item = M().IsPartTypeInCart(type))
        highlight = static_cast<int>(item->GetBuyingPart()->GetUpgradeLevel());
    // The junkman level sits after the package levels.
    if (highlight == PPL_LEVEL_JUNKMAN)
        highlight = M().GetNumPackages(type) + 1;
    SetInitialOption(highlight);
}

eMenuSoundTriggers CustomizePerformance::NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger)
{
    // Only the select sound is replaced by the category's install sound; other triggers go to the
    // base class.
    if (trigger == UISND_COMMON_SELECT)
        return GetInstallSound(Category);
    return CustomizationScreen::NotifySoundMessage(msg, trigger);
}

void CustomizePerformance::ShowDescription(SelectablePart *part)
{
    const Type type = GetType();
    const bool junkmanLevel = part == nullptr || part->IsJunkmanPart() || part->GetUpgradeLevel() == PPL_LEVEL_JUNKMAN;
    const bool single = CustomizeIsInBackRoom() || junkmanLevel;
    // Aligns a car with fewer packages to the upper end of the texts: with a maximum of 4 and 3
    // packages, level 1 shows the texts of level 2. No part at all is treated like the junkman
    // level, which has a single line.
    const int level =
        single ? 0 : M().GetMaxPackages(type) - M().GetNumPackages(type) + static_cast<int>(part->GetUpgradeLevel());
    const int lines = single ? 1 : kNumDescLines;
    const bool turbo = M().IsTurbo();
    const bool sponsor = M().IsSponsorCar();
    const bool rotary = M().IsRotaryCar();
    const char *package = GetPackageName();
    for (int n = 1; n <= kNumDescLines; ++n)
    {
        FEObject *logo = FEngFindObject(package, FEngHashString("BRAND_ICON_%d", n));
        if (n > lines)
        {
            SetShown(DescLines[n - 1], false);
            SetShown(DescBullets[n - 1], false);
            SetShown(logo, false);
            continue;
        }
        const uint32_t label = GetPerfPkgDesc(type, level, n, turbo, sponsor, rotary);
        // Text and bullet are shown together or not at all, so a label without a string leaves no
        // lone bullet.
        const bool exists = DoesStringExist(label);
        if (exists)
            FEngSetLanguageHash(DescLines[n - 1], label);
        SetShown(DescLines[n - 1], exists);
        SetShown(DescBullets[n - 1], exists);
        const uint32_t brand = GetPerfPkgBrand(type, level, n);
        // The logo also needs its texture to be found; otherwise the icon is hidden. It does not
        // depend on whether the line has text.
        const bool known = brand != 0 && GetTextureInfo(brand, 0, 0) != nullptr;
        if (known && logo != nullptr && (logo->Type == FE_Image || logo->Type == FE_MultiImage))
            FEngSetTextureHash(static_cast<FEImage *>(logo), brand);
        SetShown(logo, known);
    }
}

void CustomizePerformance::RefreshHeader()
{
    SelectablePart *part = GetSelectedPart();
    const Type type = GetType();
    // The preview must be set before the ratings are read, or the sliders would show the
    // previously selected package.
    if (part != nullptr)
        M().PreviewPerfPkg(type, static_cast<int>(part->GetUpgradeLevel()));
    AccelSlider.SetPreviewValue(M().GetPerformanceRating(PRT_ACCELERATION, true));
    HandlingSlider.SetPreviewValue(M().GetPerformanceRating(PRT_HANDLING, true));
    TopSpeedSlider.SetPreviewValue(M().GetPerformanceRating(PRT_TOP_SPEED, true));
    AccelSlider.Draw();
    HandlingSlider.Draw();
    TopSpeedSlider.Draw();
    ShowDescription(part);
    CustomizationScreen::RefreshHeader();
    // Without a selection the sliders and description are still refreshed, but the level name is
    // left as it was.
    if (part == nullptr)
        return;
    const bool junkmanLevel = part->IsJunkmanPart() || part->GetUpgradeLevel() == PPL_LEVEL_JUNKMAN;
    FEngSetLanguageHash(GetPackageName(), kLevelName,
                        junkmanLevel
                            ? kJunkmanName
                            : GetLevelNameHash(static_cast<int>(part->GetUpgradeLevel()), M().GetNumPackages(type)));
}

void CustomizePerformance::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    CustomizationScreen::NotificationMessage(msg, object, param1, param2);
    cFEng *feng = cFEng::Get();
    switch (msg)
    {
        case FEMSG_BACK_OUT:
            // Runs before the refresh so that the header is drawn from the updated marks.
            ClearStaleCartMark(*this);
            RefreshHeader();
            break;
        case kCustomizePadBack:
            // Back only asks the package to leave. The switch to the category menu waits for
            // kCustomizeExitComplete, and its arguments carry both the current category and the
            // one this screen was entered from.
            if (feng != nullptr)
                feng->QueuePackageMessage(FE_MSG_LEAVE_SCREEN, GetPackageName(), nullptr);
            break;
        case kCustomizeExitComplete:
            CustomizeSwitchTo(g_pCustomizeSubPkg, PackCustomizeArgs(FromCategory, Category));
            break;
        default:
            break;
    }
}
