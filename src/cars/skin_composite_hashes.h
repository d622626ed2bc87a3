#pragma once
// The texture name hashes that skin compositing reads and writes for a ride: the vinyl layer and
// its mask, the wheel and spinner textures and their masks. Each is a bStringHash of a name built
// from the car type's base model name or the part's attributes; 0 when the part or attribute is
// missing.
struct CarPart;
struct RideInfo;
enum CarType : int;

// The vinyl's "TEXTURE" attribute after the base model name and "_PRECOM_" (precomposited skins)
// or "_".
unsigned int GetVinylLayerHash(const CarPart *vinyl, CarType type, int skinType);
unsigned int GetVinylLayerHash(const RideInfo *ride, int layer);
unsigned int GetVinylLayerMaskHash(const RideInfo *ride, int layer);
unsigned int GetWheelTextureHash(const RideInfo *ride);
unsigned int GetWheelTextureMaskHash(const RideInfo *ride);
unsigned int GetSpinnerTextureHash(const RideInfo *ride);
unsigned int GetSpinnerTextureMaskHash(const RideInfo *ride);
