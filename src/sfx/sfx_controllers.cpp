/*
 * Defines the static type records by which sound controllers are identified and created. A record
 * holds an id made from the manager kind and a type number, the class name, a pointer to the
 * parent record and a creation function. RegisterSFX hands records to the state manager base, and
 * SFXCTL::KeepController later compares the number from the id to recognise an attached neighbour.
 * The parent links form a tree that reaches SndBase through SFXCTL. Only the addresses of other
 * records are stored, so the order in which source files are initialised does not matter to the
 * links.
 */
#include "sfx/sfx_controllers.h"

// The common parent has an abstract id and no creation function, so no controller can be made from
// this record.
SndBase::TypeInfo SFXCTL::s_TypeInfo = {SndID::kAbstractType, "SFXCTL", &SndBase::s_TypeInfo, nullptr};
// The numbers also set the update order within a state. This one is 3 and the engine controller 4,
// so transitions are worked out before the engine in the same frame, and engine values read by
// this class date from the frame before.
SndBase::TypeInfo SFXCTL_AccelTrans::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, SFXCTL_ACCELTRANS), "SFXCTL_AccelTrans",
                                                   &SFXCTL::s_TypeInfo, &SndCreate<SFXCTL_AccelTrans>};
SndBase::TypeInfo SFXCTL_Engine::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, SFXCTL_ENGINE), "SFXCTL_Engine",
                                               &SFXCTL::s_TypeInfo, &SndCreate<SFXCTL_Engine>};
// Number 5 puts it after shifting (2), transitions (3) and the engine (4), whose results it mixes
// in the same frame. A lower number would make it read old values.
SndBase::TypeInfo SFXCTL_HybridMotor::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, SFXCTL_HYBRID_MOTOR),
                                                    "SFXCTL_HybridMotor", &SFXCTL::s_TypeInfo,
                                                    &SndCreate<SFXCTL_HybridMotor>};
// Number 0, so physics is updated ahead of the other controllers of its car.
SndBase::TypeInfo SFXCTL_Physics::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, SFXCTL_PHYSICS), "SFXCTL_Physics",
                                                &SFXCTL::s_TypeInfo, &SndCreate<SFXCTL_Physics>};
// The same number 0 as the player's physics, but under the AI racer kind. An object can therefore
// ask for SFXCTL_PHYSICS whichever of these cars it serves, and the parent link marks the class as
// a form of SFXCTL_Physics.
SndBase::TypeInfo SFXCTL_AIPhysics::s_TypeInfo = {SndID::Type(eMM_AIRACECAR, SFXCTL_PHYSICS), "SFXCTL_AIPhysics",
                                                  &SFXCTL_Physics::s_TypeInfo, &SndCreate<SFXCTL_AIPhysics>};
SndBase::TypeInfo SFXCTL_TruckPhysics::s_TypeInfo = {SndID::Type(eMM_TRUCK, SFXCTL_PHYSICS), "SFXCTL_TruckPhysics",
                                                     &SFXCTL_AIPhysics::s_TypeInfo, &SndCreate<SFXCTL_TruckPhysics>};
SndBase::TypeInfo SFXCTL_Shifting::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, SFXCTL_SHIFT), "SFXCTL_Shifting",
                                                 &SFXCTL::s_TypeInfo, &SndCreate<SFXCTL_Shifting>};
SndBase::TypeInfo SFXCTL_Wheel::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, SFXCTL_WHEEL), "SFXCTL_Wheel",
                                              &SFXCTL::s_TypeInfo, &SndCreate<SFXCTL_Wheel>};
SndBase::TypeInfo SFXCTL_Tunnel::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, SFXCTL_TUNNEL), "SFXCTL_Tunnel",
                                               &SFXCTL::s_TypeInfo, &SndCreate<SFXCTL_Tunnel>};
// The main state has its own numbering from 0, so this id differs from that of SFXCTL_Physics,
// also 0, by the manager kind alone. A number without its kind does not identify a class.
SndBase::TypeInfo SFXCTL_MasterVol::s_TypeInfo = {SndID::Type(eMM_MAIN, SFXCTL_MASTER_VOLUME), "SFXCTL_MasterVol",
                                                  &SFXCTL::s_TypeInfo, &SndCreate<SFXCTL_MasterVol>};
SndBase::TypeInfo SFXCTL_GameState::s_TypeInfo = {SndID::Type(eMM_MAIN, SFXCTL_GAME_STATE), "SFXCTL_GameState",
                                                  &SFXCTL::s_TypeInfo, &SndCreate<SFXCTL_GameState>};
// Parent record of the other position controllers, either directly or through SFXCTL_3DCarPos.
SndBase::TypeInfo SFXCTL_3DObjPos::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, SFXCTL_3DOBJPOS), "SFXCTL_3DObjPos",
                                                 &SFXCTL::s_TypeInfo, &SndCreate<SFXCTL_3DObjPos>};
SndBase::TypeInfo SFXCTL_3DMomentPos::s_TypeInfo = {SndID::Type(eMM_MAIN, SFXCTL_3DMOMENTPOS), "SFXCTL_3DMomentPos",
                                                    &SFXCTL_3DObjPos::s_TypeInfo, &SndCreate<SFXCTL_3DMomentPos>};
SndBase::TypeInfo SFXCTL_Helicopter::s_TypeInfo = {SndID::Type(eMM_HELICOPTER, SFXCTL_HELICOPTER), "SFXCTL_Helicopter",
                                                   &SFXCTL::s_TypeInfo, &SndCreate<SFXCTL_Helicopter>};
