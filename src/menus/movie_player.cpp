#include "menus/movie_player.h"

#include "ui/feng_object_visitors.h"

MoviePlayer *gMoviePlayer = nullptr;

void MoviePlayer::Play()
{
    mPlaying = false;
    mStatus = MOVIEPLAYER_COMPLETED;
    FEngQueueMovieFinished(mSettings.package);
}

void MoviePlayer_StartUp()
{
    if (!gMoviePlayer)
    {
        gMoviePlayer = new MoviePlayer;
        gMoviePlayer->SetStatus(MOVIEPLAYER_STARTINGUP);
    }
}

void MoviePlayer_Play()
{
    if (gMoviePlayer)
        gMoviePlayer->Play();
}

void MoviePlayer_ShutDown()
{
    delete gMoviePlayer;
    gMoviePlayer = nullptr;
}
