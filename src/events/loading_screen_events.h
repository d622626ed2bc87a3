#pragma once
// The loading code's screen events: the loading screen on (0 front end, 1 region) and off, and
// the fade screen on and off.
// TODO: the event catalogue completes these (their effects on the front-end packages when the
// drain runs them, and their registry entries); until then they carry their arguments and do
// nothing when they run.
#include "main/event.h"

class ELoadingScreenOn : public Event
{
  public:
    explicit ELoadingScreenOn(int screenType) : Event(sizeof(ELoadingScreenOn)), fScreenType(screenType) {}
    const char *GetEventName() const override { return "ELoadingScreenOn"; }

    int fScreenType;
};

class ELoadingScreenOff : public Event
{
  public:
    ELoadingScreenOff() : Event(sizeof(ELoadingScreenOff)) {}
    const char *GetEventName() const override { return "ELoadingScreenOff"; }
};

class EFadeScreenOn : public Event
{
  public:
    explicit EFadeScreenOn(bool arg) : Event(sizeof(EFadeScreenOn)), fArg(arg) {}
    const char *GetEventName() const override { return "EFadeScreenOn"; }

    bool fArg;
};

class EFadeScreenOff : public Event
{
  public:
    explicit EFadeScreenOff(int arg) : Event(sizeof(EFadeScreenOff)), fArg(arg) {}
    const char *GetEventName() const override { return "EFadeScreenOff"; }

    int fArg;
};
