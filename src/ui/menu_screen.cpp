/*
 * Routes the messages of a front-end screen to sound, text input or the screen's own handler. A
 * message hash is looked up in a sorted map built once from two tables, and the trigger found
 * passes through NotifySoundMessage before it is played. Other handling starts in BaseNotify,
 * where CheckKeyboard takes the message first, so an attached text input hides it from
 * NotificationMessage. Text entry has two separate paths: FEngBeginTextInput fills the database's
 * keyboard settings and queues the keyboard package, while AttachTextInput hands an object to
 * gKeyboardManager and counts ticks before capture starts.
 */
#include "ui/menu_screen.h"

#include "audio/jvx_sound.h"
#include "audio/sound_control.h"
#include "base/bprintf.h"
#include "profile/fe_database_entry.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/feng.h"
#include "ui/keyboard_edit_string.h"

#include <algorithm>
#include <array>

namespace
{
// The button icons every screen shows: image name hash, texture hash.
constexpr uint32_t kButtonIcons[][2] = {{0x6B364F8B, 0x5BC}, {0x79354351, 0x682}};

constexpr const char kKeyboardPackage[] = "Keyboard_GC.fng";
// Size in bytes of both text fields in the keyboard settings, so each holds up to 155 characters
// and a terminator.
constexpr int kKeyboardTextSize = 156;

// A row keyed by readable text. SoundTriggers hashes the name when it builds the map, so no hash
// has to be kept in step with the name by hand.
struct NamedTrigger
{
    const char *name;
    eMenuSoundTriggers trigger;
};

// Every trigger's own name is a message that plays it, except that "UISND_COMMON_DOWN" plays the
// up sound, as the packages expect. "UISND_COMMON_MAX_NUM" (a count, not a sound) and the
// misspelt "UISNN_HUD_ENGAGE_MAIL_POPUP" are left out on purpose: no package sends either.
constexpr NamedTrigger kNamedTriggers[] = {
    {"UISND_COMMON_UP", UISND_COMMON_UP},
    {"UISND_COMMON_DOWN", UISND_COMMON_UP},
    {"UISND_COMMON_LEFT", UISND_COMMON_LEFT},
    {"UISND_COMMON_RIGHT", UISND_COMMON_RIGHT},
    {"UISND_COMMON_SELECT", UISND_COMMON_SELECT},
    {"UISND_COMMON_BACK", UISND_COMMON_BACK},
    {"UISND_COMMON_START_PAUSE", UISND_COMMON_START_PAUSE},
    {"UISND_COMMON_WRONG", UISND_COMMON_WRONG},
    {"UISND_COMMON_DLGBOX_IN", UISND_COMMON_DLGBOX_IN},
    {"UISND_COMMON_DLGBOX_OUT", UISND_COMMON_DLGBOX_OUT},
    {"UISND_COMMON_SCROLL_START", UISND_COMMON_SCROLL_START},
    {"UISND_COMMON_COOL_DOWN_FLIP", UISND_COMMON_COOL_DOWN_FLIP},
    {"UISND_2DAYS_MOVIE_SCREEN", UISND_2DAYS_MOVIE_SCREEN},
    {"UISND_HUD_ENGAGE_DPAD", UISND_HUD_ENGAGE_DPAD},
    {"UISND_HUD_ENGAGE_MAIL", UISND_HUD_ENGAGE_MAIL},
    {"UISND_MILESTONE_REWARD_SYMBOL_ON", UISND_MILESTONE_REWARD_SYMBOL_ON},
    {"UISND_MILESTONE_REWARD_SYMBOL_MOVE", UISND_MILESTONE_REWARD_SYMBOL_MOVE},
    {"UISND_ENTER_TRIGGER", UISND_ENTER_TRIGGER},
    {"UISND_MAP_LOCK_TARGER", UISND_MAP_LOCK_TARGER},
    {"UISND_MAP_ZOOM_IN", UISND_MAP_ZOOM_IN},
    {"UISND_MAP_ZOOM_OUT", UISND_MAP_ZOOM_OUT},
    {"UISND_CARSEL_BASSLOOP_RESERVED00", UISND_CARSEL_BASSLOOP_RESERVED00},
    {"UISND_CARSEL_BASSLOOP_RESERVED01", UISND_CARSEL_BASSLOOP_RESERVED01},
    {"UISND_CARSEL_CAMROTATE", UISND_CARSEL_CAMROTATE},
    {"UISND_CARSEL_CAMROTATE_RESERVED00", UISND_CARSEL_CAMROTATE_RESERVED00},
    {"UISND_CARSEL_CAMROTATE_RESERVED01", UISND_CARSEL_CAMROTATE_RESERVED01},
    {"UISND_CUST_INST_PAINT", UISND_CUST_INST_PAINT},
    {"UISND_CUST_PAINT_COLOUR_LEFT", UISND_CUST_PAINT_COLOUR_LEFT},
    {"UISND_CUST_PAINT_COLOUR_RIGHT", UISND_CUST_PAINT_COLOUR_RIGHT},
    {"UISND_CUST_PAINT_TYPE_LEFT", UISND_CUST_PAINT_TYPE_LEFT},
    {"UISND_CUST_PAINT_TYPE_RIGHT", UISND_CUST_PAINT_TYPE_RIGHT},
    {"UISND_FENNNEW_KBTYPE", UISND_FENNNEW_KBTYPE},
    {"UISND_FENNNEW_ENTER", UISND_FENNNEW_ENTER},
    {"UISND_FENNNEW_DELETE", UISND_FENNNEW_DELETE},
    {"UISND_CUST_INST_EXHAUST", UISND_CUST_INST_EXHAUST},
    {"UISND_CUST_INST_GENERIC", UISND_CUST_INST_GENERIC},
    {"UISND_CUST_INST_TURBO", UISND_CUST_INST_TURBO},
    {"UISND_CUST_INST_NOS", UISND_CUST_INST_NOS},
    {"UISND_CUST_INST_TRANSMISSION", UISND_CUST_INST_TRANSMISSION},
    {"UISND_CUST_INST_TIRES", UISND_CUST_INST_TIRES},
    {"UISND_JV_MSGR_OPEN", UISND_JV_MSGR_OPEN},
    {"UISND_JV_MSGR_LOGOFF", UISND_JV_MSGR_LOGOFF},
    {"UISND_JV_MSGR_CHAT_REQ", UISND_JV_MSGR_CHAT_REQ},
    {"UISND_JV_MSGR_MAIL_RECEIVE", UISND_JV_MSGR_MAIL_RECEIVE},
    {"UISND_JV_MSGR_CHALLENGE_REQ", UISND_JV_MSGR_CHALLENGE_REQ},
    {"UISND_MAIN_MENU", UISND_MAIN_MENU},
    {"UISND_MAIN_SUB", UISND_MAIN_SUB},
    {"UISND_BUSTED_SCREEN", UISND_BUSTED_SCREEN},
    {"UISND_IMPOUNDED", UISND_IMPOUNDED},
    {"UISND_RAPSHEET_LOGIN", UISND_RAPSHEET_LOGIN},
    {"UISND_RAPSHEET_LOGIN2", UISND_RAPSHEET_LOGIN2},
    {"UISND_RAPSHEET_MAIN", UISND_RAPSHEET_MAIN},
    {"UISND_RAPSHEET_SUMMARY", UISND_RAPSHEET_SUMMARY},
    {"UISND_RAPSHEET_VEHICLE", UISND_RAPSHEET_VEHICLE},
    {"UISND_RAPSHEET_SELECT", UISND_RAPSHEET_SELECT},
    {"UISND_RAPSHEET_BACKUP", UISND_RAPSHEET_BACKUP},
    {"UISND_RAPSHEET_MOVE_BAR_UP", UISND_RAPSHEET_MOVE_BAR_UP},
    {"UISND_RAPSHEET_MOVE_BAR_DOWN", UISND_RAPSHEET_MOVE_BAR_DOWN},
    {"UISND_RAPSHEET_CTS", UISND_RAPSHEET_CTS},
    {"UISND_RAPSHEET_INFRAC", UISND_RAPSHEET_INFRAC},
    {"UISND_RAPSHEET_PD", UISND_RAPSHEET_PD},
    {"UISND_RAPSHEET_RANKINGS", UISND_RAPSHEET_RANKINGS},
    {"UISND_RAPSHEET_RANKING_DETAIL", UISND_RAPSHEET_RANKING_DETAIL},
    {"UISND_RAPSHEET_TEP", UISND_RAPSHEET_TEP},
    {"UISND_RAPSHEET_EXIT", UISND_RAPSHEET_EXIT},
    {"UISND_MAIN_MENU_ENTER", UISND_MAIN_MENU_ENTER},
    {"UISND_MAIN_MENU_EXIT", UISND_MAIN_MENU_EXIT},
    {"UISND_MAIN_SUB_ENTER", UISND_MAIN_SUB_ENTER},
    {"UISND_MAIN_SUB_EXIT", UISND_MAIN_SUB_EXIT},
    {"UISND_MC_MAIN_ENTER", UISND_MC_MAIN_ENTER},
    {"UISND_BLACKLIST_ENTER", UISND_BLACKLIST_ENTER},
    {"UISND_BLACKLIST_EXIT", UISND_BLACKLIST_EXIT},
    {"UISND_BIO_ENTER", UISND_BIO_ENTER},
    {"UISND_BIO_EXIT", UISND_BIO_EXIT},
    {"UISND_BIO_TO_RIVALCAR_EXIT", UISND_BIO_TO_RIVALCAR_EXIT},
    {"UISND_CUST_MAIN_ENTER", UISND_CUST_MAIN_ENTER},
    {"UISND_CUST_ENTER", UISND_CUST_ENTER},
    {"UISND_CUST_EXIT", UISND_CUST_EXIT},
    {"UISND_SHOWCASE_ENTER", UISND_SHOWCASE_ENTER},
    {"UISND_SHOWCASE_EXIT", UISND_SHOWCASE_EXIT},
    {"UISND_QUICKRACE_BRIEF_ENTER", UISND_QUICKRACE_BRIEF_ENTER},
    {"UISND_QUICK_GAMBLE_BLIP", UISND_QUICK_GAMBLE_BLIP},
    {"UISND_RACESHEET_ENTER", UISND_RACESHEET_ENTER},
    {"UISND_RACESHEET_EXIT", UISND_RACESHEET_EXIT},
    {"UISND_TRACK_SELECT_ENTER", UISND_TRACK_SELECT_ENTER},
    {"UISND_QUICK_BRIEF_EXIT", UISND_QUICK_BRIEF_EXIT},
    {"UISND_QUICK_RACE_CAR_ON", UISND_QUICK_RACE_CAR_ON},
    {"UISND_CAR_SEL_TO_SHOWCASE", UISND_CAR_SEL_TO_SHOWCASE},
    {"UISND_CHAL_SER_ENTER", UISND_CHAL_SER_ENTER},
    {"UISND_CAR_SELECT_ENTER", UISND_CAR_SELECT_ENTER},
    {"UISND_SAFEH_MARK_CONGRATS_OFF", UISND_SAFEH_MARK_CONGRATS_OFF},
    {"UISND_RANDOMIZE_BUTTON", UISND_RANDOMIZE_BUTTON},
    {"UISND_SAFEH_MARK_ENTER", UISND_SAFEH_MARK_ENTER},
    {"UISND_SAFEH_MARK_SPIN_COIN", UISND_SAFEH_MARK_SPIN_COIN},
    {"UISND_CHAL_SER_EXIT", UISND_CHAL_SER_EXIT},
    {"UISND_MAP_REPOSITION", UISND_MAP_REPOSITION},
    {"UISND_OPTION_MENU_ENTER", UISND_OPTION_MENU_ENTER},
    {"UISND_OPTION_MENU_EXIT", UISND_OPTION_MENU_EXIT},
    {"UISND_RIVAL_BIO_OFF", UISND_RIVAL_BIO_OFF},
    {"UISND_BIO_ENTER2", UISND_BIO_ENTER2},
    {"UISND_RIV_BIO_CLOUD_ON", UISND_RIV_BIO_CLOUD_ON},
    {"UISND_RIV_BIO_LOGO_FLY_IN", UISND_RIV_BIO_LOGO_FLY_IN},
    // The generic sound messages of the packages' scripts.
    {"SOUND_UP", UISND_COMMON_UP},
    {"SOUND_DOWN", UISND_COMMON_UP},
    {"SOUND_LEFT", UISND_COMMON_LEFT},
    {"SOUND_RIGHT", UISND_COMMON_LEFT},
    {"SOUND_ACCEPT", UISND_COMMON_SELECT},
    {"SOUND_BACK", UISND_COMMON_BACK},
    {"SOUND_BUTTON0", UISND_COMMON_WRONG},
    {"SOUND_BUTTON1", UISND_COMMON_WRONG},
    {"SOUND_BUTTON2", UISND_COMMON_WRONG},
    {"SOUND_BUTTON3", UISND_COMMON_WRONG},
    {"SOUND_BUTTON4", UISND_COMMON_WRONG},
    {"SOUND_BUTTON5", UISND_COMMON_WRONG},
    {"SOUND_DLGBOX_IN", UISND_COMMON_DLGBOX_IN},
    {"SOUND_DLGBOX_OUT", UISND_COMMON_DLGBOX_OUT},
    {"SOUND_MAIN_MENU", UISND_MAIN_MENU},
    {"SOUND_MAIN_SUB", UISND_MAIN_SUB},
    {"SOUND_RAPSHEET_LOGIN", UISND_RAPSHEET_LOGIN},
    {"SOUND_RAPSHEET_LOGIN2", UISND_RAPSHEET_LOGIN2},
    {"SOUND_RAPSHEET_MAIN", UISND_RAPSHEET_MAIN},
    {"SOUND_RAPSHEET_SUMMARY", UISND_RAPSHEET_SUMMARY},
    {"SOUND_RAPSHEET_VEHICLE", UISND_RAPSHEET_VEHICLE},
    {"SOUND_RAPSHEET_SELECT", UISND_RAPSHEET_SELECT},
    {"SOUND_RAPSHEET_BACKUP", UISND_RAPSHEET_BACKUP},
    {"SOUND_RAPSHEET_MOVE_BAR_UP", UISND_RAPSHEET_MOVE_BAR_UP},
    {"SOUND_RAPSHEET_MOVE_BAR_DOWN", UISND_RAPSHEET_MOVE_BAR_DOWN},
    {"SOUND_RAPSHEET_CTS", UISND_RAPSHEET_CTS},
    {"SOUND_RAPSHEET_INFRAC", UISND_RAPSHEET_INFRAC},
    {"SOUND_RAPSHEET_PD", UISND_RAPSHEET_PD},
    {"SOUND_RAPSHEET_RANKINGS", UISND_RAPSHEET_RANKINGS},
    {"SOUND_RAPSHEET_RANKING_DETAIL", UISND_RAPSHEET_RANKING_DETAIL},
    {"SOUND_RAPSHEET_TEP", UISND_RAPSHEET_TEP},
};

// Serves both as a row of the table below and as the element of the finished map, which is why
// those rows are copied over unchanged while the named ones are converted first.
struct HashedTrigger
{
    uint32_t hash;
    eMenuSoundTriggers trigger;
};

// Further package messages known by their hashes alone.
constexpr HashedTrigger kHashedTriggers[] = {
    {0x6B283007, UISND_COMMON_DLGBOX_IN},
    {0xF4B32D4D, UISND_COMMON_DLGBOX_OUT},
    {0xC45AF53B, UISND_CARSEL_BASSLOOP_RESERVED01},
    {0x4FB99CCD, UISND_CARSEL_CAMROTATE},
    {0x4810A91B, UISND_CARSEL_CAMROTATE_RESERVED01},
    {0x4FB99CCE, UISND_CUST_PAINT_TYPE_LEFT},
    {0x4FBFB02B, UISND_JV_MSGR_OPEN},
    {0xAAB576AB, UISND_JV_MSGR_OPEN},
    {0xDEDF0B4C, UISND_JV_MSGR_LOGOFF},
};

// The map has exactly one slot per row of the two tables, so the fill in SoundTriggers leaves no
// slot empty. A further source table has to be added to this sum as well, or the fill would run
// past the end of the array.
constexpr size_t kNumSoundTriggers = std::size(kNamedTriggers) + std::size(kHashedTriggers);
using SoundTriggerMap = std::array<HashedTrigger, kNumSoundTriggers>;

// The whole map by hash, sorted for a binary search; made on first use.
const SoundTriggerMap &SoundTriggers()
{
    // A function-local static: the lambda runs on the first call only, and later calls return the
    // same finished array by reference.
    static const SoundTriggerMap map = [] {
        SoundTriggerMap rows{};
        size_t n = 0;
        for (const NamedTrigger &row : kNamedTriggers)
            rows[n++] = {FEHash(row.name), row.trigger};
        for (const HashedTrigger &row : kHashedTriggers)
            rows[n++] = row;
        // Ascending unsigned order, the same order GetMenuSoundTrigger searches by; change both
        // together. Unsigned matters: 0xF4B32D4D sorts after 0x6B283007. Hashes have to be unique
        // across both tables, because std::sort does not keep the order of equal rows and the
        // search would then find either one.
        std::sort(rows.begin(), rows.end(), [](const HashedTrigger &a, const HashedTrigger &b) { return a.hash < b.hash; });
        return rows;
    }();
    return map;
}

// At most size - 1 bytes of src and a terminator.
void CopyBounded(char *dst, int size, const char *src)
{
    // Stays 0 for a null src, so the terminator below makes dst an empty text. The size has to be
    // at least 1, because that terminator is written in every case.
    int n = 0;
    if (src)
        for (; n < size - 1 && src[n]; ++n)
            dst[n] = src[n];
    dst[n] = '\0';
}

// Turns the caller's keyboard type into the mode stored in the settings. Type 2 gives mode 5 and
// type 6 gives mode 3; type 7 or anything larger lies outside the table and falls back to mode 1,
// which types 1 and 3 also use.
int KeyboardModeOfType(uint32_t keyboardType)
{
    constexpr int kModes[] = {0, 1, 5, 1, 4, 2, 3};
    return keyboardType < std::size(kModes) ? kModes[keyboardType] : 1;
}
} // namespace

