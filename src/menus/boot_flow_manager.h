#pragma once
// The boot flow: the screens the front end shows one after another when the game starts, ending
// in the main menu. One instance while the flow runs (Get), made by Init at the first start of the
// front end and ended by Destroy.
// TODO: the boot-flow work builds the list of boot screens (logos, movies, language, memory card,
// press start) and walks it; until then the list is its last node, the main menu, which Init makes
// the front end's first screen (mask 0: on an empty stack every pad drives it), as the real list
// does for its own first node, and the flow's end shows the garage with the player's car under
// it at once. Main thread only.

class BootFlowManager
{
  public:
    static constexpr const char *kHeadScreen = "MainMenu.fng";

    static void Init();
    static void Destroy();
    static BootFlowManager *Get() { return mInstance; }
    // Restarts the flow at its first screen.
    void JumpToHead();

  private:
    static inline BootFlowManager *mInstance = nullptr;
};
