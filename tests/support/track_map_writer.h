#pragma once
// The map textures of "TRACKS\L2RA\TrackMaps.bin", which the track-map streamer shows in the
// track select, the challenge series, the reputation sheets and the world map: the city seen from
// above on the map square of the track's calibration (QuickRaceMiniMap: its width from its upper
// left, the map's u along the simulation's z, north, and its v along x, east), the ground and
// every street of the city's grid (support/city_writer.h) within its edges. A race's map adds
// the race's way along the streets, from its start (a disc) through its gates to its line, a lap
// closed back to the start; the streamer zooms it to the race's bounds. The minimap's tiles
// (support/minimap_tile_writer.h) are the same streets cut into the map square's 8 x 8 eighths.
//
//   CityMapTexture("TRACK_MAP")            the whole city
//   for (const TrackMapRoute &route : CityTrackMapRoutes()) textures.push_back(RaceMapTexture(route));
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
struct TextureDesc;
struct GXRgbaImage;

struct TrackMapLayout
{
    static constexpr uint16_t kSize = 128; // texels a side
    static constexpr uint8_t kGroundRGB[3] = {40, 60, 90};
    static constexpr uint8_t kStreetRGB[3] = {150, 150, 160};
    static constexpr uint8_t kRouteRGB[3] = {250, 200, 30};
    static constexpr uint8_t kStartRGB[3] = {230, 50, 40};
    static constexpr float kRouteHalfWidth = 8.0f; // m either side of the way's centre line
    static constexpr float kStartRadius = 14.0f;   // m
};

// A point of a race's way in simulation metres (x east, z north).
struct TrackMapPoint
{
    float x = 0.0f, z = 0.0f;
};

struct TrackMapRoute
{
    std::string eventID;
    std::vector<TrackMapPoint> points; // the start first, the line last
    bool lap = false;                  // the way goes on from the line back to the start
};

// The name of a race's map: "TRACK_MAP_" and the race's event ID upper-cased, each "." a "_".
std::string TrackMapTextureName(const std::string &eventID);
// The disc's races outside the career, each with its way: the sprint, the circuit, the other
// kinds and the challenges.
std::vector<TrackMapRoute> CityTrackMapRoutes();
// The city's streets on the ground.
TextureDesc CityMapTexture(const std::string &name);
// The city's streets on a part of the map square: size x size texels from normalised (u0, v0)
// (Minimap::ConvertPos), span across; the minimap's tiles are its eighths.
GXRgbaImage CityMapPicture(float u0, float v0, float span, uint16_t size);
// The city's map with the race's way drawn on it, named by its event ID.
TextureDesc RaceMapTexture(const TrackMapRoute &route);
} // namespace testsupport
