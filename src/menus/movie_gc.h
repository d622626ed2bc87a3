#pragma once
// Movie frames on the screen: one display object (gGCVD) exists while a movie is shown, made from
// the movie's first frame (its size fixed from then on); each new frame becomes the one to draw,
// and every front-end render of a movie object draws it over the whole screen through the host's
// movie display (host/vd_movie.h). The frame is drawn where it lies, never copied. A frame
// without pixel data draws nothing. Main thread (the front end's rendering) only.
#include "menus/vidra.h"

class HostMovieDisplay;
struct TextureInfo;

class GCHW_VD
{
  public:
    GCHW_VD(const Vidra::FRAME *first, bool isVP6);
    ~GCHW_VD();
    GCHW_VD(const GCHW_VD &) = delete;
    GCHW_VD &operator=(const GCHW_VD &) = delete;

    void SetCurrentFrame(const Vidra::FRAME *frame) { mCurrentFrame = frame; }
    const Vidra::FRAME *CurrentFrame() const { return mCurrentFrame; }
    bool IsVP6() const { return mIsVP6; }
    // Draws the current frame; false when nothing was drawn.
    bool iDraw();

  private:
    HostMovieDisplay *mDisplay = nullptr;
    const Vidra::FRAME *mCurrentFrame = nullptr;
    bool mIsVP6 = false;
    int mWidth = 0;
    int mHeight = 0;
};

extern GCHW_VD *gGCVD;

// Makes the display object from the movie's first frame, if none exists.
void PlatSetFirstMovieFrame(TextureInfo *info, const Vidra::FRAME *first, bool isVP6);
// Makes frame the one to draw (the movie player's texture hand-over).
void PlatSetMovieFrame(const Vidra::FRAME *frame);
// Draws the current frame, if a movie is shown; what the front end's movie objects draw through.
void GCDrawMovie();
// Ends the display of the movie.
void PlatFinishMovie();
