#include "support/dialog_disc_writer.h"

#include "support/customize_disc_writer.h"
#include "support/fe_package_chunk_writer.h"
#include "support/fng_writer.h"
#include "support/memcard_disc_writer.h"
#include "support/render_writer.h"
#include "ui/fe_hash.h"
#include "ui/fe_message_queue.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_script.h"
#include "ui/fe_string.h"
#include "ui/fengine.h"

#include <bit>

namespace testsupport
{
namespace
{
using namespace dialogdisc;

constexpr uint32_t kInit = 0x001744B3;          // "INIT"
constexpr uint32_t kInitComplete = 0x35F8620B;  // "INIT_COMPLETE"
constexpr uint32_t kLeaveScreen = 0x587C018B;   // "LEAVE_SCREEN"
constexpr uint32_t kExitComplete = 0xE1FDE1D1;  // "EXIT_COMPLETE"
constexpr uint32_t kButtonPressed = 0x0C407210; // "BUTTON_PRESSED"
constexpr uint32_t kBlurb = 0x1E2640FA;         // "MESSAGE_BLURB"
// "SETCONTROLLERPORT": tells the dialog screen the pad of a press, which its answer carries.
constexpr uint32_t kSetControllerPort = 0x1B91EBF4;
// The buttons, their captions and the header are the card screens' (the same dialog objects).
constexpr const uint32_t (&kButtons)[3] = kMemcardButtons;
constexpr const uint32_t (&kButtonTexts)[3] = kMemcardButtonTexts;
constexpr uint32_t kHeaderText = kMemcardTitleText;
constexpr uint32_t kTitleIcon = 0x0D4F4069;
constexpr uint32_t kBackgroundIcon = 0xFAC88427;
constexpr uint32_t kButtonFrame = 0x07F9DCA9;
constexpr uint32_t kButtonRow = 0xB8648412; // "BUTTON_ROW": the group of the frame, the buttons and their captions
// The panel's textures by the dialog's kind: information, alert, confirmation.
constexpr uint32_t kInfoIcon = 0x1A7AFE27;
constexpr uint32_t kAlertIcon = 0x6948E2B3;
constexpr uint32_t kConfirmIcon = 0x39949433;
// The engage-event dialog's objects: the panel, the race's icon and map, its kind and track, the
// data rows (laps, distance, police, best time, average and top speed, cash) and the answers.
constexpr uint32_t kEngagePanel = 0x5B2E7A10;
constexpr uint32_t kEngageRaceIcon = 0xAD9E232A;
constexpr uint32_t kEngageTrackMap = 0x0F365871;
constexpr uint32_t kEngageEventName = 0xA01B9361;
constexpr uint32_t kEngageTrackName = 0xF601F2D4;
constexpr uint32_t kEngageRows[EngageDialogLayout::kNumRows] = {0x644AB208, 0xBCE13923, 0x762F1D7A, 0x8FD41BB4,
                                                               0x35D1AB83, 0xDE9145FB, 0x45276F1F};
constexpr uint32_t kEngageAccept = 0xD72F002A;
constexpr uint32_t kEngageDecline = 0x694B896E;
constexpr uint32_t kToGame = static_cast<uint32_t>(FE_MSG_TARGET_GAME);
constexpr uint32_t kInputSwitch = static_cast<uint32_t>(FE_MSG_TARGET_INPUT_SWITCH);
// The pad reaches the screen: its moves, back, start and accept.
constexpr uint32_t kPads[] = {0x9120409E, 0xB5971BF1, 0x72619778, 0x911C0A4B, 0x911AB364, 0xB5AF2461, 0x406415E3};
constexpr uint32_t kPadStartReleased = 0xEBFCDA65; // "PAD_START_RELEASED": the unplugged screen's only answer
constexpr uint32_t kUnpluggedText = 0xB244CF71;
const uint8_t kWhite[3] = {255, 255, 255};

// The shared record: colour (b, g, r, a), pivot 0, position from the screen's centre, no turn,
// size; depth z, the larger further back.
constexpr size_t kPositionWord = 7, kDepthWord = 9, kSizeWord = 14;
std::vector<uint32_t> Words(const uint8_t (&rgb)[3], float x, float y, float w, float h, float z)
{
    std::vector<uint32_t> words = {rgb[2], rgb[1], rgb[0], 255};
    for (float f : {0.0f, 0.0f, 0.0f, x - 320.0f, y - 240.0f, z, 0.0f, 0.0f, 0.0f, 1.0f, w, h, 1.0f})
        words.push_back(FngFloatBits(f));
    return words;
}

// A script that sets the object's colour at once.
FngScript ColourScript(const char *name, const uint8_t (&rgb)[3])
{
    return FngScript().Name(name).Header(FEHashUpper(name), 1, 0, 1).TrackInfo(6, 16, 0, 0, 1).BaseKey(0, {rgb[2], rgb[1], rgb[0], 255});
}

class Dialog
{
  public:
    Dialog(const std::string &name, const char *fontName, const char *whiteTexture)
    {
        mPackage.name = name;
        mPackage.fileName = name;
        mPackage.resources = {{1, whiteTexture, 1, 0}, {2, fontName, 2, 0}};
        FngMessage leave{kLeaveScreen, {}, {}};
        leave.Command(MR_PostMessageToGame).Param(kExitComplete);
        mPackage.packageResponses.push_back(leave);
        for (uint32_t pad : kPads)
            mPackage.packageResponses.push_back(FngMessage::ToGameWithSound(pad));
    }
    // By its centre in screen pixels.
    FngObject &Image(uint32_t hash, const uint8_t (&rgb)[3], float x, float y, float w, float h, float z)
    {
        FngObject &image = Add(FE_Image, hash, Words(rgb, x, y, w, h, z));
        image.resourceIndex = 0;
        for (float f : {0.0f, 0.0f, 1.0f, 1.0f})
            image.data.push_back(FngFloatBits(f));
        return image;
    }
    // By its top-left in screen pixels (or its centre, centred).
    FngObject &Text(uint32_t hash, float x, float y, uint32_t format, uint32_t maxWidth = 0)
    {
        FngObject &text = Add(FE_String, hash, Words(kWhite, x, y, 1, 1, 1.0f));
        text.resourceIndex = 1;
        text.tags = {fng::StringBufferLength(512), fng::StringText(u""), fng::StringFormat(format)};
        if (maxWidth != 0)
            text.tags.push_back(fng::StringMaxWidth(maxWidth));
        return text;
    }
    // A multi-image by its centre: its texture layers' corners and its own turn follow the image's.
    FngObject &MultiImage(uint32_t hash, const uint8_t (&rgb)[3], float x, float y, float w, float h, float z)
    {
        FngObject &image = Image(hash, rgb, x, y, w, h, z);
        image.type = FE_MultiImage;
        for (float f : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.0f})
            image.data.push_back(FngFloatBits(f));
        return image;
    }
    // A text that reads the same whatever the screen does, by its top-left (or centre, centred).
    void Caption(const char *text, float x, float y, uint32_t format = 0)
    {
        Text(FEHashUpper((std::string(text) + "_CAPTION").c_str()), x, y, format).tags[1] =
            fng::StringText(std::u16string(text, text + std::char_traits<char>::length(text)));
    }
    // The focused button is lit; a press reaches the screen.
    void Button(uint32_t hash, float x, float y = kButtonY)
    {
        FngObject &button = Image(hash, kButtonColour, x, y, kButtonW, kButtonH, 2.0f);
        button.flags = static_cast<uint32_t>(FF_IsButton);
        button.scripts.push_back(ColourScript("HIGHLIGHT", kFocusColour));
        button.scripts.push_back(ColourScript("UNHIGHLIGHT", kButtonColour));
        FngMessage lit{FE_MSG_BUTTON_HIGHLIGHT, {}, {}};
        lit.Command(MR_SetScript).Param(FEHashUpper("HIGHLIGHT"));
        FngMessage unlit{FE_MSG_BUTTON_UNHIGHLIGHT, {}, {}};
        unlit.Command(MR_SetScript).Param(FEHashUpper("UNHIGHLIGHT"));
        // The press first tells the screen which pad pressed it, so that its answer names that pad (a
        // second player's answer is that player's, not the first pad's).
        FngMessage pressed{kButtonPressed, {}, {}};
        pressed.Command(MR_PostMessageToGame).Param(kSetControllerPort);
        const FngMessage handedOn = FngMessage::ToGameWithSound(kButtonPressed);
        pressed.responses.insert(pressed.responses.end(), handedOn.responses.begin(), handedOn.responses.end());
        button.responses = {lit, unlit, pressed};
        ++mButtons;
    }
    // The screen starts with the button of this hash current, so that accept presses it.
    void FirstCurrent(uint32_t hash)
    {
        for (const FngObject &object : mPackage.objects)
            if (object.nameHash == hash)
                mPackage.objects.front().scripts.front().Events(
                    {{kInitComplete, kToGame, 0}, {FE_MSG_INPUT_ON, kInputSwitch, 0},
                     {FE_MSG_SET_CURRENT_BUTTON, object.guid, 0}});
    }
    // The objects of these hashes move (and take the size, when given) to the layout of a size
    // message: each answers the message with its script of the message's name.
    struct Placed
    {
        uint32_t hash;
        float x, y, w, h; // w 0: the size is kept
    };
    void SizedBy(const char *message, const std::vector<Placed> &placed)
    {
        const uint32_t id = FEHashUpper(message);
        FngTargetList targets{id, {}};
        for (const Placed &p : placed)
            for (FngObject &object : mPackage.objects)
                if (object.nameHash == p.hash)
                {
                    FngScript script = FngScript().Name(message).Header(id, 1, 0, p.w != 0.0f ? 2 : 1);
                    const float z = std::bit_cast<float>(object.data[kDepthWord]);
                    script.TrackInfo(4, 12, 0, 0, 1)
                        .TrackOffset(kPositionWord)
                        .BaseKey(0, {FngFloatBits(p.x - 320.0f), FngFloatBits(p.y - 240.0f), FngFloatBits(z)});
                    if (p.w != 0.0f)
                        script.TrackInfo(4, 12, 0, 0, 1)
                            .TrackOffset(kSizeWord)
                            .BaseKey(0, {FngFloatBits(p.w), FngFloatBits(p.h), FngFloatBits(1.0f)});
                    object.scripts.push_back(script);
                    FngMessage answer{id, {}, {}};
                    answer.Command(MR_SetScript).Param(id);
                    object.responses.push_back(answer);
                    targets.guids.push_back(object.guid);
                }
        mPackage.targets.push_back(targets);
    }
    // A message the package hands on to the screen.
    void ToGame(uint32_t message) { mPackage.packageResponses.push_back(FngMessage::ToGameWithSound(message)); }
    std::vector<uint8_t> Chunk()
    {
        mPackage.buttonCount = mButtons;
        return FEPlainPackageChunk(mPackage.Write());
    }

