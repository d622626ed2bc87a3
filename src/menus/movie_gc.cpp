/*
 * Keeps the single movie display and draws the current frame through the host.
 * PlatSetFirstMovieFrame creates it, PlatSetMovieFrame changes the frame pointer, GCDrawMovie
 * draws and PlatFinishMovie deletes it.
 */
#include "menus/movie_gc.h"

#include "host/vd_movie.h"

#include <new>

GCHW_VD *gGCVD = nullptr;

GCHW_VD::GCHW_VD(const Vidra::FRAME *first, bool isVP6) : mIsVP6(isVP6)
{
    // Without a first frame the display stays null, and iDraw then returns false.
    if (!first)
        return;
    mWidth = first->m_Picture.width;
    mHeight = first->m_Picture.height;
    mDisplay = HostMovieDisplayCreate(mWidth, mHeight);
    mCurrentFrame = first;
}

GCHW_VD::~GCHW_VD()
{
    HostMovieDisplayDestroy(mDisplay);
}

bool GCHW_VD::iDraw()
{
    // A null frame is a normal state: the player sets it before it releases its frames.
    const Vidra::FRAME *f = mCurrentFrame;
    if (!f || !mDisplay || !f->m_Picture.planes[0])
        return false;
    const Vidra::PICTURE &pic = f->m_Picture;
    HostMoviePlanes planes{};
    for (int i = 0; i < 3; ++i)
    {
        planes.planes[i] = pic.planes[i];
        planes.strides[i] = pic.strides[i];
    }
    planes.width = pic.width;
    planes.height = pic.height;
    planes.bottomUp = pic.bottomUp;
    return HostMovieDisplayDraw(mDisplay, planes);
}

void PlatSetFirstMovieFrame(TextureInfo *, const Vidra::FRAME *first, bool isVP6)
{
    // An existing display is kept as it is, first frame and size included.
    if (gGCVD || !first)
        return;
    gGCVD = new (std::nothrow) GCHW_VD(first, isVP6);
}

void PlatSetMovieFrame(const Vidra::FRAME *frame)
{
    if (gGCVD)
        gGCVD->SetCurrentFrame(frame);
}

void GCDrawMovie()
{
    if (gGCVD)
        gGCVD->iDraw();
}

void PlatFinishMovie()
{
    delete gGCVD;
    gGCVD = nullptr;
}
