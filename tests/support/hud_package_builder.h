#pragma once
// A small writer of UI packages for the HUD's and the in-game screens' disc packages: objects by
// name (or by the code's hash), each with its "INIT" and the named scripts (600 ticks long), in a
// colour, at a position from the screen centre and of a size; images take a resource index.
#include "support/fng_writer.h"
#include "ui/fe_hash.h"
#include "ui/fe_message_response.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport::hudpkg
{
constexpr uint32_t kInitScript = 0x001744B3; // "INIT"

inline uint32_t Bits(float v)
{
    return FngFloatBits(v);
}

// The shared record's words of the position and of its depth: the larger depth draws first.
constexpr size_t kPositionWord = 7, kDepthWord = 9;

// The shared record's words: colour (b, g, r, a), pivot 0, position, no turn, size.
inline std::vector<uint32_t> Words(const uint8_t rgb[3], float x, float y, float w, float h)
{
    std::vector<uint32_t> words = {rgb[2], rgb[1], rgb[0], 255};
    for (float f : {0.0f, 0.0f, 0.0f, x, y, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, w, h, 1.0f})
        words.push_back(Bits(f));
    return words;
}

struct Builder
{
    FngPackage package;
    uint32_t guid = 1;

    FngObject &Add(uint32_t type, const std::string &name, std::vector<uint32_t> data, uint32_t parent,
                   std::vector<const char *> scripts = {}, std::vector<uint32_t> hashed = {})
    {
        FngObject object;
        object.type = type;
        object.guid = guid++;
        object.name = name;
        object.nameHash = FEHashUpper(name.c_str());
        if (parent == 0)
            parent = corner;
        if (parent != 0)
            object.parent = parent;
        object.data = std::move(data);
        object.scripts.push_back(FngScript().Name("INIT").Header(kInitScript, 0, 0, 0));
        for (const char *script : scripts)
            object.scripts.push_back(FngScript().Name(script).Header(FEHashUpper(script), 600, 0, 0));
        for (uint32_t script : hashed)
            object.scripts.push_back(FngScript().Header(script, 600, 0, 0));
        package.objects.push_back(object);
        return package.objects.back();
    }
    uint32_t Group(const std::string &name, uint32_t parent = 0, std::vector<const char *> scripts = {})
    {
        static const uint8_t kWhite[3] = {255, 255, 255};
        return Add(5, name, Words(kWhite, 0, 0, 1, 1), parent, scripts).guid;
    }
    // A script that sets the last object's colour (8-bit red, green, blue, white without one) and
    // alpha for its whole length (ticks, 1200 a second).
    static FngScript Alpha(FngScript script, uint32_t hash, uint32_t a, uint32_t length = 1,
                           const uint8_t *rgb = nullptr)
    {
        static const uint8_t kWhite[3] = {255, 255, 255};
        const uint8_t *c = rgb != nullptr ? rgb : kWhite;
        return script.Header(hash, length, 0, 1).TrackInfo(6, 16, 0, 0, length).BaseKey(0, {c[2], c[1], c[0], a});
    }
    // The last object's scripts turn it opaque (those named in shows, or known by their hashes in
    // hashedShows) or transparent ("HIDE"), and with a group every object in it: a colour track of
    // its own white alone, so the colours the code gives its objects stay theirs (an image whose
    // package gives its colour names it in rgb, which the track then keeps). Its "INIT" shows it
    // too, unless it starts hidden. A show runs for showLength ticks: code that asks whether its
    // script still runs (the generic message's) sees it end then.
    void ShowsBy(std::vector<const char *> shows, std::vector<uint32_t> hashedShows, bool startsHidden,
                 uint32_t showLength = 1, const uint8_t *rgb = nullptr)
    {
        FngObject &object = package.objects.back();
        if (startsHidden)
            object.data[3] = 0;
        object.scripts = {Alpha(FngScript().Name("INIT"), kInitScript, startsHidden ? 0 : 255, 1, rgb),
                          Alpha(FngScript().Name("HIDE"), FEHashUpper("HIDE"), 0, 1, rgb)};
        for (const char *script : shows)
            object.scripts.push_back(Alpha(FngScript().Name(script), FEHashUpper(script), 255, showLength, rgb));
        for (uint32_t script : hashedShows)
            object.scripts.push_back(Alpha(FngScript(), script, 255, showLength, rgb));
    }
    uint32_t ShownGroup(const std::string &name, uint32_t parent, std::vector<const char *> shows,
                        bool startsHidden = false)
    {
        Group(name, parent);
        ShowsBy(std::move(shows), {}, startsHidden);
        return package.objects.back().guid;
    }
    // The race's countdown: "321_GO_GROUP" at x, y with its text and, behind it, the text's dark
    // shadow, both centred there and drawn kCountdownScale times the HUD's other texts. "THREE",
    // "TWO", "ONE" and "GO" each bring their text in at kCountdownPopScale, settling to its size
    // over kCountdownSettleTicks; "GO" is then shown until kGoShownTicks and faded out by
    // kGoGoneTicks, while the countdown holds its "GO" for seconds longer before "HIDE".
    static constexpr float kCountdownScale = 4.0f, kCountdownPopScale = 8.0f;
    static constexpr int32_t kCountdownSettleTicks = 240; // 1200 a second
    static constexpr int32_t kGoShownTicks = 1200, kGoGoneTicks = 1800;
    void Countdown(float x, float y)
    {
        const uint32_t countdown = ShownGroup("321_GO_GROUP", 0, {});
        FngObject &group = package.objects.back();
        group.data[kPositionWord] = Bits(x);
        group.data[kPositionWord + 1] = Bits(y);
        for (const char *number : {"THREE", "TWO", "ONE"})
            group.scripts.push_back(CountdownScript(number, kCountdownSettleTicks, {{0, {255, 255, 255, 255}}}));
        // The colour keys' first record is the track's base, white; the others add to it.
        group.scripts.push_back(CountdownScript("GO", kGoGoneTicks,
                                                {{0, {255, 255, 255, 255}},
                                                 {0, {0, 0, 0, 0}},
                                                 {kGoShownTicks, {0, 0, 0, 0}},
                                                 {kGoGoneTicks, {0, 0, 0, static_cast<uint32_t>(-255)}}}));
        // The shadow a unit down and right, which the group's size makes a few pixels.
        static const uint8_t kShadow[3] = {0, 0, 0};
        CountdownText("321_GO_SHADOW", 1.0f, kShadow, countdown);
        CountdownText("321_GO", 0.0f, nullptr, countdown);
    }
    void Image(const std::string &name, uint16_t resource, const uint8_t rgb[3], float x, float y, float w, float h,
               uint32_t parent, uint32_t type = 1, std::vector<const char *> scripts = {},
               std::vector<uint32_t> hashed = {})
    {
        FngObject &image = Add(type, name, Words(rgb, x, y, w, h), parent, scripts, hashed);
        image.resourceIndex = resource;
        for (float f : {0.0f, 0.0f, 1.0f, 1.0f})
            image.data.push_back(Bits(f));
        if (type == 12) // a multi-image: its texture layers' corners and its own turn
            for (float f : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.0f})
                image.data.push_back(Bits(f));
    }
    void Text(const std::string &name, float x, float y, uint32_t parent, std::vector<const char *> scripts = {})
    {
        static const uint8_t kWhite[3] = {255, 255, 255};
        FngObject &text = Add(2, name, Words(kWhite, x, y, 1, 1), parent, scripts);
        text.resourceIndex = 0;
        text.tags = {fng::StringBufferLength(64), fng::StringText(u""), fng::StringFormat(0x01)};
    }
    // The last object is known by this hash (the code's), whatever its name hashes to.
    uint32_t Hash(uint32_t hash)
    {
        // A named object is found by its name's hash: the name goes.
        if (FEHashUpper(package.objects.back().name.c_str()) != hash)
            package.objects.back().name.clear();
        package.objects.back().nameHash = hash;
        return package.objects.back().guid;
    }
    // The last object answers a message to its package by setting the script on itself; the
    // package hands it the message, with every other object that answers it (the package finds
    // one list of objects for a message).
    void AnswerBySetting(uint32_t message, uint32_t script)
    {
        AnswerBySetting(package.objects.back(), message, script);
    }
    void AnswerBySetting(FngObject &object, uint32_t message, uint32_t script)
    {
        FngMessage answer{message, {}, {}};
        answer.Command(MR_SetScript).Param(script);
        object.responses.push_back(answer);
        for (FngTargetList &targets : package.targets)
            if (targets.msgID == message)
            {
                targets.guids.push_back(object.guid);
                return;
            }
        package.targets.push_back({message, {object.guid}});
    }

    // The wide-screen layout. The HUD tells its package "WIDESCREEN_MODE" when the option is on
    // and "NORMAL_MODE" when it goes off again; the wide view draws the package narrowed (481.88
    // of the 640 units the 4:3 view spreads over the frame's width), so a corner's group answers
    // by moving out kWideShift to its side, which puts the 4:3 frame's edge on the wide frame's.
    static constexpr float kWideShift = 320.0f * 640.0f / 481.88232421875f - 320.0f; // 105 units
    // The group of that GUID, one that Group made and the code sets no script on, answers the
    // layout messages itself: shift along x in wide screen (-kWideShift to the left, kWideShift
    // to the right), back at its start in the normal layout and at "INIT".
    void MovesWide(uint32_t group, float shift)
    {
        for (FngObject &object : package.objects)
            if (object.guid == group)
                AnswerLayout(object, shift);
    }
    // Objects built in build without a parent of their own go into a group of that corner that
    // moves for them: for objects the code sets scripts on, which would replace the move. Each
    // level of group costs what it holds a 256th of its colour and alpha (the draw's modulation
    // of white by white), so groups that can move themselves do.
    template <typename F>
    void InCorner(float shift, F &&build)
    {
        static const uint8_t kWhite[3] = {255, 255, 255};
        FngObject &mover = Add(5, shift < 0.0f ? "WIDE_LEFT" : "WIDE_RIGHT", Words(kWhite, 0, 0, 1, 1), 0);
        mover.data[kDepthWord] = Bits(0.0f); // what it holds keeps its own depth
        AnswerLayout(mover, shift);
        const uint32_t outer = corner;
        corner = mover.guid;
        build();
        corner = outer;
    }

    uint32_t corner = 0; // the group that objects without a parent go into, 0 the package's top

  private:
    // A countdown's script of length ticks: its colour by the keys given, and its size from
    // kCountdownPopScale to kCountdownScale (the size's base first, then what adds to it).
    static FngScript CountdownScript(const char *name, int32_t length,
                                     const std::vector<std::pair<int32_t, std::vector<uint32_t>>> &colour)
    {
        constexpr uint8_t kSizeWord = 14; // of the shared record
        const uint32_t pop = Bits(kCountdownPopScale), by = Bits(kCountdownScale - kCountdownPopScale);
        return FngScript()
            .Name(name)
            .Header(FEHashUpper(name), static_cast<uint32_t>(length), 0, 2)
            .TrackInfo(6, 16, 1, 0, static_cast<uint32_t>(length))
            .Keys(colour)
            .TrackInfo(4, 12, 1, 0, kCountdownSettleTicks)
            .TrackOffset(kSizeWord)
            .Keys({{0, {pop, pop, Bits(1.0f)}}, {0, {0, 0, 0}}, {kCountdownSettleTicks, {by, by, 0}}});
    }
    // A countdown text centred on its group, kCountdownScale times the HUD's other texts by the
    // group's size, offset down and right by offset; white unless rgb gives its colour.
    void CountdownText(const std::string &name, float offset, const uint8_t *rgb, uint32_t group)
    {
        Text(name, offset, offset, group);
        FngObject &text = package.objects.back();
        if (rgb != nullptr)
            for (size_t i = 0; i < 3; ++i)
                text.data[i] = rgb[2 - i];
        // Drawn behind the text (the larger depth first); both centred on the group in each way.
        text.data[kDepthWord] = Bits(offset);
        text.tags.back() = fng::StringFormat(0x05);
    }
    void AnswerLayout(FngObject &object, float shift)
    {
        const uint32_t wide = FEHashUpper("WIDESCREEN_MODE"), normal = FEHashUpper("NORMAL_MODE");
        const uint32_t x = object.data[kPositionWord], y = object.data[kPositionWord + 1],
                       z = object.data[kPositionWord + 2];
        const auto at = [&](FngScript script, uint32_t id, uint32_t atX)
        {
            return script.Header(id, 1, 0, 1)
                .TrackInfo(4, 12, 0, 0, 1)
                .TrackOffset(kPositionWord)
                .BaseKey(0, {atX, y, z});
        };
        const float wideX = std::bit_cast<float>(x) + shift;
        object.scripts.erase(object.scripts.begin()); // the trackless "INIT" Add gave it
        object.scripts.insert(object.scripts.begin(), at(FngScript().Name("INIT"), kInitScript, x));
        object.scripts.push_back(at(FngScript().Name("WIDESCREEN_MODE"), wide, Bits(wideX)));
        object.scripts.push_back(at(FngScript().Name("NORMAL_MODE"), normal, x));
        AnswerBySetting(object, wide, wide);
        AnswerBySetting(object, normal, normal);
    }
};
} // namespace testsupport::hudpkg
