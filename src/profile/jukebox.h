#pragma once
// The jukebox as the profile keeps it: the song list of the licensed music and the player's
// playlist of it, each entry saying where its song may play.
#include <cstdint>

enum eSongPlayability : uint8_t
{
    ePLAY_OFF = 0,
    ePLAY_MENU = 1, // the front end only
    ePLAY_RACE = 2, // in game only
    ePLAY_ALL = 3,
};

// The order the jukebox plays its songs in (AudioSettings::PlayState).
enum ePLAYSTATE
{
    eSEQUENTIAL = 0,
    eRANDOM = 1,
};

struct JukeboxEntry
{
    uint32_t SongIndex = 0; // index into Songs
    uint8_t PlayabilityField = ePLAY_OFF;
};

inline constexpr int kMaxPlaylistSongs = 30;

struct stSongInfo
{
    const char *SongName;
    const char *Artist;
    const char *Album;
    const char *DefPlay;
    int32_t PathEvent; // the song's event of the licensed music project
};

// The song list of the licensed music and its length, read once per run by the first profile
// default (UserProfile::Default) from the audio system's "LicensedMusic" records; the texts live as
// long as the program.
inline const stSongInfo *const *Songs = nullptr;
inline int g_MaxSongs = 0;
