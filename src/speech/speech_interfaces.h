/*
 * Describes the speech calls to the rest of the game: what a payload looks like in memory, and
 * which id and handle go with it. A caller fills the payload struct of an interface and passes it
 * as an untyped pointer, with the matching handle and id, to CallSpeechFunction, so the layouts
 * here are the contract with the function behind the handle. One macro list drives the
 * declarations, the definitions and the resolution table, which keeps the three in step.
 * SetSpeechHandles binds the handles in list order; CallSpeechFunction can also bind one later,
 * after a failed call.
 */
#pragma once
// The speech events as the PLEXO registry publishes them: one function per event, called with a
// small payload struct. For each of the 139 speech interfaces an interface id (NameId) and a
// function handle (gNameHandle), listed in SPEECH_INTERFACES in the order the speech manager
// resolves them; the payload struct NameStruct of each interface the game schedules; the speaker
// ids and the enumerations of the speech event database. Handles are resolved on the main thread.
#include "sound/plexo.h"

#include <cstdint>

// Who speaks a line (the speaker_id of a payload).
enum SpeakerID : int32_t
{
    // Speaker ids are plain consecutive numbers, unlike the Type_ enumerations below, whose listed
    // values are single bits. Payloads hold them as int32_t, and the unscoped enum converts to
    // that without a cast. 0 is no listed speaker, so a zero-filled payload names nobody.
    Dispatch = 1,
    Heli = 2,
    Primary1 = 3,
    Primary2 = 4,
    Primary3 = 5,
    Secondary1 = 6,
    Secondary2 = 7,
    Secondary3 = 8,
    // The enum is unscoped, so short names such as Cross and Heli are taken in the global
    // namespace of every file that includes this header.
    Cross = 9,
};

// The enumerations of the speech event database, 32 bits each; their values come with the
// database and only those the game names are listed.

enum Type_address_group_type : int32_t
{
    // The order differs from Type_location_region, where coastal is 2 and city is 8, so a value of
    // one must not be cast to the other: city is 2 here, which reads as coastal there.
    Type_address_group_type_college_town = 1,
    Type_address_group_type_city = 2,
    Type_address_group_type_coastal = 4,
    Type_address_group_type_alpine = 8,
    Type_address_group_type_generic = 16,
};

// The bits are 1, 2 and 4 here, while Type_disp_backup_type names its one value as 32. The payload
// fields backup_type and disp_backup_type have separate types, and a number from one has no named
// meaning in the other.
enum Type_backup_type : int32_t
{
    Type_backup_type_all_available_units = 1,
    Type_backup_type_Air_support = 2,
    Type_backup_type_Rhino_Unit = 4,
};

// The bits do not rank the reasons by intensity: low is 1, high is 16, and the three specific
// causes lie between them. Comparing two values with < therefore says nothing about severity.
enum Type_bailout_type : int32_t
{
    Type_bailout_type_Generic_low_intensity = 1,
    Type_bailout_type_Heavy_traffic = 2,
    Type_bailout_type_Road_conditions = 4,
    Type_bailout_type_Damage_Sustained = 8,
    Type_bailout_type_Generic_high_intensity = 16,
};

// Thirteen colours fill bits 0 to 12, from Red = 1 << 0 to Beige = 1 << 12 = 4096. A zero-based
// colour index n is stored as 1 << n, so index 3 becomes 8, which is Blue.
enum Type_car_color : int32_t
{
    Type_car_color_Red = 1,
    Type_car_color_Black = 2,
    Type_car_color_White = 4,
    Type_car_color_Blue = 8,
    Type_car_color_Green = 16,
    Type_car_color_Orange = 32,
    Type_car_color_Silver = 64,
    Type_car_color_Gold = 128,
    Type_car_color_Purple = 256,
    Type_car_color_Brown = 512,
    Type_car_color_Yellow = 1024,
    Type_car_color_Pink = 2048,
    Type_car_color_Beige = 4096,
};

enum Type_car_type : int32_t
{
    // This is 1 << 23, the one car type with a name here. Other values reach a car_type field
    // through a cast, which is well defined because the enum fixes its underlying type as int32_t.
    Type_car_type_Exotic = 0x800000,
};

// Bucket NN is 1 << NN, because situational_call takes bit 0: bucket_05 is 1 << 5 = 32, and
// bucket_16 is 1 << 16 = 0x10000, which no longer fits in 16 bits.
enum Type_cell_call_bucket : int32_t
{
    Type_cell_call_bucket_situational_call = 1,
    Type_cell_call_bucket_bucket_01 = 2,
    Type_cell_call_bucket_bucket_02 = 4,
    Type_cell_call_bucket_bucket_03 = 8,
    Type_cell_call_bucket_bucket_04 = 16,
    Type_cell_call_bucket_bucket_05 = 32,
    Type_cell_call_bucket_bucket_06 = 64,
    Type_cell_call_bucket_bucket_07 = 128,
    Type_cell_call_bucket_bucket_08 = 256,
    Type_cell_call_bucket_bucket_09 = 512,
    Type_cell_call_bucket_bucket_10 = 1024,
    Type_cell_call_bucket_bucket_11 = 2048,
    Type_cell_call_bucket_bucket_12 = 4096,
    Type_cell_call_bucket_bucket_13 = 8192,
    Type_cell_call_bucket_bucket_14 = 16384,
    Type_cell_call_bucket_bucket_15 = 32768,
    Type_cell_call_bucket_bucket_16 = 0x10000,
};

// Call NN is 1 << (NN - 1), one bit lower than the bucket of the same number: call_05 is 16 where
// bucket_05 is 32. Using one shift for both would pick the neighbouring call.
enum Type_cell_call_number : int32_t
{
    Type_cell_call_number_call_01 = 1,
    Type_cell_call_number_call_02 = 2,
    Type_cell_call_number_call_03 = 4,
    Type_cell_call_number_call_04 = 8,
    Type_cell_call_number_call_05 = 16,
    Type_cell_call_number_call_06 = 32,
    Type_cell_call_number_call_07 = 64,
    Type_cell_call_number_call_08 = 128,
    Type_cell_call_number_call_09 = 256,
};

enum Type_code : int32_t
{
    // The value is 2, so it cannot be set by casting a bool: true would store 1, which has no name
    // here.
    Type_code_dont_use_10_code = 2,
};

enum Type_direction : int32_t
{
    // Opposite headings sit in neighbouring bits, so the values do not run clockwise. A compass
    // index needs a mapping and not a shift: with north as 0 and east as 1, shifting would turn
    // east into 2, which is Southbound.
    Type_direction_Northbound = 1,
    Type_direction_Southbound = 2,
    Type_direction_Eastbound = 4,
    Type_direction_Westbound = 8,
};

// The values are codes and not seconds: 1min30sec is 8. 2min and 2min_ are two different values,
// 16 and 32, told apart in the source only by the trailing underscore.
enum Type_disp_backup_eta : int32_t
{
    Type_disp_backup_eta_15sec = 1,
    Type_disp_backup_eta_30sec = 2,
    Type_disp_backup_eta_1min = 4,
    Type_disp_backup_eta_1min30sec = 8,
    Type_disp_backup_eta_2min = 16,
    Type_disp_backup_eta_2min_ = 32,
};

enum Type_disp_backup_type : int32_t
{
    Type_disp_backup_type_Generic_ground_units = 32,
};

enum Type_encounter : int32_t
{
    // The coding equals that of Type_first_subsequent, 1 for the first and 2 for later ones, but
    // the types are distinct, so passing one where the other is expected does not compile without
    // a cast.
    Type_encounter_first_encounter = 1,
    Type_encounter_subsequent_encounter = 2,
};

// A gas station has three codes in this header: 4 here as a fire, 1 in Type_offroad_moment_id and
// 32 in Type_world_object_type. The type of the payload field decides which one applies.
enum Type_ev_type : int32_t
{
    Type_ev_type_heli_down = 1,
    Type_ev_type_multiple_units_down = 2,
    Type_ev_type_gas_station_fire = 4,
};

enum Type_first_subsequent : int32_t
{
    Type_first_subsequent_first = 1,
    Type_first_subsequent_subsequent = 2,
};

