#pragma once
// HudResourceManager: the textures a HUD package needs beyond the package (the HUD type's texture
// pack, the current map's minimap texture, the car's tachometer scale and, on the single-player
// HUD, the custom gauge look with the car's colours), loaded when a HUD is built in three phases
// chained by load completions (pack, minimap, tachometer or custom textures), and unloaded when it
// goes. A pack or texture missing from the disc is reported and the chain goes on, so a HUD never
// waits for ever. Each load carries a number of its own, so the completions of a load an unload
// cut short are dropped. One global instance, TheHudResourceManager; split-screen player 2 shares
// player 1's resources. Main thread only (completions come from the loaders' services).
#include "gameplay/iplayer.h"

struct CarPart;
class ResourceFile;
enum CAR_SLOT_ID : int;

enum HudResourceLoadStates
{
    HRM_NOT_LOADED = 0,
    HRM_LOADING_IN_PROGRESS = 1,
    HRM_LOADED = 2,
    HRM_UNLOADING_IN_PROGRESS = 3,
};

enum eCustomizeHUDTextures
{
    CHT_TACH_FILL = 0,
    CHT_TACH_LINES = 1,
    CHT_TURBO_LINES = 2,
    CHT_TACH_NEEDLE = 3,
    CHT_TURBO_NEEDLE = 4,
    CHT_NUM = 5,
};

extern const char *const HudDragTexturePackFilename;
extern const char *const HudSingleRaceTexturePackFilename;
extern const char *const HudSplitScreenTexturePackFilename;
extern const char *const HudDragSplitScreenTexturePackFilename;

class HudResourceManager
{
  public:
    HudResourceManager() = default;
    virtual ~HudResourceManager() = default;
    HudResourceManager(const HudResourceManager &) = delete;
    HudResourceManager &operator=(const HudResourceManager &) = delete;

    static const char *GetHudFengName(ePlayerHudType type)
    {
        switch (type)
        {
            case PHT_DRAG:
                return "HUD_Drag.fng";
            case PHT_SPLIT1:
                return "HUD_Player1.fng";
            case PHT_SPLIT2:
                return "HUD_Player2.fng";
            case PHT_DRAG_SPLIT1:
                return "HUD_Drag_Player1.fng";
            case PHT_DRAG_SPLIT2:
                return "HUD_Drag_Player2.fng";
            default:
                return "HUD_SingleRace.fng";
        }
    }
    static const char *GetHudTexPackFilename(ePlayerHudType type);

    void LoadRequiredResources(ePlayerHudType type, const char *package);
    void UnloadRequiredResources(ePlayerHudType type);
    // Loaded, for this type (player 2's split types match player 1's).
    bool AreResourcesLoaded(ePlayerHudType type) const;
    HudResourceLoadStates GetState() const { return mHudResourcesState; }

    // The part in the slot of the player's car (career car, else the quick race's), or null.
    static CarPart *GetCarPart(ePlayerHudType type, CAR_SLOT_ID slot);
    // 0xFF000000 | R << 16 | G << 8 | B of the part's "RED", "GREEN", "BLUE"; 0 without a part or
    // off the single-player HUD.
    static unsigned int GetCustomHudColour(ePlayerHudType type, CAR_SLOT_ID slot);
    // "GLOBAL\HUDS_Custom_%2.2d.bin" of the custom look index (the part's "HUDINDEX"); false and
    // empty off the single-player HUD. name holds 32 characters.
    static bool GetCustomHudTexPackFilename(ePlayerHudType type, char *name);
    // The minimap texture's name and file; false for the drag HUD, a refused event ID or a file
    // that does not exist.
    static bool ChooseMinimapTextureName(ePlayerHudType type, char *name, unsigned nameSize, char *file,
                                         unsigned fileSize);
    // "MINI_MAP_%s" of a race's event ID; false (nothing written) for an ID that holds a path
    // separator, a drive colon or "..", which would name a file outside the minimap folder, and
    // for one whose name does not fit in nameSize.
    static bool MiniMapNameForEvent(const char *eventId, char *name, unsigned nameSize);
    // The tachometer scale texture and the red-line marker's rotation (degrees) for the car.
    static void ChooseLoadableTextures(ePlayerHudType type, unsigned int &tachLinesHash, float &redlineAngle);
    // The red-line rotation of the table by scale and red line; drag: the drag HUD's column.
    static float RedlineAngle(float scale, float redline, bool drag);

    void LoadingCompleteCallback();
    void LoadedCustomHudTexturePackCallback();
    void LoadedCustomHudTexturesCallback();
    static void LoadingCompleteCallbackBridge(void *param);
    static void LoadedCustomHudTexturePackCallbackBridge(void *param);
    static void LoadedCustomHudTexturesCallbackBridge(void *param);

    static inline int mPhase = 0;
    static inline int mCustIndex = 0;
    static inline unsigned int mTachLinesHash = 0;
    static inline ResourceFile *pMiniMapTexture = nullptr;
    static inline ePlayerHudType LoadingResourcesForHudType = PHT_NONE;
    static inline const char *mPackageName = nullptr;
    static inline char mCustHudTexPackName[32] = {};
    static inline unsigned int mCustomizeHUDTexTextureResources[CHT_NUM] = {};

  private:
    HudResourceLoadStates mHudResourcesState = HRM_NOT_LOADED;
    ResourceFile *pHudTextures = nullptr;
    int mLoadHandle = 0; // the running load's number; its completions carry it
};

extern HudResourceManager TheHudResourceManager;
