#include "menus/movie_player.h"

MoviePlayer *gMoviePlayer = nullptr;
