#pragma once
// The console's video modes as GetFoundationVideoMode (base/umath.h) answers them: NTSC unless
// the host says the console is a PAL one, PAL60 when such a console runs its 60 Hz mode.
enum FoundationVideoMode
{
    kFoundationVideoMode_NTSC = 1,
    kFoundationVideoMode_PAL = 2,
    kFoundationVideoMode_PAL60 = 3,
};
