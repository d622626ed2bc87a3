#pragma once
// HudElement: the base of every HUD element. It keeps the UI objects of its package that show and
// hide with it (list nodes from the shared node pool; the objects belong to the package), the
// feature bits that switch it on (Mask) and the feature set last applied (Toggle). Objects are
// looked up in the element's package by name hash; a missing one is not registered. Also the
// helpers every element shares: ensured scripts, world-clock times. Main thread only.
#include "base/blist.h"
#include "main/timer.h"

struct FEObject;
struct FEGroup;
struct FEImage;
struct FEMultiImage;
struct FEString;
class IPlayer;

class HudElement
{
  public:
    HudElement(const char *package, unsigned long long mask);
    virtual ~HudElement();
    HudElement(const HudElement &) = delete;
    HudElement &operator=(const HudElement &) = delete;

    // Redraws from the stored values; called once a frame while the element is switched on.
    virtual void Update(IPlayer *) {}

    // The object of that kind by name hash, appended to the element's objects; null when absent.
    FEString *RegisterString(unsigned int hash);
    FEImage *RegisterImage(unsigned int hash);
    FEMultiImage *RegisterMultiImage(unsigned int hash);
    FEObject *RegisterObject(unsigned int hash);
    // The group's descendants (not the group itself), nested groups walked in order.
    FEGroup *RegisterGroup(unsigned int hash);
    // Stores the features, then shows every registered object when they meet Mask, else hides it.
    void Toggle(unsigned long long features);

    const char *GetPackageName() const { return pPackageName; }
    unsigned long long GetMask() const { return Mask; }
    unsigned long long GetCurrentHudFeatures() const { return CurrentHudFeatures; }
    // Switched on by the feature set last applied.
    bool IsElementVisible() const { return (CurrentHudFeatures & Mask) != 0; }
    int GetNumObjects() const;

  protected:
    // Looked up in the element's package only (not registered).
    FEObject *FindObject(unsigned int hash) const;
    FEString *FindString(unsigned int hash) const;
    FEImage *FindImage(unsigned int hash) const;
    FEMultiImage *FindMultiImage(unsigned int hash) const;

    bPList<FEObject> Objects;
    const char *pPackageName;
    unsigned long long Mask;
    unsigned long long CurrentHudFeatures = 0;
    bool mCurrentlySetVisible = false;
};

// Sets the script from time 0 unless it is already the object's current one.
void HudEnsureScript(FEObject *object, unsigned int script);
// Sets the script from time 0, also when it is current.
void HudSetScript(FEObject *object, unsigned int script);

// World-clock times: valid is neither 0 nor Timer::kNoTime.
bool HudTimeValid(const Timer &t);
// Seconds of world time since t.
float HudSecondsSince(const Timer &t);
// "%s\n%s" of two texts, cut to size characters with the terminator.
void HudTwoLines(char *out, int size, const char *first, const char *second);

// The scripts the HUD packages share.
namespace HudScripts
{
constexpr unsigned int INIT = 0x001744B3;
constexpr unsigned int HIDE = 0x0016A259;
constexpr unsigned int APPEAR = 0x5079C8F8;
constexpr unsigned int LEAVE = 0x033113AC;
constexpr unsigned int HIGHLIGHT = 0x249DB7B7;
constexpr unsigned int ACTIVATE = 0x77031C70;
constexpr unsigned int PULSE = 0x03826A28;
constexpr unsigned int ZOOMIN = 0x8AB83EDB;
constexpr unsigned int ZOOMOUT = 0xE1C034FC;
constexpr unsigned int FADEIN = 0x5B0D9106;
constexpr unsigned int ALERT = 0x026DED57;
constexpr unsigned int REGULAR = 0x620E4851;
constexpr unsigned int REDLINE = 0x61D30442;
constexpr unsigned int GREEN = 0x02DDC8F0;
constexpr unsigned int GO = 0x00000535;
constexpr unsigned int ONE = 0x0000CE01;
constexpr unsigned int TWO = 0x0000E479;
constexpr unsigned int THREE = 0x03C3C2F7;
constexpr unsigned int TIMEBONUS = 0x609F6B15;
} // namespace HudScripts