    // A group by its centre: the objects added until EndGroup lie inside it, given by their
    // screen places as before, and move with it.
    void Group(uint32_t hash, float x, float y)
    {
        mParent = Add(FE_Group, hash, Words(kWhite, x, y, 1, 1, 0.0f)).guid;
        mOriginX = x - 320.0f;
        mOriginY = y - 240.0f;
    }
    void EndGroup() { mParent = 0; }

  private:
    FngObject &Add(uint32_t type, uint32_t hash, std::vector<uint32_t> data)
    {
        FngObject object;
        object.type = type;
        object.guid = static_cast<uint32_t>(mPackage.objects.size() + 1);
        object.nameHash = hash;
        object.data = std::move(data);
        if (mParent != 0)
        {
            object.parent = mParent;
            object.data[kPositionWord] = FngFloatBits(std::bit_cast<float>(object.data[kPositionWord]) - mOriginX);
            object.data[kPositionWord + 1] =
                FngFloatBits(std::bit_cast<float>(object.data[kPositionWord + 1]) - mOriginY);
        }
        // The first object's start runs a frame, so that its events fire: the screen hears that
        // it is up (and focuses its first button) and the pads come on.
        FngScript init = FngScript().Name("INIT").Header(kInit, mPackage.objects.empty() ? 1 : 0, 0, 0);
        if (mPackage.objects.empty())
            init.Events({{kInitComplete, kToGame, 0}, {FE_MSG_INPUT_ON, kInputSwitch, 0}});
        object.scripts.push_back(init);
        mPackage.objects.push_back(object);
        return mPackage.objects.back();
    }
    FngPackage mPackage;
    uint32_t mButtons = 0;
    uint32_t mParent = 0;
    float mOriginX = 0.0f, mOriginY = 0.0f;
};

// The panel of panelH about panelY at panelAlpha, the title icon at its top right and the buttons'
// row at buttonY; sized, the size messages lay it out again for its text.
std::vector<uint8_t> DialogBox(const std::string &name, const char *fontName, const char *whiteTexture, int panelY,
                               int panelH, int buttonY, uint8_t panelAlpha, bool sized)
{
    Dialog d(name, fontName, whiteTexture);
    // A clear dot first, whose start says the screen is up: the panel's own scripts are the size
    // messages', which would cut that start short.
    d.Image(0u, kWhite, 1, 1, 1, 1, 5.0f).data[3] = 0;
    d.Image(kBackgroundIcon, kWhite, kPanelX, panelY, kPanelW, panelH, 4.0f).data[3] = panelAlpha;
    d.Image(kTitleIcon, kWhite, kPanelX + kPanelW / 2 - 24, panelY - panelH / 2 + 24, 24, 24, 1.0f);
    d.Text(kHeaderText, kHeaderX, kHeaderY, 0);
    d.Text(kBlurb, kBlurbX, kBlurbY, _FESTRING_FORMAT_WORDWRAP, kBlurbWidth);
    // The buttons' row in its group, which the size scripts move: the buttons' own scripts light
    // them and must stay theirs.
    d.Group(kButtonRow, kPanelX, buttonY);
    d.Image(kButtonFrame, kButtonColour, kPanelX, buttonY, kPanelW - 20, kButtonH + 12, 3.0f).data[3] = 120;
    for (int i = 0; i < 3; ++i)
    {
        const float x = static_cast<float>(kButtonX[i]);
        d.Button(kButtons[i], x, buttonY);
        d.Text(kButtonTexts[i], x, buttonY, _FESTRING_JUSTIFY_HCENTER | _FESTRING_JUSTIFY_VCENTER);
    }
    d.EndGroup();
    if (sized)
        for (int size = 0; size < kNumDialogSizes; ++size)
        {
            const float y = static_cast<float>(kSizedButtonY[size]);
            const float h = static_cast<float>(SizedPanelH(static_cast<DialogSize>(size)));
            d.SizedBy(kDialogSizeNames[size],
                      {{kBackgroundIcon, kPanelX, kPanelTop + h / 2, kPanelW, h}, {kButtonRow, kPanelX, y, 0, 0}});
        }
    return d.Chunk();
}
} // namespace

