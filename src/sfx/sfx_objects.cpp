#include "sfx/sfx_objects.h"

SndBase::TypeInfo SFXObj_TruckFX::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_TRUCKFX), "SFXObj_TruckFX",
                                                &SFX_Base::s_TypeInfo, &SndCreate<SFXObj_TruckFX>};
SndBase::TypeInfo CARSFX_Rain::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_RAIN), "CARSFX_Rain",
                                             &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_Rain>};
SndBase::TypeInfo CARSFX_Siren::s_TypeInfo = {SndID::Type(eMM_COPCAR, eCARSFX_SIREN), "CARSFX_Siren",
                                              &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_Siren>};
SndBase::TypeInfo CARSFX_TrafficEngine::s_TypeInfo = {SndID::Type(eMM_TRAFFIC, eTRAFFICSFX_ENGINE),
                                                      "CARSFX_TrafficEngine", &SFX_Base::s_TypeInfo,
                                                      &SndCreate<CARSFX_TrafficEngine>};
SndBase::TypeInfo CARSFX_TrafficHorn::s_TypeInfo = {SndID::Type(eMM_TRAFFIC, eTRAFFICSFX_HORN), "CARSFX_TrafficHorn",
                                                    &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_TrafficHorn>};
SndBase::TypeInfo SFXObj_Helicopter::s_TypeInfo = {SndID::Type(eMM_HELICOPTER, eHELISFX_HELICOPTER),
                                                   "SFXObj_Helicopter", &SFX_Base::s_TypeInfo,
                                                   &SndCreate<SFXObj_Helicopter>};
SndBase::TypeInfo SFXObj_MomentStrm::s_TypeInfo = {SndID::Type(eMM_MAIN, SFXOBJ_MOMENT_STRMS), "SFXObj_MomentStrm",
                                                   &SFX_Base::s_TypeInfo, &SndCreate<SFXObj_MomentStrm>};
SndBase::TypeInfo SFXObj_WorldObject::s_TypeInfo = {SndID::Type(eMM_ENVIRONMENT, eENVIROSFX_WORLDOBJECT),
                                                    "SFXObj_WorldObject", &SFX_Base::s_TypeInfo,
                                                    &SndCreate<SFXObj_WorldObject>};
SndBase::TypeInfo CARSFX_TruckHorn::s_TypeInfo = {SndID::Type(eMM_TRUCK, eCARSFX_HORN), "CARSFX_TruckHorn",
                                                  &CARSFX_TrafficHorn::s_TypeInfo, &SndCreate<CARSFX_TruckHorn>};