// The trigger for a message hash, or UISND_NONE when no row has exactly that hash.
eMenuSoundTriggers GetMenuSoundTrigger(uint32_t msg)
{
    const SoundTriggerMap &map = SoundTriggers();
    auto it = std::lower_bound(map.begin(), map.end(), msg,
                               [](const HashedTrigger &row, uint32_t hash) { return row.hash < hash; });
    // The search yields the first row whose hash is not below msg, which for an unknown message is
    // a neighbour or the end, so both are tested. Near misses are real: 0x4FB99CCD and 0x4FB99CCE
    // are different messages with different triggers.
    return it != map.end() && it->hash == msg ? it->trigger : UISND_NONE;
}

// Accepts null data. The construction data is kept as a copy, and the code below reads the package
// from that copy, so data itself is not touched again.
MenuScreen::MenuScreen(ScreenConstructorData *data)
    : PackageFilename(data ? data->PackageFilename : nullptr), ConstructData(data ? *data : ScreenConstructorData())
{
    FESoundControl(true, PackageFilename);
    if (FEPackage *package = ConstructData.pPackage)
        for (const auto &icon : kButtonIcons)
        {
            FEObject *image = package->FindObjectByHash(icon[0]);
            // The hash may belong to an object that is not an image, so the type is checked before
            // the handle is written. An image that already has the texture is skipped and its
            // dirty flags stay as they were.
            if (image && image->Type == FE_Image && image->Handle != icon[1])
            {
                image->Handle = icon[1];
                image->Flags |= FF_Dirty | FF_DirtyCode;
            }
        }
}

