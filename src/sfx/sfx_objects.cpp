#include "sfx/sfx_objects.h"

SndBase::TypeInfo SFXObj_TruckFX::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_TRUCKFX), "SFXObj_TruckFX",
                                                &SFX_Base::s_TypeInfo, &SndCreate<SFXObj_TruckFX>};
SndBase::TypeInfo SFXObj_WorldObject::s_TypeInfo = {SndID::Type(eMM_ENVIRONMENT, eENVIROSFX_WORLDOBJECT),
                                                    "SFXObj_WorldObject", &SFX_Base::s_TypeInfo,
                                                    &SndCreate<SFXObj_WorldObject>};
SndBase::TypeInfo CARSFX_Rain::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_RAIN), "CARSFX_Rain",
                                             &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_Rain>};
SndBase::TypeInfo SFXObj_MomentStrm::s_TypeInfo = {SndID::Type(eMM_MAIN, SFXOBJ_MOMENT_STRMS), "SFXObj_MomentStrm",
                                                   &SFX_Base::s_TypeInfo, &SndCreate<SFXObj_MomentStrm>};