std::vector<uint8_t> DialogPackageChunk(const std::string &name, const char *fontName, const char *whiteTexture)
{
    return DialogBox(name, fontName, whiteTexture, kPanelY, kPanelH, kButtonY, kPanelAlpha, true);
}

std::vector<uint8_t> InGameDialogPackageChunk(const char *fontName, const char *whiteTexture)
{
    // Over the game the box keeps its one size: it covers the player's car whatever it says.
    return DialogBox("InGameDialog.fng", fontName, whiteTexture, kInGamePanelY, kInGamePanelH, kInGameButtonY, 255,
                     false);
}

std::vector<uint8_t> ControllerUnpluggedPackageChunk(const char *fontName, const char *whiteTexture)
{
    using U = UnpluggedLayout;
    Dialog d("ControllerUnplugged.fng", fontName, whiteTexture);
    d.Image(kBackgroundIcon, kAlertColour, kPanelX, kPanelY, U::kPanelW, U::kPanelH, 4.0f);
    d.Caption("CONTROLLER", U::kTextX, U::kHeaderY);
    d.Text(kUnpluggedText, U::kTextX, U::kTextY, _FESTRING_FORMAT_WORDWRAP, U::kTextWidth);
    // Start on the pad put back takes the screen down.
    d.ToGame(kPadStartReleased);
    return d.Chunk();
}

