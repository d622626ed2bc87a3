#pragma once
// The console side of the memory card: the save-file prefix, the save description that goes with
// a save request (its comment lines, icon and banner), and the boot check's message to the card
// screen. The description belongs to the request from ConstructSaveInfo to DestructSaveInfo.
// Main thread only.
#include "profile/memory_card.h"
#include "profile/ternmc_iface.h"

// The display-name buffer holds at most this many characters and its terminator.
constexpr int kSaveDisplayNameSize = 32;

constexpr int kSaveContentNameUnits = 32;
constexpr int kSaveTypeNameUnits[3] = {32, 32, 16};

// The save description's fixed first comment line.
extern const char gComment1[];
// The content name the card shows: the profile name being saved ("RORORURSD" at start-up).
extern char16_t gContentName[kSaveContentNameUnits];
// The type names of the save types (profile, thumbnail, image): empty until the card service
// gives the profile's its localised text.
extern char16_t gSaveType0[kSaveTypeNameUnits[0]];
extern char16_t gSaveType1[kSaveTypeNameUnits[1]];
extern char16_t gSaveType2[kSaveTypeNameUnits[2]];
// The type name of each save type.
extern const char16_t *const gEntryType[3];
// The second comment line: the last profile name saved.
extern char gDisplayName[kSaveDisplayNameSize];

// Boot-check messages to the card screen's package.
constexpr unsigned kBootCheckCardProblemMessage = 0x8867412Du;
constexpr unsigned kBootCheckOtherMessage = 0x3A2BE557u;

class MemoryCardImp
{
  public:
    ~MemoryCardImp() { DestructSaveInfo(); }

    static const char *GetPrefix();
    // A new description for a save of size bytes; a profile save first takes name (cut to the
    // display-name buffer), other types show the last profile name. Replaces an earlier one.
    void ConstructSaveInfo(MemoryCard::SaveType type, const char *name, int size);
    void DestructSaveInfo();
    void BootupCheckDone(TernmcIface::CardStatus status, TernmcIface::BootupCheckResults *results);
    static MemoryCard *GetMemcard();

    TernmcIface::SaveRequest *m_pSaveReq = &m_SaveReq;
    TernmcIface::SaveRequest m_SaveReq;
};