// Undoes the constructor's FESoundControl call with the same package name and frees a text input
// that is still attached; deleting null does nothing.
MenuScreen::~MenuScreen()
{
    FESoundControl(false, PackageFilename);
    delete TextInputObject;
}

// The value returned here is what BaseNotifySound plays, and UISND_NONE keeps it silent. This
// version ignores the message and passes the looked-up trigger on.
eMenuSoundTriggers MenuScreen::NotifySoundMessage(uint32_t, eMenuSoundTriggers trigger)
{
    return trigger;
}

void MenuScreen::BaseNotify(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // Has to come first: while a text input is attached this is true for every message, so typing
    // does not also drive the screen.
    if (CheckKeyboard(msg))
        return;
    // The array scroller's mouse message means nothing to a package that takes no pad input.
    if (msg == FE_MSG_MOUSE_SCROLL && ConstructData.pPackage && ConstructData.pPackage->Controllers == 0)
        return;
    NotificationMessage(msg, object, param1, param2);
}

// Does not go through CheckKeyboard, so messages can still make sounds while a text input is
// attached.
void MenuScreen::BaseNotifySound(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    // NotifySoundMessage is asked even when the lookup gave UISND_NONE, so it can supply a sound
    // for a message that has no row.
    const eMenuSoundTriggers trigger = NotifySoundMessage(msg, GetMenuSoundTrigger(msg));
    if (trigger != UISND_NONE && g_pJVXSound != nullptr)
        g_pJVXSound->PlayUISoundFX(trigger);
}

