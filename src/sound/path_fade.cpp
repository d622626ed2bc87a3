// Track volumes and the five fades.
#include "sound/path_fade.h"

#include "sound/path_track.h"

namespace
{
// Where a running fade is at the pass time: the value to set, or false for no change this pass
// (a curve outside 0..1). Completes the fade (true in *done) once its time is over.
bool Step(const PATHFADESTATS &f, float *value, bool *done)
{
    int delta = f.fadeto - f.fadefrom;
    if ((f.fadetime & 0xFFFF) == 0)
    {
        // No length: done at the first pass later than the start (0 / 0 would give no number).
        *done = pathgs.milliseconds != f.fadestart;
        // On completion *value is left unset; callers take fadeto instead, which also lands
        // exactly on the target.
        return *done;
    }
    float p = static_cast<float>(pathgs.milliseconds - f.fadestart) / static_cast<float>(f.fadetime & 0xFFFF);
    *done = p >= 1.0f;
    if (*done)
        return true;
    // From here p is 0 at the higher end of the fade and 1 at the lower, so that one curve serves
    // both directions, and curve is the height above the lower end.
    if (delta >= 0)
        p = 1.0f - p;
    float curve;
    switch (f.fadenum & 127)
    {
    case PATH_FADE_LINEAR:
        curve = 1.0f - p;
        break;
    case PATH_FADE_EQPOWER:
        curve = 1.0f - p * p;
        break;
    case PATH_FADE_EXPONENTIAL:
        // Exceeds 1 while p is below 0.04, so the level holds still at the first steps of a
        // falling fade and the last of a rising one.
        curve = 0.04f / p;
        break;
    default:
        curve = -1.0f;
        break;
    }
    if (curve < 0.0f || curve > 1.0f)
        return false;
    // A linear fade from 80 to 20 after a quarter of its time has p = 0.25 and curve = 0.75,
    // giving 20 + 60 * 0.75 = 65.
    int low = f.fadefrom < f.fadeto ? f.fadefrom : f.fadeto;
    *value = static_cast<float>(low) + static_cast<float>(delta < 0 ? -delta : delta) * curve;
    return true;
}

// Overwrites a fade already running. A length of 70000 ms would act as 4464, since Step uses the
// low 16 bits.
void Start(PATHFADESTATS *f, int from, int to, int ms, int curve)
{
    f->fadefrom = static_cast<int16_t>(from);
    f->fadeto = static_cast<int16_t>(to);
    f->fadestart = pathgs.milliseconds;
    f->fadetime = static_cast<uint32_t>(ms);
    f->fadenum = static_cast<int16_t>(curve);
}

// Advances one of the four fades other than the volume through its setter.
template <typename Set> void Advance(PATHFADESTATS *f, Set set)
{
    float value;
    bool done;
    if (!Step(*f, &value, &done))
        return;
    if (done)
    {
        set(f->fadeto);
        // Comes after the setter, because it replaces fadeto with -1.
        PATHI_endfade(f);
    }
    else
        set(static_cast<int>(value));
}
} // namespace

// A fadeto of -1 tells PATH_volume that no fade runs. An ended fade must not be stepped again:
// with a start of 0 it would soon count as complete and -1 would be set as the level.
void PATHI_endfade(PATHFADESTATS *f)
{
    f->fadestart = 0;
    f->fadefrom = f->fadeto = f->fadenum = -1;
}

int PATH_volume(int handle, signed char scale)
{
    if (!PATHI_lock())
        return PATHERR_BUSY;
    if (scale < 0)
        scale = 0;
    if (scale > 100)
        scale = 100;
    if (handle == -1)
        pathgs.volscale = scale;
    // During a fade only the scale is stored; the next fade step applies it. Otherwise it is
    // applied now: volume 80 at scale 50 sets 40.
    int r = PATHI_fortracks(handle, [scale](PATHTRACK *t) {
        t->volscale = scale;
        if (t->volumefade.fadeto < 0 && t->trackimp != nullptr)
            t->trackimp->SetVolume(t->volume * scale / 100);
    });
    PATHI_unlock();
    return r;
}

