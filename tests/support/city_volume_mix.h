#pragma once
// The options' volumes in the city's mix maps: the main state's first mix controls read the
// master-volume controller's six volume words (attenuations: 0 at full volume, 0x7FFF silenced)
// through the falling linear curve, so that each control's level is its setting's gain in dB,
// silence at 0. Every channel of the city takes the control of its sounds' volume as one input:
// the music's front-end and in-game levels, the speech and the cut-scenes' sound, the effects
// (collisions, siren, camera shot), the skids and the engines. The menu sounds follow none.
//
//   testsupport::AddCityOptionVolumes(map);    // first of the main state's mix controls
//   inputs.push_back(testsupport::CityOptionVolume(eCTLOUT_SFX_VOL));
namespace testsupport
{
struct MixMapWriter;

void AddCityOptionVolumes(MixMapWriter &map);
// The level of the controller's volume word (eCTLOUT_FE_MUSIC_VOL ... eCTLOUT_ENGINE_VOL), as a
// channel input.
int CityOptionVolume(int word);
} // namespace testsupport
