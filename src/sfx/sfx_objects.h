#pragma once
// The sound object classes of the vehicles and the world with their type records, as the type
// registry creates them. Each record's creation function makes the object in the audio pool
// under its class name.
#include "audio/snd_base.h"
#include "sfx/carsfx.h"
#include "sfx/carsfx_bottomout.h"
#include "sfx/carsfx_engine.h"
#include "sfx/carsfx_mandolo.h"
#include "sfx/carsfx_nitrous.h"
#include "sfx/carsfx_precolwoosh.h"
#include "sfx/carsfx_road_noise.h"
#include "sfx/carsfx_shift.h"
#include "sfx/carsfx_siren.h"
#include "sfx/carsfx_skids.h"
#include "sfx/carsfx_traffic.h"
#include "sfx/carsfx_turbo.h"
#include "sfx/carsfx_wind.h"
#include "sfx/sfx_common.h"
#include "sfx/sfxobj_collision.h"
#include "sfx/sfxobj_helicopter.h"
#include "sfx/sfxobj_moment_strm.h"
#include "sfx/sfxobj_woosh.h"
#include "sfx/sfxobj_world.h"

// TODO: completed by the rain and thunder; until then each class here plays nothing.

class CARSFX_Rain : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};