// Level n is 1 << (n - 1), so level 3 is 4 and level 5 is 16. Casting the level number itself goes
// wrong from 3 on: 3 sets the bits of levels 1 and 2 together, and 4 means level 3.
enum Type_heat_level : int32_t
{
    Type_heat_level_1 = 1,
    Type_heat_level_2 = 2,
    Type_heat_level_3 = 4,
    Type_heat_level_4 = 8,
    Type_heat_level_5 = 16,
};

// The value 2 has no name here. damage_sustained is 8 as in Type_bailout_type, but 1 and 4 stand
// for other causes there, so a reason is carried over by name and not by number.
enum Type_heli_bailout_type : int32_t
{
    Type_heli_bailout_type_flight_conditions = 1,
    Type_heli_bailout_type_fuel_low = 4,
    Type_heli_bailout_type_damage_sustained = 8,
};

enum Type_heli_hazard_alert_type : int32_t
{
    Type_heli_hazard_alert_type_approaching_tunnel = 1,
};

// The values 2 and 4 have no name here, so Generic is 8 and cannot be reached by counting up from
// In_tunnel.
enum Type_heli_lost_visual : int32_t
{
    Type_heli_lost_visual_In_tunnel = 1,
    Type_heli_lost_visual_Generic = 8,
};

// What the helicopter announces it is about to do.
enum Type_heli_self_strategy_type : int32_t
{
    // These enumerators carry no Type_ prefix, and an unscoped enum puts them in the global
    // namespace. Another enumerator or variable called ram or smokescreen at that level would not
    // compile beside this header.
    offset_folloe = 1,
    heli_roadblock = 2,
    ram = 4,
    smokescreen = 8,
    rolling_spikes = 16,
};

enum Type_intensity : int32_t
{
    // Normal is 1 and not 0, so a zero-filled intensity field is neither Normal nor High and has
    // to be set explicitly.
    Type_intensity_Normal = 1,
    Type_intensity_High = 2,
};

enum Type_jurisdiction : int32_t
{
    Type_jurisdiction_state = 1,
    Type_jurisdiction_federal = 2,
};

// There is no enumerator, yet the fixed underlying type lets the enum hold any int32_t value.
// Values come in through static_cast, and the distinct type keeps a location from being assigned
// to a region field by mistake.
enum Type_location : int32_t
{
};

// The coast takes two bits, 2 and 4, which pushes city to 8. In Type_speaker_battalion Coastal is
// also 2, but City is 4, which here means coastal_extra.
enum Type_location_region : int32_t
{
    Type_location_region_college_town = 1,
    Type_location_region_coastal = 2,
    Type_location_region_coastal_extra = 4,
    Type_location_region_city = 8,
};

// Setup_VehicleReportStruct is the one payload that has a field of this type, and it is also the
// one with a speed, so the two values are filled in together.
enum Type_measurement : int32_t
{
    Type_measurement_generic = 1,
    Type_measurement_imperial_only = 2,
    Type_measurement_metric_only = 4,
};

// The count is reduced to two cases: 1 suspect gives 1, and 2 or more give 2. The raw count must
// not be stored, since 3 would set both bits.
enum Type_num_suspects : int32_t
{
    Type_num_suspects_one_suspect = 1,
    Type_num_suspects_multiple_suspects = 2,
};

// Units are reduced in the same way as suspects: four units in pursuit are still 2, while storing
// 4 would set a bit that has no name here.
enum Type_num_units : int32_t
{
    Type_num_units_one_unit_in_pursuit = 1,
    Type_num_units_multiple_units_in_pursuit = 2,
};

enum Type_offroad_moment_id : int32_t
{
    Type_offroad_moment_id_gas_station = 1,
};

// Behind comes first, so 1 is Behind and 2 is Ahead. A zero-based index that starts at the front
// needs a mapping and not a shift.
enum Type_position : int32_t
{
    Type_position_Behind = 1,
    Type_position_Ahead = 2,
    Type_position_Left_Side = 4,
    Type_position_Right_Side = 8,
};

// Three payloads carry this type, but not at one place: it is at offset 4 in
// Setup_AttmptVehStpStruct and AnytimeEvents_Disp911ReportStruct, and at offset 8 in
// AnytimeEvents_DispPursuitEscalationStruct.
enum Type_pursuit_type : int32_t
{
    Type_pursuit_type_Generic_Speeder = 1,
    Type_pursuit_type_Possible_Wanted = 2,
    Type_pursuit_type_Hit_and_Run = 4,
    Type_pursuit_type_Reckless = 8,
    Type_pursuit_type_Unit_Rammed = 16,
};

// Coastal is 2, as in Type_location_region but unlike Type_address_group_type, where it is 4.
enum Type_region : int32_t
{
    Type_region_Coastal = 2,
};

// The numbers agree with the first two of Type_roadblock_type, roadblock 1 and spikes 2, but there
// is no counterpart to its 4 for multiple roadblocks. A roadblock type has to be reduced to one of
// these two before it can serve as an engage type.
enum Type_roadblock_engage_type : int32_t
{
    Type_roadblock_engage_type_roadblock = 1,
    Type_roadblock_engage_type_spikes = 2,
};

enum Type_roadblock_type : int32_t
{
    Type_roadblock_type_Roadblock_Generic_ = 1,
    Type_roadblock_type_Spikes = 2,
    Type_roadblock_type_Multiple_Roadblocks_disp_only_ = 4,
};

// Pit is 1 here and in Type_self_strategy_type, but the other shared names differ:
// Rolling_Roadblock is 4 here and 32 there, and Herding is 8 here and 16 there.
enum Type_rolling_strategy_type : int32_t
{
    Type_rolling_strategy_type_Pit = 1,
    Type_rolling_strategy_type_Box = 2,
    Type_rolling_strategy_type_Rolling_Roadblock = 4,
    Type_rolling_strategy_type_Herding = 8,
};

// Like Type_self_other and Type_yes_no, this is a two-way choice coded as 1 and 2. A bool must be
// mapped with a conditional: cast directly, true gives 1, but false gives 0, which none of the
// three names.
enum Type_same_new : int32_t
{
    Type_same_new_same = 1,
    Type_same_new_new = 2,
};

enum Type_self_other : int32_t
{
    Type_self_other_self = 1,
    Type_self_other_other = 2,
};

enum Type_self_strategy_type : int32_t
{
    Type_self_strategy_type_Pit = 1,
    Type_self_strategy_type_Self_Pit = 2,
    Type_self_strategy_type_Side_Ram = 4,
    Type_self_strategy_type_Ram = 8,
    Type_self_strategy_type_Herding = 16,
    Type_self_strategy_type_Rolling_Roadblock = 32,
};

// Coastal, City and Alpine are 2, 4 and 8 here, against 4, 2 and 8 in Type_address_group_type, so
// only Alpine would survive a cast between the two.
enum Type_speaker_battalion : int32_t
{
    Type_speaker_battalion_Rosewood = 1,
    Type_speaker_battalion_Coastal = 2,
    Type_speaker_battalion_City = 4,
    Type_speaker_battalion_Alpine = 8,
    Type_speaker_battalion_Super_Pursuit = 16,
    Type_speaker_battalion_Rhino_Units = 32,
    Type_speaker_battalion_Air_Support = 64,
};

// Call sign NN is 1 << (NN - 1): 05 is 1 << 4 = 16, 10 is 1 << 9 = 512 and 20 is 1 << 19 =
// 0x80000. The sign number itself is not a valid code: 5 would set the bit of CallSign01 together
// with one that has no name here.
enum Type_speaker_call_sign_id : int32_t
{
    Type_speaker_call_sign_id_CallSign01 = 1,
    Type_speaker_call_sign_id_CallSign05 = 16,
    Type_speaker_call_sign_id_CallSign06 = 32,
    Type_speaker_call_sign_id_CallSign10 = 512,
    Type_speaker_call_sign_id_CallSign20 = 0x80000,
};

// Bit 0 means merely over the limit; from bit 1 on, bit n stands for 80 + 20 * n, so 16 = 1 << 4
// is 160 and 2048 = 1 << 11 is 300. The highest threshold that a speed exceeds gives its code: 175
// lies above 160 but not above 180, so it becomes 16.
enum Type_speed : int32_t
{
    Type_speed_over_speed_limit = 1,
    Type_speed_speeds_in_excess_of_100 = 2,
    Type_speed_speeds_in_excess_of_120 = 4,
    Type_speed_speeds_in_excess_of_140 = 8,
    Type_speed_speeds_in_excess_of_160 = 16,
    Type_speed_speeds_in_excess_of_180 = 32,
    Type_speed_speeds_in_excess_of_200 = 64,
    Type_speed_speeds_in_excess_of_220 = 128,
    Type_speed_speeds_in_excess_of_240 = 256,
    Type_speed_speeds_in_excess_of_260 = 512,
    Type_speed_speeds_in_excess_of_280 = 1024,
    Type_speed_speeds_in_excess_of_300 = 2048,
};

