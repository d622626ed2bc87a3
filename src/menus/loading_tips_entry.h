#pragma once
// The front-end menus as the loading chains reach them: the loading tips and the garage's car
// loaders.
// TODO: the menu screens complete these (the tips screen, which clears mDoneShowingLoadingTips
// while it shows and sets it once finished; the garage car loaders); until then no tips screen
// exists, so showing is always done.

class LoadingTips
{
  public:
    static inline bool mDoneLoading = false;
    static inline bool mDoneShowingLoadingTips = true;
};

inline void InitGarageCarLoaders() {}
inline void CleanUpGarageCarLoaders() {}