SndBase::TypeInfo SFXCTL_3DCarPos::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, SFXCTL_3DCARPOS), "SFXCTL_3DCarPos",
                                                 &SFXCTL_3DObjPos::s_TypeInfo, &SndCreate<SFXCTL_3DCarPos>};
// Number 8 follows the car position's 7, so this one runs after the car position has been updated.
SndBase::TypeInfo SFXCTL_3DRearPos::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, SFXCTL_3DREAR), "SFXCTL_3DRearPos",
                                                  &SFXCTL_3DCarPos::s_TypeInfo, &SndCreate<SFXCTL_3DRearPos>};
// Collisions are numbered on their own: this is 0 and the scrape position is 1.
SndBase::TypeInfo SFXCTL_3DColPos::s_TypeInfo = {SndID::Type(eMM_COLLISION, SFXCTL_3DCOLPOS), "SFXCTL_3DColPos",
                                                 &SFXCTL_3DObjPos::s_TypeInfo, &SndCreate<SFXCTL_3DColPos>};
SndBase::TypeInfo SFXCTL_3DScrapePos::s_TypeInfo = {SndID::Type(eMM_COLLISION, SFXCTL_3DSCRAPEPOS),
                                                    "SFXCTL_3DScrapePos", &SFXCTL_3DObjPos::s_TypeInfo,
                                                    &SndCreate<SFXCTL_3DScrapePos>};
// Descends from the car position but carries number 0 of the traffic kind, not 7. KeepController
// checks the number before the class, so a traffic object has to name SFXCTL_3DTRAFFIC_POS;
// SFXCTL_3DCARPOS would not match in spite of the parent link.
SndBase::TypeInfo SFXCTL_3DTrafficPos::s_TypeInfo = {SndID::Type(eMM_TRAFFIC, SFXCTL_3DTRAFFIC_POS),
                                                     "SFXCTL_3DTrafficPos", &SFXCTL_3DCarPos::s_TypeInfo,
                                                     &SndCreate<SFXCTL_3DTrafficPos>};
SndBase::TypeInfo SFXCTL_3DFountainPos::s_TypeInfo = {SndID::Type(eMM_ENVIRONMENT, SFXCTL_3DENVIROOBJPOS),
                                                      "SFXCTL_3DFountainPos", &SFXCTL_3DObjPos::s_TypeInfo,
                                                      &SndCreate<SFXCTL_3DFountainPos>};
SndBase::TypeInfo SFXCTL_3DWooshPos::s_TypeInfo = {SndID::Type(eMM_DRIVEBY, SFXCTL_3DWOOSH_POS), "SFXCTL_3DWooshPos",
                                                   &SFXCTL_3DObjPos::s_TypeInfo, &SndCreate<SFXCTL_3DWooshPos>};
SndBase::TypeInfo SFXCTL_3DRightWheelPos::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, SFXCTL_3DRIGHTWHEEL),
                                                        "SFXCTL_3DRightWheelPos", &SFXCTL_3DObjPos::s_TypeInfo,
                                                        &SndCreate<SFXCTL_3DRightWheelPos>};
SndBase::TypeInfo SFXCTL_3DLeftWheelPos::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, SFXCTL_3DLEFTWHEEL),
                                                       "SFXCTL_3DLeftWheelPos", &SFXCTL_3DObjPos::s_TypeInfo,
                                                       &SndCreate<SFXCTL_3DLeftWheelPos>};
// The wind pair is numbered left 13, right 14, while the wheel pair runs right 11, left 12. Use
// the enum names rather than assume one pattern for both.
SndBase::TypeInfo SFXCTL_3DRightWindPos::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, SFXCTL_3DRIGHTWIND),
                                                       "SFXCTL_3DRightWindPos", &SFXCTL_3DObjPos::s_TypeInfo,
                                                       &SndCreate<SFXCTL_3DRightWindPos>};
SndBase::TypeInfo SFXCTL_3DLeftWindPos::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, SFXCTL_3DLEFTWIND),
                                                      "SFXCTL_3DLeftWindPos", &SFXCTL_3DObjPos::s_TypeInfo,
                                                      &SndCreate<SFXCTL_3DLeftWindPos>};
// Takes its number from the car enum but belongs to the truck kind. 15 is the highest controller
// number in that enum, so it runs after the truck's lower-numbered controllers.
SndBase::TypeInfo SFXCTL_3DTrailerPos::s_TypeInfo = {SndID::Type(eMM_TRUCK, SFXCTL_3DTRAILERPOS), "SFXCTL_3DTrailerPos",
                                                     &SFXCTL_3DCarPos::s_TypeInfo, &SndCreate<SFXCTL_3DTrailerPos>};
// Number 1 in the helicopter kind, so it updates after SFXCTL_Helicopter, which is 0.
SndBase::TypeInfo SFXCTL_3DHeliPos::s_TypeInfo = {SndID::Type(eMM_HELICOPTER, SFXCTL_3DHELIPOS), "SFXCTL_3DHeliPos",
                                                  &SFXCTL_3DObjPos::s_TypeInfo, &SndCreate<SFXCTL_3DHeliPos>};
SndBase::TypeInfo SFXCTL_3DVoiceActorPos::s_TypeInfo = {SndID::Type(eMM_MAIN, SFXCTL_3DACTORPOS),
                                                        "SFXCTL_3DVoiceActorPos", &SFXCTL_3DObjPos::s_TypeInfo,
                                                        &SndCreate<SFXCTL_3DVoiceActorPos>};