// The one payload that uses this type is ExtraCops_RBPositionStruct, where it is the only field.
enum Type_spikebelt_position : int32_t
{
    Type_spikebelt_position_left = 1,
    Type_spikebelt_position_center = 2,
    Type_spikebelt_position_right = 4,
};

// Empty like Type_location, so values arrive through a cast. Being a type apart from
// Type_speaker_battalion, it makes the compiler refuse a speaker's battalion in a subject field
// unless the caller casts it.
enum Type_subject_battalion : int32_t
{
};

// The same separation applies to call signs: a Type_speaker_call_sign_id does not convert to this
// type implicitly.
enum Type_subject_call_sign_id : int32_t
{
};

// Only the two cases are coded. The X of the second name is not passed on, since
// Setup_ReInitPursuitStruct has no field for a duration.
enum Type_time_since_lost : int32_t
{
    Type_time_since_lost_lost_recently = 1,
    Type_time_since_lost_lost_for_X_time = 2,
};

enum Type_world_object_type : int32_t
{
    Type_world_object_type_generic = 1,
    Type_world_object_type_low_heat_collision = 2,
    Type_world_object_type_semi = 4,
    Type_world_object_type_train = 8,
    Type_world_object_type_guardrail = 16,
    Type_world_object_type_gas_station = 32,
    Type_world_object_type_spike_belt = 64,
};

enum Type_yes_no : int32_t
{
    // No is 2, which counts as true in a condition, so a field of this type is compared with the
    // enumerators and not tested as a flag.
    Type_yes_no_Yes = 1,
    Type_yes_no_No = 2,
};

// The speech interfaces in resolution order: X(name, interfaceCrc) for those the game schedules
// (each has a payload struct nameStruct), N(name, interfaceCrc) for those it never schedules. An
// interfaceCrc of 0 stands for the 15-bit name hash the authoring tool gives by default.
// clang-format off
#define SPEECH_INTERFACES(X, N) \
    X(Acknowledge, 0x2E86) \
    X(Setup_Spotter, 0x17C9) \
    X(Setup_SpotterWanted, 0x47C7) \
    X(Setup_SpotterReply, 0) \
    X(Setup_AttmptVehStp, 0) \
    X(Setup_DispGoAhead, 0) \
    X(Setup_PrimaryEngage, 0) \
    X(Setup_InitPursuit, 0) \
    X(Setup_SuspectConfirmed, 0) \
    X(Setup_ReInitPursuit, 0) \
    X(Setup_VehicleReport, 0) \
    N(Setup_VehicleReportTag, 0) \
    X(Setup_DispVehDescrip, 0) \
    N(Setup_DispVehDescripVinyls, 0) \
    X(Setup_DispNoVehDescrip, 0) \
    N(Setup_DispCustPaint, 0) \
    X(Setup_MoreDetails, 0) \
    X(Setup_LocationReport, 0) \
    X(Setup_BullhornPrefix, 0) \
    X(Setup_Bullhorn, 0) \
    X(Setup_SelfStrategy, 0) \
    X(Setup_InitialCallForBU, 0) \
    X(Setup_InitialCallForBU_MS, 0) \
    X(Backup_CallForBU, 0) \
    X(Backup_UnitBUReply, 0) \
    X(Backup_DispBackupReply, 0) \
    X(Backup_CallForSwarming, 0) \
    X(Backup_DispBUETA, 0) \
    N(Backup_DispHeliBUETA, 0) \
    X(Backup_BUReminder, 0) \
    X(Backup_NegativeBUReply, 0) \
    X(Backup_DispBackupUpdate, 0) \
    X(Backup_BUArrives, 0) \
    X(StaticRoadblock_CallForRB, 0) \
    X(StaticRoadblock_RBReminder, 0) \
    X(StaticRoadblock_NegativeRBReply, 0) \
    X(StaticRoadblock_DispRBReply, 0) \
    X(StaticRoadblock_DispRBUpdate, 0) \
    X(StaticRoadblock_PursuitApproaching, 0) \
    X(StaticRoadblock_RBApproach, 0) \
    X(StaticRoadblock_RBEngage, 0) \
    X(StaticRoadblock_RBAverted, 0) \
    X(StaticRoadblock_CallForRB_sub, 0) \
    X(StaticRoadblock_DispSubRB, 0) \
    N(Projectile_CallForSafety, 0) \
    N(Projectile_ProjectileLaunch, 0) \
    N(Projectile_ProjectileHit, 0) \
    N(Projectile_ProjectileMiss, 0) \
    X(RollingStrategy_InitStrategy, 0) \
    X(RollingStrategy_CallToPosition, 0) \
    X(RollingStrategy_CallToPositionRem, 0) \
    X(RollingStrategy_StrategyExecute, 0) \
    X(Outcome_AnticipateFail, 0) \
    X(Outcome_AnticipateSuccess, 0) \
    X(Outcome_OutcomeFail, 0) \
    X(Outcome_StrategyReset, 0) \
    X(Arrest_BullhornArrest, 0) \
    X(Arrest_Arrest, 0) \
    X(Arrest_DispArrestReply, 0) \
    X(AnytimeEvents_CollisionWorld, 0) \
    X(AnytimeEvents_CollWorld_Civi, 0) \
    X(AnytimeEvents_CollWorld_Spin, 0x6378) \
    X(AnytimeEvents_CollWorld_Air, 0) \
    X(AnytimeEvents_CollWorld_Flip, 0) \
    X(AnytimeEvents_DispPursuitUpdate, 0) \
    X(AnytimeEvents_PursuitUpdateRep, 0) \
    X(AnytimeEvents_Disp911Report, 0) \
    N(AnytimeEvents_Disp911CsPnt, 0) \
    N(AnytimeEvents_Disp911NoDescrip, 0) \
    X(AnytimeEvents_Unit911Reply, 0) \
    X(AnytimeEvents_SuspectUTurn, 0) \
    X(AnytimeEvents_SuspectOutrun, 0) \
    X(AnytimeEvents_LostVisual, 0) \
    X(AnytimeEvents_RegainVisual, 0) \
    X(AnytimeEvents_LostSuspect, 0) \
    X(AnytimeEvents_DispBreakAway, 0) \
    X(AnytimeEvents_DispTimeExpired, 0) \
    X(AnytimeEvents_DispPursuitEscalation, 0) \
    X(AnytimeEvents_DispPursEscGen, 0) \
    X(AnytimeEvents_UnitDisabled, 0) \
    X(AnytimeEvents_CallForEV, 0) \
    N(AnytimeEvents_DispEVReply, 0) \
    X(AnytimeEvents_IntentToRam, 0) \
    X(AnytimeEvents_Bailout, 0) \
    X(AnytimeEvents_BailoutDeny, 0) \
    X(AnytimeEvents_FocusChange, 0) \
    X(AnytimeEvents_SuspectBehaviour, 0) \
    X(AnytimeEvents_DriverHistory, 0) \
    X(AnytimeEvents_OffroadMoment, 0) \
    X(AnytimeEvents_Spotted, 0) \
    X(AnytimeEvents_SuspectBrake, 0) \
    X(AnytimeEvents_WeatherReport, 0) \
    X(AnytimeEvents_HeatJump, 0) \
    X(AnytimeEvents_DirectionHigh, 0) \
    X(AnytimeEvents_DispJurisShift, 0) \
    X(HeliSpecific_HeliSelfStrategy, 0) \
    X(HeliSpecific_HeliLostVisual, 0) \
    X(HeliSpecific_HeliIntentToBail, 0) \
    X(HeliSpecific_HeliBailout, 0) \
    X(HeliSpecific_HeliSwarming, 0) \
    X(HeliSpecific_HeliSpotter, 0) \
    X(HeliSpecific_HeliHazardAlert, 0) \
    X(HeliSpecific_HeliQuadrent, 0) \
    X(HeliSpecific_HeliQuadrentMoving, 0) \
    X(HeliSpecific_HeliBullhornArrest, 0) \
    N(Demo_Events_Demo_Setup, 0) \
    X(Interrupts_Interrupt, 0) \
    X(Interrupts_InterruptRam, 0) \
    X(Interrupts_InterruptRam_RE, 0) \
    X(Interrupts_InterruptRam_HO, 0) \
    X(Interrupts_InterruptRam_SS, 0) \
    X(Interrupts_InterruptRam_TB, 0) \
    X(Interrupts_InterruptRamHigh, 0) \
    X(Interrupts_StaticInterrupt, 0) \
    N(Interrupts_RegainVisualInterrupt, 0) \
    X(CellCall, 0) \
    X(ExtraCops_SwarmingReply, 0) \
    N(ExtraCops_SuperPursuitReply, 0) \
    X(ExtraCops_SwarmingReplyFollow, 0) \
    X(ExtraCops_QuadrentForming, 0) \
    X(ExtraCops_SuspectPossiblyGone, 0) \
    X(ExtraCops_QuadrentMoving, 0) \
    X(ExtraCops_OtherLead, 0) \
    X(ExtraCops_PossibleSuspect, 0) \
    X(ExtraCops_WrongSuspect, 0) \
    N(ExtraCops_SuspectGone, 0x3ED4) \
    X(ExtraCops_RBWarning, 0) \
    X(ExtraCops_RBPosition, 0) \
    X(ExtraCops_ExtraRBEngage, 0) \
    X(ExtraCops_ExtraRBAverted, 0) \
    N(Cross_CrossBUReply, 0) \
    N(Cross_CrossFailReply, 0) \
    N(Cross_CrossRBFailReply, 0) \
    N(Cross_CrossPursuitEsc, 0) \
    N(Cross_CrossSelfStrategy, 0) \
    N(Cross_CrossMultiStrategy, 0) \
    N(Cross_CrossBailoutDeny_sub, 0) \
    X(D_Day, 0) \
    X(DispIntroRace, 0x3270)
