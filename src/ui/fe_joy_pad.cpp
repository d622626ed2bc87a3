/*
 * Turns the raw pad and mouse masks of each frame into held times, and picks the button that a
 * direction leads to. The update methods must run once per frame, because they move the current
 * mask into the last one, and the press and release tests compare the two. Navigation keeps no
 * state: it scores the listed buttons by distance and angle from the current one. The tables here
 * supply the message IDs, directions and wrap offsets.
 */
#include "ui/fe_joy_pad.h"

#include "ui/fe_game_interface.h"
#include "ui/fe_memory.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"

// Indexed by pad bit. The four direction bits hold 0 because their messages are in
// FEDirection_Message. The digit ends the "PAD_BUTTONn" names, so their hashes rise by one.
const uint32_t PadButtonHash[FEPAD_NUM_BITS] = {
    0,          0,          0,          0,
    0x406415E3, // "PAD_ACCEPT"
    0x911AB364, // "PAD_BACK"
    0xB5AF2461, // "PAD_START"
    0x5073EF13, // "PAD_LTRIGGER"
    0xD9FEEC59, // "PAD_RTRIGGER"
    0xC519BFBF, 0xC519BFC0, 0xC519BFC1, 0xC519BFC2, 0xC519BFC3, // "PAD_BUTTON0".."PAD_BUTTON4"
    0xC519BFC4, 0xC519BFC5, 0xC519BFC6, 0xC519BFC7, 0xC519BFC8, // "PAD_BUTTON5".."PAD_BUTTON9"
};

// "PAD_BUTTONn_RELEASED": the hash runs on past the digit, so these are not consecutive.
constexpr uint32_t FEReleasedHash(uint32_t digit)
{
    uint32_t h = 0xFFFFFFFF;
    // The range includes the literal's closing zero; hashing it would multiply h once more and
    // change the ID.
    for (const char c : "PAD_BUTTON")
        if (c)
            h = h * 33 + static_cast<unsigned char>(c);
    h = h * 33 + ('0' + digit);
    for (const char c : "_RELEASED")
        if (c)
            h = h * 33 + static_cast<unsigned char>(c);
    return h;
}
// Ties the function to two known IDs, so a change to the hash steps stops the build.
static_assert(FEReleasedHash(0) == 0xD4671F83 && FEReleasedHash(9) == 0xF8C639AC, "release hashes");

const uint32_t PadReleasedHash[FEPAD_NUM_BITS] = {
    0,          0,          0,          0,
    0xC12E9E27, // "PAD_ACCEPT_RELEASED"
    0xC2F8FCC8, // "PAD_BACK_RELEASED"
    0xEBFCDA65, // "PAD_START_RELEASED"
    0x091DCD57, // "PAD_LTRIGGER_RELEASED"
    0x7A39195D, // "PAD_RTRIGGER_RELEASED"
    FEReleasedHash(0), FEReleasedHash(1), FEReleasedHash(2), FEReleasedHash(3), FEReleasedHash(4),
    FEReleasedHash(5), FEReleasedHash(6), FEReleasedHash(7), FEReleasedHash(8), FEReleasedHash(9),
};

const uint32_t PadButtonHeldHash[2] = {
    0x447315AF, // "PAD_LTRIGGER_HELD"
    0x20AD4EB5, // "PAD_RTRIGGER_HELD"
};

const uint32_t FEDirection_Message[FEBM_Num_Directions] = {
    0x72619778, // "PAD_UP"
    0x6FD81B16, // "PAD_UPRIGHT"
    0xB5971BF1, // "PAD_RIGHT"
    0xAB1A49C9, // "PAD_DOWNRIGHT"
    0x911C0A4B, // "PAD_DOWN"
    0x79891376, // "PAD_DOWNLEFT"
    0x9120409E, // "PAD_LEFT"
    0x6FFB6F23, // "PAD_UPLEFT"
};

const FEVector2 DirectionVectors[FEBM_Num_Directions] = {
    {0.0f, -1.0f},         {0.70710677f, -0.70710677f}, {1.0f, 0.0f},  {0.70710677f, 0.70710677f},
    {0.0f, 1.0f},          {-0.70710677f, 0.70710677f}, {-1.0f, 0.0f}, {-0.70710677f, -0.70710677f},
};

const FEImpulseDir ImpulseDir[8] = {
    {FEPAD_UP, FEPAD_LEFT, FEBM_Dir_UpLeft},      {FEPAD_UP, FEPAD_RIGHT, FEBM_Dir_UpRight},
    {FEPAD_DOWN, FEPAD_LEFT, FEBM_Dir_DownLeft},  {FEPAD_DOWN, FEPAD_RIGHT, FEBM_Dir_DownRight},
    {FEPAD_UP, 0xFF, FEBM_Dir_Up},                {FEPAD_LEFT, 0xFF, FEBM_Dir_Left},
    {FEPAD_DOWN, 0xFF, FEBM_Dir_Down},            {FEPAD_RIGHT, 0xFF, FEBM_Dir_Right},
};

// Wrapping shifts the origin by one 640 x 480 screen. Going left from x = 100, the second pass
// starts at 740, so a button at 600 lies 140 to the left.
const FEVector2 PassOffsets[5] = {{0.0f, 0.0f}, {640.0f, 0.0f}, {-640.0f, 0.0f}, {0.0f, 480.0f}, {0.0f, -480.0f}};
const uint32_t PassWrapMode[5] = {3, 1, 1, 2, 2};