// Prepares the shared keyboard settings, then queues the keyboard package. True means only that
// the push was queued; the text is read later through FEngGetEditedString. False means there is no
// database or no engine, and in the second case the settings have already been overwritten.
bool MenuScreen::FEngBeginTextInput(uint32_t, uint32_t keyboardType, const char *initialText, const char *title,
                                    uint32_t maxLength)
{
    if (!FEDatabase)
    {
        bReleasePrintf("FEngBeginTextInput: no front-end database for the keyboard request\n");
        return false;
    }
    FEKeyboardSettings &settings = FEDatabase->mFEKeyboardSettings;
    // Ties the constant to the real field sizes, so resizing either field stops the build instead
    // of letting CopyBounded write too far.
    static_assert(sizeof(settings.Buffer) == kKeyboardTextSize && sizeof(settings.Title) == kKeyboardTextSize);
    CopyBounded(settings.Buffer, kKeyboardTextSize, initialText);
    settings.AcceptCallbackHash = static_cast<int>(FE_MSG_KEYBOARD_ACCEPT);
    settings.DeclineCallbackHash = static_cast<int>(FE_MSG_KEYBOARD_DECLINE);
    settings.DefaultTextHash = 0;
    settings.MaxTextLength = static_cast<int>(maxLength);
    // CopyBounded stops at the terminator, so the field is cleared first. Otherwise "AB" copied
    // over "HELLO" would leave "LO" behind the terminator.
    std::fill(std::begin(settings.Title), std::end(settings.Title), '\0');
    CopyBounded(settings.Title, kKeyboardTextSize, title);
    settings.Mode = KeyboardModeOfType(keyboardType);
    if (!cFEng::mInstance)
        return false;
    // Comes last so that the settings are complete before the package can be pushed.
    cFEng::mInstance->QueuePackagePush(kKeyboardPackage, 0, 0, false);
    return true;
}

