#pragma once
// The sound object classes of the vehicles and the world with their type records, as the type
// registry creates them. Each record's creation function makes the object in the audio pool
// under its class name.
#include "audio/snd_base.h"

// TODO: the engine sound effects complete this; until then it plays nothing.

class CARSFX_SingleMandoloEng : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

class CARSFX_DualMandoloEng : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

class CARSFX_SORQEngine : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

// TODO: the world-object and truck effect sounds complete this; until then it plays nothing.

class SFXObj_TruckFX : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

class SFXObj_WorldObject : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

// TODO: the traffic engine and horn complete this; until then it plays nothing.

class CARSFX_TrafficWoosh : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

class CARSFX_TruckWoosh : public CARSFX_TrafficWoosh
{
    SND_DECLARE_TYPE_INFO()
};

class CARSFX_TrafficEngine : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

class CARSFX_TrafficHorn : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

class CARSFX_TruckHorn : public CARSFX_TrafficHorn
{
    SND_DECLARE_TYPE_INFO()
};

// TODO: the drive-by wooshes complete this; until then it plays nothing.

class SFXObj_Woosh : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

// TODO: the bottom-out, jump landing and pre-collision woosh complete this; until then it plays nothing.

class CARSFX_PreColWoosh : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

class CARSFX_BottomOut : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

// TODO: the skids and spark chatter complete this; until then it plays nothing.

class CARSFX_Skids : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

class CARSFX_SparkChatter : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

class CARSFX_TrafficSkids : public CARSFX_Skids
{
    SND_DECLARE_TYPE_INFO()
};

// TODO: the road noise complete this; until then it plays nothing.

class CARSFX_RoadNoise : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

// TODO: the shift sounds complete this; until then it plays nothing.

class CARSFX_Shift : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

// TODO: the turbo complete this; until then it plays nothing.

class CARSFX_Turbo : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

// TODO: the nitrous complete this; until then it plays nothing.

class CARSFX_Nitrous : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

// TODO: the wind noise and wind weather complete this; until then it plays nothing.

class CARSFX_WindNoise : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

class CARSFX_WindWeather : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

// TODO: the rain and thunder complete this; until then it plays nothing.

class CARSFX_Rain : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

// TODO: the ambience, reverb, speech and HUD sound objects complete this; until then it plays nothing.

class SFXObj_Ambience : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

class SFXObj_Speech : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

class SFXObj_FEHUD : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

// TODO: the collision sound object complete this; until then it plays nothing.

class SFXObj_Collision : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

// TODO: the car sound-effect base and common sounds complete this; until then it plays nothing.

class SFX_Common : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

// TODO: the police siren complete this; until then it plays nothing.

class CARSFX_Siren : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

// TODO: the helicopter sound object complete this; until then it plays nothing.

class SFXObj_Helicopter : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};

// TODO: the gameplay moment streams complete this; until then it plays nothing.

class SFXObj_MomentStrm : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};
