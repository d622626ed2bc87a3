#pragma once
// The registry handles of the game's sound classes and the one sound function, with the interface
// ids they resolve by. The ids' check values are those the sound banks are authored with: the
// event system's value and the interface's own, each a 15-bit hash of the name (SIREN's fixed).
#include "sound/plexo.h"

namespace Plexo
{
extern const InterfaceId FX_NITROUSId;
extern const InterfaceId FX_PURGEId;
extern const InterfaceId FX_SHIFTING_01Id;
extern const InterfaceId FX_SPARKCHATTERId;
extern const InterfaceId FX_SKIDId;
extern const InterfaceId FX_HydraulicId;
extern const InterfaceId FX_HelicopterId;
extern const InterfaceId FX_Hydr_BounceId;
extern const InterfaceId FX_WeatherId;
extern const InterfaceId FX_CameraId;
extern const InterfaceId FX_UVESId;
extern const InterfaceId FX_RadarId;
extern const InterfaceId FX_ScrapeId;
extern const InterfaceId CARId;
extern const InterfaceId CAR_SWTNId;
extern const InterfaceId CAR_WHINEId;
extern const InterfaceId CAR_TRANNYId;
extern const InterfaceId CAR_SputterId;
extern const InterfaceId CAR_SputOutputId;
extern const InterfaceId FX_ROADNOISEId;
extern const InterfaceId FX_ROADNOISE_TRANSId;
extern const InterfaceId ENV_STATICId;
extern const InterfaceId FX_MAIN_MEMId;
extern const InterfaceId FX_WINDId;
extern const InterfaceId FX_WIND_WeatherId;
extern const InterfaceId FX_TRAFFICId;
extern const InterfaceId FX_TRUCK_FXId;
extern const InterfaceId FX_TURBO_01Id;
extern const InterfaceId PlayCommonSampleId;
extern const InterfaceId PlayFrontEndSampleId;
extern const InterfaceId PlayFrontEndSample_RSId;
extern const InterfaceId FEDriveOnId;
extern const InterfaceId SIRENId;
extern const InterfaceId SIREN_BEDId;
extern const InterfaceId SORQ_StichCollisionId;
extern const InterfaceId SORQ_StichWooshId;
extern const InterfaceId SORQ_StichStaticId;
extern const InterfaceId Sputter_MessageId;

extern ClassHandle gFX_NITROUSHandle;
extern ClassHandle gFX_PURGEHandle;
extern ClassHandle gFX_SHIFTING_01Handle;
extern ClassHandle gFX_SPARKCHATTERHandle;
extern ClassHandle gFX_SKIDHandle;
extern ClassHandle gFX_HydraulicHandle;
extern ClassHandle gFX_HelicopterHandle;
extern ClassHandle gFX_Hydr_BounceHandle;
extern ClassHandle gFX_WeatherHandle;
extern ClassHandle gFX_CameraHandle;
extern ClassHandle gFX_UVESHandle;
extern ClassHandle gFX_RadarHandle;
extern ClassHandle gFX_ScrapeHandle;
extern ClassHandle gCARHandle;
extern ClassHandle gCAR_SWTNHandle;
extern ClassHandle gCAR_WHINEHandle;
extern ClassHandle gCAR_TRANNYHandle;
extern ClassHandle gCAR_SputterHandle;
extern ClassHandle gCAR_SputOutputHandle;
extern ClassHandle gFX_ROADNOISEHandle;
extern ClassHandle gFX_ROADNOISE_TRANSHandle;
extern ClassHandle gENV_STATICHandle;
extern ClassHandle gFX_MAIN_MEMHandle;
extern ClassHandle gFX_WINDHandle;
extern ClassHandle gFX_WIND_WeatherHandle;
extern ClassHandle gFX_TRAFFICHandle;
extern ClassHandle gFX_TRUCK_FXHandle;
extern ClassHandle gFX_TURBO_01Handle;
extern ClassHandle gPlayCommonSampleHandle;
extern ClassHandle gPlayFrontEndSampleHandle;
extern ClassHandle gPlayFrontEndSample_RSHandle;
extern ClassHandle gFEDriveOnHandle;
extern ClassHandle gSIRENHandle;
extern ClassHandle gSIREN_BEDHandle;
extern ClassHandle gSORQ_StichCollisionHandle;
extern ClassHandle gSORQ_StichWooshHandle;
extern ClassHandle gSORQ_StichStaticHandle;
extern FunctionHandle gSputter_MessageHandle;

// The 15-bit check value of an interface or event-system name, as the banks are authored.
int16_t SoundInterfaceCrc(const char *name);
// Binds every handle above in the bank loader's order; unpublished ones stay unbound.
void ResolveSoundHandles();
} // namespace Plexo
