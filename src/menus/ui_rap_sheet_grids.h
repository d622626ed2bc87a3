#pragma once
// The rap sheet's three read-only grids: the infractions by type (unserved or served), the career
// cars with their police records and what the police spent (cost to state). Each screen owns one
// item per row and one slot per visible row, rebuilt from profile 0 on every entry; pad up and
// down scroll the view. Main thread only.
#include "ui/array_scroller.h"

#include <cstdint>

struct FEString;

// ---- infractions ----

class RapSheetUSDatum : public ArrayDatum
{
  public:
    RapSheetUSDatum(uint32_t name, uint32_t count, uint32_t all)
        : ArrayDatum(0, 0), itemName(name), unserved(count), total(all)
    {
    }
    uint32_t getItemName() const { return itemName; }
    uint32_t getNumUnserved() const { return unserved; }
    uint32_t getTotalUnserved() const { return total; }

    uint32_t itemName;
    uint32_t unserved; // the count of the view shown: served ones in the served view
    uint32_t total;    // unserved plus served
};

class RapSheetUSArraySlot : public ArraySlot
{
  public:
    RapSheetUSArraySlot(const char *package, int row);
    void Update(ArrayDatum *datum, bool highlighted) override;

    FEString *pItemName;
    FEString *pUnserved;
    FEString *pTotal;
};

class uiRapSheetUS : public ArrayScrollerMenu
{
  public:
    static constexpr int kRows = 8;

    explicit uiRapSheetUS(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void RefreshHeader() override;
    void Setup();
    void ToggleView();

    bool view_unserved;
};

// ---- vehicles ----

class RapSheetVDDatum : public ArrayDatum
{
  public:
    RapSheetVDDatum() : ArrayDatum(0, 0) {}
    uint32_t getCarHash() const { return CarHash; }
    uint32_t getStatusHash() const { return StatusHash; }
    int getBounty() const { return Bounty; }
    int getFines() const { return Fines; }
    int getUnserved() const { return Unserved; }
    int getEvaded() const { return Evaded; }
    int getBusted() const { return Busted; }

    uint32_t CarHash = 0;
    uint32_t StatusHash = 0;
    int Bounty = 0;
    int Fines = 0;
    int Unserved = 0;
    int Evaded = 0;
    int Busted = 0;
};

class RapSheetVDArraySlot : public ArraySlot
{
  public:
    RapSheetVDArraySlot(const char *package, int row);
    void Update(ArrayDatum *datum, bool highlighted) override;

    FEString *pCar;
    FEString *pBounty;
    FEString *pFines;
    FEString *pUnserved;
    FEString *pToDrive;
    FEString *pEvaded;
    FEString *pBusted;
};

// A career car's status on the vehicles page: impounded, busted at least once, or clean.
constexpr uint32_t kRapSheetStatusImpounded = 0x35E4E01F;
constexpr uint32_t kRapSheetStatusBusted = 0x2089554C;
constexpr uint32_t kRapSheetStatusClean = 0xD3EFE2E5;

class uiRapSheetVD : public ArrayScrollerMenu
{
  public:
    static constexpr int kRows = 2;

    explicit uiRapSheetVD(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void RefreshHeader() override;
    void Setup();
};

// ---- cost to state ----

class RapSheetCTSDatum : public ArrayDatum
{
  public:
    RapSheetCTSDatum(int count, uint32_t label, int cost) : ArrayDatum(0, 0), times(count), itemHash(label), value(cost)
    {
    }
    int getNumTimes() const { return times; }
    uint32_t getItemHash() const { return itemHash; }
    int getTotalValue() const { return value; }

    int times;
    uint32_t itemHash;
    int value; // money
};

class RapSheetCTSArraySlot : public ArraySlot
{
  public:
    RapSheetCTSArraySlot(const char *package, int row);
    void Update(ArrayDatum *datum, bool highlighted) override;

    FEString *pTimes;
    FEString *pItem;
    FEString *pValue;
};

class uiRapSheetCTS : public ArrayScrollerMenu
{
  public:
    static constexpr int kRows = 9;

    explicit uiRapSheetCTS(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void RefreshHeader() override;
    void Setup();
};
