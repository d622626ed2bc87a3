#pragma once
// The career's world map and phone as the synthesised disc carries them, in the in-game bundle (the
// front end's is unloaded in game), drawn in the HUD's font on the in-game white texture:
// "WorldMapMain.fng" (the map image "TRACK_MAP", the player's car, the markers of every kind of
// gameplay location, the police and road blocks, the cursor that snaps to them, the header with
// the view, the zoom and the selected marker, the legend's rows and the prompts), "SMS_Mailboxes.fng"
// (the two boxes' tabs and indicators, six rows of subjects with their new-message icons) and
// "SMS_Message.fng" (the sender, the subject and ten lines of the body). WorldMapLayout says where
// things are drawn (screen pixels of the 640 x 480 frame from its top left) and in which colours.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
struct TextureDesc;

struct WorldMapLayout
{
    // The map image: kMapSize square, its top-left at (kMapLeft, kMapTop).
    static constexpr float kMapLeft = 220.0f, kMapTop = 80.0f, kMapSize = 360.0f;
    // Markers are kMarkerSize square: the events' (races) in kEventRGB, the safehouse's and the
    // other places of the navigation view in kPlaceRGB, the player's car in kCarRGB.
    static constexpr float kMarkerSize = 12.0f;
    static constexpr uint8_t kEventRGB[3] = {250, 200, 30};
    static constexpr uint8_t kPlaceRGB[3] = {60, 220, 250};
    static constexpr uint8_t kCarRGB[3] = {171, 218, 77};
    // The cursor: a white frame kCursorSize square about its centre, at the map's centre at first.
    static constexpr float kCursorSize = 22.0f;
    // The header's view title, top-left of the map; the zoom at the map's top right; the selected
    // marker's title and distance below the map; the legend's rows down the left from kLegendTop.
    static constexpr float kTitleX = 220.0f, kTitleY = 40.0f;
    static constexpr float kLegendX = 40.0f, kLegendTop = 120.0f, kLegendStep = 30.0f;
    static constexpr float kItemY = 446.0f;
    // The phone's rows: subjects from kRowX, the first at kFirstRowY, kRowStep apart; the reader's
    // sender, subject and body lines.
    static constexpr float kRowX = 120.0f, kFirstRowY = 150.0f, kRowStep = 36.0f;
    static constexpr float kFromY = 110.0f, kSubjectY = 150.0f, kBodyY = 200.0f, kBodyStep = 22.0f;
    static constexpr uint8_t kPanelRGB[3] = {20, 30, 60};
    // The mailbox's list behind its rows, shown while it lists a message.
    static constexpr uint8_t kBackingRGB[3] = {40, 55, 100};
};

// The map textures of "TRACKS\L2RA\TrackMaps.bin" the world map streams: the region-unlock maps
// "TRACK_MAP_UNLOCK_1" and "TRACK_MAP_UNLOCK_2" (the career's stages), each the city's streets
// (support/track_map_writer.h).
std::vector<TextureDesc> WorldMapTextures();
// The three packages' chunks, as the in-game bundle stores them.
std::vector<std::vector<uint8_t>> WorldMapAndPhoneChunks(const char *fontName, const char *whiteTexture);
// The labels the screens show: the views, the zoom levels, the legend's kinds, the prompts, the GPS
// questions, the phone's delete question and the career's messages' senders.
std::vector<std::pair<uint32_t, std::string>> WorldMapLabels();
} // namespace testsupport
