#pragma once
// MiscSpeech: the speech no voice object speaks (lines of unnamed units and the wider force, the
// cell-phone calls of text messages, the D-Day line and the dispatcher's race introduction), and
// the look-ups that turn a road or an off-road place into the speech database's location words.
// Every line is scheduled with no actor. Main thread only.
#include "speech/speech_interfaces.h"

#include <cstdint>

// A road's speech id (the road network's nSpeechId): 0 untagged, 1..106 named roads.
enum RoadNames : int32_t
{
    ROAD_UNTAGGED = 0,
    MAX_ROADNAMES = 107, // no road
};

class MiscSpeech
{
  public:
    // The cell-phone call of text message `message`; nothing outside 10..105.
    static void SMSCellCall(int message);
    // These three speak with `speaker` when positive, else with a random car voice; they return the
    // speaker id used (0 without a sound AI, when nothing is scheduled).
    static int Bailout(int speaker);
    static int LostSuspect(int speaker);
    static int Unit911Reply(int speaker);
    // As above with a random primary voice (3..6).
    static int MoreDetails(int speaker);

    static void RBWarning();
    // x: the spike belt's placement across the road (negative to the left).
    static void RBPosition(int x);
    static void RBEngaged(bool spikes);
    static void RBAverted();
    static void SwarmingReply();
    static void SwarmingReplyFollow();
    static void QuadrantForming();
    static void SuspectPossiblyGone();
    static void QuadrantMoving();
    static void OtherLead();
    static void PossibleSuspect();
    static void WrongSuspect();
    static void D_Day();
    static void DispIntroRace();

    // Whether the player's car may be described or addressed by the bullhorn: a car with a verbal
    // type that is not exotic and is none of the traffic, cop or tractor kinds.
    static bool IsVehicleTypeOK();
    // Off-road area id 0..23 to its moment bit; false (out untouched) for any other id.
    static bool GetSPAMLocation(int id, Type_offroad_moment_id &out);
    // A road's region and location bits; false, both untouched, for roads without a location.
    static bool GetLocation(RoadNames road, Type_location_region &region, Type_location &location);
    // The cell-call bucket and call number of text message `message`; false outside 10..105.
    static bool MapSMSToSPCHEnums(int message, Type_cell_call_bucket &bucket, Type_cell_call_number &number);
};
