#pragma once
// The quick-race screens' packages on the synthesised disc, stored in the front end's bundle:
// "Track_Select.fng", "Track_Options.fng", "Car_Select.fng", "PressStart.fng" and
// "Quick_Race_Brief.fng" and "ChallengeSeries.fng", each with the objects its screen looks up and the pad messages it hands
// on; and the labels they show. Their menus' "MainMenu_Sub.fng" is the
// options writer's, which both kinds of menu share. Places and colours below, for the
// program tests that check the frames (640 x 480 from the top left).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
struct TextureDesc;

namespace qrmenus
{
// Track select: a dark backdrop, the track's name as the list's first row, the race's map.
constexpr uint8_t kTrackSelectBackdrop[3] = {20, 20, 60};
constexpr int kTrackNameX = 60, kTrackNameY = 100; // top-left of the name's text
constexpr int kMapX = 460, kMapY = 240, kMapSize = 160; // the map's centre and size (support/track_map_writer.h)
constexpr const char *kTrackNameText = "HARBOUR SPRINT";
// The name's drop shadow, under it by this many pixels right and down.
constexpr int kShadowOffset = 2;
constexpr uint8_t kTextShadow[3] = {0, 0, 0};
constexpr int kTrackRowTitleX = 60, kTrackRowDataX = 160; // the figures' titles and values
constexpr uint32_t kRecordTitle = 0x28462C64;             // the record's title
// Track options: a backdrop and the rows, title left and value right.
constexpr uint8_t kTrackOptionsBackdrop[3] = {60, 20, 20};
constexpr int kOptionTitleX = 120, kOptionFirstY = 100;          // the rows' titles start, the first row's top
constexpr uint8_t kOptionHighlight[3] = {255, 220, 60};          // the current row's title and value
constexpr int kOptionDataLeft = 390, kOptionDataRight = 540; // the value column, its arrows at both ends
// Car select: the garage shows through; the lock over a locked car, in its colour.
constexpr int kLockX = 560, kLockY = 80, kLockSize = 48;
constexpr uint8_t kLockColour[3] = {250, 200, 0};
// The highlighted car's objects (its badge, its place in the list), hidden for an empty list.
constexpr uint32_t kAcceptGroup = 0x7379349B;
// The car's badge (its name on a plate, kBadgePlate with a kBadgeRim rim), its top-left corner.
constexpr int kBadgeX = 40, kBadgeY = 8, kBadgeWidth = 128, kBadgeHeight = 24;
constexpr int kBriefBadgeX = 460; // the quick-play brief's, clear of its title
constexpr uint8_t kBadgePlate[3] = {30, 30, 45};
constexpr uint8_t kBadgeRim[3] = {200, 200, 210};
// The performance bars: acceleration, top speed and handling, from the left at kBarX, the first
// bar's top at kBarTop, kBarStep apart, each under its caption; the base in kBarBaseColour, the
// fill (the value) over it in kBarFillColour, the bar's full length the value 1.
constexpr int kBarX = 440, kBarTop = 330, kBarStep = 36, kBarLength = 160, kBarHeight = 8;
constexpr uint8_t kBarBaseColour[3] = {50, 50, 60};
constexpr uint8_t kBarPreviewColour[3] = {120, 120, 140};
constexpr uint8_t kBarFillColour[3] = {240, 200, 40};
// The career car select's impound stamp: its backing (kImpoundPanel, in kImpoundBacking) and the
// stamp's group over it (kImpoundStamp: its images in the English stamp's texture, a plate in
// kImpoundStampColour), by its centre and size, left under the car. Its landing lasts
// kImpoundStampLanding ticks (1200 a second), then the package tells the screen the car was
// impounded (kCarImpounded).
constexpr uint32_t kImpoundPanel = 0x64F3A49C, kImpoundStamp = 0x0BC7B91F;
constexpr uint32_t kCarImpounded = 0xE0B38195;
constexpr const char *kImpoundStampTextureName = "QR_IMPOUND_STAMP";
constexpr uint32_t kEnglishImpoundStamp = 0xCE18427D;
// The stamp's images inside its group, both shown in the stamp texture the screen streams in.
constexpr uint32_t kImpoundStampImages[2] = {0xCE18427D, 0x5B8F2A45};
constexpr int kImpoundStampX = 180, kImpoundStampY = 300, kImpoundStampWidth = 180, kImpoundStampHeight = 44;
constexpr uint32_t kImpoundStampLanding = 2400;
constexpr uint8_t kImpoundStampColour[3] = {200, 20, 20};
constexpr uint8_t kImpoundBacking[3] = {30, 20, 20};
// The career car's strike panel (kStrikePanel, hidden until the screen shows it) under the status
// line: a row of kStrikeBoxes box frames (kStrikeFrameColour) from kStrikeBoxX, kStrikeBoxStep
// apart, centred on kStrikeBoxY, the fourth and fifth (kFourthStrikeBox, kFifthStrikeBox) shown
// only for a car that has them; each struck box ("IMPOUND_STATE_<n>") filled in kStrikeColour.
constexpr uint32_t kStrikePanel = 0x75721326, kFourthStrikeBox = 0x5BC78037, kFifthStrikeBox = 0x48095518;
constexpr int kStrikeBoxes = 5, kStrikeBoxX = 382, kStrikeBoxStep = 28, kStrikeBoxY = 128, kStrikeFrame = 20,
              kStrikeMark = 14;
constexpr uint8_t kStrikeFrameColour[3] = {40, 40, 50};
constexpr uint8_t kStrikeColour[3] = {220, 30, 30};
// The English stamp's lettering, in kImpoundStampInk on its plate.
constexpr const char *kImpoundStampText = "IMPOUNDED";
constexpr uint8_t kImpoundStampInk[3] = {255, 235, 235};
// The car lot's captions of the cash and the price, left of the figures.
constexpr int kCarLotCaptionX = 370;
// What unlocks a locked car: the rival's alias (none on this disc for the early rivals) and number.
constexpr const char *kRivalUnlockFormat = "LOCKED: BEAT %s RIVAL %d";
// What unlocks a locked race on the track select, with the same arguments: its bin's rival.
constexpr const char *kRaceUnlockFormat = "RACE LOCKED: BEAT %s RIVAL %d";
// The car lot's title: the list's name (the stock list's label) in its own string, top middle.
constexpr uint32_t kCarListTitle = 0xAA9834BC;
constexpr uint32_t kStockListLabel = 0xD9D6B954;
constexpr const char *kStockListText = "STOCK CARS";
constexpr int kCarLotTitleX = 260, kCarLotTitleY = 12;
// The car select's layouts in the car lot: buying the career's first car, and later visits.
constexpr uint32_t kCarLotFirstCarLayout = 0x3A12D2F5;
constexpr uint32_t kCarLotLayout = 0x5415E304;
// In a quick race (one player or split screen) the list's name stands there too, with the hint
// under it that up and down go through the lists: the list may be My Cars' alone.
constexpr uint32_t kQuickRaceLayout = 0xDE511657;
constexpr uint32_t kSplitScreenLayout = 0x2CF6C390;
constexpr const char *kQuickRaceListText = "MY CARS";
constexpr const char *kCarListHintText = "UP DOWN OTHER LISTS";
constexpr int kCarListHintY = 32;
// Challenge series ("ChallengeSeries.fng"): its title (a label of the package's own) top left,
// and the grid's backdrop, the first icon's centre at (kGridX, kGridY), kGridStep apart.
constexpr int kChallengeTitleX = 40, kChallengeTitleY = 40;
constexpr uint32_t kChallengeTitleLabel = 0x6C1E2B47; // the package's own title label
constexpr const char *kChallengeTitleText = "CHALLENGE SERIES";
constexpr uint8_t kChallengeBackdrop[3] = {50, 20, 70};
constexpr uint8_t kChallengeIconDim[3] = {110, 110, 110}; // the icons' tint but for the highlighted one
constexpr int kGridX = 90, kGridY = 140, kGridStep = 64;
constexpr int kChallengeTextWidth = 200; // the goal's lines, from x 420
constexpr uint32_t kChallengeNameString = 0x0790CE49; // the grid's description: the challenge's name
// The screen tells the package whether the highlighted race has a challenge of a kind or is a plain race.
constexpr uint32_t kChallengeTypedMsg = 0x0F7B54C7;
constexpr uint32_t kChallengeUntypedMsg = 0xB295482E;
} // namespace qrmenus

// Each package's chunk, as the front end's bundle stores it.
std::vector<std::pair<std::string, std::vector<uint8_t>>> QuickRaceMenuPackages();
// The labels the screens show, by hash.
std::vector<std::pair<uint32_t, std::string>> QuickRaceMenuLabels();
// The quick-race menu's and the race-mode menu's option icons ("MainMenu_Sub.fng"), a colour
// each, and the challenge series' challenge icon, for the front end's texture pack.
std::vector<TextureDesc> QuickRaceMenuIconTextures();
} // namespace testsupport
