#pragma once
// The reward markers after a rival's defeat: the offers the win made are shown face down by
// category, the player turns over two, each granted at once; leaving drops the rest and the
// rival flow goes on. Owns its rival streamer. Main thread only.
#include "menus/ui_rep_sheet_rival_streamer.h"
#include "profile/career_awards.h"
#include "ui/menu_screen.h"

#include <cstdint>
#include <memory>

struct FEImage;

struct MarkerSelectInfo
{
    FEMarkerManager::ePossibleMarker Marker;
    uint32_t IconHash;
    uint32_t CategoryIconHash;
    uint32_t NameHash;
    uint32_t CategoryNameHash;
    uint32_t BlurbHash;
    uint32_t CategoryBlurbHash;
};
extern const MarkerSelectInfo MarkerSelectInfos[21];

// The row of a kind; null for none.
const MarkerSelectInfo *GetMarkerSelectInfo(FEMarkerManager::ePossibleMarker marker);
uint32_t GetIconHashForType(FEMarkerManager::ePossibleMarker marker);
uint32_t GetCategoryIconHashForType(FEMarkerManager::ePossibleMarker marker);
uint32_t GetNameHashForType(FEMarkerManager::ePossibleMarker marker);
uint32_t GetCategoryNameHashForType(FEMarkerManager::ePossibleMarker marker);
uint32_t GetBlurbHashForType(FEMarkerManager::ePossibleMarker marker);
uint32_t GetCategoryBlurbHashForType(FEMarkerManager::ePossibleMarker marker);

class FEMarkerSelection : public MenuScreen
{
  public:
    static constexpr uint32_t kMsgNoMorePicks = 0x587C018B;
    static constexpr int kNumPicks = 2;

    struct Selection
    {
        FEMarkerManager::ePossibleMarker Marker = FEMarkerManager::MARKER_NONE;
        int Param = 0;
        bool Selected = false;
    };

    explicit FEMarkerSelection(ScreenConstructorData *sd);
    ~FEMarkerSelection() override;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;

    // "BUTTON_1".."BUTTON_6" give 0..5, any other object 0.
    static int GetButtonIndex(uint32_t objectHash);
    int GetSelectedButtonIndex() const;
    int GetNumSelected() const;
    void Redraw();

    int NumVisibleMarkers = 0;
    FEImage *pRivalImg = nullptr;
    FEImage *pTagImg = nullptr;
    FEImage *pBGImg = nullptr;
    std::unique_ptr<uiRepSheetRivalStreamer> RivalStreamer;
    Selection TheMarkers[FEMarkerManager::kNumOffers];

  private:
    void Grant(const Selection &entry);
};