// clang-format on

namespace Plexo
{
// Goes into each id defined from the list, next to the check value of the interface itself. It
// lies below 0x8000 and so fits the signed 16-bit type, as do the check values written out in the
// list.
constexpr int16_t kSpeechSystemCrc = 0x5BA7;

// The payload structs: plain records of 32-bit fields; one without fields occupies 1 byte.

struct AcknowledgeStruct
{
    // Where a payload has a speaker_id, it comes first, at offset 0. Payloads without one, such as
    // CellCallStruct, start with another field, so the first word can be read as the speaker only
    // when the interface is known.
    int32_t speaker_id;
    // The int32_t underlying type makes each enum field 4 bytes wide with no padding: intensity is
    // at offset 4 and yes_no at 8, which gives 12 bytes in all.
    Type_intensity intensity;
    Type_yes_no yes_no;
};
// A payload travels as void *, so the compiler cannot check its type at the call. This check stops
// the build when a field is added, removed or widened. It does not notice two fields of equal
// width changing places, so the order needs care of its own.
static_assert(sizeof(AcknowledgeStruct) == 12, "AcknowledgeStruct is 12 bytes");
// C++ gives a struct without fields the size 1, so the payloadSize of this interface is 1 and
// stays distinct from the 0 of an interface that is never scheduled.
struct Interrupts_StaticInterruptStruct
{
};
static_assert(sizeof(Interrupts_StaticInterruptStruct) == 1, "Interrupts_StaticInterruptStruct is 1 byte");
// Holds the speaker alone, whereas the four InterruptRam_ payloads with a suffix add an intensity
// and are 8 bytes.
struct Interrupts_InterruptRamStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(Interrupts_InterruptRamStruct) == 4, "Interrupts_InterruptRamStruct is 4 bytes");
struct Interrupts_InterruptRamHighStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(Interrupts_InterruptRamHighStruct) == 4, "Interrupts_InterruptRamHighStruct is 4 bytes");
struct Interrupts_InterruptStruct
{
    int32_t speaker_id;
    Type_intensity intensity;
};
static_assert(sizeof(Interrupts_InterruptStruct) == 8, "Interrupts_InterruptStruct is 8 bytes");
// The region is a Type_region and not the Type_location_region that the payloads with a location
// use.
struct AnytimeEvents_DriverHistoryStruct
{
    int32_t speaker_id;
    Type_region region;
};
static_assert(sizeof(AnytimeEvents_DriverHistoryStruct) == 8, "AnytimeEvents_DriverHistoryStruct is 8 bytes");
struct AnytimeEvents_HeatJumpStruct
{
    int32_t speaker_id;
    // Holds the coded level: heat level 4 is stored as 8.
    Type_heat_level heat_level;
};
static_assert(sizeof(AnytimeEvents_HeatJumpStruct) == 8, "AnytimeEvents_HeatJumpStruct is 8 bytes");
// The first 16 bytes match Backup_NegativeBUReplyStruct field for field; code and disp_backup_type
// follow at 16 and 20. The shorter payload cannot stand in for this one, because a reader of these
// last two fields would run past its end.
struct Backup_DispBackupReplyStruct
{
    int32_t speaker_id;
    Type_yes_no yes_no;
    Type_subject_battalion subject_battalion;
    Type_subject_call_sign_id subject_call_sign_id;
    Type_code code;
    Type_disp_backup_type disp_backup_type;
};
static_assert(sizeof(Backup_DispBackupReplyStruct) == 24, "Backup_DispBackupReplyStruct is 24 bytes");
struct Arrest_DispArrestReplyStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(Arrest_DispArrestReplyStruct) == 4, "Arrest_DispArrestReplyStruct is 4 bytes");
// The subject pair is at 4 and 8 here, but at 8 and 12 in Backup_DispBackupReplyStruct, where
// yes_no comes before it.
struct AnytimeEvents_DispPursuitUpdateStruct
{
    int32_t speaker_id;
    Type_subject_battalion subject_battalion;
    Type_subject_call_sign_id subject_call_sign_id;
};
static_assert(sizeof(AnytimeEvents_DispPursuitUpdateStruct) == 12, "AnytimeEvents_DispPursuitUpdateStruct is 12 bytes");
// num_suspects is at 4 here and at 12 in AnytimeEvents_DispPursuitEscalationStruct, so this is not
// a shortened front part of the longer payload.
struct AnytimeEvents_DispPursEscGenStruct
{
    int32_t speaker_id;
    Type_num_suspects num_suspects;
};
static_assert(sizeof(AnytimeEvents_DispPursEscGenStruct) == 8, "AnytimeEvents_DispPursEscGenStruct is 8 bytes");
// From offset 16 on, direction, location and location_region sit where
// AnytimeEvents_Disp911ReportStruct has them. Before that the orders differ: pursuit_type is at 8
// here and at 4 there.
struct AnytimeEvents_DispPursuitEscalationStruct
{
    int32_t speaker_id;
    Type_address_group_type address_group_type;
    Type_pursuit_type pursuit_type;
    Type_num_suspects num_suspects;
    Type_direction direction;
    Type_location location;
    Type_location_region location_region;
};
static_assert(sizeof(AnytimeEvents_DispPursuitEscalationStruct) == 28,
              "AnytimeEvents_DispPursuitEscalationStruct is 28 bytes");
