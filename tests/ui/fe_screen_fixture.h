#pragma once
// Packages for the screen framework's tests: images and strings at given places, each holding
// every script the widgets, menus, dialogs and keyboard play (so the script an object last
// played can be read back), a fixed-width font ("BODY": 10 units a character, 24 high), and a
// fixture with the real package queue over the front-end rig that pushes an opener package and
// then the package under test. Main thread only.
#include "base/chunk.h"
#include "support/event_queue.h"
#include "support/feng_queue_rig.h"
#include "support/fng_writer.h"
#include "support/font_chunk_writer.h"
#include "support/language_writer.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_script.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/feng_chunk_loaders.h"
#include "ui/feng_font.h"
#include "ui/screen_factory.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace fe_screen_fixture
{
using namespace testsupport;

constexpr const char *kOpener = "Opener.fng";
constexpr float kGlyphAdvance = 10.0f;
constexpr uint32_t kFontLine = 24;

inline std::vector<uint32_t> ScriptIds()
{
    std::vector<uint32_t> ids = {FE_SCRIPT_HIGHLIGHT, FE_SCRIPT_UNHIGHLIGHT, FE_SCRIPT_GREY, FE_SCRIPT_NORMAL,
                                 FE_SCRIPT_DISABLE,   FE_SCRIPT_SHOW,        FE_SCRIPT_HIDE, FE_SCRIPT_DIM};
    for (int k = 1; k <= 8; ++k)
        ids.push_back(FEHash(("POS" + std::to_string(k)).c_str()));
    return ids;
}

inline std::vector<uint32_t> Block(float x, float y, float w, float h, bool image)
{
    std::vector<uint32_t> words = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, FngFloatBits(x), FngFloatBits(y), 0, 0, 0, 0,
                                   FngFloatBits(1.0f), FngFloatBits(w), FngFloatBits(h), FngFloatBits(1.0f)};
    if (image)
        for (float v : {0.0f, 0.0f, w, 1.0f})
            words.push_back(FngFloatBits(v));
    return words;
}

class ScreenPackageBuilder
{
  public:
    explicit ScreenPackageBuilder(const std::string &name) { mPackage.name = name, mPackage.fileName = "C:" + name; }

    // An image by its centre and size.
    ScreenPackageBuilder &Image(const std::string &name, float cx, float cy, float w, float h, uint32_t flags = 0)
    {
        return Add(1, FEHashUpper(name.c_str()), Block(cx, cy, w, h, true), {}, flags);
    }
    ScreenPackageBuilder &Image(uint32_t hash, float cx, float cy, float w, float h, uint32_t flags = 0)
    {
        return Add(1, hash, Block(cx, cy, w, h, true), {}, flags);
    }
    // A string at its position, with room for 256 characters.
    ScreenPackageBuilder &String(const std::string &name, float x, float y, uint32_t format = 0, uint32_t maxWidth = 0)
    {
        return String(FEHashUpper(name.c_str()), x, y, format, maxWidth);
    }
    ScreenPackageBuilder &String(uint32_t hash, float x, float y, uint32_t format = 0, uint32_t maxWidth = 0,
                                 uint32_t flags = 0)
    {
        std::vector<FngTag> tags = {fng::StringBufferLength(256), fng::StringFormat(format)};
        if (maxWidth)
            tags.push_back(fng::StringMaxWidth(maxWidth));
        return Add(2, hash, Block(x, y, 1, 1, false), tags, flags);
    }
    ScreenPackageBuilder &Button(uint32_t hash) { return Add(1, hash, Block(0, 0, 10, 10, true), {}, FF_IsButton); }
    // A multi-image (a streamed map's image) by its centre and size.
    ScreenPackageBuilder &MultiImage(uint32_t hash, float cx, float cy, float w, float h)
    {
        std::vector<uint32_t> words = Block(cx, cy, w, h, true);
        words.resize(words.size() + 15, 0); // three textures' corners and the pivot rotation
        return Add(FE_MultiImage, hash, std::move(words), {}, 0);
    }
    // Scripts that the objects added from here on hold besides the usual ones.
    ScreenPackageBuilder &ExtraScripts(std::vector<uint32_t> ids)
    {
        mExtraScripts = std::move(ids);
        return *this;
    }
    std::vector<uint8_t> Write()
    {
        mPackage.buttonCount = mButtons;
        return mPackage.Write();
    }

  private:
    ScreenPackageBuilder &Add(uint32_t type, uint32_t hash, std::vector<uint32_t> data, std::vector<FngTag> tags,
                              uint32_t flags)
    {
        FngObject object;
        object.type = type;
        object.guid = static_cast<uint32_t>(mPackage.objects.size() + 1);
        object.nameHash = hash;
        object.flags = flags;
        object.data = std::move(data);
        object.tags = std::move(tags);
        object.scripts.push_back(FngScript().Name("INIT").Header(FE_SCRIPT_INIT, 0, 0, 0));
        for (uint32_t id : ScriptIds())
            object.scripts.push_back(FngScript().Header(id, 1000, 0, 0));
        for (uint32_t id : mExtraScripts)
            object.scripts.push_back(FngScript().Header(id, 1000, 0, 0));
        mPackage.objects.push_back(object);
        if (flags & FF_IsButton)
            ++mButtons;
        return *this;
    }