void FEJoyPad::Reset()
{
    *this = FEJoyPad();
}

void FEJoyPad::Update(uint32_t NewMask, uint32_t tDelta)
{
    LastMask = CurMask;
    CurMask = NewMask;
    for (uint32_t bit = 0; bit < 32; ++bit)
    {
        if (!(CurMask & (1u << bit)))
            continue;
        // A fresh press starts at 0, then with a tDelta of 16 counts 16, 32 and so on. Released
        // bits are skipped above and keep their last count, so the hold time can still be read
        // after the release.
        HeldCount[bit] = (LastMask & (1u << bit)) ? HeldCount[bit] + tDelta : 0;
    }
}

uint32_t FEJoyPad::HeldFor(uint32_t Mask) const
{
    uint32_t least = 0xFFFFFFFF;
    for (uint32_t bit = 0; bit < 32; ++bit)
        if ((Mask & (1u << bit)) && HeldCount[bit] < least)
            least = HeldCount[bit];
    return least;
}

void FEJoyPad::DecrementHold(uint32_t Mask, uint32_t Amount)
{
    // Clamped at 0, since the unsigned count would otherwise wrap to a huge hold time.
    for (uint32_t bit = 0; bit < 32; ++bit)
        if (Mask & (1u << bit))
            HeldCount[bit] = HeldCount[bit] > Amount ? HeldCount[bit] - Amount : 0;
}

void FEMouse::Update(const FEMouseInfo &Info, uint32_t tDelta)
{
    // Must be compared before the position is overwritten below.
    bMoved = Info.XPos != XPos || Info.YPos != YPos;
    LastMask = CurMask;
    XPos = Info.XPos;
    YPos = Info.YPos;
    WheelDelta = Info.WheelDelta;
    CurMask = Info.ButtonMask;
    for (uint32_t bit = 0; bit < 3; ++bit)
        if (CurMask & (1u << bit))
            HeldCount[bit] = (LastMask & (1u << bit)) ? HeldCount[bit] + tDelta : 0;
}

// ---- button navigation ----

void FEButtonMap::ComputeButtonLocation(FEObject *pButton, FEGameInterface *pInterface, FEVector2 &Dest)
{
    const FEObjData *data = pButton ? pButton->GetObjData() : nullptr;
    const FEVector3 pos = data ? data->Pos : FEVector3(0.0f, 0.0f, 0.0f);
    FEMatrix4 transform;
    // Objects in a render context have positions relative to it, so the context's matrix is
    // applied to make buttons of different contexts comparable. With no context, or when the game
    // has no transform, the object's own position is used.
    if (pInterface && pButton->RenderContext != 0 && pInterface->GetContextTransform(pButton->RenderContext, transform))
    {
        FEVector3 out;
        FEMultMatrix(&out, &transform, &pos);
        Dest = {out.x, out.y};
        return;
    }
    Dest = {pos.x, pos.y};
}

FEObject *FEButtonMap::GetButtonFrom(FEObject *pButton, long Direction, FEGameInterface *pInterface,
                                     uint32_t WrapMode) const
{
    if (!pButton || Direction < 0 || Direction >= FEBM_Num_Directions)
        return nullptr;
    FEVector2 origin;
    ComputeButtonLocation(pButton, pInterface, origin);
    const FEVector2 &towards = DirectionVectors[Direction];
    float best = 1e30f;
    FEObject *chosen = nullptr;
    for (int pass = 0; pass < 5; ++pass)
    {
        if (pass != 0 && !(PassWrapMode[pass] & WrapMode))
            continue;
        const FEVector2 o = origin + PassOffsets[pass];
        for (uint32_t i = 0; i < Count; ++i)
        {
            FEObject *c = pList[i];
            // Skipping the starting button keeps a wrapped pass from returning it as its own
            // neighbour.
            if (!c || c == pButton || (c->Flags & FF_IgnoreButton))
                continue;
            FEVector2 location;
            ComputeButtonLocation(c, pInterface, location);
            const FEVector2 d = location - o;
            const float len = FEngSqrt(d.x * d.x + d.y * d.y);
            // Avoids dividing by a zero length when a button sits on the origin.
            if (len < 0.0001f)
                continue;
            // The dot product is the cosine of the angle. Only non-negative values are squared: a
            // button straight behind gives -1, which squared would pass as straight ahead. At 100
            // units dead ahead the score is 100; at 80 units and 45 degrees it is 100 + 80 = 180,
            // so the first wins.
            float s = (d / len).Dot(towards);
            if (s >= 0.0f)
                s = s * s;
            // Within 60 degrees of the direction: nearer and straighter scores lower.
            const float score = s >= 0.25f ? (1.0f - s) * 200.0f + len : 1500.0f;
            // The strict comparison keeps the earlier button, and the earlier pass, on a tie.
            if (score < best)
            {
                best = score;
                chosen = c;
            }
        }
    }
    // A rejected button scores 1500 and still beats the starting value, so chosen may hold one;
    // this test turns that into null.
    return best < 1500.0f ? chosen : nullptr;
}
