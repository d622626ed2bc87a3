#include "support/track_map_writer.h"

#include "support/city_race.h"
#include "support/city_race_kinds.h"
#include "support/city_writer.h"
#include "support/gx_writer.h"
#include "support/hud_disc_writer.h"
#include "support/quick_race_pack.h"
#include "support/render_writer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace testsupport
{
namespace
{
using L = TrackMapLayout;

// The part of the map square a picture covers: from normalised (u0, v0), span across, in size
// texels a side.
struct MapWindow
{
    float u0 = 0.0f, v0 = 0.0f, span = 1.0f;
    uint16_t size = L::kSize;
};

// The world point at a texel's centre, by the track's map calibration (Minimap::ConvertPos).
TrackMapPoint TexelPoint(const MapWindow &window, int column, int row)
{
    using Q = QuickRaceMiniMap;
    const float texels = static_cast<float>(window.size);
    const float u = window.u0 + (static_cast<float>(column) + 0.5f) / texels * window.span;
    const float v = window.v0 + (static_cast<float>(row) + 0.5f) / texels * window.span;
    // Map plane (z, -x): u = (z - upper left x) / width, v = (upper left y + x) / width + 1.
    return {(v - 1.0f) * Q::kWidth - Q::kUpperLeftY, u * Q::kWidth + Q::kUpperLeftX};
}

bool OnStreet(const TrackMapPoint &p)
{
    using C = CityLayout;
    const float east = C::kMinX + C::kColumns * C::kTile, north = C::kMinZ + C::kRows * C::kTile;
    if (p.x < C::kMinX || p.x > east || p.z < C::kMinZ || p.z > north)
        return false;
    // The streets run along each tile's centre lines.
    const auto nearLine = [](float at, float min)
    {
        const float offset = std::fmod(at - min, C::kTile) - C::kTile * 0.5f;
        return std::fabs(offset) < C::kStreetHalf;
    };
    return nearLine(p.x, C::kMinX) || nearLine(p.z, C::kMinZ);
}

float SegmentDistance(const TrackMapPoint &p, const TrackMapPoint &a, const TrackMapPoint &b)
{
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float length2 = dx * dx + dz * dz;
    float t = length2 > 0.0f ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / length2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * dx), p.z - (a.z + t * dz));
}

bool OnRoute(const TrackMapPoint &p, const TrackMapRoute &route)
{
    const size_t n = route.points.size();
    for (size_t i = 0; i + 1 < n; ++i)
        if (SegmentDistance(p, route.points[i], route.points[i + 1]) < L::kRouteHalfWidth)
            return true;
    return route.lap && n > 1 && SegmentDistance(p, route.points[n - 1], route.points[0]) < L::kRouteHalfWidth;
}

// The map's picture: the ground, the streets and, with a route, its way and its start.
GXRgbaImage MapPicture(const TrackMapRoute *route, const MapWindow &window = {})
{
    GXRgbaImage picture;
    picture.width = picture.height = window.size;
    picture.pixels.reserve(size_t(window.size) * window.size * 4);
    for (int row = 0; row < window.size; ++row)
        for (int column = 0; column < window.size; ++column)
        {
            const TrackMapPoint p = TexelPoint(window, column, row);
            const uint8_t *rgb = OnStreet(p) ? L::kStreetRGB : L::kGroundRGB;
            if (route && OnRoute(p, *route))
                rgb = L::kRouteRGB;
            if (route && !route->points.empty() &&
                std::hypot(p.x - route->points[0].x, p.z - route->points[0].z) < L::kStartRadius)
                rgb = L::kStartRGB;
            picture.pixels.insert(picture.pixels.end(), {rgb[0], rgb[1], rgb[2], 255});
        }
    return picture;
}

// A race up one street, from its start to its line.
TrackMapRoute StreetRoute(const char *eventID, float streetX, float startZ, float lineZ)
{
    return {eventID, {{streetX, startZ}, {streetX, lineZ}}, false};
}
} // namespace

std::string TrackMapTextureName(const std::string &eventID)
{
    std::string name = "TRACK_MAP_" + eventID;
    for (char &c : name)
        c = c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::vector<TrackMapRoute> CityTrackMapRoutes()
{
    using Q = QuickRaceLayout;
    using C = CityRaceLayout;
    using K = CityRaceKindsLayout;
    // The circuit's and the knockout's laps: north from the start on the west street, round the
    // loop by its corner gates (east along its north side, south, west along its south side) and
    // back to the start.
    const std::vector<TrackMapPoint> lap = {{C::kWestX, C::kStartZ},
                                            {C::kWestX, C::kNorthZ},
                                            {C::kEastX, C::kNorthZ},
                                            {C::kEastX, C::kSouthZ},
                                            {C::kWestX, C::kSouthZ}};
    return {StreetRoute(Q::kEventID, 0.0f, Q::kStartZ, Q::kFinishZ),
            {C::kEventID, lap, true},
            {K::kKnockoutEventID, lap, true},
            StreetRoute(K::kDragEventID, K::kStreetX, K::kStartZ, K::kDragLineZ),
            StreetRoute(K::kTollboothEventID, K::kStreetX, K::kStartZ, K::kTollboothLineZ),
            StreetRoute(K::kSpeedTrapEventID, K::kStreetX, K::kStartZ, K::kSpeedTrapLineZ),
            StreetRoute(K::kCheckpointEventID, K::kStreetX, K::kStartZ, K::kCheckpointLineZ),
            StreetRoute(K::kCashGrabEventID, K::kStreetX, K::kStartZ, K::kCashGrabLineZ),
            StreetRoute(K::kStartSceneEventID, K::kStreetX, K::kStartZ, K::kStartSceneLineZ),
            StreetRoute(K::kChallengeEventID, K::kStreetX, K::kStartZ, K::kChallengeLineZ),
            StreetRoute(K::kLongChallengeEventID, K::kStreetX, K::kStartZ, K::kChallengeLineZ)};
}

TextureDesc CityMapTexture(const std::string &name)
{
    return ImageTexture(name, MapPicture(nullptr));
}

GXRgbaImage CityMapPicture(float u0, float v0, float span, uint16_t size)
{
    return MapPicture(nullptr, {u0, v0, span, size});
}

TextureDesc RaceMapTexture(const TrackMapRoute &route)
{
    return ImageTexture(TrackMapTextureName(route.eventID), MapPicture(&route));
}
} // namespace testsupport
