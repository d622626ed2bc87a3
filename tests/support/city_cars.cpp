#include "support/city_cars.h"

#include "attrib/attrib_class_schema.h"
#include "attrib/attrib_key.h"
#include "base/string_hash.h"
#include "cars/car_part_names.h"
#include "host/gx_texture.h"
#include "render/texture.h"
#include "render/texture_plat.h"
#include "support/car_pack_writer.h"
#include "support/career_disc_writer.h"
#include "support/city_sound.h"
#include "support/gx_writer.h"
#include "support/quad_mesh.h"
#include "support/render_writer.h"
#include "ui/fe_hash.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace testsupport
{
namespace
{
const std::vector<CityCarSpec> kSpecs = {
    {"qr_player", {248, 24, 24}, "RED", true, false, 1.00f, 3.4f, 1.00f, 0.45f, 300.0f, 1.8f},
    {"city_rival_1", {24, 232, 24}, "GREEN", false, false, 1.10f, 3.2f, 1.05f, 0.42f, 340.0f},
    {"city_rival_2", {24, 64, 248}, "BLUE", true, true, 0.95f, 3.6f, 0.95f, 0.48f, 280.0f},
    {"city_rival_3", {248, 216, 16}, "YELLOW", false, false, 1.05f, 3.3f, 1.10f, 0.44f, 320.0f},
};

// Render axes about the body's centre: x forward, y to the left, z up; metres.
constexpr float kHalfLength = 2.2f, kHalfWidth = 0.9f;
constexpr float kBodyBottom = -0.35f, kBodyTop = 0.2f;
constexpr float kCabinRear = -1.3f, kCabinFront = 0.5f, kCabinHalfWidth = 0.8f, kCabinTop = 0.65f;
constexpr float kLampY = 0.6f, kLampHalf = 0.15f, kLampZ = 0.0f, kLampHalfHeight = 0.08f;
// Front and rear axles, the track's half width, the wheels' centre height with the springs let
// out (the suspension's compression lifts them about 0.2 m to the ground; the body's centre
// rides 0.84 m up) and their radius.
constexpr float kAxle = 1.3f, kTrackHalf = 0.8f, kWheelZ = -0.71f, kWheelRadius = 0.33f, kWheelHalfWidth = 0.11f;
constexpr int kLods = 5;
const char kLodLetters[] = "ABCDE";

constexpr const char *kWheelsType = "WHEELS";
constexpr const char *kWheelPart = "CITY_WHEEL";
constexpr const char *kWheelTexture = "CITYRIM"; // the wheel's texture base: "CITYRIM_WHEEL"
constexpr const char *kBrakeModel = "CITY_BRAKE";
constexpr const char *kGlassTexture = "WINDOW_FRONT"; // every pane's intact glass
constexpr const char *kBrakeTexture = "CITY_BRAKE_DISC";
constexpr int kSkinSlots = 4; // "DUMMY_SKIN1" to "DUMMY_SKIN4"
constexpr int kSkinSize = 16;
constexpr int kSkinColours = 4;
// The wheel's texture: the rim's disc and its hub as fractions of the wheel's radius, inside a
// tyre of this colour.
constexpr float kRimDisc = 0.8f, kRimHub = 0.2f;
constexpr uint8_t kTyreRGB[3] = {22, 22, 24};

std::string Lod(const std::string &model, int lod)
{
    return model + "_" + kLodLetters[lod];
}

std::string Car(const CityCarSpec &spec, const char *suffix)
{
    return std::string(spec.name) + suffix;
}

AttribValue Pair(float front, float rear)
{
    return AttribValue::Of(AxlePair{front, rear});
}

// 8-bit colours as the texture palettes hold them (alpha high, then blue, green, red).
uint32_t Abgr(const uint8_t rgb[3])
{
    return 0xFF000000u | (uint32_t(rgb[2]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[0];
}

TextureDesc Solid(const std::string &name, const uint8_t rgb[3])
{
    return SolidTexture(name, 8, rgb[0], rgb[1], rgb[2]);
}

// An 8-bit indexed texture, size x size, with a 256-entry palette of these colours (the rest black).
TextureDesc Indexed(const std::string &name, int size, const std::vector<uint16_t> &indices,
                    const std::vector<uint32_t> &colours)
{
    TextureDesc t;
    t.name = name;
    t.format = GX_TF_C8;
    t.width = t.height = static_cast<uint16_t>(size);
    t.compression = TEXCOMP_8BIT;
    t.image = GXEncodeIndices(GX_TF_C8, t.width, t.height, indices);
    for (size_t i = 0; i < 256; ++i)
    {
        const uint16_t e = eColourToRGB5A3(i < colours.size() ? colours[i] : 0xFF000000u);
        t.palette.push_back(static_cast<uint8_t>(e >> 8));
        t.palette.push_back(static_cast<uint8_t>(e));
    }
    return t;
}

std::vector<uint8_t> Pack(const std::string &name, const std::string &filename, std::vector<TextureDesc> textures)
{
    TexturePackDesc pack;
    pack.name = name;
    pack.filename = filename;
    pack.textures = std::move(textures);
    return StreamingTexturePackFile(pack);
}

// --- Geometry ---

// The player car's other bodies: the stock one with a tall wing across the tail, and the unique
// one with a scoop on its bonnet, ahead of the windshield.
constexpr float kWingFront = -1.9f, kWingTop = 1.1f;
constexpr float kScoopRear = 0.9f, kScoopFront = 1.7f, kScoopHalfWidth = 0.35f, kScoopTop = 0.4f;
enum BodyKit
{
    kStockBody,
    kWingKit,
    kScoopKit
};

// The body with its cabin in the skin, the lamps on its nose and tail, and the light markers.
SolidDesc Body(const CityCarSpec &spec, int lod, BodyKit kit = kStockBody)
{
    enum
    {
        kSkin,
        kHeadLeft,
        kHeadRight,
        kBrakeLeft,
        kBrakeRight
    };
    QuadMesh mesh(true);
    mesh.Box({-kHalfLength, -kHalfWidth, kBodyBottom}, {kHalfLength, kHalfWidth, kBodyTop}, kSkin);
    mesh.Box({kCabinRear, -kCabinHalfWidth, kBodyTop}, {kCabinFront, kCabinHalfWidth, kCabinTop}, kSkin);
    if (kit == kWingKit)
        mesh.Box({-kHalfLength, -kHalfWidth, kBodyTop}, {kWingFront, kHalfWidth, kWingTop}, kSkin);
    if (kit == kScoopKit)
        mesh.Box({kScoopRear, -kScoopHalfWidth, kBodyTop}, {kScoopFront, kScoopHalfWidth, kScoopTop}, kSkin);
    const float nose = kHalfLength + 0.01f, tail = -kHalfLength - 0.01f;
    const float z0 = kLampZ - kLampHalfHeight, z1 = kLampZ + kLampHalfHeight;
    for (int side = 0; side < 2; ++side)
    {
        const float y = side == 0 ? kLampY : -kLampY;
        const UMath::Vector3 head[4] = {
            {nose, y - kLampHalf, z0}, {nose, y + kLampHalf, z0}, {nose, y + kLampHalf, z1}, {nose, y - kLampHalf, z1}};
        mesh.Quad(head, static_cast<int8_t>(side == 0 ? kHeadLeft : kHeadRight));
        const UMath::Vector3 brake[4] = {
            {tail, y - kLampHalf, z0}, {tail, y + kLampHalf, z0}, {tail, y + kLampHalf, z1}, {tail, y - kLampHalf, z1}};
        mesh.Quad(brake, static_cast<int8_t>(side == 0 ? kBrakeLeft : kBrakeRight));
    }
    SolidDesc solid;
    solid.name = Lod(kit == kWingKit    ? kCityBodyKit
                     : kit == kScoopKit ? kCityUniqueBodyKitModel
                                        : Car(spec, "_BODY"),
                     lod);
    solid.textures = {Car(spec, "_SKIN1"), "HEADLIGHT_LEFT", "HEADLIGHT_RIGHT", "BRAKELIGHT_LEFT", "BRAKELIGHT_RIGHT"};
    solid.markers = {"LEFT_HEADLIGHT",  "RIGHT_HEADLIGHT",  "CENTRE_HEADLIGHT",
                     "LEFT_BRAKELIGHT", "RIGHT_BRAKELIGHT", "CENTRE_BRAKELIGHT"};
    solid.markerPositions = {{nose, kLampY, kLampZ}, {nose, -kLampY, kLampZ}, {nose, 0.0f, kLampZ},
                             {tail, kLampY, kLampZ}, {tail, -kLampY, kLampZ}, {tail, 0.0f, kBodyTop}};
    if (spec.usage == CAR_USAGE_TYPE_COP)
    {
        // The light bar across the cabin's roof: red on the left, blue on the right, the rest between.
        const float roof = kCabinTop + 0.05f;
        const char *const bar[] = {"COPLIGHTRED",       "COPLIGHTBLUE",       "COPLIGHTWHITE",
                                   "COPLIGHTBRIGHTRED", "COPLIGHTBRIGHTBLUE", "COPLIGHTORANGE"};
        const float across[] = {0.5f, -0.5f, 0.0f, 0.3f, -0.3f, 0.0f};
        for (int i = 0; i < 6; ++i)
        {
            solid.markers.push_back(bar[i]);
            solid.markerPositions.push_back({i == 5 ? -0.2f : 0.0f, across[i], roof});
        }
    }
    solid.geometry = mesh.Desc();
    return solid;
}

// A pane of glass across the cabin's front or back.
SolidDesc Glass(const CityCarSpec &spec, bool front, int lod)
{
    QuadMesh mesh;
    const float x = front ? kCabinFront + 0.01f : kCabinRear - 0.01f, y = kCabinHalfWidth - 0.1f;
    const float z0 = kBodyTop + 0.05f, z1 = kCabinTop - 0.05f;
    const UMath::Vector3 pane[4] = {{x, -y, z0}, {x, y, z0}, {x, y, z1}, {x, -y, z1}};
    mesh.Quad(pane, 0);
    SolidDesc solid;
    solid.name = Lod(Car(spec, front ? "_FRONT_WINDOW" : "_REAR_WINDOW"), lod);
    solid.textures = {kGlassTexture};
    solid.geometry = mesh.Desc();
    return solid;
}

// The wheel about its hub: a square tyre across the wheel's width, in its rim's texture
// "<texture>_WHEEL": the sides show the whole texture (the rim inside the tyre), the tread its
// corner (the tyre).
SolidDesc Wheel(int lod, const std::string &model = kWheelPart, const std::string &texture = kWheelTexture)
{
    QuadMesh mesh;
    mesh.Box({-kWheelRadius, -kWheelHalfWidth, -kWheelRadius}, {kWheelRadius, kWheelHalfWidth, kWheelRadius}, 0, 1);
    SolidDesc solid;
    solid.name = Lod(model, lod);
    solid.textures = {texture + "_WHEEL"};
    solid.geometry = mesh.Desc();
    return solid;
}

SolidDesc Brake(int lod)
{
    QuadMesh mesh;
    const float r = kWheelRadius * 0.7f;
    mesh.Box({-r, -0.02f, -r}, {r, 0.02f, r}, 0);
    SolidDesc solid;
    solid.name = Lod(kBrakeModel, lod);
    solid.textures = {kBrakeTexture};
    solid.geometry = mesh.Desc();
    return solid;
}

std::vector<uint8_t> SolidPack(const std::string &filename, std::vector<SolidDesc> solids)
{
    SolidPackDesc pack;
    pack.list.filename = filename;
    pack.list.solids = std::move(solids);
    return StreamingSolidPackFile(pack);
}

std::string GeometryFile(const CityCarSpec &spec)
{
    return std::string("CARS\\") + spec.name + "\\GEOMETRY.BIN";
}

// --- Racing numbers ---

// The doors' decal areas of the player's bodies (kit 0), the left door's first.
constexpr const char *kNumberDoors[2] = {"qr_player_KIT00_DECAL_LEFT_DOOR_RECT_MEDIUM",
                                         "qr_player_KIT00_DECAL_RIGHT_DOOR_RECT_MEDIUM"};

CAR_SLOT_ID DoorSlot(const char *door)
{
    return door == kNumberDoors[0] ? CARSLOTID_DECAL_LEFT_DOOR : CARSLOTID_DECAL_RIGHT_DOOR;
}

std::string NumberName(int digit)
{
    return "NUMBER_" + std::to_string(digit);
}

// A door's two number places just off the body's side, each facing out: the left place on the
// left as one faces the door (behind the right place on the right door, ahead of it on the left).
// Decal areas are drawn at the first level of detail only.
SolidDesc NumberDoor(const char *door)
{
    const bool left = door == kNumberDoors[0];
    const float y = left ? kHalfWidth + 0.01f : -kHalfWidth - 0.01f;
    const float middle = (kCityNumberRear + kCityNumberFront) / 2.0f;
    // Along the car as the viewer reads the door from left to right.
    const float from = left ? kCityNumberFront : kCityNumberRear, to = left ? kCityNumberRear : kCityNumberFront;
    QuadMesh mesh(true);
    for (int place = 0; place < 2; ++place)
    {
        const float x0 = place == 0 ? from : middle, x1 = place == 0 ? middle : to;
        // Top left, top right, bottom right, bottom left: the texture's rows run down the door.
        const UMath::Vector3 c[4] = {
            {x0, y, kCityNumberTop}, {x1, y, kCityNumberTop}, {x1, y, kCityNumberBottom}, {x0, y, kCityNumberBottom}};
        mesh.Quad(c, static_cast<int8_t>(place));
    }
    SolidDesc solid;
    solid.name = Lod(door, 0);
    solid.textures = {"DUMMY_NUMBER_LEFT", "DUMMY_NUMBER_RIGHT"};
    solid.geometry = mesh.Desc();
    return solid;
}

// Whether the texel (x, y) of a digit's 16-texel square lies on one of its seven segments: a (top),
// b (top right), c (bottom right), d (bottom), e (bottom left), f (top left), g (middle). Strokes
// are three texels thick, so that the digit still shows on a door seen at a slant.
bool DigitTexelLit(int digit, int x, int y)
{
    static const uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F}; // bit 0: a
    constexpr int kLeft = 2, kRight = 13, kTop = 1, kMiddle = 6, kBottom = 14, kStroke = 3;
    const auto within = [](int v, int first, int last) { return v >= first && v <= last; };
    const bool across = within(x, kLeft, kRight);
    const bool leftEdge = within(x, kLeft, kLeft + kStroke - 1);
    const bool rightEdge = within(x, kRight - kStroke + 1, kRight);
    const bool upper = within(y, kTop, kMiddle + kStroke - 1), lower = within(y, kMiddle, kBottom);
    const bool lit[7] = {across && within(y, kTop, kTop + kStroke - 1),       rightEdge && upper, rightEdge && lower,
                         across && within(y, kBottom - kStroke + 1, kBottom), leftEdge && lower,  leftEdge && upper,
                         across && within(y, kMiddle, kMiddle + kStroke - 1)};
    for (int segment = 0; segment < 7; ++segment)
        if (lit[segment] && (kSegments[digit] & (1 << segment)) != 0)
            return true;
    return false;
}

// The digit in kCityNumberColour on a clear 16-texel square.
TextureDesc NumberTexture(int digit)
{
    constexpr int kSize = 16;
    GXRgbaImage picture;
    picture.width = picture.height = kSize;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const bool on = DigitTexelLit(digit, x, y);
            picture.pixels.insert(picture.pixels.end(), {kCityNumberColour[0], kCityNumberColour[1],
                                                         kCityNumberColour[2], static_cast<uint8_t>(on ? 255 : 0)});
        }
    TextureDesc texture = ImageTexture(NumberName(digit) + "_RECT", picture);
    texture.alphaBlend = 1; // the door shows through round the digit
    return texture;
}

// --- Windshield decals ---

// The sun strip across the top of the windshield, just off its pane, facing forward: its texture's
// rows run down the strip, its columns from the car's right to its left (left to right as one
// faces the car). Decal areas are drawn at the first level of detail only.
SolidDesc WindshieldDecalArea()
{
    const float x = kCabinFront + 0.02f, y = kCabinHalfWidth - 0.1f, top = kCabinTop - 0.05f;
    const UMath::Vector3 c[4] = {
        {x, -y, top}, {x, y, top}, {x, y, kCityDecalStripBottom}, {x, -y, kCityDecalStripBottom}};
    QuadMesh mesh(true);
    mesh.Quad(c, 0);
    SolidDesc solid;
    solid.name = Lod(kCityWindshieldDecalArea, 0);
    solid.textures = {"DUMMY_DECAL1"};
    solid.geometry = mesh.Desc();
    return solid;
}

// A decal's 32 x 8 texels, lit in its variant's colour and clear elsewhere: the flames a solid top
// band with four tongues hanging from it, the stars four stars side by side.
TextureDesc WindshieldDecalTexture(const CityDecal &decal, bool black)
{
    constexpr int kWidth = 32, kHeight = 8, kCell = 8;
    const bool flame = std::string(decal.brand) == "FLAME";
    auto lit = [&](int x, int y)
    {
        const int cx = x % kCell;
        if (flame)
            return y < 3 || std::abs(2 * cx - (kCell - 1)) <= 2 * (kHeight - 1 - y);
        const int dx = std::abs(2 * cx - (kCell - 1)), dy = std::abs(2 * y - (kHeight - 1));
        return dx <= 1 || dy <= 1 || dx + dy <= 5;
    };
    const uint8_t *rgb = black ? kCityDecalBlack : kCityDecalWhite;
    GXRgbaImage picture;
    picture.width = kWidth;
    picture.height = kHeight;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            picture.pixels.insert(picture.pixels.end(),
                                  {rgb[0], rgb[1], rgb[2], static_cast<uint8_t>(lit(x, y) ? 255 : 0)});
    TextureDesc texture = ImageTexture(std::string(black ? decal.black : decal.white) + "_WIDE", picture);
    texture.alphaBlend = 1; // the glass shows through round the shape
    return texture;
}

// --- Parts ---

CarPartDesc ModelPart(const std::string &type, const std::string &name, CAR_SLOT_ID slot, const std::string &model)
{
    CarPartDesc part(type, name, GetCarPartFromSlot(slot));
    part.hasModel = true;
    for (int lod = 0; lod < kLods; ++lod)
        part.model.hashes[size_t(lod)] = bStringHash(Lod(model, lod).c_str());
    return part;
}

// A rim of the first maker: the wheel model of its own name in its texture.
CarPartDesc RimPart(const std::string &type, const CityRim &rim)
{
    CarPartDesc part = ModelPart(type, rim.name, CARSLOTID_FRONT_WHEEL, rim.name);
    part.attributes = {{kCarPartAttribTextureName, bStringHash(rim.texture), {}},
                       {kRimSizeAttribute, static_cast<uint32_t>(rim.size), {}},
                       {kCarPartAttribBrandName, bStringHash(kCityRimBrand), {}}};
    return part;
}

void AddParts(CarPartPackDesc &pack, const CityCarSpec &spec)
{
    const std::string type = spec.name;
    pack.parts.push_back(ModelPart(type, Car(spec, "_BODY"), CARSLOTID_BODY, Car(spec, "_BODY")));
    if (type == kCityPlayerCar)
    {
        // The bodies the customisation lists carry the labels of their shown names.
        pack.parts.back().attributes.push_back(PartAttr("LANGUAGEHASH", bStringHash(kCityBodyLabel)));
        // At the stock level: a new profile may buy it.
        pack.parts.push_back(ModelPart(type, kCityBodyKit, CARSLOTID_BODY, kCityBodyKit));
        pack.parts.back().attributes.push_back(PartAttr("LANGUAGEHASH", bStringHash(kCityBodyKitLabel)));
        pack.parts.push_back(ModelPart(type, kCityUniqueBodyKit, CARSLOTID_BODY, kCityUniqueBodyKitModel));
        pack.parts.back().level = kCityUniqueLevel;
        pack.parts.back().attributes.push_back(PartAttr("LANGUAGEHASH", bStringHash(kCityUniqueBodyKitLabel)));
        pack.parts.push_back(RimPart(type, kCityUniqueRim));
        pack.parts.back().level = kCityUniqueLevel;
    }
    pack.parts.push_back(
        ModelPart(type, Car(spec, "_FRONT_WINDOW"), CARSLOTID_FRONT_WINDOW, Car(spec, "_FRONT_WINDOW")));
    pack.parts.push_back(ModelPart(type, Car(spec, "_REAR_WINDOW"), CARSLOTID_REAR_WINDOW, Car(spec, "_REAR_WINDOW")));
    pack.parts.push_back(ModelPart(type, Car(spec, "_FRONT_BRAKE"), CARSLOTID_FRONT_BRAKE, kBrakeModel));
    CarPartDesc paint(type, Car(spec, "_PAINT"), CARPARTID_PAINT);
    paint.attributes = {PartAttr("RED", spec.colour[0]),
                        PartAttr("GREEN", spec.colour[1]),
                        PartAttr("BLUE", spec.colour[2]),
                        PartAttr("GLOSS", 0xFF),
                        {kCarPartAttribBrandName, bStringHash("GLOSS"), {}}};
    if (spec.colourName != nullptr)
        paint.attributes.push_back(PartAttr("SPEECHCOLOUR", bStringHash(spec.colourName)));
    pack.parts.push_back(paint);
    if (type == kCityPlayerCar)
        for (const CityPaint &more : kCityPlayerPaints)
        {
            CarPartDesc extra(type, Car(spec, "_PAINT_") + more.name, CARPARTID_PAINT);
            extra.attributes = {PartAttr("RED", more.rgb[0]), PartAttr("GREEN", more.rgb[1]),
                                PartAttr("BLUE", more.rgb[2]), PartAttr("GLOSS", 0xFF),
                                {kCarPartAttribBrandName, bStringHash(more.finish), {}},
                                PartAttr("SPEECHCOLOUR", bStringHash(more.name))};
            pack.parts.push_back(extra);
        }
    if (type == kCityPlayerCar)
        for (const CitySpoiler &spoiler : kCitySpoilers)
        {
            CarPartDesc part(type, spoiler.name, GetCarPartFromSlot(CARSLOTID_SPOILER));
            part.group = spoiler.group;
            part.attributes = {PartAttr("LANGUAGEHASH", bStringHash(spoiler.label)),
                               PartAttr("CARBONFIBRE", spoiler.carbon ? 1 : 0)};
            pack.parts.push_back(part);
        }
    if (type == kCityPlayerCar)
    {
        for (const CityDecal &decal : kCityWindshieldDecals)
        {
            const uint32_t brand = bStringHash(decal.brand);
            for (bool black : {true, false})
            {
                CarPartDesc part(type, black ? decal.black : decal.white,
                                 GetCarPartFromSlot(CARSLOTID_DECAL_FRONT_WINDOW_TEX0));
                part.attributes = {{kCarPartAttribBrandName, brand, {}},
                                   PartAttr("NAME", black ? brand : bStringHash("_WHITE", static_cast<int>(brand))),
                                   PartAttr("LANGUAGEHASH", bStringHash(decal.label))};
                pack.parts.push_back(part);
            }
        }
        pack.parts.push_back(
            ModelPart(type, kCityWindshieldDecalArea, CARSLOTID_DECAL_FRONT_WINDOW, kCityWindshieldDecalArea));
        pack.parts.back().attributes = {PartAttr("SIZE", bStringHash("MEDIUM")),
                                        PartAttr("SHAPE", bStringHash("WIDE"))};
        // The digits in database order: the list's index is the digit, its name the digit (the
        // cart names a pair by its two digits' names).
        for (const auto &[slot, side] : {std::pair{CARSLOTID_DECAL_RIGHT_DOOR_LNUMBER, "NUMBER_LEFT"},
                                         std::pair{CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER, "NUMBER_RIGHT"}})
            for (int digit = 0; digit < kCityNumberDigits; ++digit)
            {
                CarPartDesc part(type, std::to_string(digit), GetCarPartFromSlot(slot));
                part.attributes = {{kCarPartAttribBrandName, bStringHash(side), {}},
                                   PartAttr("NAME", bStringHash(NumberName(digit).c_str()))};
                pack.parts.push_back(part);
            }
        for (int index = 0; index < kCityHudLooks; ++index)
        {
            CarPartDesc hud(type, kCityHuds[index].name, GetCarPartFromSlot(CARSLOTID_CUSTOM_HUD));
            hud.attributes = {PartAttr("HUDINDEX", static_cast<uint32_t>(index)),
                              PartAttr("LANGUAGEHASH", bStringHash(kCityHuds[index].label))};
            pack.parts.push_back(hud);
        }
        for (const CityHudColour &colour : kCityHudColours)
        {
            CarPartDesc part(type, colour.name, GetCarPartFromSlot(CARSLOTID_HUD_BACKING_COLOUR));
            part.attributes = {PartAttr("RED", colour.rgb[0]), PartAttr("GREEN", colour.rgb[1]),
                               PartAttr("BLUE", colour.rgb[2])};
            pack.parts.push_back(part);
        }
        CarPartDesc hood(type, kCityStockHood, GetCarPartFromSlot(CARSLOTID_HOOD));
        hood.attributes = {PartAttr("LANGUAGEHASH", bStringHash(kCityStockHoodLabel))};
        pack.parts.push_back(hood);
        for (const char *door : kNumberDoors)
        {
            pack.parts.push_back(ModelPart(type, door, DoorSlot(door), door));
            pack.parts.back().attributes = {PartAttr("SIZE", bStringHash("MEDIUM")),
                                            PartAttr("SHAPE", bStringHash("RECT"))};
        }
    }
    if (type == kCityPlayerCar)
    {
        CarPartDesc vinyl(type, kCityUniqueVinyl, CARPARTID_VINYL);
        vinyl.group = kCityUniqueVinylGroup;
        vinyl.level = kCityUniqueLevel;
        vinyl.attributes = {PartStringAttr("TEXTURE", kCityUniqueVinylTexture), PartAttr("NUMCOLOURS", 1),
                            PartAttr("LANGUAGEHASH", bStringHash(kCityUniqueVinylLabel))};
        pack.parts.push_back(vinyl);
    }
    if (spec.striped)
    {
        CarPartDesc vinyl(type, Car(spec, "_STRIPES"), CARPARTID_VINYL);
        vinyl.attributes = {PartStringAttr("TEXTURE", "STRIPES"), PartAttr("NUMCOLOURS", 1)};
        pack.parts.push_back(vinyl);
    }
}

CarPartPackDesc Parts(const std::vector<CityCarSpec> &more)
{
    CarPartPackDesc pack;
    for (const CityCarSpec &spec : kSpecs)
        AddParts(pack, spec);
    for (const CityCarSpec &spec : more)
        AddParts(pack, spec);
    CarPartDesc wheel = ModelPart(kWheelsType, kWheelPart, CARSLOTID_FRONT_WHEEL, kWheelPart);
    wheel.attributes = {{kCarPartAttribTextureName, bStringHash(kWheelTexture), {}},
                        {kRimSizeAttribute, static_cast<uint32_t>(kCityStockRimSize), {}}};
    pack.parts.push_back(wheel);
    // The aftermarket rims: the same wheel in a texture of their own.
    for (const CityRim &rim : kCityRims)
        pack.parts.push_back(RimPart(kWheelsType, rim));
    return pack;
}

void Name(char *field, size_t size, const std::string &text)
{
    memset(field, 0, size);
    strncpy(field, text.c_str(), size - 1);
}

// --- Files ---

// A vinyl's texture and mask: colour 0 (rgb) over the whole texture, the mask full where lit(x, y).
template <typename Lit>
std::vector<TextureDesc> VinylLayer(const std::string &name, const uint8_t (&rgb)[3], Lit lit)
{
    const int n = kCityVinylSize * kCityVinylSize;
    std::vector<uint16_t> image(size_t(n), 0), mask(size_t(n), 0);
    for (int i = 0; i < n; ++i)
        mask[size_t(i)] = lit(i % kCityVinylSize, i / kCityVinylSize) ? 1 : 0;
    return {Indexed(name, kCityVinylSize, image, {Abgr(rgb)}),
            Indexed(name + "_MASK", kCityVinylSize, mask, {0xFF000000u, 0xFFF8F8F8u})};
}

// A rim's texture "<base>_WHEEL" and its inner mask, as big and as deep as the composite wheels
// "DUMMY_WHEEL%d": a skinned car's wheels are tinted from them into its own target. The image is
// the dark tyre (colour 0) round the rim's disc (colour 1, rgb) with a dark hub; the mask's tint
// row 0 on the tyre and the hub keeps them as they are, row 15 on the rim takes the rim paint.
std::vector<TextureDesc> RimTextures(const std::string &base, const uint8_t (&rgb)[3])
{
    std::vector<uint16_t> wheel(size_t(kSkinSize * kSkinSize), 0);
    for (int y = 0; y < kSkinSize; ++y)
        for (int x = 0; x < kSkinSize; ++x)
        {
            const float dx = x + 0.5f - kSkinSize / 2.0f, dy = y + 0.5f - kSkinSize / 2.0f;
            const float r = std::sqrt(dx * dx + dy * dy) / (kSkinSize / 2.0f);
            wheel[size_t(y * kSkinSize + x)] = r < kRimDisc && r > kRimHub ? 1 : 0;
        }
    return {Indexed(base + "_WHEEL", kSkinSize, wheel, {Abgr(kTyreRGB), Abgr(rgb)}),
            Indexed(base + "_WHEEL_INNER_MASK", kSkinSize, wheel, {0xFF000000u, 0xFFF8F8F8u})};
}

// The player's unique vinyl, a band along the texture's diagonal.
std::vector<TextureDesc> UniqueVinyl()
{
    return VinylLayer(kCityUniqueVinyl, kCityUniqueVinylColour,
                      [](int x, int y) { return std::abs(x - y) <= kCityUniqueVinylBand; });
}

std::vector<uint8_t> CarTextures(const CityCarSpec &spec)
{
    const uint8_t headOff[3] = {96, 96, 88}, headOn[3] = {248, 248, 232};
    const uint8_t brakeOff[3] = {96, 16, 16}, brakeOn[3] = {248, 32, 32}, tire[3] = {24, 24, 24};
    const std::string name = spec.name;
    std::vector<TextureDesc> textures = {
        Solid(Car(spec, "_SKIN1"), spec.colour),           Solid(Car(spec, "_KIT00_HEADLIGHT_OFF"), headOff),
        Solid(Car(spec, "_KIT00_HEADLIGHT_ON"), headOn),   Solid(Car(spec, "_KIT00_BRAKELIGHT_OFF"), brakeOff),
        Solid(Car(spec, "_KIT00_BRAKELIGHT_ON"), brakeOn), Solid(Car(spec, "_TIRE"), tire)};
    // The player's unique vinyl and rim live with its own textures: the car has no vinyl packs,
    // and no other car may draw the rim.
    if (name == kCityPlayerCar)
        for (std::vector<TextureDesc> more : {UniqueVinyl(), RimTextures(kCityUniqueRim.texture, kCityUniqueRim.rgb)})
            for (TextureDesc &texture : more)
                textures.push_back(std::move(texture));
    return Pack(name, "CARS\\" + name + "\\TEXTURES.BIN", textures);
}

// The striped vinyl: its mask full at and below kCityVinylRow.
std::vector<TextureDesc> Vinyl(const CityCarSpec &spec, const char *infix)
{
    return VinylLayer(std::string(spec.name) + infix + "STRIPES", kCityVinylColour,
                      [](int, int y) { return y >= kCityVinylRow; });
}

std::vector<uint8_t> SharedTextures()
{
    std::vector<TextureDesc> textures;
    for (int i = 1; i <= kSkinSlots; ++i)
    {
        textures.push_back(Indexed("DUMMY_SKIN" + std::to_string(i), kSkinSize,
                                   std::vector<uint16_t>(size_t(kSkinSize * kSkinSize), 0),
                                   std::vector<uint32_t>(kSkinColours, 0xFF808080u)));
        textures.push_back(Indexed("DUMMY_WHEEL" + std::to_string(i), kSkinSize,
                                   std::vector<uint16_t>(size_t(kSkinSize * kSkinSize), 0),
                                   std::vector<uint32_t>(kSkinColours, 0xFF202020u)));
    }
    const uint8_t grey[3] = {128, 128, 128};
    textures.push_back(Solid("AUDIO_SKIN", grey));
    for (int digit = 0; digit < kCityNumberDigits; ++digit)
        textures.push_back(NumberTexture(digit));
    for (const CityDecal &decal : kCityWindshieldDecals)
        for (bool black : {true, false})
            textures.push_back(WindshieldDecalTexture(decal, black));
    return Pack("CARS", "CARS\\TEXTURES.BIN", textures);
}

// The cars' shadows: a dark patch, solid over the car's footprint and fading out in its outer
// fifth, and a ramp solid to the hull's edge (u 0.155) that fades out toward u 1.
std::vector<uint8_t> ShadowTexel(int x, int y)
{
    const int dx = x * 2 - 15, dy = y * 2 - 15, d = std::max(std::abs(dx), std::abs(dy));
    return {0, 0, 0, static_cast<uint8_t>(d <= 9 ? 255 : 255 * (15 - d) / 6)};
}

std::vector<uint8_t> RampTexel(int x, int)
{
    return {0, 0, 0, static_cast<uint8_t>(x <= 2 ? 255 : 255 * (15 - x) / 13)};
}

// The resident brake, glass and shadow textures, as a texture pack chunk.
std::vector<uint8_t> BrakeTextures()
{
    const uint8_t disc[3] = {120, 120, 128}, glass[3] = {40, 56, 72};
    TexturePackDesc pack;
    pack.name = "BRAKES";
    pack.filename = "CARS\\BRAKES\\TEXTURES.BIN";
    pack.textures = {Solid(kBrakeTexture, disc), Solid(kGlassTexture, glass),
                     PictureTexture("CARSHADOW", 16, 16, &ShadowTexel),
                     PictureTexture("SHADOWRAMP", 16, 16, &RampTexel)};
    // The shadows darken the ground by their texels' alpha; unblended they would be black shapes.
    for (size_t i = pack.textures.size() - 2; i < pack.textures.size(); ++i)
        pack.textures[i].alphaBlend = 1;
    return TexturePackChunk(pack);
}

std::vector<uint8_t> BrakeGeometry()
{
    SolidListDesc list;
    list.filename = "CARS\\BRAKES\\GEOMETRY.BIN";
    for (int lod = 0; lod < kLods; ++lod)
        list.solids.push_back(Brake(lod));
    return SolidListChunk(list);
}

// A shared pack that no city car takes a part from: one plain solid.
std::vector<uint8_t> UnusedSolidPack(const std::string &folder)
{
    QuadMesh mesh;
    mesh.Box({-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.1f}, 0);
    SolidDesc solid;
    solid.name = folder + "_CITY_A";
    solid.textures = {kBrakeTexture};
    solid.geometry = mesh.Desc();
    return SolidPack("CARS\\" + folder + "\\GEOMETRY.BIN", {solid});
}
} // namespace

const std::vector<CityCarSpec> &CityCarSpecs()
{
    return kSpecs;
}

std::vector<std::pair<uint32_t, std::string>> CityCarNameLabels()
{
    // In kSpecs' order: the player's car, then the three rivals.
    static const char *const kNames[] = {"CITY COUPE", "GREEN ROADSTER", "BLUE SEDAN", "YELLOW HATCH"};
    std::vector<std::pair<uint32_t, std::string>> labels;
    for (size_t i = 0; i < kSpecs.size() && i < std::size(kNames); ++i)
    {
        labels.emplace_back(bStringHash((std::string("CAR_NAME_") + kSpecs[i].name).c_str()), kNames[i]);
        char label[128];
        std::snprintf(label, sizeof(label), "CARNAME_MAKER%02d_%s", CityCarMaker(kSpecs[i].name),
                      CityCarFrontendRecord(kSpecs[i].name).c_str());
        labels.emplace_back(FEHashUpper(label), kNames[i]);
    }
    return labels;
}

int CityCarMaker(const std::string &name)
{
    for (size_t i = 0; i < kSpecs.size(); ++i)
        if (name == kSpecs[i].name)
            return static_cast<int>(i) + 1;
    return 0;
}

std::string CityCarFrontendRecord(const std::string &name)
{
    return "fe_" + name;
}

int CityCarUnlockedAt(const std::string &name)
{
    using C = CityCareerLayout;
    if (name == kCityPlayerCar)
        return C::kOpeningBin;
    // A rival beaten moves the career to the bin below its own.
    if (name == kCityRivalCars[0] || name == kCityRivalCars[2])
        return C::kFirstRivalBin - 1;
    if (name == kCityRivalCars[1])
        return C::kSecondRivalBin - 1;
    return 2;
}

std::string CityRivalPreset(const std::string &car)
{
    return car + "_rival";
}

const CityCarSpec *FindCityCarSpec(const std::string &name)
{
    for (const CityCarSpec &spec : kSpecs)
        if (name == spec.name)
            return &spec;
    return nullptr;
}

namespace
{
// RacerCar's torque curve at this scale, lb-ft from idle to the limiter.
std::vector<AttribValue> CityTorque(float scale)
{
    std::vector<AttribValue> torque;
    for (float t : {200.0f, 230.0f, 260.0f, 280.0f, 290.0f, 290.0f, 280.0f, 260.0f, 230.0f})
        torque.emplace_back(t * scale);
    return torque;
}
} // namespace

void SetCityCarHandling(CarDesc &car, const CityCarSpec &spec)
{
    car.Set("transmission", "FINAL_GEAR", spec.finalGear)
        .Set("chassis", "DRAG_COEFFICIENT", spec.drag)
        .Set("chassis", "SPRING_STIFFNESS", Pair(spec.spring, spec.spring));
    car.SetArray("engine", "TORQUE", CityTorque(spec.torqueScale));
    // The engine's own drag with the gas shut, a fraction of its torque rising with the rpm: it
    // brings an engine left revved back to idle and slows a car that coasts in gear.
    car.SetArray("engine", "ENGINE_BRAKING", {0.1f, 0.2f, 0.3f});
    const float grip = RacerSpec::kStaticGrip * spec.grip, dynamic = RacerSpec::kDynamicGrip * spec.grip;
    car.Set("tires", "STATIC_GRIP", Pair(grip, grip * spec.rearGrip))
        .Set("tires", "DYNAMIC_GRIP", Pair(dynamic, dynamic * spec.rearGrip));
}

namespace
{
// The vehicle's turbo sound array, known only by its key: UpgradeSpecs, a "turbosfx" description
// and the lowest upgrade level it serves.
const char *const kTurboSoundsAttribute = "#0E9BFB66";
constexpr uint32_t kUpgradeSpecsSize = 16, kUpgradeSpecsLevel = 12;

AttribValue TurboSoundEntry(const char *description, uint8_t level)
{
    AttribValue entry = AttribValue::Ref("turbosfx", description);
    entry.bytes.resize(kUpgradeSpecsSize, 0);
    entry.bytes[kUpgradeSpecsLevel] = level;
    return entry;
}

// Stock, the turbo's spool point and times without boost (no induction system); its top induction
// part the turbo at full boost, the levels between blended from the two.
void SetCityPlayerTurbo(CarDesc &car)
{
    using T = CityPlayerTurbo;
    for (const char *attribute : {"LOW_BOOST", "HIGH_BOOST", "VACUUM", "PSI"})
        car.Set("induction", attribute, 0.0f);
    for (auto [attribute, value] : {std::pair{"SPOOL", T::kSpool}, std::pair{"SPOOL_TIME_UP", T::kSpoolTimeUp},
                                    std::pair{"SPOOL_TIME_DOWN", T::kSpoolTimeDown}})
        car.Set("induction", attribute, value).Top("induction", attribute, value);
    car.Top("induction", "LOW_BOOST", T::kLowBoost)
        .Top("induction", "HIGH_BOOST", T::kHighBoost)
        .Top("induction", "VACUUM", T::kVacuum)
        .Top("induction", "PSI", T::kPsi);
    // Its sound by the induction level fitted: the "default" description (no turbo sound) stock,
    // the turbo's from the first level on (an entry serves installed levels from its own minus one).
    car.SetArray("pvehicle", kTurboSoundsAttribute,
                 {TurboSoundEntry("default", 0), TurboSoundEntry(CitySound::kTurboSound, 2)});
}

// The player's car takes every kind of upgrade, its top parts better than its own.
void SetCityPlayerUpgrades(CarDesc &car, const CityCarSpec &spec)
{
    using U = CityPlayerUpgrade;
    car.AllUpgrades(kCityPlayerUpgradeLevels);
    const float grip = RacerSpec::kStaticGrip * spec.grip * U::kGrip,
                dynamic = RacerSpec::kDynamicGrip * spec.grip * U::kGrip;
    car.Top("engine", "TORQUE", CityTorque(spec.torqueScale * U::kTorque))
        .Top("tires", "STATIC_GRIP", Pair(grip, grip * spec.rearGrip))
        .Top("tires", "DYNAMIC_GRIP", Pair(dynamic, dynamic * spec.rearGrip))
        .Top("brakes", "BRAKES", Pair(1000.0f * U::kBrakes, 800.0f * U::kBrakes))
        .Top("chassis", "DRAG_COEFFICIENT", spec.drag * U::kDrag)
        .Top("nos", "TORQUE_BOOST", U::kNitrousBoost);
    SetCityPlayerTurbo(car);
    std::map<std::string, std::vector<JunkmanModDesc>> junkman;
    for (const CityJunkmanPart &mod : kCityPlayerJunkman)
        junkman[mod.part].push_back({mod.part, mod.attribute, mod.scale});
    for (const auto &[part, mods] : junkman)
        car.Junkman(part.c_str(), mods);
}
} // namespace

void SetCityGroundContacts(CarDesc &car)
{
    // The body's own inertia in its ground contacts: a corner of its box that meets the road (the
    // nose under hard braking, a wheel's side at a fast corner, the flank of a car knocked over)
    // turns the body back as well as lifting it.
    car.Set("rigidbodyspecs", "GROUND_MOMENT_SCALE", AttribValue::Of(UMath::Vector4{1.0f, 1.0f, 1.0f, 0.0f}));
}

void SetCityCarContacts(CarDesc &car)
{
    SetCityGroundContacts(car);
    // A wall turns the body about its up axis only, with the body's own inertia there: a nose
    // held against a wall is turned where the wall pushes it, not only pushed back through the
    // middle of the car, and no wall pitches or rolls the car.
    car.Set("rigidbodyspecs", "WORLD_MOMENT_SCALE", AttribValue::Of(UMath::Vector4{0.0f, 1.0f, 0.0f, 0.0f}));
}

std::vector<CarDesc> CityCars()
{
    std::vector<CarDesc> cars;
    for (const CityCarSpec &spec : kSpecs)
    {
        CarDesc car = RacerCar(spec.name);
        // The body's bounding sphere: the renderer sizes the car on screen by it.
        const UMath::Vector3 &half = car.HalfDimensions();
        car.Radius(std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z))
            .Mechanic("BEHAVIOR_MECHANIC_INPUT", "PInput")
            // A racer's damage: its tyres puncture on a road block's spike strip.
            .Mechanic("BEHAVIOR_MECHANIC_DAMAGE", "DamageRacer")
            .Set("pvehicle", "RandomOpponent", std::string(spec.name) != kCityPlayerCar ? 1 : 0)
            // What the cops call the car: a racer, not an exotic.
            .Set("pvehicle", "VerbalType", AttribValue::Of<uint32_t>(kCityVerbalType))
            .SetArray("pvehicle", "engineaudio",
                      std::vector<AttribValue>{AttribValue::Ref("engineaudio", Car(spec, "_engine").c_str())})
            .SetArray("pvehicle", "OnHitWorld", CityCarHitEffects())
            .SetArray("pvehicle", "OnHitObject", CityCarHitObjectEffects());
        SetCityCarHandling(car, spec);
        SetCityCarContacts(car);
        if (std::string(spec.name) == kCityPlayerCar)
            SetCityPlayerUpgrades(car, spec);
        cars.push_back(car);
    }
    return cars;
}

