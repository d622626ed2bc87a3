#pragma once
// The rap sheet's rankings: the player's rank in ten pursuit statistics, and the ladder of one
// statistic (15 rivals' thresholds from the "frontend" data) with the player placed in it. Both
// pages show either the career totals or the best single pursuit; the two class-wide switches
// keep that choice for the whole run and the pages hand it to each other. The ladder owns its
// items and slots. Main thread only.
#include "profile/high_scores.h"
#include "ui/array_scroller.h"
#include "ui/menu_screen.h"

#include <cstdint>

struct FEString;

class uiRapSheetRankings : public MenuScreen
{
  public:
    static constexpr int kNumRows = 10;

    explicit uiRapSheetRankings(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup();
    void RefreshHeader();
    void PrintRanking(uint32_t object, uint32_t button, ePursuitDetailTypes type);

    // The statistic the row of "BUTTON_%d" n (1 to 10) opens; PD_NUM_PD_TYPES outside.
    static ePursuitDetailTypes GetDetailType(int n);

    // Non-zero: career totals; 0: the best single pursuit.
    static int career_view;

    uint32_t button_pressed;
    uint32_t init_button;
};

class RapSheetRankingsDatum : public ArrayDatum
{
  public:
    static constexpr uint32_t kPlayer = 1;

    RapSheetRankingsDatum(uint32_t rank, uint32_t name, uint32_t car, float amount)
        : ArrayDatum(0, 0), itemNum(rank), nameHash(name), carHash(car), value(amount)
    {
    }
    uint32_t getItemNum() const { return itemNum; }
    uint32_t getPlayerName() const { return nameHash; }
    uint32_t getCarName() const { return carHash; }
    float getValue() const { return value; }

    uint32_t itemNum;  // the rank shown, 16 unranked
    uint32_t nameHash; // label, kPlayer for the player
    uint32_t carHash;  // label, 0 for none
    float value;       // seconds for the pursuit length
};

class RapSheetRankingsArraySlot : public ArraySlot
{
  public:
    RapSheetRankingsArraySlot(const char *package, int row);
    void Update(ArrayDatum *datum, bool highlighted) override;

    FEString *pItemNum;
    FEString *pPlayerName;
    FEString *pCarName;
    FEString *pValue;

  protected:
    void PrintNames(const RapSheetRankingsDatum &item);
};

// The pursuit-length ladder: clock text without hundredths.
class RapSheetRankingsTimerArraySlot : public RapSheetRankingsArraySlot
{
  public:
    using RapSheetRankingsArraySlot::RapSheetRankingsArraySlot;
    void Update(ArrayDatum *datum, bool highlighted) override;
};

class uiRapSheetRankingsDetail : public ArrayScrollerMenu
{
  public:
    static constexpr int kVisibleRows = 10;

    explicit uiRapSheetRankingsDetail(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void RefreshHeader() override;
    void Setup();
    // Tells the package's scripts which visible row ("POS%d") is the player's, or none.
    void UpdateHighlight();

    static int career_view;

    ePursuitDetailTypes rank_type;
    int player_rank;
};
