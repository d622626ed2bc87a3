#pragma once
// The music caption ("chyron"): a no-control package showing the playing track's name.
#include "ui/feng.h"

inline constexpr const char *kChyronPackage = "Mel_vix.fng";

// Takes the caption down when it is up.
inline void DismissChyron()
{
    if (cFEng::mInstance != nullptr && cFEng::mInstance->IsPackagePushed(kChyronPackage))
        cFEng::mInstance->PopNoControlPackage(kChyronPackage);
}

// The texts the caption shows.
struct ChyronTexts
{
    static constexpr int kMaxText = 64;
    char Song[kMaxText] = {};
    char Artist[kMaxText] = {};
    char Album[kMaxText] = {};
};

// Shows the caption of the song now playing: keeps the three texts when all are given (else the
// caption shows the last ones kept), takes down a caption already up and pushes the caption anew.
// TODO: the in-game interface work completes this (the caption screen reading the texts and
// timing itself out); until then the texts are kept and the package pushed.
void SummonChyron(const char *song, const char *artist, const char *album);
// Reserves the caption screen's memory at start-up.
// TODO: the in-game interface work keeps the caption screen in this memory; until then the screen
// is allocated as the others are and nothing is reserved.
inline void InitChyron() {}
// The texts the last caption was given.
const ChyronTexts &GetChyronTexts();