void AddCityVehicleFields(VaultSchema &schema)
{
    ClassDesc &vehicle = schema.Class("pvehicle");
    if (vehicle.Find("engineaudio") == nullptr)
        vehicle.Array("engineaudio", "Attrib::RefSpec");
    if (vehicle.Find("RandomOpponent") == nullptr)
        vehicle.Field("RandomOpponent", "bool");
    if (!schema.HasType("EffectLinkageRecord"))
        schema.Type("EffectLinkageRecord", 32);
    for (const char *table : {"OnHitWorld", "OnHitObject"})
        if (vehicle.Find(table) == nullptr)
            vehicle.Array(table, "EffectLinkageRecord");
    if (!schema.HasType("UpgradeSpecs"))
        schema.Type("UpgradeSpecs", kUpgradeSpecsSize);
    if (vehicle.Find(kTurboSoundsAttribute) == nullptr)
        vehicle.Array(kTurboSoundsAttribute, "UpgradeSpecs");
}

void AddCityCarAttributes(VaultSchema &schema, VaultDesc &db, const std::vector<CityCarSpec> &more)
{
    AddEcarClass(schema);
    ClassDesc &ecar = schema.Class("ecar");
    if (ecar.Find("TireOffsets") == nullptr)
        ecar.Array("TireOffsets", "UMath::Vector4");
    AddCityVehicleFields(schema);
    const float x[4] = {kAxle, kAxle, -kAxle, -kAxle}, y[4] = {kTrackHalf, -kTrackHalf, -kTrackHalf, kTrackHalf};
    std::vector<AttribValue> tires;
    for (int i = 0; i < 4; ++i)
        tires.push_back(AttribValue::Of(UMath::Vector4{x[i], y[i], kWheelZ, kWheelRadius}));
    std::vector<CityCarSpec> specs = kSpecs;
    specs.insert(specs.end(), more.begin(), more.end());
    for (const CityCarSpec &spec : specs)
    {
        CollectionDesc &record = db.Collection("ecar", spec.name, "default");
        record.SetArray("TireOffsets", tires).Set("IsSkinned", spec.skinned ? 1 : 0);
        // The chase cameras of the city's "default" record, named again for each car.
        record.Set("CameraInfo_Close", AttribValue::Ref("camerainfo", "city_close"))
            .Set("CameraInfo_Far", AttribValue::Ref("camerainfo", "city_far"));
    }
}

