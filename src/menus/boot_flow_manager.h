#pragma once
// The boot flow: the fixed list of packages the front end shows one after another at its first
// start (the card's boot check, the logo, public-service and attract movies, the title splash, the
// card's main screen) ending in the main menu. One instance while the flow runs (Get), made by
// Init at the first start of the front end; reaching the main menu, or Destroy, ends it. The
// manager owns its nodes; the names are the list's own literals. Main thread only.
#include "base/blist.h"

class BootFlowScreen : public bTNode<BootFlowScreen>
{
  public:
    explicit BootFlowScreen(const char *name) : Name(name) {}
    virtual ~BootFlowScreen() = default;
    const char *Name; // package name, not owned
};

// The packages of one boot list, in order (empty entries are skipped).
constexpr int kBootFlowListSize = 7;
using BootFlowList = const char *const[kBootFlowListSize];

class BootFlowManager
{
  public:
    static constexpr const char *kLanguageSelectPackage = "LS_LangSelect.fng";

    // The list for the region and display: NTSC or PAL, normal or widescreen.
    static const BootFlowList &GetBootFlowList(bool pal, bool widescreen);

    static void Init();
    // Ends the flow (if any), shows the garage's cars and starts the front-end music.
    static void Destroy();
    static BootFlowManager *Get() { return mInstance; }

    // Built from the list for the build's region and the display; makes the first node the front
    // end's first screen.
    BootFlowManager();
    virtual ~BootFlowManager();
    BootFlowManager(const BootFlowManager &) = delete;
    BootFlowManager &operator=(const BootFlowManager &) = delete;

    // Switches the front end to the next package (param is the switch's argument); the last one
    // ends the flow in the same call.
    void ChangeToNextBootFlowScreen(int param);
    void JumpToHead();
    // Every package popped and the named one pushed; false, with nothing changed, for a name not
    // in the list.
    bool JumpToScreen(const char *package);
    // To the attract movie; false when the list has none.
    bool DoAttract();
    // Compared without case; null for none.
    BootFlowScreen *FindScreen(const char *name);
    BootFlowScreen *FindScreenSubStr(const char *text);

    const BootFlowScreen *GetCurrentScreen() const { return CurrentScreen; }
    int NumScreens() const;

  private:
    void Build(const BootFlowList &list, bool pal);
    // Makes the node current, pops every package and pushes the node's; the last node ends the flow.
    void JumpTo(BootFlowScreen *screen);
    bool IsLast(const BootFlowScreen *screen) const { return screen == BootFlowScreens.GetTail(); }
    // The node after, or null past the last (the list's head is no screen).
    BootFlowScreen *After(const BootFlowScreen *screen) const
    {
        const bNode *next = screen->bNode::GetNext();
        return BootFlowScreens.bList::EndOfList(next) ? nullptr : static_cast<BootFlowScreen *>(const_cast<bNode *>(next));
    }
    BootFlowScreen *First() const { return BootFlowScreens.IsEmpty() ? nullptr : BootFlowScreens.GetHead(); }

    bTList<BootFlowScreen> BootFlowScreens;
    BootFlowScreen *CurrentScreen = nullptr;

    static inline BootFlowManager *mInstance = nullptr;
};
