#include "support/memcard_disc_writer.h"

#include "support/chunk_writer.h"
#include "support/dialog_disc_writer.h"
#include "support/fe_package_chunk_writer.h"
#include "support/fng_writer.h"
#include "support/locale_writer.h"
#include "ui/fe_hash.h"
#include "ui/fe_message_queue.h"
#include "ui/fe_message_response.h"
#include "ui/fe_script.h"
#include "ui/fengine.h"

#include <cstdio>
#include <filesystem>

namespace testsupport
{
namespace
{
bool WriteBytes(const std::filesystem::path &path, const std::vector<uint8_t> &bytes, std::string *error)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    FILE *f = fopen(path.c_str(), "wb");
    bool ok = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && fclose(f) != 0)
        ok = false;
    if (!ok && error != nullptr)
        *error = "cannot write " + path.string();
    return ok;
}
} // namespace

namespace
{
constexpr uint32_t kButtonFlag = 0x10000000;
constexpr uint32_t kInitScript = 0x001744B3;   // "INIT"
constexpr uint32_t kInitComplete = 0x35F8620B; // "INIT_COMPLETE"
constexpr uint32_t kLeaveScreen = 0x587C018B;  // "LEAVE_SCREEN"
constexpr uint32_t kExitComplete = 0xE1FDE1D1; // "EXIT_COMPLETE"
constexpr uint32_t kToGame = 0xFFFFFFFF;
constexpr uint32_t kDontNavigate = 0x00080000;    // the screen moves the current button itself
constexpr uint32_t kButtonPressed = 0x0C407210;   // "BUTTON_PRESSED"
constexpr uint32_t kButtonAnimationStarts = 0xC502DF5D;


// An object's data block: white, at (x, y), w x h; images add their texture corners.
std::vector<uint32_t> ObjectData(float x, float y, float w, float h, bool image)
{
    std::vector<uint32_t> words = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0};
    for (float v : {x, y, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, w, h, 1.0f})
        words.push_back(FngFloatBits(v));
    if (image)
        for (float v : {0.0f, 0.0f, 1.0f, 1.0f})
            words.push_back(FngFloatBits(v));
    return words;
}

class CardPackage
{
  public:
    // The screen hears "INIT_COMPLETE" as its package starts, and "EXIT_COMPLETE" once it asked
    // to leave (the package has no animations to wait for).
    explicit CardPackage(const std::string &name)
    {
        mPackage.name = name;
        mPackage.fileName = name;
        FngMessage leave{kLeaveScreen, {}, {}};
        leave.Command(MR_PostMessageToGame).Param(kExitComplete);
        mPackage.packageResponses.push_back(leave);
        // The pad reaches the screen: its moves, back, start and accept.
        for (uint32_t pad : {0x9120409Eu, 0xB5971BF1u, 0x72619778u, 0x911C0A4Bu, 0x911AB364u, 0xB5AF2461u, 0x406415E3u})
            mPackage.packageResponses.push_back(FngMessage::ToGameWithSound(pad));
    }
    // The package's first object starts with this button current.
    CardPackage &FirstCurrent(uint32_t guid)
    {
        mPackage.objects.front().scripts.front().Events(
            {{kInitComplete, kToGame, 0}, {FE_MSG_INPUT_ON, static_cast<uint32_t>(FE_MSG_TARGET_INPUT_SWITCH), 0},
             {FE_MSG_SET_CURRENT_BUTTON, guid, 0}});
        return *this;
    }
    uint32_t LastGuid() const { return static_cast<uint32_t>(mPackage.objects.size()); }
    CardPackage &Image(uint32_t hash, float x, float y, float w, float h, uint32_t flags = 0)
    {
        return Add(1, hash, ObjectData(x, y, w, h, true), {}, flags);
    }
    CardPackage &Image(const char *name, float x, float y, float w, float h, uint32_t flags = 0)
    {
        return Image(FEHashUpper(name), x, y, w, h, flags);
    }
    CardPackage &String(uint32_t hash, float x, float y)
    {
        return Add(2, hash, ObjectData(x, y, 1, 1, false), {fng::StringBufferLength(256)}, 0);
    }
    CardPackage &String(const char *name, float x, float y) { return String(FEHashUpper(name), x, y); }
    std::vector<uint8_t> Chunk()
    {
        mPackage.buttonCount = mButtons;
        return FEPlainPackageChunk(mPackage.Write());
    }

