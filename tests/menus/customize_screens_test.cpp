// The customisation screens' shared pieces: the heat meter's band and LEDs, the header's title case.
#include "menus/customize_screens.h"

#include "ui/language.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Checks the heat meter's arithmetic and the title's case rule by direct calls, without a screen.
// The preview heat gives a band base and a multiplier, and an LED's state then follows from where
// its own heat, counted up from that base, lies against the current and preview heat.
TEST(CustomizeMeter, PreviewPicksTheBandAndTheMultiplier)
{
    // The base is the preview cut to a whole number, so 1.99 stays in band 1. The multiplier stops
    // at 5 while the base goes on, so 6.5 gives 5 and 6.0.
    const struct
    {
        float preview;
        int multiplier;
        float base;
    } rows[] = {{1.0f, 1, 1.0f}, {1.99f, 1, 1.0f}, {2.0f, 2, 2.0f}, {3.4f, 3, 3.0f},
                {5.0f, 5, 5.0f}, {5.2f, 5, 5.0f}, {6.5f, 5, 6.0f}};
    for (const auto &row : rows)
    {
        // No row expects 0, so an output left unwritten fails the check.
        int multiplier = 0;
        float base = 0.0f;
        CustomizeMeter::GetBand(1.0f, row.preview, multiplier, base);
        EXPECT_EQ(multiplier, row.multiplier) << row.preview;
        EXPECT_FLOAT_EQ(base, row.base) << row.preview;
    }
}

TEST(CustomizeMeter, LedsShowCurrentAndWhatThePurchaseCools)
{
    using L = CustomizeMeter;
    // Band 3.0 to 4.0: current 3.25, preview 3.4 (the purchase heats).
    EXPECT_EQ(L::GetLed(0, 3.0f, 3.25f, 3.4f), L::LED_ON);
    // LED k stands for base + k / 10, so LED 2 is at 3.2, below the current 3.25.
    EXPECT_EQ(L::GetLed(2, 3.0f, 3.25f, 3.4f), L::LED_ON);
    // LED 3 is at 3.3, between current and preview, yet stays off: a purchase that heats is not
    // shown in advance.
    EXPECT_EQ(L::GetLed(3, 3.0f, 3.25f, 3.4f), L::LED_OFF);
    EXPECT_EQ(L::GetLed(9, 3.0f, 3.25f, 3.4f), L::LED_OFF);
    // Current 3.5, preview 3.2: the LEDs above the preview go out after the purchase.
    EXPECT_EQ(L::GetLed(1, 3.0f, 3.5f, 3.2f), L::LED_ON);
    // 3.3 lies above the preview of 3.2 and below the current 3.5.
    EXPECT_EQ(L::GetLed(3, 3.0f, 3.5f, 3.2f), L::LED_ON_UNTIL_PURCHASE);
    EXPECT_EQ(L::GetLed(5, 3.0f, 3.5f, 3.2f), L::LED_OFF);
    // An LED within 0.0005 of the current heat is off.
    EXPECT_EQ(L::GetLed(3, 3.0f, 3.3004f, 3.9f), L::LED_OFF);
    EXPECT_EQ(L::GetLed(3, 3.0f, 3.3006f, 3.9f), L::LED_ON);
}

TEST(CustomizeMeter, SettersClampAndRememberThePreviousPreview)
{
    CustomizeMeter meter;
    // The setters clamp to this range, so it has to be set before they are called.
    meter.Min = 1.0f;
    meter.Max = 5.0f;
    meter.SetCurrent(7.0f);
    EXPECT_FLOAT_EQ(meter.Current, 5.0f);
    meter.SetCurrent(-1.0f);
    EXPECT_FLOAT_EQ(meter.Current, 1.0f) << "no career record (-1) shows the bottom";
    meter.SetPreview(3.4f);
    // The old preview, 3.4, moves to PreviousPreview before the new one is clamped from 5.2 to
    // 5.0.
    meter.SetPreview(5.2f);
    EXPECT_FLOAT_EQ(meter.Preview, 5.0f);
    EXPECT_FLOAT_EQ(meter.PreviousPreview, 3.4f);
}

TEST(CustomizeTitle, LowerCasedExceptInGermanAndFinnish)
{
    const struct
    {
        int language;
        const char *expected;
    } rows[] = {{eLANGUAGE_ENGLISH, "body kits 2"},  {eLANGUAGE_FRENCH, "body kits 2"},
                {eLANGUAGE_GERMAN, "Body KITS 2"},   {eLANGUAGE_FINNISH, "Body KITS 2"},
                {eLANGUAGE_SWEDISH, "body kits 2"}};
    for (const auto &row : rows)
    {
        // The title is changed in place, so each row needs a fresh, writable copy.
        char title[] = "Body KITS 2";
        CustomizeTitleCase(title, row.language);
        EXPECT_STREQ(title, row.expected) << row.language;
    }
}
} // namespace
