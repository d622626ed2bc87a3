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
