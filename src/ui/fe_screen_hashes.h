#pragma once
// Name hashes (FEHash) of the scripts and pad messages that the screen framework's widgets,
// menus, dialogs and keyboard play and answer.
#include <cstdint>

constexpr uint32_t FE_SCRIPT_HIGHLIGHT = 0x249DB7B7;   // "HIGHLIGHT"
constexpr uint32_t FE_SCRIPT_UNHIGHLIGHT = 0x7AB5521A; // "UNHIGHLIGHT"
constexpr uint32_t FE_SCRIPT_GREY = 0x00163C76;        // "GREY"
constexpr uint32_t FE_SCRIPT_NORMAL = 0x6EBBFB68;      // "NORMAL"
constexpr uint32_t FE_SCRIPT_DISABLE = 0x36819D93;     // "DISABLE"
constexpr uint32_t FE_SCRIPT_SHOW = 0x001CA7C0;        // "SHOW"
constexpr uint32_t FE_SCRIPT_HIDE = 0x0016A259;        // "HIDE"
constexpr uint32_t FE_SCRIPT_DIM = 0x00009E99;         // "DIM"

constexpr uint32_t FE_MSG_PAD_UP = 0x72619778;
constexpr uint32_t FE_MSG_PAD_DOWN = 0x911C0A4B;
constexpr uint32_t FE_MSG_PAD_LEFT = 0x9120409E;
constexpr uint32_t FE_MSG_PAD_RIGHT = 0xB5971BF1;
constexpr uint32_t FE_MSG_PAD_START = 0xB5AF2461;
constexpr uint32_t FE_MSG_INIT_COMPLETE = 0x35F8620B;
constexpr uint32_t FE_MSG_EXIT_COMPLETE = 0xE1FDE1D1;
// A package's cue that the garage camera is to move to its screen's view (the push in from the
// garage's entry view).
constexpr uint32_t FE_MSG_GARAGE_CAMERA_CUE = 0x1265ECE9;
// The movie-finished game message: the package that showed a movie hears that it ended.
constexpr uint32_t FE_MSG_MOVIE_FINISHED = 0xC3960EB9;
constexpr uint32_t FE_MSG_SOUND_LEFT = 0x48122792;
constexpr uint32_t FE_MSG_SOUND_RIGHT = 0x4AC5E165;
constexpr uint32_t FE_MSG_SOUND_BACK = 0x480C9A58;