struct Backup_DispBackupUpdateStruct
{
    int32_t speaker_id;
    Type_yes_no yes_no;
};
static_assert(sizeof(Backup_DispBackupUpdateStruct) == 8, "Backup_DispBackupUpdateStruct is 8 bytes");
// location_region comes before location here, at 4 and 8, the reverse of the escalation payload
// above. The size check cannot see such a swap, but the distinct enum types do reject swapped
// values in a brace initialiser.
struct AnytimeEvents_DispBreakAwayStruct
{
    int32_t speaker_id;
    Type_location_region location_region;
    Type_location location;
    Type_direction direction;
};
static_assert(sizeof(AnytimeEvents_DispBreakAwayStruct) == 16, "AnytimeEvents_DispBreakAwayStruct is 16 bytes");
struct Setup_DispGoAheadStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(Setup_DispGoAheadStruct) == 4, "Setup_DispGoAheadStruct is 4 bytes");
struct AnytimeEvents_DispTimeExpiredStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(AnytimeEvents_DispTimeExpiredStruct) == 4, "AnytimeEvents_DispTimeExpiredStruct is 4 bytes");
// The largest payload, with eight fields in 32 bytes. address_group_type closes it at offset 28,
// whereas the escalation payload has that field at 4.
struct AnytimeEvents_Disp911ReportStruct
{
    int32_t speaker_id;
    Type_pursuit_type pursuit_type;
    Type_num_suspects num_suspects;
    Type_encounter encounter;
    Type_direction direction;
    Type_location location;
    Type_location_region location_region;
    Type_address_group_type address_group_type;
};
static_assert(sizeof(AnytimeEvents_Disp911ReportStruct) == 32, "AnytimeEvents_Disp911ReportStruct is 32 bytes");
// yes_no is at 8 and roadblock_type at 12, the reverse of StaticRoadblock_DispRBReplyStruct, so
// the values are copied between the two by field and not as a block.
struct StaticRoadblock_DispRBUpdateStruct
{
    int32_t speaker_id;
    Type_code code;
    Type_yes_no yes_no;
    Type_roadblock_type roadblock_type;
};
static_assert(sizeof(StaticRoadblock_DispRBUpdateStruct) == 16, "StaticRoadblock_DispRBUpdateStruct is 16 bytes");
// The subject pair comes last, at 16 and 20, behind the three fields that this payload shares with
// StaticRoadblock_DispRBUpdateStruct.
struct StaticRoadblock_DispRBReplyStruct
{
    int32_t speaker_id;
    Type_code code;
    Type_roadblock_type roadblock_type;
    Type_yes_no yes_no;
    Type_subject_battalion subject_battalion;
    Type_subject_call_sign_id subject_call_sign_id;
};
static_assert(sizeof(StaticRoadblock_DispRBReplyStruct) == 24, "StaticRoadblock_DispRBReplyStruct is 24 bytes");
struct AnytimeEvents_DispJurisShiftStruct
{
    int32_t speaker_id;
    Type_jurisdiction jurisdiction;
};
static_assert(sizeof(AnytimeEvents_DispJurisShiftStruct) == 8, "AnytimeEvents_DispJurisShiftStruct is 8 bytes");
// The time is a coded step: 90 seconds is stored as 8 and not as 90.
struct Backup_DispBUETAStruct
{
    int32_t speaker_id;
    Type_disp_backup_eta disp_backup_eta;
};
static_assert(sizeof(Backup_DispBUETAStruct) == 8, "Backup_DispBUETAStruct is 8 bytes");
// These 12 bytes are laid out like the start of Setup_VehicleReportStruct, which goes on with
// speed and measurement.
struct Setup_DispVehDescripStruct
{
    int32_t speaker_id;
    Type_car_color car_color;
    Type_car_type car_type;
};
static_assert(sizeof(Setup_DispVehDescripStruct) == 12, "Setup_DispVehDescripStruct is 12 bytes");
struct Setup_DispNoVehDescripStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(Setup_DispNoVehDescripStruct) == 4, "Setup_DispNoVehDescripStruct is 4 bytes");
struct StaticRoadblock_DispSubRBStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(StaticRoadblock_DispSubRBStruct) == 4, "StaticRoadblock_DispSubRBStruct is 4 bytes");
// The strategy has a numbering of its own: ram is 4 here, while Type_self_strategy_type_Ram is 8,
// so a strategy chosen for a car has to be translated by name.
struct HeliSpecific_HeliSelfStrategyStruct
{
    int32_t speaker_id;
    Type_heli_self_strategy_type heli_self_strategy_type;
};
static_assert(sizeof(HeliSpecific_HeliSelfStrategyStruct) == 8, "HeliSpecific_HeliSelfStrategyStruct is 8 bytes");
struct HeliSpecific_HeliLostVisualStruct
{
    int32_t speaker_id;
    Type_heli_lost_visual heli_lost_visual;
};
static_assert(sizeof(HeliSpecific_HeliLostVisualStruct) == 8, "HeliSpecific_HeliLostVisualStruct is 8 bytes");
// The layout equals that of HeliSpecific_HeliBailoutStruct, with the reason at offset 4, so one
// heli_bailout_type value can fill both payloads.
struct HeliSpecific_HeliIntentToBailStruct
{
    int32_t speaker_id;
    Type_heli_bailout_type heli_bailout_type;
};
static_assert(sizeof(HeliSpecific_HeliIntentToBailStruct) == 8, "HeliSpecific_HeliIntentToBailStruct is 8 bytes");
struct HeliSpecific_HeliBailoutStruct
{
    int32_t speaker_id;
    Type_heli_bailout_type heli_bailout_type;
};
static_assert(sizeof(HeliSpecific_HeliBailoutStruct) == 8, "HeliSpecific_HeliBailoutStruct is 8 bytes");
struct HeliSpecific_HeliSwarmingStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(HeliSpecific_HeliSwarmingStruct) == 4, "HeliSpecific_HeliSwarmingStruct is 4 bytes");
struct HeliSpecific_HeliSpotterStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(HeliSpecific_HeliSpotterStruct) == 4, "HeliSpecific_HeliSpotterStruct is 4 bytes");
struct HeliSpecific_HeliHazardAlertStruct
{
    int32_t speaker_id;
    Type_heli_hazard_alert_type heli_hazard_alert_type;
};
static_assert(sizeof(HeliSpecific_HeliHazardAlertStruct) == 8, "HeliSpecific_HeliHazardAlertStruct is 8 bytes");
struct HeliSpecific_HeliBullhornArrestStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(HeliSpecific_HeliBullhornArrestStruct) == 4, "HeliSpecific_HeliBullhornArrestStruct is 4 bytes");
struct HeliSpecific_HeliQuadrentMovingStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(HeliSpecific_HeliQuadrentMovingStruct) == 4, "HeliSpecific_HeliQuadrentMovingStruct is 4 bytes");
struct HeliSpecific_HeliQuadrentStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(HeliSpecific_HeliQuadrentStruct) == 4, "HeliSpecific_HeliQuadrentStruct is 4 bytes");
// One of three payloads that add the speaker's battalion and call sign to the id, along with
// Setup_AttmptVehStpStruct and Backup_BUArrivesStruct. The latter has them at the same offsets, 4
// and 8.
struct Setup_PrimaryEngageStruct
{
    int32_t speaker_id;
    Type_speaker_battalion speaker_battalion;
    Type_speaker_call_sign_id speaker_call_sign_id;
};
static_assert(sizeof(Setup_PrimaryEngageStruct) == 12, "Setup_PrimaryEngageStruct is 12 bytes");
// pursuit_type and num_suspects push the battalion and call sign back to 12 and 16, against 4 and
// 8 in Setup_PrimaryEngageStruct.
struct Setup_AttmptVehStpStruct
{
    int32_t speaker_id;
    Type_pursuit_type pursuit_type;
    Type_num_suspects num_suspects;
    Type_speaker_battalion speaker_battalion;
    Type_speaker_call_sign_id speaker_call_sign_id;
};
static_assert(sizeof(Setup_AttmptVehStpStruct) == 20, "Setup_AttmptVehStpStruct is 20 bytes");
// Setup_SpotterReplyStruct and Setup_InitPursuitStruct have the same two fields. They remain
// separate types because the interface table forms the struct name from the interface name when it
// takes the size.
struct Setup_SpotterStruct
{
    int32_t speaker_id;
    Type_num_suspects num_suspects;
};
static_assert(sizeof(Setup_SpotterStruct) == 8, "Setup_SpotterStruct is 8 bytes");
struct Setup_SpotterReplyStruct
{
    int32_t speaker_id;
    Type_num_suspects num_suspects;
};
static_assert(sizeof(Setup_SpotterReplyStruct) == 8, "Setup_SpotterReplyStruct is 8 bytes");
struct AnytimeEvents_Unit911ReplyStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(AnytimeEvents_Unit911ReplyStruct) == 4, "AnytimeEvents_Unit911ReplyStruct is 4 bytes");
// num_suspects is at 8 here, behind time_since_lost, and not at 4 as in Setup_InitPursuitStruct.
struct Setup_ReInitPursuitStruct
{
    int32_t speaker_id;
    Type_time_since_lost time_since_lost;
    Type_num_suspects num_suspects;
};
static_assert(sizeof(Setup_ReInitPursuitStruct) == 12, "Setup_ReInitPursuitStruct is 12 bytes");
struct Setup_VehicleReportStruct
{
    int32_t speaker_id;
    Type_car_color car_color;
    Type_car_type car_type;
    // A threshold code from Type_speed and not the speed itself: 150 lies above 140 but not above
    // 160, so it is stored as 8.
    Type_speed speed;
    Type_measurement measurement;
};
static_assert(sizeof(Setup_VehicleReportStruct) == 20, "Setup_VehicleReportStruct is 20 bytes");
struct Setup_InitPursuitStruct
{
    int32_t speaker_id;
    Type_num_suspects num_suspects;
};
static_assert(sizeof(Setup_InitPursuitStruct) == 8, "Setup_InitPursuitStruct is 8 bytes");
// direction comes before encounter, and location_region before location.
// AnytimeEvents_Disp911ReportStruct has both pairs the other way round, so the shared values have
// to be copied field by field.
struct Setup_LocationReportStruct
{
    int32_t speaker_id;
    Type_num_suspects num_suspects;
    Type_direction direction;
    Type_encounter encounter;
    Type_location_region location_region;
    Type_location location;
};
static_assert(sizeof(Setup_LocationReportStruct) == 24, "Setup_LocationReportStruct is 24 bytes");
// The speaker, code and strategy pattern is that of RollingStrategy_InitStrategyStruct, but the
// third field has another enum: 8 means Ram here and Herding there.
struct Setup_SelfStrategyStruct
{
    int32_t speaker_id;
    Type_code code;
    Type_self_strategy_type self_strategy_type;
};
static_assert(sizeof(Setup_SelfStrategyStruct) == 12, "Setup_SelfStrategyStruct is 12 bytes");
struct AnytimeEvents_CallForEVStruct
{
    int32_t speaker_id;
    Type_ev_type ev_type;
};
static_assert(sizeof(AnytimeEvents_CallForEVStruct) == 8, "AnytimeEvents_CallForEVStruct is 8 bytes");
// There is no code field, so the payload is 4 bytes against the 8 of Setup_InitialCallForBUStruct.
// A caller that switches between the two interfaces must switch the struct as well.
struct Setup_InitialCallForBU_MSStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(Setup_InitialCallForBU_MSStruct) == 4, "Setup_InitialCallForBU_MSStruct is 4 bytes");
struct Setup_InitialCallForBUStruct
{
    int32_t speaker_id;
    Type_code code;
};
static_assert(sizeof(Setup_InitialCallForBUStruct) == 8, "Setup_InitialCallForBUStruct is 8 bytes");
// Equal in layout to Backup_BUReminderStruct, so the same code and backup_type can fill both.
struct Backup_CallForBUStruct
{
    int32_t speaker_id;
    Type_code code;
    Type_backup_type backup_type;
};
static_assert(sizeof(Backup_CallForBUStruct) == 12, "Backup_CallForBUStruct is 12 bytes");
struct Backup_BUReminderStruct
{
    int32_t speaker_id;
    Type_code code;
    Type_backup_type backup_type;
};
static_assert(sizeof(Backup_BUReminderStruct) == 12, "Backup_BUReminderStruct is 12 bytes");
struct Backup_BUArrivesStruct
{
    int32_t speaker_id;
    Type_speaker_battalion speaker_battalion;
    Type_speaker_call_sign_id speaker_call_sign_id;
};
static_assert(sizeof(Backup_BUArrivesStruct) == 12, "Backup_BUArrivesStruct is 12 bytes");
struct Backup_UnitBUReplyStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(Backup_UnitBUReplyStruct) == 4, "Backup_UnitBUReplyStruct is 4 bytes");
struct Backup_NegativeBUReplyStruct
{
    int32_t speaker_id;
    Type_yes_no yes_no;
    Type_subject_battalion subject_battalion;
    Type_subject_call_sign_id subject_call_sign_id;
};
static_assert(sizeof(Backup_NegativeBUReplyStruct) == 16, "Backup_NegativeBUReplyStruct is 16 bytes");
struct RollingStrategy_InitStrategyStruct
{
    int32_t speaker_id;
    Type_code code;
    Type_rolling_strategy_type rolling_strategy_type;
};
static_assert(sizeof(RollingStrategy_InitStrategyStruct) == 12, "RollingStrategy_InitStrategyStruct is 12 bytes");
// The position is at 8 and the subject pair at 12 and 16. RollingStrategy_CallToPositionRemStruct
// matches only the first 8 bytes, so it carries neither a position nor a subject.
struct RollingStrategy_CallToPositionStruct
{
    int32_t speaker_id;
    Type_intensity intensity;
    Type_position position;
    Type_subject_battalion subject_battalion;
    Type_subject_call_sign_id subject_call_sign_id;
};
static_assert(sizeof(RollingStrategy_CallToPositionStruct) == 20, "RollingStrategy_CallToPositionStruct is 20 bytes");
struct RollingStrategy_CallToPositionRemStruct
{
    int32_t speaker_id;
    Type_intensity intensity;
};
static_assert(sizeof(RollingStrategy_CallToPositionRemStruct) == 8,
              "RollingStrategy_CallToPositionRemStruct is 8 bytes");