  private:
    CardPackage &Add(uint32_t type, uint32_t hash, std::vector<uint32_t> data, std::vector<FngTag> tags, uint32_t flags)
    {
        FngObject object;
        object.type = type;
        object.guid = static_cast<uint32_t>(mPackage.objects.size() + 1);
        object.nameHash = hash;
        object.flags = flags;
        object.data = std::move(data);
        object.tags = std::move(tags);
        // The first object's start runs a frame, so that its events fire.
        FngScript init = FngScript().Name("INIT").Header(kInitScript, mPackage.objects.empty() ? 1 : 0, 0, 0);
        if (mPackage.objects.empty())
            init.Events({{kInitComplete, kToGame, 0},
                         {FE_MSG_INPUT_ON, static_cast<uint32_t>(FE_MSG_TARGET_INPUT_SWITCH), 0}});
        object.scripts.push_back(init);
        // A press starts the button's animation (which answers a card message), then reaches the
        // screen.
        if (flags & kButtonFlag)
        {
            FngMessage press{kButtonPressed, {}, {}};
            press.Command(MR_PostMessageToGame)
                .Param(kButtonAnimationStarts)
                .Command(MR_PostMessageToGame)
                .Param(kButtonPressed);
            object.responses.push_back(press);
        }
        mPackage.objects.push_back(object);
        if (flags & kButtonFlag)
            ++mButtons;
        return *this;
    }
    FngPackage mPackage;
    uint32_t mButtons = 0;
};

// The card screen's and the dialogs' layout: the title, the message and its shadow, three
// buttons with their texts, the icon images and the button frame.
std::vector<uint8_t> MessageScreen(const std::string &name)
{
    CardPackage p(name);
    p.String(kMemcardTitleText, 0, -160).String("message_blurb", 0, -40).String("message_blurb_shadow", 2, -38);
    for (int i = 0; i < 3; ++i)
        p.Image(kMemcardButtons[i], -150.0f + 150.0f * i, 120, 120, 32, kButtonFlag)
            .String(kMemcardButtonTexts[i], -150.0f + 150.0f * i, 120);
    p.Image(0x0D4F4069u, -200, -160, 32, 32).Image(0xFAC88427u, 200, -160, 32, 32).Image(0x07F9DCA9u, 0, 120, 460, 48);
    return p.Chunk();
}

std::vector<uint8_t> ProfileMenu(const std::string &name)
{
    CardPackage p(name);
    p.Image("OPTION_MASTER", 0, 0, 10, 10).Image("ICON_SCROLL_REGION", 0, 0, 350, 96);
    for (int k = 1; k <= 8; ++k)
        p.Image(("option_" + std::to_string(k)).c_str(), 0, 0, 80, 80, kButtonFlag | kDontNavigate);
    p.String("ICON_TITLE", 0, -120).String("ICON_TITLE_SHADOW", 2, -118).String(kMemcardTitleText, 0, -180);
    p.Image("NAME_GROUP", 0, 150, 200, 24).String(kMemcardProfileNameText, 0, 150);
    return p.Chunk();
}

// The on-screen keyboard: 45 keys in three rows of 15 (the first current), the text typed and
// the header.
std::vector<uint8_t> Keyboard()
{
    CardPackage p("Keyboard_GC.fng");
    p.String(0xADDA7E89u, 0, -150).String(0x42ADB44Cu, 0, -190);
    uint32_t first = 0;
    for (int key = 0; key < 45; ++key)
    {
        const float x = -210.0f + 30.0f * static_cast<float>(key % 15);
        const float y = -60.0f + 40.0f * static_cast<float>(key / 15);
        char name[16];
        snprintf(name, sizeof(name), "KEY %.2d", key + 1);
        p.Image(name, x, y, 24, 32, kButtonFlag);
        if (key == 0)
            first = p.LastGuid();
        snprintf(name, sizeof(name), "KEYNUM %.2d", key + 1);
        p.String(name, x, y);
    }
    return p.FirstCurrent(first).Chunk();
}

