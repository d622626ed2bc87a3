#include "support/city_writer.h"

#include "base/umath.h"
#include "support/vault_writer.h"

namespace testsupport
{
namespace
{
// A look's curve: each row's first two columns are a control point (time, value) of the ramp.
UMath::Matrix4 Curve(float v0, float v1, float v2, float v3)
{
    UMath::Matrix4 m{};
    const float values[4] = {v0, v1, v2, v3};
    for (int r = 0; r < 4; ++r)
    {
        m[r][0] = static_cast<float>(r) / 3.0f;
        m[r][1] = values[r];
    }
    return m;
}

struct LookDesc
{
    const char *name;
    float bloomIntensity;
    float desaturation;
    float tint[3];
};

void AddLooks(VaultSchema &schema, VaultDesc &db)
{
    schema.Class("visuallook")
        .Laid("DetailMapCurve", "UMath::Matrix4", 0)
        .Laid("BlackBloomCurve", "UMath::Matrix4", 64)
        .Laid("ColourBloomCurve", "UMath::Matrix4", 128)
        .Laid("ColourBloomTint", "UMath::Vector4", 192)
        .Laid("ColourBloomIntensity", "float", 208)
        .Laid("Desaturation", "float", 212)
        .Laid("DetailMapIntensity", "float", 216)
        .Laid("BlackBloomIntensity", "float", 220);
    db.ExportClass("visuallook");
    // Midday leaves the picture as drawn; the others grade it.
    const LookDesc looks[] = {{"default", 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}},
                              {"sunset", 0.2f, 0.1f, {1.0f, 0.7f, 0.5f}},
                              {"uves", 0.4f, 0.3f, {0.8f, 0.9f, 1.0f}},
                              {"copcam", 0.1f, 0.5f, {1.0f, 1.0f, 1.0f}}};
    for (const LookDesc &look : looks)
    {
        const UMath::Vector4 tint = {look.tint[0], look.tint[1], look.tint[2], 1.0f};
        db.Collection("visuallook", look.name)
            .Set("DetailMapCurve", AttribValue::Of(Curve(0.0f, 0.33f, 0.67f, 1.0f)))
            .Set("BlackBloomCurve", AttribValue::Of(Curve(0.0f, 0.1f, 0.2f, 0.3f)))
            .Set("ColourBloomCurve", AttribValue::Of(Curve(0.0f, 0.2f, 0.6f, 1.0f)))
            .Set("ColourBloomTint", AttribValue::Of(tint))
            .Set("ColourBloomIntensity", look.bloomIntensity)
            .Set("Desaturation", look.desaturation)
            .Set("DetailMapIntensity", 0.0f)
            .Set("BlackBloomIntensity", 0.0f);
    }
}

// Kerbs grip a little less than the road; walls are what the cars scrape along.
void AddSurfaces(VaultDesc &db)
{
    struct
    {
        const char *name;
        float grip;
        float friction;
    } const surfaces[] = {{"kerb", 0.9f, 0.9f}, {"wall", 0.5f, 0.4f}};
    for (const auto &s : surfaces)
        db.Collection("simsurface", s.name)
            .Set("GROUND_FRICTION", s.friction)
            .Set("WORLD_FRICTION", s.friction)
            .Set("DRIVE_GRIP", s.grip)
            .Set("LATERAL_GRIP", s.grip)
            .Set("ROLLING_RESISTANCE", 0.02f)
            .Set("STICK", 0.0f);
}

// Entry 0 the full screen, entry 1 the split screen; degrees and metres.
struct CameraViewDesc
{
    const char *name;
    float lag, height, fov, angle, stiffness;
};

void AddCameras(VaultSchema &schema, VaultDesc &db)
{
    ClassDesc &info = schema.Class("camerainfo");
    for (const char *name : {"STIFFNESS", "LATOFFSET", "LAG", "FOV", "HEIGHT", "ANGLE"})
        if (info.Find(name) == nullptr)
            info.Array(name, "float");
    ClassDesc &ecar = schema.Class("ecar");
    const char *views[] = {"Bumper", "Hood", "Close", "Far", "SuperFar", "Drift", "Pursuit"};
    for (const char *view : views)
    {
        const std::string name = std::string("CameraInfo_") + view;
        if (ecar.Find(name) == nullptr)
            ecar.Field(name.c_str(), "Attrib::RefSpec");
    }
    db.ExportClass("camerainfo").ExportClass("ecar");
    const CameraViewDesc cameras[] = {{"default", -6.0f, 1.6f, 70.0f, 6.0f, 0.5f},
                                      {"city_close", -5.0f, 1.4f, 70.0f, 5.0f, 0.6f},
                                      {"city_far", -7.0f, 1.8f, 70.0f, 7.0f, 0.5f},
                                      {"city_inside", 0.5f, 1.1f, 75.0f, 0.0f, 1.0f}};
    for (const CameraViewDesc &c : cameras)
        db.Collection("camerainfo", c.name)
            .SetArray("STIFFNESS", {c.stiffness, c.stiffness})
            .SetArray("LATOFFSET", {0.0f, 0.0f})
            .SetArray("LAG", {c.lag, c.lag * 0.9f})
            .SetArray("FOV", {c.fov, c.fov - 5.0f})
            .SetArray("HEIGHT", {c.height, c.height * 0.9f})
            .SetArray("ANGLE", {c.angle, c.angle});
    const char *chosen[] = {"city_inside", "city_inside", "city_close", "city_far", "city_far", "city_far", "city_far"};
    CollectionDesc &record = db.Collection("ecar", "default");
    for (size_t i = 0; i < sizeof(views) / sizeof(views[0]); ++i)
        record.Set((std::string("CameraInfo_") + views[i]).c_str(), AttribValue::Ref("camerainfo", chosen[i]));
}
} // namespace

void AddCityAttributes(VaultSchema &schema, VaultDesc &db)
{
    AddLooks(schema, db);
    AddSurfaces(db);
    AddCameras(schema, db);
}
} // namespace testsupport
