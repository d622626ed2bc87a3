#pragma once
// A memory card holding a career in progress, written as the game writes it: the game runs on the
// player's disc (no front end, so no card screen asks anything) and, in its first frame, the
// career is put into profile 0 through the profile's own calls (a new career, its career cars, the
// opening races and the rival races of the bins above its bin won, each opening the events its win
// opens, so the bin's events show and engage from the street as in play, the events it names won,
// the unlocks of each bin entered down to its own awarded, and each pursuit committed as a
// pursuit's end commits it), then saved by the card service into slot A of the card folder. The
// save buffer, its header and the card's file are the game's own, so the card cannot drift from
// the format. The case-file name and the pursuits' names are the game's
// random ones.
//
// The rap sheet's career (RapSheetCareer), by the order its pursuits are committed:
//   profile "RAPSHEET", cash 52000, the rap sheet unlocked, two career cars: 0 (driven) and 1,
//   copies of the stable's first and second stock cars;
//   car 0 busted: speeding and assault, the fine paid (both served), one strike;
//   car 0 evaded 125 s, bounty 8250: 6 cops (4 damaged, 2 destroyed), 1 helicopter, 3 road blocks
//     and 1 spike strip dodged; 6 cop cars, 1 support vehicle, 2 road blocks and 1 spike strip
//     deployed, 3 traffic cars hit, 2 properties worth 1800; speeding, racing and resisting;
//   car 0 evaded 48 s, bounty 2400: 3 cops (1 damaged), 1 road block dodged; 3 cop cars and 1 road
//     block deployed, 1 traffic car hit, 1 property worth 600; speeding and reckless driving;
//   car 1 evaded 70 s, bounty 3600: 4 cops (2 damaged, 1 destroyed), 1 spike strip dodged; 4 cop
//     cars and 1 spike strip deployed; hit and run and off-road.
// So: 3 evaded, 1 busted, 7 infractions unserved and 2 served, bounty 14250 (10650 and 3600),
// 243 s of pursuits with 13 cops, cost to state 28850 (19500, 2600 and 6750), top bounty 8250.
#include <cstdint>
#include <string>
#include <vector>

struct UserProfile;

namespace testsupport
{
struct CareerCardPursuit
{
    int car = 0; // index into the career's cars
    bool busted = false;
    bool finePaid = false; // a bust's bill paid: the car's infractions are served
    float seconds = 0.0f;
    int cops = 0, copsDamaged = 0, copsDestroyed = 0, helicopters = 0;
    int roadblocksDodged = 0, spikeStripsDodged = 0;
    int copCarsDeployed = 0, supportVehiclesDeployed = 0, roadblocksDeployed = 0, spikeStripsDeployed = 0;
    int trafficCarsHit = 0, propertiesDamaged = 0, propertyDamageValue = 0;
    unsigned int infractions = 0; // FEInfractionType bits
    int bounty = 0;
};

struct CareerCard
{
    std::string profileName = "RAPSHEET";
    uint8_t bin = 13;
    unsigned int cash = 0;
    bool hasRapSheet = true;
    // The bin's rival race: closed until the bin's races, milestone and bounty are met, open as if
    // they were, or won (bin 1: the last rival beaten, the final chase to come).
    enum RivalRace
    {
        kRivalClosed,
        kRivalOpen,
        kRivalWon,
    };
    RivalRace rivalRace = kRivalClosed;
    // In cars, a value below this is the stable's stock car of that number (0 the first).
    static constexpr uint32_t kStockCars = 16;
    // The stable handles CreateNewCareerCar copies (a preset's is its name hash); car 0 is driven.
    std::vector<uint32_t> cars;
    std::vector<CareerCardPursuit> pursuits;
    // Back-room reward markers held beyond the career's own, one each, by the part a rival's
    // award names ("bodykit", "rims", "vinyls", "engine").
    std::vector<std::string> backRoomMarkers;
    // Events won beyond the rivals' races, by their event IDs ("15.1.2"): each must be open on
    // the career, and its score says it was won, as the win records it.
    std::vector<std::string> eventsWon;
};

CareerCard RapSheetCareer(uint8_t bin = 13);

// Puts the career into a profile of the running game; false when a car could not be made.
bool FillCareerProfile(UserProfile &profile, const CareerCard &card, std::string *error);

// Runs the game on disc and saves the career into cardDir's slot A (made when missing).
bool WriteCareerCard(const std::string &disc, const std::string &cardDir, const CareerCard &card,
                     std::string *error);
} // namespace testsupport