struct RollingStrategy_StrategyExecuteStruct
{
    int32_t speaker_id;
    Type_intensity intensity;
};
static_assert(sizeof(RollingStrategy_StrategyExecuteStruct) == 8, "RollingStrategy_StrategyExecuteStruct is 8 bytes");
// This pair of speaker_id and intensity recurs in many payloads. A mix-up between such structs has
// no visible effect on the bytes passed, so the names of the struct, the handle and the id have to
// be kept in agreement by the caller.
struct AnytimeEvents_IntentToRamStruct
{
    int32_t speaker_id;
    Type_intensity intensity;
};
static_assert(sizeof(AnytimeEvents_IntentToRamStruct) == 8, "AnytimeEvents_IntentToRamStruct is 8 bytes");
struct Outcome_AnticipateSuccessStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(Outcome_AnticipateSuccessStruct) == 4, "Outcome_AnticipateSuccessStruct is 4 bytes");
struct Outcome_AnticipateFailStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(Outcome_AnticipateFailStruct) == 4, "Outcome_AnticipateFailStruct is 4 bytes");
struct AnytimeEvents_LostSuspectStruct
{
    int32_t speaker_id;
    Type_intensity intensity;
};
static_assert(sizeof(AnytimeEvents_LostSuspectStruct) == 8, "AnytimeEvents_LostSuspectStruct is 8 bytes");
struct Arrest_ArrestStruct
{
    int32_t speaker_id;
    Type_intensity intensity;
};
static_assert(sizeof(Arrest_ArrestStruct) == 8, "Arrest_ArrestStruct is 8 bytes");
struct AnytimeEvents_LostVisualStruct
{
    int32_t speaker_id;
    Type_intensity intensity;
};
static_assert(sizeof(AnytimeEvents_LostVisualStruct) == 8, "AnytimeEvents_LostVisualStruct is 8 bytes");
struct AnytimeEvents_RegainVisualStruct
{
    int32_t speaker_id;
    Type_intensity intensity;
};
static_assert(sizeof(AnytimeEvents_RegainVisualStruct) == 8, "AnytimeEvents_RegainVisualStruct is 8 bytes");
struct Outcome_OutcomeFailStruct
{
    int32_t speaker_id;
    Type_intensity intensity;
};
static_assert(sizeof(Outcome_OutcomeFailStruct) == 8, "Outcome_OutcomeFailStruct is 8 bytes");
// same_new sits at 4 and moves intensity to 8, unlike Outcome_OutcomeFailStruct, where intensity
// is at 4.
struct Outcome_StrategyResetStruct
{
    int32_t speaker_id;
    Type_same_new same_new;
    Type_intensity intensity;
};
static_assert(sizeof(Outcome_StrategyResetStruct) == 12, "Outcome_StrategyResetStruct is 12 bytes");
// This payload has no speaker_id, and neither have the other ExtraCops_ payloads below, so the
// caller passes no speaker to these interfaces.
struct ExtraCops_SwarmingReplyStruct
{
};
static_assert(sizeof(ExtraCops_SwarmingReplyStruct) == 1, "ExtraCops_SwarmingReplyStruct is 1 byte");
struct Setup_BullhornStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(Setup_BullhornStruct) == 4, "Setup_BullhornStruct is 4 bytes");
struct Setup_BullhornPrefixStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(Setup_BullhornPrefixStruct) == 4, "Setup_BullhornPrefixStruct is 4 bytes");
// Has an intensity, which HeliSpecific_HeliBullhornArrestStruct lacks, so that shorter payload
// cannot be passed in its place.
struct Arrest_BullhornArrestStruct
{
    int32_t speaker_id;
    Type_intensity intensity;
};
static_assert(sizeof(Arrest_BullhornArrestStruct) == 8, "Arrest_BullhornArrestStruct is 8 bytes");
struct AnytimeEvents_SuspectBehaviourStruct
{
    int32_t speaker_id;
    Type_num_suspects num_suspects;
};
static_assert(sizeof(AnytimeEvents_SuspectBehaviourStruct) == 8, "AnytimeEvents_SuspectBehaviourStruct is 8 bytes");
struct Setup_SuspectConfirmedStruct
{
    int32_t speaker_id;
    Type_num_suspects num_suspects;
};
static_assert(sizeof(Setup_SuspectConfirmedStruct) == 8, "Setup_SuspectConfirmedStruct is 8 bytes");
struct AnytimeEvents_SuspectOutrunStruct
{
    int32_t speaker_id;
    Type_intensity intensity;
};
static_assert(sizeof(AnytimeEvents_SuspectOutrunStruct) == 8, "AnytimeEvents_SuspectOutrunStruct is 8 bytes");
struct AnytimeEvents_SuspectUTurnStruct
{
    int32_t speaker_id;
    Type_intensity intensity;
};
static_assert(sizeof(AnytimeEvents_SuspectUTurnStruct) == 8, "AnytimeEvents_SuspectUTurnStruct is 8 bytes");
struct AnytimeEvents_FocusChangeStruct
{
    int32_t speaker_id;
    Type_intensity intensity;
};
static_assert(sizeof(AnytimeEvents_FocusChangeStruct) == 8, "AnytimeEvents_FocusChangeStruct is 8 bytes");
// Offset 4 holds the object hit, while the four CollWorld_ payloads that follow have an intensity
// there. The number 2 in that place means low_heat_collision here and High in those.
struct AnytimeEvents_CollisionWorldStruct
{
    int32_t speaker_id;
    Type_world_object_type world_object_type;
    Type_num_units num_units;
};
static_assert(sizeof(AnytimeEvents_CollisionWorldStruct) == 12, "AnytimeEvents_CollisionWorldStruct is 12 bytes");
struct AnytimeEvents_CollWorld_CiviStruct
{
    int32_t speaker_id;
    Type_intensity intensity;
};
static_assert(sizeof(AnytimeEvents_CollWorld_CiviStruct) == 8, "AnytimeEvents_CollWorld_CiviStruct is 8 bytes");
struct AnytimeEvents_CollWorld_FlipStruct
{
    int32_t speaker_id;
    Type_intensity intensity;
};
static_assert(sizeof(AnytimeEvents_CollWorld_FlipStruct) == 8, "AnytimeEvents_CollWorld_FlipStruct is 8 bytes");
struct AnytimeEvents_CollWorld_AirStruct
{
    int32_t speaker_id;
    Type_intensity intensity;
};
static_assert(sizeof(AnytimeEvents_CollWorld_AirStruct) == 8, "AnytimeEvents_CollWorld_AirStruct is 8 bytes");
struct AnytimeEvents_CollWorld_SpinStruct
{
    int32_t speaker_id;
    Type_intensity intensity;
};
static_assert(sizeof(AnytimeEvents_CollWorld_SpinStruct) == 8, "AnytimeEvents_CollWorld_SpinStruct is 8 bytes");
struct AnytimeEvents_SuspectBrakeStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(AnytimeEvents_SuspectBrakeStruct) == 4, "AnytimeEvents_SuspectBrakeStruct is 4 bytes");
// self_other goes behind intensity, so the first 8 bytes keep the speaker and intensity layout of
// the neighbouring payloads.
struct AnytimeEvents_UnitDisabledStruct
{
    int32_t speaker_id;
    Type_intensity intensity;
    Type_self_other self_other;
};
static_assert(sizeof(AnytimeEvents_UnitDisabledStruct) == 12, "AnytimeEvents_UnitDisabledStruct is 12 bytes");
struct AnytimeEvents_PursuitUpdateRepStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(AnytimeEvents_PursuitUpdateRepStruct) == 4, "AnytimeEvents_PursuitUpdateRepStruct is 4 bytes");
// Uses Type_bailout_type, where 4 is Road_conditions; the helicopter payloads have their own enum,
// where 4 is fuel_low.
struct AnytimeEvents_BailoutStruct
{
    int32_t speaker_id;
    Type_bailout_type bailout_type;
};
static_assert(sizeof(AnytimeEvents_BailoutStruct) == 8, "AnytimeEvents_BailoutStruct is 8 bytes");
struct AnytimeEvents_BailoutDenyStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(AnytimeEvents_BailoutDenyStruct) == 4, "AnytimeEvents_BailoutDenyStruct is 4 bytes");
// StaticRoadblock_RBReminderStruct matches the first 8 bytes, speaker and code, and leaves out
// roadblock_type.
struct StaticRoadblock_CallForRBStruct
{
    int32_t speaker_id;
    Type_code code;
    Type_roadblock_type roadblock_type;
};
static_assert(sizeof(StaticRoadblock_CallForRBStruct) == 12, "StaticRoadblock_CallForRBStruct is 12 bytes");
// Carries neither the code nor the roadblock type of StaticRoadblock_CallForRBStruct, so it is 4
// bytes and not 12.
struct StaticRoadblock_CallForRB_subStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(StaticRoadblock_CallForRB_subStruct) == 4, "StaticRoadblock_CallForRB_subStruct is 4 bytes");
struct StaticRoadblock_RBReminderStruct
{
    int32_t speaker_id;
    Type_code code;
};
static_assert(sizeof(StaticRoadblock_RBReminderStruct) == 8, "StaticRoadblock_RBReminderStruct is 8 bytes");
struct StaticRoadblock_NegativeRBReplyStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(StaticRoadblock_NegativeRBReplyStruct) == 4, "StaticRoadblock_NegativeRBReplyStruct is 4 bytes");
// This struct and the next have a roadblock enum at offset 4, but not the same one: 4 names
// multiple roadblocks here and has no name in Type_roadblock_engage_type.
struct StaticRoadblock_RBApproachStruct
{
    int32_t speaker_id;
    Type_roadblock_type roadblock_type;
};
static_assert(sizeof(StaticRoadblock_RBApproachStruct) == 8, "StaticRoadblock_RBApproachStruct is 8 bytes");
struct StaticRoadblock_RBEngageStruct
{
    int32_t speaker_id;
    Type_roadblock_engage_type roadblock_engage_type;
};
static_assert(sizeof(StaticRoadblock_RBEngageStruct) == 8, "StaticRoadblock_RBEngageStruct is 8 bytes");
struct StaticRoadblock_RBAvertedStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(StaticRoadblock_RBAvertedStruct) == 4, "StaticRoadblock_RBAvertedStruct is 4 bytes");
struct StaticRoadblock_PursuitApproachingStruct
{
    int32_t speaker_id;
    Type_num_suspects num_suspects;
};
static_assert(sizeof(StaticRoadblock_PursuitApproachingStruct) == 8,
              "StaticRoadblock_PursuitApproachingStruct is 8 bytes");
