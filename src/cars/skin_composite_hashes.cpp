/*
 * Works out the name hashes of vinyl, wheel and spinner textures from a ride's parts. A name is
 * never joined as text: each piece continues the hash of the pieces before it, starting from the
 * car's model name for vinyls and from a hash stored in the front wheel part for wheels and
 * spinners. A missing part gives 0, which callers take as no texture name.
 */
#include "cars/skin_composite_hashes.h"

#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/ride_info.h"

namespace
{
const char *VinylTexture(const CarPart *vinyl)
{
    static const unsigned int textureKey = bStringHash("TEXTURE");
    return vinyl != nullptr ? vinyl->GetAppliedAttributeString(textureKey, nullptr) : nullptr;
}

unsigned int Continue(const char *text, unsigned int hash)
{
    return bStringHash(text, static_cast<int>(hash));
}

// Read the nested calls from the inside out: model "CAR" and texture "FLAME" hash as "CAR_FLAME",
// or as "CAR_PRECOM_FLAME" for a precomposited skin.
unsigned int VinylName(const char *texture, CarType type, const char *separator)
{
    const CarTypeInfo *info = GetCarTypeInfo(type);
    if (texture == nullptr || info == nullptr)
        return 0;
    return Continue(texture, Continue(separator, bStringHash(info->BaseModelName)));
}

const CarPart *VinylOf(const RideInfo *ride, int layer)
{
    const int slot = CARSLOTID_VINYL_LAYER0 + layer;
    // The range test guards GetPart, so a layer outside the vinyl slots gives null instead of some
    // other part.
    return layer >= 0 && layer < CARSLOTID_VINYL_LAYER_NUM ? ride->GetPart(slot) : nullptr;
}

unsigned int WheelTexture(const RideInfo *ride)
{
    const CarPart *wheel = ride->GetPart(CARSLOTID_FRONT_WHEEL);
    return wheel != nullptr ? wheel->GetAppliedAttributeUParam(kCarPartAttribTextureName, 0) : 0;
}
} // namespace

unsigned int GetVinylLayerHash(const CarPart *vinyl, CarType type, int skinType)
{
    return VinylName(VinylTexture(vinyl), type, skinType == SKIN_PRECOMPOSITE ? "_PRECOM_" : "_");
}

unsigned int GetVinylLayerHash(const RideInfo *ride, int layer)
{
    const CarPart *vinyl = VinylOf(ride, layer);
    return vinyl != nullptr ? GetVinylLayerHash(vinyl, ride->Type, ride->SkinType) : 0;
}

unsigned int GetVinylLayerMaskHash(const RideInfo *ride, int layer)
{
    const unsigned int name = VinylName(VinylTexture(VinylOf(ride, layer)), ride->Type, "_");
    // A 0 is passed on as it is, since continuing from it would yield a hash of the bare suffix.
    return name != 0 ? Continue("_MASK", name) : 0;
}

unsigned int GetWheelTextureHash(const RideInfo *ride)
{
    // The part itself is tested first, so a ride without a front wheel gets 0.
    return ride->GetPart(CARSLOTID_FRONT_WHEEL) != nullptr ? Continue("_WHEEL", WheelTexture(ride)) : 0;
}

unsigned int GetWheelTextureMaskHash(const RideInfo *ride)
{
    return ride->GetPart(CARSLOTID_FRONT_WHEEL) != nullptr ? Continue("_WHEEL_INNER_MASK", WheelTexture(ride)) : 0;
}

unsigned int GetSpinnerTextureHash(const RideInfo *ride)
{
    static const unsigned int spinnerKey = bStringHash("SPINNER_TEXTURE");
    const CarPart *wheel = ride->GetPart(CARSLOTID_FRONT_WHEEL);
    return wheel != nullptr ? wheel->GetAppliedAttributeUParam(spinnerKey, 0) : 0;
}

unsigned int GetSpinnerTextureMaskHash(const RideInfo *ride)
{
    const unsigned int spinner = GetSpinnerTextureHash(ride);
    return spinner != 0 ? Continue("_MASK", spinner) : 0;
}
