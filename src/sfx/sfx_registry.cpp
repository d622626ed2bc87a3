/*
 * Hands the type records of the sound objects and controllers to CSTATEMGR_Base, which keeps
 * objects and controllers through separate calls. The records are defined beside their classes;
 * the two local arrays only fix which ones are registered and in what order.
 */
#include "sfx/sfx_registry.h"

#include "audio/sound_framework.h"
#include "audio/sound_players.h"
#include "sfx/sfx_controllers.h"
#include "sfx/sfx_objects.h"
#include "sfx/sfxobj_main.h"
#include "sfx/sfxobj_nisstream.h"
#include "sfx/sfxobj_reverb.h"

void RegisterSFX()
{
    // The arrays disappear when the function returns, but they hold pointers to static records, so
    // what is registered stays valid. A new sound object class needs its record defined and an
    // entry here; choose the position with care, since it takes part in the choice between records
    // that fit equally well.
    SndBase::TypeInfo *const objects[] = {
        &CARSFX_SingleMandoloEng::s_TypeInfo,
        &CARSFX_DualMandoloEng::s_TypeInfo,
        &CARSFX_SORQEngine::s_TypeInfo,
        &SFXObj_TruckFX::s_TypeInfo,
        &CARSFX_TruckWoosh::s_TypeInfo,
        &CARSFX_PreColWoosh::s_TypeInfo,
        &CARSFX_Skids::s_TypeInfo,
        &CARSFX_RoadNoise::s_TypeInfo,
        &CARSFX_Shift::s_TypeInfo,
        &CARSFX_Turbo::s_TypeInfo,
        &CARSFX_Nitrous::s_TypeInfo,
        &CARSFX_SparkChatter::s_TypeInfo,
        &CARSFX_WindNoise::s_TypeInfo,
        &CARSFX_WindWeather::s_TypeInfo,
        &CARSFX_BottomOut::s_TypeInfo,
        &CARSFX_Rain::s_TypeInfo,
        &SFXObj_Ambience::s_TypeInfo,
        &SFXObj_Collision::s_TypeInfo,
        &SFX_Common::s_TypeInfo,
        &SFXObj_Woosh::s_TypeInfo,
        &SFXObj_Speech::s_TypeInfo,
        &SFXObj_FEHUD::s_TypeInfo,
        &CARSFX_Siren::s_TypeInfo,
        &SFXObj_WLMelvix::s_TypeInfo,
        &CARSFX_TrafficEngine::s_TypeInfo,
        &CARSFX_TrafficHorn::s_TypeInfo,
        &CARSFX_TrafficWoosh::s_TypeInfo,
        &CARSFX_TrafficSkids::s_TypeInfo,
        &SFXObj_Helicopter::s_TypeInfo,
        &SFXObj_NISStream::s_TypeInfo,
        &SFXObj_MomentStrm::s_TypeInfo,
        &SFXObj_Reverb::s_TypeInfo,
        &SFXObj_WorldObject::s_TypeInfo,
        &CARSFX_TruckHorn::s_TypeInfo,
    };
    // This is registration order, not update order. SFXCTL_AccelTrans (3) stands before
    // SFXCTL_Physics (0) here, yet a state updates its controllers by ascending type number.
    // Records with equal numbers, such as SFXCTL_Physics and SFXCTL_TruckPhysics, are told apart
    // by the manager kind in their ids.
    SndBase::TypeInfo *const controllers[] = {
        &SFXCTL_Wayloom::s_TypeInfo,        &SFXCTL_AccelTrans::s_TypeInfo,     &SFXCTL_Engine::s_TypeInfo,
        &SFXCTL_HybridMotor::s_TypeInfo,    &SFXCTL_Physics::s_TypeInfo,        &SFXCTL_TruckPhysics::s_TypeInfo,
        &SFXCTL_Shifting::s_TypeInfo,       &SFXCTL_Wheel::s_TypeInfo,          &SFXCTL_Tunnel::s_TypeInfo,
        &SFXCTL_MasterVol::s_TypeInfo,      &SFXCTL_GameState::s_TypeInfo,      &SFXCTL_3DMomentPos::s_TypeInfo,
        &SFXCTL_Helicopter::s_TypeInfo,     &SFXCTL_3DCarPos::s_TypeInfo,       &SFXCTL_3DRearPos::s_TypeInfo,
        &SFXCTL_3DColPos::s_TypeInfo,       &SFXCTL_3DScrapePos::s_TypeInfo,    &SFXCTL_3DTrafficPos::s_TypeInfo,
        &SFXCTL_3DFountainPos::s_TypeInfo,  &SFXCTL_3DWooshPos::s_TypeInfo,     &SFXCTL_3DRightWheelPos::s_TypeInfo,
        &SFXCTL_3DLeftWheelPos::s_TypeInfo, &SFXCTL_3DRightWindPos::s_TypeInfo, &SFXCTL_3DLeftWindPos::s_TypeInfo,
        &SFXCTL_3DTrailerPos::s_TypeInfo,   &SFXCTL_3DHeliPos::s_TypeInfo,      &SFXCTL_3DVoiceActorPos::s_TypeInfo,
    };
    // Objects go in first and controllers second, each list from top to bottom, so the arrays
    // above can be read as the exact sequence of calls.
    for (SndBase::TypeInfo *record : objects)
        CSTATEMGR_Base::RegisterSFX(record);
    for (SndBase::TypeInfo *record : controllers)
        CSTATEMGR_Base::RegisterSFXCTL(record);
}