// The four suffixed InterruptRam_ payloads are identical in layout. Each interface still needs a
// struct of its own, because the table pastes Struct onto its name to take the size.
struct Interrupts_InterruptRam_HOStruct
{
    int32_t speaker_id;
    Type_intensity intensity;
};
static_assert(sizeof(Interrupts_InterruptRam_HOStruct) == 8, "Interrupts_InterruptRam_HOStruct is 8 bytes");
struct Interrupts_InterruptRam_TBStruct
{
    int32_t speaker_id;
    Type_intensity intensity;
};
static_assert(sizeof(Interrupts_InterruptRam_TBStruct) == 8, "Interrupts_InterruptRam_TBStruct is 8 bytes");
struct Interrupts_InterruptRam_SSStruct
{
    int32_t speaker_id;
    Type_intensity intensity;
};
static_assert(sizeof(Interrupts_InterruptRam_SSStruct) == 8, "Interrupts_InterruptRam_SSStruct is 8 bytes");
struct Interrupts_InterruptRam_REStruct
{
    int32_t speaker_id;
    Type_intensity intensity;
};
static_assert(sizeof(Interrupts_InterruptRam_REStruct) == 8, "Interrupts_InterruptRam_REStruct is 8 bytes");
struct AnytimeEvents_SpottedStruct
{
    int32_t speaker_id;
    Type_intensity intensity;
};
static_assert(sizeof(AnytimeEvents_SpottedStruct) == 8, "AnytimeEvents_SpottedStruct is 8 bytes");
// The heading is at offset 4 here, while in Setup_LocationReportStruct it is at 8 behind the
// number of suspects.
struct AnytimeEvents_DirectionHighStruct
{
    int32_t speaker_id;
    Type_direction direction;
};
static_assert(sizeof(AnytimeEvents_DirectionHighStruct) == 8, "AnytimeEvents_DirectionHighStruct is 8 bytes");
struct Backup_CallForSwarmingStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(Backup_CallForSwarmingStruct) == 4, "Backup_CallForSwarmingStruct is 4 bytes");
struct Setup_SpotterWantedStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(Setup_SpotterWantedStruct) == 4, "Setup_SpotterWantedStruct is 4 bytes");
struct AnytimeEvents_OffroadMomentStruct
{
    int32_t speaker_id;
    Type_offroad_moment_id offroad_moment_id;
    Type_first_subsequent first_subsequent;
};
static_assert(sizeof(AnytimeEvents_OffroadMomentStruct) == 12, "AnytimeEvents_OffroadMomentStruct is 12 bytes");
struct AnytimeEvents_WeatherReportStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(AnytimeEvents_WeatherReportStruct) == 4, "AnytimeEvents_WeatherReportStruct is 4 bytes");
// Without a speaker_id the bucket is at offset 0 and the call number at 4. Each field has its own
// shift: bucket_03 with call_02 is stored as 8 and 2.
struct CellCallStruct
{
    Type_cell_call_bucket cell_call_bucket;
    Type_cell_call_number cell_call_number;
};
static_assert(sizeof(CellCallStruct) == 8, "CellCallStruct is 8 bytes");
struct Setup_MoreDetailsStruct
{
    int32_t speaker_id;
};
static_assert(sizeof(Setup_MoreDetailsStruct) == 4, "Setup_MoreDetailsStruct is 4 bytes");
struct ExtraCops_RBWarningStruct
{
};
static_assert(sizeof(ExtraCops_RBWarningStruct) == 1, "ExtraCops_RBWarningStruct is 1 byte");
// With no speaker in front, the position lies at offset 0 and the payload is 4 bytes.
struct ExtraCops_RBPositionStruct
{
    Type_spikebelt_position spikebelt_position;
};
static_assert(sizeof(ExtraCops_RBPositionStruct) == 4, "ExtraCops_RBPositionStruct is 4 bytes");
// The enum is that of StaticRoadblock_RBEngageStruct, but at offset 0 and not 4. If that payload
// were passed here, its speaker id would be read as the engage type: Heli, which is 2, would look
// like spikes.
struct ExtraCops_ExtraRBEngageStruct
{
    Type_roadblock_engage_type roadblock_engage_type;
};
static_assert(sizeof(ExtraCops_ExtraRBEngageStruct) == 4, "ExtraCops_ExtraRBEngageStruct is 4 bytes");
// Keeps the engage type, whereas StaticRoadblock_RBAvertedStruct holds nothing but the speaker.
struct ExtraCops_ExtraRBAvertedStruct
{
    Type_roadblock_engage_type roadblock_engage_type;
};
static_assert(sizeof(ExtraCops_ExtraRBAvertedStruct) == 4, "ExtraCops_ExtraRBAvertedStruct is 4 bytes");
// From here down the payloads are empty. The single byte holds no data, but an instance still
// gives the caller a valid address to pass as args.
struct ExtraCops_SwarmingReplyFollowStruct
{
};
static_assert(sizeof(ExtraCops_SwarmingReplyFollowStruct) == 1, "ExtraCops_SwarmingReplyFollowStruct is 1 byte");
struct ExtraCops_QuadrentFormingStruct
{
};
static_assert(sizeof(ExtraCops_QuadrentFormingStruct) == 1, "ExtraCops_QuadrentFormingStruct is 1 byte");
struct ExtraCops_SuspectPossiblyGoneStruct
{
};
static_assert(sizeof(ExtraCops_SuspectPossiblyGoneStruct) == 1, "ExtraCops_SuspectPossiblyGoneStruct is 1 byte");
struct ExtraCops_QuadrentMovingStruct
{
};
static_assert(sizeof(ExtraCops_QuadrentMovingStruct) == 1, "ExtraCops_QuadrentMovingStruct is 1 byte");
struct ExtraCops_OtherLeadStruct
{
};
static_assert(sizeof(ExtraCops_OtherLeadStruct) == 1, "ExtraCops_OtherLeadStruct is 1 byte");
struct ExtraCops_PossibleSuspectStruct
{
};
static_assert(sizeof(ExtraCops_PossibleSuspectStruct) == 1, "ExtraCops_PossibleSuspectStruct is 1 byte");
struct ExtraCops_WrongSuspectStruct
{
};
static_assert(sizeof(ExtraCops_WrongSuspectStruct) == 1, "ExtraCops_WrongSuspectStruct is 1 byte");
// An empty struct must still be declared: D_Day is an X entry of the list, so the table asks for
// sizeof(Plexo::D_DayStruct), and the build fails without it.
struct D_DayStruct
{
};
static_assert(sizeof(D_DayStruct) == 1, "D_DayStruct is 1 byte");
struct DispIntroRaceStruct
{
};
static_assert(sizeof(DispIntroRaceStruct) == 1, "DispIntroRaceStruct is 1 byte");