bool IsCityCarTypeNumber(int type)
{
    for (int special : kTypeNumbersDrawnApart)
        if (type == special)
            return false;
    return type >= 0 && type < NUM_CARTYPES;
}

void WriteCityCarChunks(ChunkWriter &w, const std::vector<CarDesc> &cars, const std::vector<CityCarSpec> &more)
{
    std::vector<CarTypeInfo> types = DefaultCarTypes();
    std::vector<PresetCar> presets;
    size_t next = 0;
    for (size_t i = 0; i < types.size(); ++i)
    {
        CarTypeInfo &type = types[i];
        memset(type.BaseModelName, 0, sizeof(type.BaseModelName));
        memset(type.CarTypeName, 0, sizeof(type.CarTypeName));
        if (next >= cars.size() || !IsCityCarTypeNumber(static_cast<int>(i)))
        {
            snprintf(type.BaseModelName, sizeof(type.BaseModelName), "UNUSED%02u", static_cast<unsigned>(i % 100));
            continue;
        }
        const std::string name = cars[next++].ModelName();
        Name(type.BaseModelName, sizeof(type.BaseModelName), name);
        Name(type.CarTypeName, sizeof(type.CarTypeName), name);
        type.CarTypeNameHash = bStringHashUpper(name.c_str());
        type.UsageType = CAR_USAGE_TYPE_RACING;
        type.CarMemTypeHash = bStringHash("Racing");
        const CityCarSpec *spec = FindCityCarSpec(name);
        for (const CityCarSpec &other : more)
            if (spec == nullptr && name == other.name)
                spec = &other;
        if (spec == nullptr)
            continue;
        type.UsageType = spec->usage;
        type.CarMemTypeHash = bStringHash(spec->memClass);
        Name(type.GeometryFilename, sizeof(type.GeometryFilename), GeometryFile(*spec));
        type.Skinnable = spec->skinned ? 1 : 0;
        type.DefaultBasePaint = bStringHash(Car(*spec, "_PAINT").c_str());
        type.WheelInnerRadiusMin = kCityRimSizeMin;
        type.WheelInnerRadiusMax = kCityRimSizeMax;
        type.HeadlightPosition[0] = kHalfLength;
        type.HeadlightPosition[2] = kLampZ;
        PresetCar preset = StockPreset(spec->name, Car(*spec, "_stock").c_str());
        preset.VehicleKey = Attrib::StringToKey(spec->name);
        // Every preset names its car's front-end record: a car made from it (the career's start
        // and demo cars, an awarded rival car) reads its maker, cost and unlock bin there.
        preset.FEKey = Attrib::StringToKey(CityCarFrontendRecord(spec->name).c_str());
        presets.push_back(preset);
        PresetCar rival = StockPreset(spec->name, CityRivalPreset(spec->name).c_str());
        rival.VehicleKey = preset.VehicleKey;
        rival.FEKey = preset.FEKey;
        if (spec->striped)
            rival.PartNameHashes[CARSLOTID_VINYL_LAYER0] = bStringHash(Car(*spec, "_STRIPES").c_str());
        presets.push_back(rival);
        // A new career's opening races and free roam drive the player's car, stock.
        if (name == kCityPlayerCar)
        {
            PresetCar start = StockPreset(spec->name, "HEROCAREERSTART");
            start.VehicleKey = preset.VehicleKey;
            start.FEKey = preset.FEKey;
            presets.push_back(start);
            // The career car a career started with its intro and opening races skipped gets.
            PresetCar demo = StockPreset(spec->name, "E3_DEMO_CAR");
            demo.VehicleKey = preset.VehicleKey;
            demo.FEKey = preset.FEKey;
            presets.push_back(demo);
        }
    }
    WriteCarTypeChunk(w, types);
    w.Align(16);
    w.Word(0).Word(0);
    const std::vector<uint8_t> bounds = CarBounds(cars).Chunk();
    w.Bytes(bounds.data(), bounds.size());
    w.Align(4);
    WriteCarPartPack(w, Parts(more));
    WriteSlotTypeChunk(w, {}, bStringHash(kWheelsType));
    WritePresetChunk(w, presets);
}