    FngPackage mPackage;
    uint32_t mButtons = 0;
    std::vector<uint32_t> mExtraScripts;
};

// The font "BODY": every character from ' ' to '~' 10 units wide, lines 24 high.
class HeldFont
{
  public:
    HeldFont()
    {
        FontChunkWriter w;
        w.font.lineHeight = kFontLine;
        w.font.glyphs = BoxGlyphs(32, '~', 8, 16, static_cast<int16_t>(kGlyphAdvance));
        mBytes = w.Chunk();
        LoaderFEngFont(Chunk());
    }
    ~HeldFont() { UnloaderFEngFont(Chunk()); }
    HeldFont(const HeldFont &) = delete;
    HeldFont &operator=(const HeldFont &) = delete;
    FEngFont *Font() const { return FindFont(FEHashUpper("BODY")); }

  private:
    bChunk *Chunk() { return reinterpret_cast<bChunk *>(mBytes.data() + 8); }
    std::vector<uint8_t> mBytes;
};

// A language table of the given texts, loaded while it lives.
class HeldLanguage
{
  public:
    explicit HeldLanguage(const std::vector<std::pair<uint32_t, std::string>> &texts)
    {
        LanguageChunkWriter writer;
        for (const auto &[hash, text] : texts)
            writer.Add(hash, text);
        mBytes = LanguageChunkWriter::Chunk(writer.Data());
        LoaderLanguage(Chunk());
    }
    ~HeldLanguage() { UnloaderLanguage(Chunk()); }
    HeldLanguage(const HeldLanguage &) = delete;
    HeldLanguage &operator=(const HeldLanguage &) = delete;

  private:
    bChunk *Chunk() { return reinterpret_cast<bChunk *>(mBytes.data() + 8); }
    std::vector<uint8_t> mBytes;
};

// The screen factory's creators as they were, put back when the test ends: showing a dialog
// registers the dialog packages' creator, as the game does once, which the factory's own tests
// must not see.
class HeldScreenFactory
{
  public:
    HeldScreenFactory()
    {
        for (int i = 0; i < kNumScreenFactoryRows; ++i)
            mCreators[i] = ScreenFactoryData[i].ConstructorFunction;
    }
    ~HeldScreenFactory()
    {
        for (int i = 0; i < kNumScreenFactoryRows; ++i)
            ScreenFactoryData[i].ConstructorFunction = mCreators[i];
    }
    HeldScreenFactory(const HeldScreenFactory &) = delete;
    HeldScreenFactory &operator=(const HeldScreenFactory &) = delete;

  private:
    ScreenConstructorFunc mCreators[kNumScreenFactoryRows];
};

class ScreenTest : public ::testing::Test
{
  protected:
    // The opener, then the package under test pushed over it; every string measured in "BODY".
    FEPackage *PushOver(const std::string &name, std::vector<uint8_t> bytes, intptr_t arg = 0)
    {
        mFE.rig.AddPackage(kOpener, ScreenPackageBuilder(kOpener).Write());
        mFE.rig.AddPackage(name, std::move(bytes));
        mFE.feng.QueuePackagePush(kOpener, 0, 0xFF, false);
        mFE.feng.QueuePackagePush(name.c_str(), arg, 0xFF, false);
        mFE.Service();
        FEPackage *package = mFE.feng.FindPackageActive(name.c_str());
        EXPECT_NE(package, nullptr);
        if (package)
            UseFont(package);
        return package;
    }
    static void UseFont(FEPackage *package)
    {
        for (FEObject *o = package->GetFirstObject(); o; o = o->GetNext())
            if (o->Type == FE_String)
                o->Handle = FEHashUpper("BODY");
    }
    // The id of the script the object plays now, 0 for none.
    static uint32_t Playing(const char *package, uint32_t hash)
    {
        FEObject *object = FEngFindObject(package, hash);
        return object && object->pCurrentScript ? object->pCurrentScript->ID : 0u;
    }
    static uint32_t Playing(const char *package, const char *name) { return Playing(package, FEHashUpper(name)); }
    // Game messages delivered to the opener, in order.
    std::vector<uint32_t> OpenerMessages()
    {
        mFE.Service();
        std::vector<uint32_t> ids;
        for (const FERig::Recorded &r : mFE.rig.notifications)
            if (r.package && r.package->GetName() && std::string(r.package->GetName()) == kOpener)
                ids.push_back(r.msgID);
        return ids;
    }

    testsupport::EventBuffer mEvents; // outlives the screens, which send events as they close
    HeldScreenFactory mFactory;
    HeldFont mFont;
    FEngQueueRig mFE;
};
} // namespace fe_screen_fixture
