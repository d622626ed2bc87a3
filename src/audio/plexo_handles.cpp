/*
 * Defines the identities of the sound interfaces and the handles through which they are reached.
 * An id joins a name to two 15-bit hashes, one for its system and one for itself, and exists from
 * static initialisation on. ResolveSoundHandles then gives each handle the address of its id. A
 * new interface therefore needs three entries here: an id, a handle and a Set line.
 */
#include "audio/plexo_handles.h"

#include "base/string_hash.h"

namespace Plexo
{
// Keeps the low 15 bits of the name's hash, so the result lies in 0 to 0x7FFF and is not negative
// as an int16_t: a hash of 0x1234ABCD becomes 0x2BCD. Names whose hashes differ only in the higher
// bits get the same value, which a new name has to avoid within its system.
int16_t SoundInterfaceCrc(const char *name)
{
    return static_cast<int16_t>(stringhash32(name) & 0x7FFF);
}

namespace
{
// Computed at start-up, before any bank can publish.
InterfaceId MakeId(const char *name, const char *system)
{
    // The system's hash goes before the interface's own, the reverse of the parameter order. Both
    // have the same type, so swapping them would compile without a warning.
    return InterfaceId{name, SoundInterfaceCrc(system), SoundInterfaceCrc(name)};
}
} // namespace

// The hashes come from function calls at start-up, and C++ sets no order between the initialisers
// of different source files. A static object elsewhere must not count on these ids in its
// constructor.
const InterfaceId FX_NITROUSId = MakeId("FX_NITROUS", "MAIN");
const InterfaceId FX_PURGEId = MakeId("FX_PURGE", "MAIN");
const InterfaceId FX_SHIFTING_01Id = MakeId("FX_SHIFTING_01", "MAIN");
const InterfaceId FX_SPARKCHATTERId = MakeId("FX_SPARKCHATTER", "MAIN");
const InterfaceId FX_SKIDId = MakeId("FX_SKID", "MAIN");
const InterfaceId FX_HydraulicId = MakeId("FX_Hydraulic", "MAIN");
const InterfaceId FX_HelicopterId = MakeId("FX_Helicopter", "MAIN");
const InterfaceId FX_Hydr_BounceId = MakeId("FX_Hydr_Bounce", "MAIN");
// The name's prefix does not decide the system: this FX_ entry belongs to ENVIRO while its
// neighbours belong to MAIN. The second argument has to be chosen for each entry.
const InterfaceId FX_WeatherId = MakeId("FX_Weather", "ENVIRO");
const InterfaceId FX_CameraId = MakeId("FX_Camera", "MAIN");
const InterfaceId FX_UVESId = MakeId("FX_UVES", "MAIN");
const InterfaceId FX_RadarId = MakeId("FX_Radar", "MAIN");
const InterfaceId FX_ScrapeId = MakeId("FX_Scrape", "MAIN");
const InterfaceId CARId = MakeId("CAR", "ENGINE");
const InterfaceId CAR_SWTNId = MakeId("CAR_SWTN", "ENGINE");
const InterfaceId CAR_WHINEId = MakeId("CAR_WHINE", "ENGINE");
const InterfaceId CAR_TRANNYId = MakeId("CAR_TRANNY", "ENGINE");
const InterfaceId CAR_SputterId = MakeId("CAR_Sputter", "ENGINE");
const InterfaceId CAR_SputOutputId = MakeId("CAR_SputOutput", "ENGINE");
const InterfaceId FX_ROADNOISEId = MakeId("FX_ROADNOISE", "MAIN");
const InterfaceId FX_ROADNOISE_TRANSId = MakeId("FX_ROADNOISE_TRANS", "MAIN");
const InterfaceId ENV_STATICId = MakeId("ENV_STATIC", "ENVIRO");
const InterfaceId FX_MAIN_MEMId = MakeId("FX_MAIN_MEM", "MAIN");
const InterfaceId FX_WINDId = MakeId("FX_WIND", "ENVIRO");
const InterfaceId FX_WIND_WeatherId = MakeId("FX_WIND_Weather", "ENVIRO");
const InterfaceId FX_TRAFFICId = MakeId("FX_TRAFFIC", "MAIN");
const InterfaceId FX_TRUCK_FXId = MakeId("FX_TRUCK_FX", "MAIN");
const InterfaceId FX_TURBO_01Id = MakeId("FX_TURBO_01", "TURBO");
const InterfaceId PlayCommonSampleId = MakeId("PlayCommonSample", "FE");
const InterfaceId PlayFrontEndSampleId = MakeId("PlayFrontEndSample", "FE");
const InterfaceId PlayFrontEndSample_RSId = MakeId("PlayFrontEndSample_RS", "FE");
const InterfaceId FEDriveOnId = MakeId("FEDriveOn", "FE");
// Written with literal hashes, system first, instead of going through MakeId. A change to
// SoundInterfaceCrc would alter the other ids and leave this one as it is.
const InterfaceId SIRENId = {"SIREN", 0x4683, 0x0362};
const InterfaceId SIREN_BEDId = MakeId("SIREN_BED", "SIRENS");
const InterfaceId SORQ_StichCollisionId = MakeId("SORQ_StichCollision", "STITCH");
const InterfaceId SORQ_StichWooshId = MakeId("SORQ_StichWoosh", "STITCH");
const InterfaceId SORQ_StichStaticId = MakeId("SORQ_StichStatic", "STITCH");
// Has the same id type as the rest, but its handle below is a FunctionHandle, not a ClassHandle.
const InterfaceId Sputter_MessageId = MakeId("Sputter_Message", "ENGINE");

// Default-constructed here and without an id until ResolveSoundHandles runs.
ClassHandle gFX_NITROUSHandle;
ClassHandle gFX_PURGEHandle;
ClassHandle gFX_SHIFTING_01Handle;
ClassHandle gFX_SPARKCHATTERHandle;
ClassHandle gFX_SKIDHandle;
ClassHandle gFX_HydraulicHandle;
ClassHandle gFX_HelicopterHandle;
ClassHandle gFX_Hydr_BounceHandle;
ClassHandle gFX_WeatherHandle;
ClassHandle gFX_CameraHandle;
ClassHandle gFX_UVESHandle;
ClassHandle gFX_RadarHandle;
ClassHandle gFX_ScrapeHandle;
ClassHandle gCARHandle;
ClassHandle gCAR_SWTNHandle;
ClassHandle gCAR_WHINEHandle;
ClassHandle gCAR_TRANNYHandle;
ClassHandle gCAR_SputterHandle;
ClassHandle gCAR_SputOutputHandle;
ClassHandle gFX_ROADNOISEHandle;
ClassHandle gFX_ROADNOISE_TRANSHandle;
ClassHandle gENV_STATICHandle;
ClassHandle gFX_MAIN_MEMHandle;
ClassHandle gFX_WINDHandle;
ClassHandle gFX_WIND_WeatherHandle;
ClassHandle gFX_TRAFFICHandle;
ClassHandle gFX_TRUCK_FXHandle;
ClassHandle gFX_TURBO_01Handle;
ClassHandle gPlayCommonSampleHandle;
ClassHandle gPlayFrontEndSampleHandle;
ClassHandle gPlayFrontEndSample_RSHandle;
ClassHandle gFEDriveOnHandle;
ClassHandle gSIRENHandle;
ClassHandle gSIREN_BEDHandle;
ClassHandle gSORQ_StichCollisionHandle;
ClassHandle gSORQ_StichWooshHandle;
ClassHandle gSORQ_StichStaticHandle;
FunctionHandle gSputter_MessageHandle;

// Passes addresses of namespace-scope ids, which last for the whole run, so a handle may keep the
// pointer. All ids share one type, so the compiler does not notice a handle paired with the wrong
// one; the names on each line must match.
void ResolveSoundHandles()
{
    gFX_NITROUSHandle.Set(&FX_NITROUSId);
    gFX_PURGEHandle.Set(&FX_PURGEId);
    gFX_SHIFTING_01Handle.Set(&FX_SHIFTING_01Id);
    gFX_SPARKCHATTERHandle.Set(&FX_SPARKCHATTERId);
    gFX_SKIDHandle.Set(&FX_SKIDId);
    gFX_HydraulicHandle.Set(&FX_HydraulicId);
    gFX_HelicopterHandle.Set(&FX_HelicopterId);
    gFX_Hydr_BounceHandle.Set(&FX_Hydr_BounceId);
    gFX_WeatherHandle.Set(&FX_WeatherId);
    gFX_CameraHandle.Set(&FX_CameraId);
    gFX_UVESHandle.Set(&FX_UVESId);
    gFX_RadarHandle.Set(&FX_RadarId);
    gFX_ScrapeHandle.Set(&FX_ScrapeId);
    // The one function handle is set among the class handles, away from its place in the
    // declarations above; check by name, not by position, that a handle has its line.
    gSputter_MessageHandle.Set(&Sputter_MessageId);
    gCARHandle.Set(&CARId);
    gCAR_SWTNHandle.Set(&CAR_SWTNId);
    gCAR_WHINEHandle.Set(&CAR_WHINEId);
    gCAR_TRANNYHandle.Set(&CAR_TRANNYId);
    gCAR_SputterHandle.Set(&CAR_SputterId);
    gCAR_SputOutputHandle.Set(&CAR_SputOutputId);
    gFX_ROADNOISEHandle.Set(&FX_ROADNOISEId);
    gFX_ROADNOISE_TRANSHandle.Set(&FX_ROADNOISE_TRANSId);
    gENV_STATICHandle.Set(&ENV_STATICId);
    gFX_MAIN_MEMHandle.Set(&FX_MAIN_MEMId);
    gFX_WINDHandle.Set(&FX_WINDId);
    gFX_WIND_WeatherHandle.Set(&FX_WIND_WeatherId);
    gFX_TRAFFICHandle.Set(&FX_TRAFFICId);
    gFX_TRUCK_FXHandle.Set(&FX_TRUCK_FXId);
    gFX_TURBO_01Handle.Set(&FX_TURBO_01Id);
    gPlayCommonSampleHandle.Set(&PlayCommonSampleId);
    gPlayFrontEndSampleHandle.Set(&PlayFrontEndSampleId);
    gPlayFrontEndSample_RSHandle.Set(&PlayFrontEndSample_RSId);
    gFEDriveOnHandle.Set(&FEDriveOnId);
    gSIRENHandle.Set(&SIRENId);
    gSIREN_BEDHandle.Set(&SIREN_BEDId);
    gSORQ_StichCollisionHandle.Set(&SORQ_StichCollisionId);
    gSORQ_StichWooshHandle.Set(&SORQ_StichWooshId);
    // A handle left out of this list still compiles and simply stays as it was constructed.
    gSORQ_StichStaticHandle.Set(&SORQ_StichStaticId);
}
} // namespace Plexo