std::vector<DiscFile> CityCarModelFiles(const CityCarSpec &spec)
{
    std::vector<DiscFile> files;
    const std::string folder = std::string("CARS/") + spec.name + "/";
    files.push_back({folder + "TEXTURES.BIN", CarTextures(spec)});
    std::vector<SolidDesc> solids;
    for (int lod = 0; lod < kLods; ++lod)
    {
        solids.push_back(Body(spec, lod));
        if (std::string(spec.name) == kCityPlayerCar)
            solids.push_back(Body(spec, lod, kWingKit));
        solids.push_back(Glass(spec, true, lod));
        solids.push_back(Glass(spec, false, lod));
    }
    if (std::string(spec.name) == kCityPlayerCar)
    {
        // The unique parts' models, the kit's and the rim's, which their names keep last in the pack.
        for (int lod = 0; lod < kLods; ++lod)
        {
            solids.push_back(Body(spec, lod, kScoopKit));
            solids.push_back(Wheel(lod, kCityUniqueRim.name, kCityUniqueRim.texture));
        }
        for (const char *door : kNumberDoors)
            solids.push_back(NumberDoor(door));
        solids.push_back(WindshieldDecalArea());
    }
    if (spec.usage == CAR_USAGE_TYPE_TRAFFIC)
    {
        // Traffic geometry is loaded whole, not streamed by model.
        SolidListDesc list;
        list.filename = GeometryFile(spec);
        list.solids = std::move(solids);
        files.push_back({folder + "GEOMETRY.BIN", SolidListChunk(list)});
    }
    else
        files.push_back({folder + "GEOMETRY.BIN", SolidPack(GeometryFile(spec), solids)});
    if (spec.striped)
    {
        files.push_back(
            {folder + "VINYLS.BIN",
             Pack(Car(spec, "V"), "CARS\\" + std::string(spec.name) + "\\VINYLS.BIN", Vinyl(spec, "_"))});
        files.push_back(
            {folder + "PREVINYL.BIN",
             Pack(Car(spec, "P"), "CARS\\" + std::string(spec.name) + "\\PREVINYL.BIN", Vinyl(spec, "_PRECOM_"))});
    }
    return files;
}