// Points into the shared settings buffer rather than to a copy, so the next FEngBeginTextInput
// changes the text behind it. Without a database the result is an empty text, not null.
const char *MenuScreen::FEngGetEditedString() const
{
    return FEDatabase ? FEDatabase->mFEKeyboardSettings.Buffer : "";
}

// Takes ownership of object, which FEngEndTextInput or the destructor deletes later. A null object
// just detaches the current one. Do not pass the object that is already attached, because the old
// one is deleted first.
void MenuScreen::AttachTextInput(FEngTextInputObject *object)
{
    FEngEndTextInput();
    if (!object)
        return;
    TextInputObject = object;
    gKeyboardManager.TextInputObject = object;
    // Starts the countdown that CheckKeyboard advances: 1 after attaching, 2 after the first tick,
    // 3 once capture has been enabled. It has to follow FEngEndTextInput, which sets it back to 0.
    mStartCapturingFromKeyboard = 1;
}

void MenuScreen::FEngEndTextInput()
{
    delete TextInputObject;
    mStartCapturingFromKeyboard = 0;
    // Clearing the pointer keeps the destructor from deleting the object twice and lets
    // CheckKeyboard pass messages on to the screen again. Calling this with nothing attached is
    // harmless.
    TextInputObject = nullptr;
}