// Adding an interface takes an entry in SPEECH_INTERFACES, a payload struct if it is an X entry,
// and a matching kNumSpeechInterfaces; the id and the handle follow from the list.
#define SPEECH_DECLARE_INTERFACE(NAME, CRC)                                                                            \
    extern const InterfaceId NAME##Id;                                                                                 \
    extern FunctionHandle g##NAME##Handle;
// The same macro serves X and N, so interfaces that are never scheduled get an id and a handle
// too. extern is needed for the ids: a const at namespace scope is otherwise local to each source
// file and would need an initialiser there.
SPEECH_INTERFACES(SPEECH_DECLARE_INTERFACE, SPEECH_DECLARE_INTERFACE)
#undef SPEECH_DECLARE_INTERFACE
} // namespace Plexo

namespace Speech
{
// One row of the resolution table. It holds addresses and not copies, so resolving through a row
// changes the same global handle that callers pass to CallSpeechFunction.
struct SpeechInterface
{
    // The id may get its check value from a hash computed during static initialisation. The row
    // stores only the address, so it stays valid whenever the id is filled, but the id itself is
    // to be read after that.
    const Plexo::InterfaceId *id;
    Plexo::FunctionHandle *fh;
    // CellCall gives 8 here and the empty D_Day gives 1, so testing for 0 picks out the N entries
    // alone.
    unsigned payloadSize; // bytes of its payload struct; 0 for an interface never scheduled
};

// Must equal the number of entries in SPEECH_INTERFACES. With more entries than this the table
// does not compile; with fewer, the rows at the end are filled with null pointers, and
// ResolveSpeechHandles would dereference them.
constexpr int kNumSpeechInterfaces = 139;
// In resolution order.
extern const SpeechInterface kSpeechInterfaces[kNumSpeechInterfaces];

// Resolves the count handles of table from their ids, in order; how many resolved.
int ResolveSpeechHandles(const SpeechInterface *table, int count);
// Resolves every speech function handle from its id, in order (a published speech block must
// carry them); returns how many resolved.
int SetSpeechHandles();
// Calls the function behind fh with args; when the call fails, binds fh to id and calls once more.
// The function's result.
int CallSpeechFunction(Plexo::FunctionHandle &fh, const Plexo::InterfaceId &id, void *args);
} // namespace Speech
