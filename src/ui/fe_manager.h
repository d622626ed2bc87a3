#pragma once
// The front-end manager: the one object that updates and renders the front end each frame.
// TODO: the front-end framework completes this (start-up, the per-frame update, the pause
// requests, the controller-error screens and rendering the packages); until then Render only
// counts the frames it was asked to draw. Main thread only.

class FEManager
{
  public:
    static FEManager *Get();

    void Render() { ++mNumRenders; }
    int GetNumRenders() const { return mNumRenders; }

  private:
    int mNumRenders = 0;
};