// Takes effect at once and cancels a running volume fade, which would otherwise overwrite the
// level on its next step.
void PATHI_volume(PATHTRACK *t, signed char volume)
{
    t->volume = volume;
    if (t->trackimp != nullptr)
        t->trackimp->SetVolume(volume * t->volscale / 100);
    PATHI_endfade(&t->volumefade);
}

void PATHI_fade(PATHTRACK *t, int tovol, int ms, int curve)
{
    Start(&t->volumefade, t->trackimp ? t->trackimp->GetVolume() : t->volume, static_cast<int8_t>(tovol), ms, curve);
    // From the start of the fade, volume holds the target, not the level being heard. It is set
    // after Start, which may need the old value as its starting point.
    t->volume = static_cast<int8_t>(tovol);
}

void PATHI_customsfxfade(PATHTRACK *t, int tovol, int ms, int curve)
{
    Start(&t->sfxsendfade, t->trackimp ? t->trackimp->GetFXSendLevel(0) : 0, static_cast<int8_t>(tovol), ms, curve);
}

void PATHI_customdrylevelfade(PATHTRACK *t, int tovol, int ms, int curve)
{
    Start(&t->drylevelfade, t->trackimp ? t->trackimp->GetDryLevel() : 127, static_cast<int8_t>(tovol), ms, curve);
}

void PATHI_custompitchfade(PATHTRACK *t, int tovol, int ms, int curve)
{
    // Limited to 0-16384 before Start narrows it to 16 bits; 40000 would otherwise turn into
    // -25536.
    int to = tovol < 0 ? 0 : tovol > 16383 ? 16384 : tovol;
    Start(&t->pitchfade, t->trackimp ? t->trackimp->GetPitchMult() : 4096, to, ms, curve);
}

void PATHI_customstretchfade(PATHTRACK *t, int tovol, int ms, int curve)
{
    // Same reason for limiting, here to 2048-8192. Without an implementation the fade starts from
    // 4096.
    int to = tovol < 2048 ? 2048 : tovol > 8191 ? 8192 : tovol;
    Start(&t->stretchfade, t->trackimp ? t->trackimp->GetStretchMult() : 4096, to, ms, curve);
}

void PATHI_setfadevolume(PATHTRACK *t)
{
    PATHFADESTATS *f = &t->volumefade;
    float value;
    bool done;
    // Without an implementation the fade isn't stepped, but its clock runs on, so a later step
    // continues where the time has got to.
    if (t->trackimp == nullptr || !Step(*f, &value, &done))
        return;
    if (done)
    {
        t->volume = static_cast<int8_t>(f->fadeto);
        // The scale is read on each step, so a PATH_volume call in mid-fade is heard from the next
        // step on.
        t->trackimp->SetVolume(f->fadeto * t->volscale / 100);
        PATHI_endfade(f);
    }
    else
        t->trackimp->SetVolume(static_cast<int>(value * static_cast<float>(t->volscale) * 0.01f));
}

void PATHI_setsfxfadevolume(PATHTRACK *t)
{
    // The bus is looked up at each step, so a change of sfxbus redirects a running fade.
    if (t->trackimp != nullptr)
        Advance(&t->sfxsendfade, [t](int v) { t->trackimp->SetFXSendLevel(static_cast<int>(t->sfxbus), v); });
}

void PATHI_setdrylevelfadevolume(PATHTRACK *t)
{
    if (t->trackimp != nullptr)
        Advance(&t->drylevelfade, [t](int v) { t->trackimp->SetDryLevel(v); });
}

void PATHI_setpitchfadevolume(PATHTRACK *t)
{
    if (t->trackimp != nullptr)
        Advance(&t->pitchfade, [t](int v) { t->trackimp->SetPitchMult(v); });
}

void PATHI_setstretchfadevolume(PATHTRACK *t)
{
    if (t->trackimp != nullptr)
        Advance(&t->stretchfade, [t](int v) { t->trackimp->SetStretchMult(v); });
}
