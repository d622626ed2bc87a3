#include "sfx/sfx_objects.h"

SndBase::TypeInfo SFXObj_TruckFX::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_TRUCKFX), "SFXObj_TruckFX",
                                                &SFX_Base::s_TypeInfo, &SndCreate<SFXObj_TruckFX>};
SndBase::TypeInfo CARSFX_TruckWoosh::s_TypeInfo = {SndID::Type(eMM_TRUCK, eCARSFX_DRIVEBY), "CARSFX_TruckWoosh",
                                                   &CARSFX_TrafficWoosh::s_TypeInfo, &SndCreate<CARSFX_TruckWoosh>};
SndBase::TypeInfo CARSFX_PreColWoosh::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_PRECOLWOOSH),
                                                    "CARSFX_PreColWoosh", &SFX_Base::s_TypeInfo,
                                                    &SndCreate<CARSFX_PreColWoosh>};
SndBase::TypeInfo CARSFX_Skids::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_SKIDS), "CARSFX_Skids",
                                              &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_Skids>};
SndBase::TypeInfo CARSFX_RoadNoise::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_ROADNZ), "CARSFX_RoadNoise",
                                                  &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_RoadNoise>};
SndBase::TypeInfo CARSFX_SparkChatter::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_SPRKCH), "CARSFX_SparkChatter",
                                                     &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_SparkChatter>};
SndBase::TypeInfo CARSFX_WindNoise::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_WINDNZ), "CARSFX_WindNoise",
                                                  &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_WindNoise>};
SndBase::TypeInfo CARSFX_WindWeather::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_WINDWEATHER),
                                                    "CARSFX_WindWeather", &SFX_Base::s_TypeInfo,
                                                    &SndCreate<CARSFX_WindWeather>};
SndBase::TypeInfo CARSFX_BottomOut::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_BOTTOMOUT), "CARSFX_BottomOut",
                                                  &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_BottomOut>};
SndBase::TypeInfo CARSFX_Rain::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_RAIN), "CARSFX_Rain",
                                             &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_Rain>};
SndBase::TypeInfo SFXObj_Ambience::s_TypeInfo = {SndID::Type(eMM_MAIN, SFXOBJ_AMBIENCE), "SFXObj_Ambience",
                                                 &SFX_Base::s_TypeInfo, &SndCreate<SFXObj_Ambience>};
SndBase::TypeInfo SFXObj_Collision::s_TypeInfo = {SndID::Type(eMM_COLLISION, eCOLSFX_COLLISION), "SFXObj_Collision",
                                                  &SFX_Base::s_TypeInfo, &SndCreate<SFXObj_Collision>};
SndBase::TypeInfo SFXObj_Woosh::s_TypeInfo = {SndID::Type(eMM_DRIVEBY, eDRIVEBYSFX_WOOSH), "SFXObj_Woosh",
                                              &SFX_Base::s_TypeInfo, &SndCreate<SFXObj_Woosh>};
SndBase::TypeInfo SFXObj_Speech::s_TypeInfo = {SndID::Type(eMM_MAIN, SFXOBJ_SPEECH), "SFXObj_Speech",
                                               &SFX_Base::s_TypeInfo, &SndCreate<SFXObj_Speech>};
SndBase::TypeInfo SFXObj_FEHUD::s_TypeInfo = {SndID::Type(eMM_MAIN, SFXOBJ_FEHUD), "SFXObj_FEHUD",
                                              &SFX_Base::s_TypeInfo, &SndCreate<SFXObj_FEHUD>};
SndBase::TypeInfo CARSFX_Siren::s_TypeInfo = {SndID::Type(eMM_COPCAR, eCARSFX_SIREN), "CARSFX_Siren",
                                              &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_Siren>};
SndBase::TypeInfo CARSFX_TrafficEngine::s_TypeInfo = {SndID::Type(eMM_TRAFFIC, eTRAFFICSFX_ENGINE),
                                                      "CARSFX_TrafficEngine", &SFX_Base::s_TypeInfo,
                                                      &SndCreate<CARSFX_TrafficEngine>};
SndBase::TypeInfo CARSFX_TrafficHorn::s_TypeInfo = {SndID::Type(eMM_TRAFFIC, eTRAFFICSFX_HORN), "CARSFX_TrafficHorn",
                                                    &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_TrafficHorn>};
SndBase::TypeInfo CARSFX_TrafficWoosh::s_TypeInfo = {SndID::Type(eMM_TRAFFIC, eTRAFFICSFX_WOOSH), "CARSFX_TrafficWoosh",
                                                     &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_TrafficWoosh>};
SndBase::TypeInfo CARSFX_TrafficSkids::s_TypeInfo = {SndID::Type(eMM_TRAFFIC, eTRAFFICSFX_SKIDS), "CARSFX_TrafficSkids",
                                                     &CARSFX_Skids::s_TypeInfo, &SndCreate<CARSFX_TrafficSkids>};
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