bool WriteDialogDiscFiles(const std::string &dir, std::string *error)
{
    return AppendFrontEndPackages(dir, {DialogPackageChunk("GameOver.fng", "FE_TITLE")}, error);
}

std::vector<uint8_t> EngageEventDialogChunk(const char *fontName, const char *whiteTexture)
{
    using E = EngageDialogLayout;
    Dialog d("EngageEventDialog.fng", fontName, whiteTexture);
    d.Image(kEngagePanel, E::kPanelColour, kPanelX, kPanelY, E::kPanelW, E::kPanelH, 4.0f);
    d.Image(kEngageRaceIcon, kWhite, E::kIconX, E::kIconY, E::kIconSize, E::kIconSize, 1.0f);
    d.MultiImage(kEngageTrackMap, kWhite, E::kMapX, E::kMapY, E::kMapSize, E::kMapSize, 1.0f);
    d.Text(kEngageEventName, E::kLeftX, E::kTitleY, 0);
    d.Text(kEngageTrackName, E::kLeftX, E::kTitleY + E::kRowStep, 0);
    for (int i = 0; i < E::kNumRows; ++i)
    {
        const float y = static_cast<float>(E::kFirstRowY + i * E::kRowStep);
        d.Caption(E::kRowCaptions[i], E::kLeftX, y);
        d.Text(kEngageRows[i], E::kDataX, y, 0);
    }
    const uint32_t buttons[2] = {kEngageAccept, kEngageDecline};
    const char *const captions[2] = {"ACCEPT", "DECLINE"};
    for (int i = 0; i < 2; ++i)
    {
        const float x = static_cast<float>(E::kButtonX[i]);
        d.Button(buttons[i], x, E::kButtonY);
        d.Caption(captions[i], x, E::kButtonY, _FESTRING_JUSTIFY_HCENTER | _FESTRING_JUSTIFY_VCENTER);
    }
    d.FirstCurrent(kEngageAccept);
    return d.Chunk();
}

