#pragma once
// The screens a pursuit leaves behind, as the synthesised disc carries them: in the game's bundle
// "BUSTED_OVERLAY.fng" (the ticker band along the bottom and its "TICKER_DATA" string),
// "PostRace_MilestoneRewards.fng" (the rewards panel: the big icon whose slot scripts end each
// entry, the entry and bounty lines, the running total) and "PostRace_Pursuit.fng" (the results
// panel: the view title, nine lines of name, number, tick and empty mark, the view caption); in the
// front end's bundle the bill "Infractions.fng" (the stamp, the fines, counts and cash under their
// captions, the marker groups and the two buttons with theirs, the current one lit). PursuitScreensLayout says what each draws where (screen pixels of the
// 640 x 480 frame): a backing of its own colour. InGameScreenLabels are their language texts and
// the pause menu's (its titles, its icons' names and its confirmations).
#include "support/fng_writer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
struct TextureDesc;

struct PursuitScreensLayout
{
    // Centres and sizes from the screen centre, y down.
    static constexpr float kTickerY = 200.0f, kTickerW = 640.0f, kTickerH = 40.0f;
    static constexpr uint8_t kTickerRGB[3] = {200, 30, 30};
    static constexpr float kRewardsY = -40.0f, kRewardsW = 360.0f, kRewardsH = 140.0f;
    static constexpr uint8_t kRewardsRGB[3] = {150, 60, 200};
    static constexpr float kResultsY = 0.0f, kResultsW = 460.0f, kResultsH = 240.0f;
    static constexpr uint8_t kResultsRGB[3] = {30, 130, 170};
    static constexpr float kBillY = 0.0f, kBillW = 440.0f, kBillH = 300.0f;
    static constexpr uint8_t kBillRGB[3] = {90, 90, 110};
    static constexpr int kResultLines = 9;
    // The results' mark at each line's right, both in one place: a tick on a green disc for an
    // infraction committed or a milestone reached ("CHECK"), a plain grey disc for one not
    // ("EMPTY"); kResultMarkX from the centre, kResultMarkSize across, kResultMarkDY below the
    // line's place, level with its text's middle.
    static constexpr float kResultMarkX = 190.0f, kResultMarkSize = 14.0f, kResultMarkDY = 11.0f;
    static constexpr const char *kCheckTexture = "PURSUIT_CHECK", *kEmptyTexture = "PURSUIT_EMPTY";
    static constexpr uint8_t kCheckRGB[3] = {40, 190, 60}, kEmptyRGB[3] = {110, 110, 110};
    // The bill's rows from its top (package pixels, shown at 0.9 about the screen's middle): the
    // captions left-justified from kBillCaptionX, the counts and the fines centred on their
    // columns under their headings; the buttons (marker left, pay right) with their captions.
    static constexpr float kBillCaptionX = -204.0f, kBillCountX = 10.0f, kBillFineX = 140.0f;
    static constexpr float kBillHeadingsY = 38.0f, kBillThisPursuitY = 58.0f, kBillUnservedY = 78.0f;
    static constexpr float kBillTotalY = 124.0f, kBillCashY = 146.0f, kBillMarkersY = 176.0f;
    static constexpr float kBillMarkerButtonX = -100.0f, kBillPayButtonX = 100.0f;
    static constexpr float kBillButtonW = 130.0f, kBillButtonH = 24.0f;
    static constexpr uint8_t kBillButtonRGB[3] = {60, 60, 80};
    static constexpr uint8_t kBillButtonFocusRGB[3] = {230, 183, 32};
    // The bill's stamp by its centre (from the bill's middle and top) and size, right of the
    // title: the English stamp's word in kBustedStampInk on a plate of kBustedStampRGB.
    static constexpr float kBillStampX = 150.0f, kBillStampY = 19.0f, kBillStampW = 128.0f, kBillStampH = 32.0f;
    static constexpr const char *kBustedStampText = "BUSTED";
    static constexpr uint8_t kBustedStampRGB[3] = {200, 20, 20}, kBustedStampInk[3] = {255, 235, 235};
    // The rewards' big icon: "APPEAR" then the slot script (ticks, 1200 a second), a second an
    // entry; its centre at the panel's top left, and the pursuit bounty's colour.
    static constexpr uint32_t kIconAppearTicks = 300, kIconSlotTicks = 900;
    static constexpr float kRewardsIconX = -kRewardsW / 2 + 20, kRewardsIconY = kRewardsY - 50;
    static constexpr float kRewardsIconSize = 40.0f;
    static constexpr uint8_t kBountyIconRGB[3] = {240, 200, 40};
};

FngPackage BustedOverlayPackage();
FngPackage MilestoneRewardsPackage();
FngPackage PursuitResultsPackage();
// The bill, in the front end's font (fontName).
FngPackage InfractionsPackage(const char *fontName);
std::vector<std::pair<uint32_t, std::string>> InGameScreenLabels();
// The rewards' big icons of the disc's pursuits that the reputation sheet's textures lack: the
// pursuit's bounty and the challenge series' pursuit-length challenge.
std::vector<TextureDesc> MilestoneRewardsIconTextures();
// The results' tick and empty marks, for the race's HUD pack.
std::vector<TextureDesc> PursuitResultMarkTextures();
// The bill's English stamp "BUSTED_ENG" (every language without its own takes it), for the
// language texture pack the bill streams it from.
TextureDesc BustedStampTexture();
} // namespace testsupport