std::vector<uint8_t> FileList()
{
    CardPackage p("MC_List.fng");
    for (int k = 1; k <= 8; ++k)
    {
        const float y = -120.0f + 30.0f * k;
        p.String(("option_name_" + std::to_string(k)).c_str(), -150, y)
            .String(("option_data_" + std::to_string(k)).c_str(), 50, y)
            .Image(("option_mouse_" + std::to_string(k)).c_str(), 0, y, 400, 28);
    }
    p.Image("Scrollbar_Backing", 220, 0, 10, 240).Image("Scrollbar_Handle", 220, -100, 10, 30);
    p.String(kMemcardProfileNameText, 0, -180).String(0x48D4FCAEu, 0, -150).String(0x426C7B4Du, 2, -148);
    return p.Chunk();
}
} // namespace

std::vector<std::string> MemcardScreenPackageNames()
{
    return {"MC_Bootup_GC.fng", "MC_Main_GC.fng",   "InGame_MC_Main_GC.fng", "MC_List.fng",         "Keyboard_GC.fng",
            "Dialog.fng",       "InGameDialog.fng", "MC_ProfileManager.fng", "MC_Deleteprofile.fng"};
}

std::vector<uint8_t> MemcardScreenBundle()
{
    ChunkWriter w;
    for (const std::string &name : MemcardScreenPackageNames())
    {
        std::vector<uint8_t> chunk;
        if (name == "MC_List.fng")
            chunk = FileList();
        else if (name == "Keyboard_GC.fng")
            chunk = Keyboard();
        else if (name == "Dialog.fng")
            chunk = DialogPackageChunk(name, "FE_TITLE");
        else if (name.rfind("MC_ProfileManager", 0) == 0 || name.rfind("MC_Deleteprofile", 0) == 0)
            chunk = ProfileMenu(name);
        else
            chunk = MessageScreen(name);
        w.Align(4);
        w.Bytes(chunk.data(), chunk.size());
    }
    return w.Bytes();
}

std::vector<uint8_t> MemcardImageTexels(int width, int height)
{
    std::vector<uint8_t> out;
    out.reserve(size_t(width * height * 2));
    // Texels are stored tile by tile (4 x 4); each tile is one colour, the colours alternating.
    const int tiles = (width / 4) * (height / 4);
    for (int tile = 0; tile < tiles; ++tile)
        for (int texel = 0; texel < 16; ++texel)
        {
            const uint16_t colour = tile % 2 == 0 ? kMemcardTexelA : kMemcardTexelB;
            out.push_back(uint8_t(colour >> 8));
            out.push_back(uint8_t(colour));
        }
    return out;
}

std::vector<uint8_t> MemcardLocaleTable()
{
    LocaleTableWriter writer;
    writer.languages.resize(1);
    for (int id = 0; id < kMemcardTextCount; ++id)
    {
        const std::string text = "Memory Card (Slot %1) message " + std::to_string(id) + ".";
        writer.languages[0].push_back(std::u16string(text.begin(), text.end()));
    }
    std::vector<unsigned char> table = writer.Write();
    return std::vector<uint8_t>(table.begin(), table.end());
}

bool WriteMemcardDiscFiles(const std::string &dir, std::string *error)
{
    const std::filesystem::path root = std::filesystem::path(dir) / "memcard";
    return WriteBytes(root / "icon1.raw", MemcardImageTexels(32, 32), error) &&
           WriteBytes(root / "banner.raw", MemcardImageTexels(96, 32), error) &&
           WriteBytes(root / "LOCALE_ENGLISH.loc", MemcardLocaleTable(), error) &&
           WriteBytes(std::filesystem::path(dir) / "FRONTEND" / "FRONTA.BUN", MemcardScreenBundle(), error);
}
} // namespace testsupport
