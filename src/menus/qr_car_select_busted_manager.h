#pragma once
// QRCarSelectBustedManager: the strike and impound panel of the car select in the career
// safehouse. For the highlighted career car it draws the strike boxes (3 to 5), the impound stamp
// in the player's language (a streamed texture it loads and releases), the release status, and
// runs the release dialogs (cash or marker), the extra-strike-box dialog and the game-over check
// when the last car is impounded. It acts only while the impound information is visible (career,
// not the car dealership). Owned by the car select. Main thread only.
#include <cstdint>

struct FECarRecord;
class FECareerRecord;

// The panel's development switches: all off (0) by default; only test builds set them.
extern int CheatImpounded;
extern int CheatBustedCount;
extern int CheatMaxBusted;
extern int CheatReleasable;
extern int CheatCanAddImpoundBox;
extern int CheatReleaseFromImpoundMarker;

enum eBustedAnimationTypes
{
    BUSTED_ANIM_NOTHING = 0,
    BUSTED_ANIM_SHOW_STRIKE = 1,
    BUSTED_ANIM_SHOW_IMPOUNDED = 2,
};

class QRCarSelectBustedManager
{
  public:
    static constexpr uint32_t kMsgAddBox = 0x8DEFA48B;
    static constexpr uint32_t kMsgPay = 0xA0FC39F9;
    static constexpr uint32_t kMsgUseMarker = 0xE845BC1C;
    static constexpr uint32_t kMsgCarImpounded = 0xE0B38195;
    static constexpr uint32_t kMsgGameOverOk = 0x3FDC64C1;
    static constexpr uint32_t kStamp = 0x0BC7B91F;
    static constexpr uint32_t kStatus = 0xB94139F4;
    static constexpr uint32_t kScriptAnimate = 0x5A8E4EBE;

    // Set when the player was arrested outside a race, by the arrest cut-scene; the car select
    // learns of an arrest from the busted animation of its argument instead, so only the arrest
    // sets this and nothing here reads it.
    static inline bool bPlayerJustGotBusted = false;

    QRCarSelectBustedManager(const char *parentPkg, int flags);
    virtual ~QRCarSelectBustedManager();
    QRCarSelectBustedManager(const QRCarSelectBustedManager &) = delete;
    QRCarSelectBustedManager &operator=(const QRCarSelectBustedManager &) = delete;

    static bool IsImpoundInfoVisible();
    // The stamp texture of a language (eLanguages); English for any other.
    static uint32_t StampTextureFor(int language);
    // The strike panel's layout for a number of boxes: 1 for 3, 2 for 4, 3 for 5.
    static int LayoutFor(int maxBusted);

    bool ShowImpoundedTexture() const;
    void SetSelectedCar(FECarRecord *car);
    void RefreshHeader();
    void LoadImpoundTexture();
    void TextureLoadedCallback();
    static void TextureLoadedCallbackAccessor(int param);
    bool CalcGameOver() const;
    void MaybeReleaseCar();
    void MaybeAddImpoundBox();
    void NotificationMessage(uint32_t message, void *object, uint32_t param1, uintptr_t param2);

    FECareerRecord *WorkingCareerRecord = nullptr;
    FECarRecord *WorkingCarRecord = nullptr;
    int Flags;
    uint32_t ImpoundStampHash = 0;
    const char *ParentPkg;
    bool bWantsImpound = false;

  private:
    void SetStamp(uint32_t script);
};