// True when the message is used up by the text input and BaseNotify must stop.
bool MenuScreen::CheckKeyboard(uint32_t msg)
{
    if (!TextInputObject)
        return false;
    if (msg == FE_MSG_TICK)
    {
        // Two ticks pass between attaching and capturing, so the press that attached is not typed.
        if (mStartCapturingFromKeyboard == 1)
        {
            mStartCapturingFromKeyboard = 2;
            // Leaves before the next test, which would otherwise see the new value 2 and take both
            // steps in a single tick.
            return true;
        }
        if (mStartCapturingFromKeyboard == 2)
        {
            mStartCapturingFromKeyboard = 3;
            // Runs once per attachment, since the counter then rests at 3. This second tick does
            // not return, so if capture is on by now the object already receives it through
            // Notify.
            gKeyboardManager.mEnabled = true;
        }
    }
    if (gKeyboardManager.IsCapturing())
    {
        // Taken from the manager, where AttachTextInput stored the same pointer as in the member.
        // Back and accept become escape and return; any other message, ticks included, goes to
        // Notify.
        FEngTextInputObject *input = gKeyboardManager.TextInputObject;
        if (msg == FE_MSG_PAD_BACK)
            input->EscapePressed();
        else if (msg == FE_MSG_PAD_ACCEPT)
            input->ReturnPressed();
        else
            input->Notify(msg);
    }
    // While an object is attached every message is the text input's, captured or not.
    return true;
}