std::vector<std::pair<uint32_t, std::string>> EngageEventLabels()
{
    // The distance units come with the world map's labels. The police row's labels are the track
    // options' traffic densities: these two are 1 and 3, and "none" (0) comes with the options'.
    return {{0x61D1C5A5, "HIGH"}, {0x73C615A3, "LOW"}, {0x472AA00A, "NO TIME"}};
}

std::vector<TextureDesc> DialogIconTextures()
{
    std::vector<TextureDesc> textures;
    const struct
    {
        uint32_t hash;
        const uint8_t (&rgb)[3];
    } icons[] = {{kInfoIcon, kInfoColour}, {kAlertIcon, kAlertColour}, {kConfirmIcon, kConfirmColour}};
    for (const auto &icon : icons)
    {
        TextureDesc texture = SolidTexture("DIALOG_ICON", 32, icon.rgb[0], icon.rgb[1], icon.rgb[2]);
        texture.nameHash = icon.hash;
        texture.alphaBlend = 1; // the panel blends by its colour's alpha
        textures.push_back(texture);
    }
    return textures;
}

std::vector<std::pair<uint32_t, std::string>> DialogLabels()
{
    return {
        {0xDBE419D4, "INFORMATION"},
        {0x6FD91524, "ALERT"},
        {0x2BD146D3, "ALERT"},
        {0x60249A74, "CONFIRM"},
        // OK, cancel, yes and no are the card screens' labels (AddMemcardLabels).
        // The transmission choice before a race: button 1 manual, button 2 automatic.
        {0x317D3005, "MANUAL"},
        {0x8CD532A0, "AUTOMATIC"},
        {0x6F5401D1, "CHOOSE YOUR TRANSMISSION"},
        // The question before a race of the challenge series or of the career's race sheet: one
        // label serves both, so it names neither kind.
        {0x77CF03C5, "START THIS EVENT?"},
        // The missing pad's screen: the port counting from 1.
        {UnpluggedLayout::kTextLabel, UnpluggedLayout::kText},
        // The career's last car impounded.
        {GameOverLayout::kBlurbLabel, GameOverLayout::kBlurb},
    };
}
} // namespace testsupport