std::vector<DiscFile> CityCarFiles()
{
    std::vector<DiscFile> files;
    for (const CityCarSpec &spec : kSpecs)
        for (DiscFile &file : CityCarModelFiles(spec))
            files.push_back(std::move(file));
    files.push_back({"CARS/TEXTURES.BIN", SharedTextures()});
    const uint8_t rim[3] = {40, 40, 44};
    std::vector<TextureDesc> wheelTextures = RimTextures(kWheelTexture, rim);
    for (const CityRim &aftermarket : kCityRims)
    {
        // A texture the rims of another size share is packed once.
        const std::string name = std::string(aftermarket.texture) + "_WHEEL";
        bool packed = false;
        for (const TextureDesc &texture : wheelTextures)
            packed = packed || texture.name == name;
        if (packed)
            continue;
        for (TextureDesc &texture : RimTextures(aftermarket.texture, aftermarket.rgb))
            wheelTextures.push_back(std::move(texture));
    }
    files.push_back({"CARS/WHEELS/TEXTURES.BIN", Pack("WHEELS", "CARS\\WHEELS\\TEXTURES.BIN", wheelTextures)});
    std::vector<SolidDesc> wheels;
    for (int lod = 0; lod < kLods; ++lod)
    {
        wheels.push_back(Wheel(lod));
        for (const CityRim &aftermarket : kCityRims)
            wheels.push_back(Wheel(lod, aftermarket.name, aftermarket.texture));
    }
    files.push_back({"CARS/WHEELS/GEOMETRY.BIN", SolidPack("CARS\\WHEELS\\GEOMETRY.BIN", wheels)});
    files.push_back({"CARS/BRAKES/GEOMETRY.BIN", BrakeGeometry()});
    files.push_back({"CARS/BRAKES/TEXTURES.BIN", BrakeTextures()});
    for (const char *folder : {"SPOILER", "SPOILER_WIDE", "SPOILER_HATCH", "SPOILER_REARENGINE", "ROOF"})
        files.push_back({std::string("CARS/") + folder + "/GEOMETRY.BIN", UnusedSolidPack(folder)});
    return files;
}
} // namespace testsupport
