#pragma once
// The two career icon menus of "MainMenu_Sub.fng": the career manager (resume, a new career, or
// a profile from the card; the way into the career when the card is in use) and the safehouse's
// career menu (back to the city, the rankings, car select, the rap sheet and saving, with the
// career's completion, bounty and cash). The carousel owns the options. Main thread only.
#include "ui/icon_scroller.h"

#include <cstdint>

struct CareerSettings;

// The flags the career screens enter the card screens with.
constexpr unsigned int kMemcardNewCareer = 0x80063; // modal switch, create, new career
constexpr unsigned int kMemcardLoadCareer = 0x413;  // modal switch, load list, customised message
constexpr unsigned int kMemcardSaveCareer = 0x2251; // modal, save, prompt and no autosave after
constexpr uint32_t kMemcardLoadFailed = 0x8867412D;

enum eCareerOption
{
    CAREER_OPT_RESUME,
    CAREER_OPT_NEW,
    CAREER_OPT_LOAD,
    CAREER_OPT_FREE_ROAM,
    CAREER_OPT_TOP15,
    CAREER_OPT_CAR_SELECT,
    CAREER_OPT_RAP_SHEET,
    CAREER_OPT_SAVE,
};

struct CareerMenuEntry
{
    eCareerOption option;
    uint32_t icon;
    uint32_t name;
};

// The career manager's options over the career; returns how many (at most 3).
int CareerManagerEntries(const CareerSettings &career, CareerMenuEntry out[3]);
// The career menu's options; returns how many (at most 5).
int CareerCribEntries(const CareerSettings &career, bool memcardEnabled, CareerMenuEntry out[5]);
// Back to the city from the safehouse: the next opening race first while the opening is not done.
void CareerReturnToCity();

class CareerOption : public IconOption
{
  public:
    CareerOption(const CareerMenuEntry &entry, bool immediate)
        : IconOption(entry.icon, entry.name, 0), Option(entry.option)
    {
        bReactImmediately = immediate;
    }
    void React(const char *package, uint32_t msg, FEObject *object, uint32_t param1, uint32_t param2) override;
    eCareerOption Option;
};

class uiCareerManager : public IconScrollerMenu
{
  public:
    explicit uiCareerManager(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup() override;
};

class uiCareerCrib : public IconScrollerMenu
{
  public:
    explicit uiCareerCrib(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup() override;
};
