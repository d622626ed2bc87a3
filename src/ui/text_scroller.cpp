/*
 * Wraps a text into zero-terminated lines packed in one heap block and shows a window of them in
 * the string objects of a package. SetText walks the paragraphs twice, once to count and once to
 * store; both walks split through MeasureLine, so the block reserved between them fits exactly
 * what is stored. Initialise has to come before SetText, because wrapping needs its font and
 * width. Scrolling moves m_TopLine and redraws from the stored lines without wrapping again.
 */
#include "ui/text_scroller.h"

#include "base/bstring.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_scroll_bar.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/feng_font.h"
#include "ui/language.h"
#include "ui/menu_screen.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kLineMargin = 16;

bool IsParagraphEnd(uint16_t c)
{
    return c == '\n' || c == '^';
}
} // namespace

CTextScroller::~CTextScroller()
{
    // The line table m_pLines points into this same block, so one delete frees the table and the
    // characters.
    delete[] m_pRawDataBlock;
}

// Only stores the settings. Lines already held are not wrapped again, so a new width or font takes
// effect with the next SetText.
void CTextScroller::Initialise(MenuScreen *owner, int viewWidth, int visibleLines, const char *nameTemplate,
                               FEngFont *font)
{
    m_pOwner = owner;
    m_ViewWidth = viewWidth;
    m_ViewVisibleLines = visibleLines;
    m_pFont = font;
    bSafeStrCpy(m_TextBoxNameTemplate, nameTemplate ? nameTemplate : "", sizeof(m_TextBoxNameTemplate));
}

const uint16_t *CTextScroller::GetLine(int index) const
{
    return index >= 0 && index < m_NumAddedLines ? m_pLines[index] : nullptr;
}

void CTextScroller::SetTextHash(unsigned int labelHash)
{
    const char *packed = GetTranslatedString(labelHash);
    if (!packed)
    {
        SetText(nullptr);
        return;
    }
    const int count = static_cast<int>(strlen(packed)) + 1;
    uint16_t *wide = new uint16_t[count];
    PackedStringToWideString(wide, count, packed);
    SetText(wide);
    // The temporary can go at once, since AddLine has copied the characters into the block.
    delete[] wide;
}

// Null means that the zero terminator came first, which tells SetText that this paragraph is the
// last.
const uint16_t *CTextScroller::FindCR(const uint16_t *text)
{
    while (*text && !IsParagraphEnd(*text))
        ++text;
    return *text ? text : nullptr;
}

const uint16_t *CTextScroller::FindEND(const uint16_t *text)
{
    while (*text)
        ++text;
    return text;
}

int CTextScroller::MeasureLine(const uint16_t *start, const uint16_t *end, const uint16_t *&next) const
{
    const float limit = static_cast<float>(m_ViewWidth - kLineMargin);
    float sum = 0.0f;
    const uint16_t *p = start;
    unsigned int previous = 0;
    // The sum is tested before a character is added, so the one that crosses the limit still
    // belongs to the line. With a view width of 116 the limit is 100; characters 12 wide give 96
    // after eight, and the ninth brings the line to 108.
    while (p < end && sum < limit)
    {
        if (FEngFont::IsJoyEventTexture(p, 0))
        {
            sum += static_cast<float>(FEngFont::GetJoyEventTextureWidth(p));
            // A button picture counts as one unit of width but spans several characters. The clamp
            // keeps p inside the paragraph, and the character after the picture is measured with
            // no predecessor.
            p = std::min(FEngFont::SkipJoyEventTexture(p, 0), end);
            previous = 0;
            continue;
        }
        sum += m_pFont->GetCharacterWidth(*p, previous, 0);
        previous = *p++;
    }
    // A view too narrow for one character still takes one a line, so wrapping always ends.
    if (p == start)
        ++p;
    int count = static_cast<int>(p - start);
    next = p;
    // Text remains, so look back for the last space. If "the quick" stops after "the qui", the
    // count falls from 7 to 4 ("the ") and the next line starts at "quick". Without a space after
    // the first character the word is cut where measuring stopped.
    if (p < end)
        for (int i = count - 1; i >= 1; --i)
            if (start[i] == ' ')
            {
                // The space ends the line.
                count = i + 1;
                next = start + count;
                break;
            }
    return count;
}

void CTextScroller::WordWrapCountLinesAndChars(const uint16_t *start, const uint16_t *end, Count &count) const
{
    while (start < end)
    {
        const uint16_t *next = nullptr;
        const int n = MeasureLine(start, end, next);
        ++count.lines;
        count.chars += n + 1;
        start = next;
    }
}

void CTextScroller::WordWrapAddLines(const uint16_t *start, const uint16_t *end)
{
    while (start < end)
    {
        const uint16_t *next = nullptr;
        AddLine(start, MeasureLine(start, end, next));
        start = next;
    }
}

// The source is a slice of a longer text without its own terminator, so the zero is written here;
// n = 0 stores an empty line. A line that would overrun the table or the block is dropped.
void CTextScroller::AddLine(const uint16_t *source, int n)
{
    const unsigned int bytes = static_cast<unsigned int>(n + 1) * sizeof(uint16_t);
    if (m_NumAddedLines * sizeof(uint16_t *) >= m_TableSize || m_DataBlockCurPos + bytes > m_DataBlockSize)
        return;
    uint16_t *line = reinterpret_cast<uint16_t *>(m_pRawDataBlock + m_DataBlockCurPos);
    memcpy(line, source, static_cast<size_t>(n) * sizeof(uint16_t));
    line[n] = 0;
    m_pLines[m_NumAddedLines++] = line;
    m_DataBlockCurPos += bytes;
}

// Three lines with 40 characters, terminators included, take 24 + 80 = 104 bytes with 8-byte
// pointers. The table size is set anew for each text, even in a kept block, because the characters
// start right behind it. Pointers obtained earlier from GetLine do not survive a new text.
bool CTextScroller::ReserveBlock(const Count &count)
{
    const unsigned int table = static_cast<unsigned int>(count.lines) * sizeof(uint16_t *);
    const unsigned int size = table + static_cast<unsigned int>(count.chars) * sizeof(uint16_t);
    // The block made for the first text is kept; a later text that needs more gets a bigger one
    // rather than losing its last lines.
    if (!m_pRawDataBlock || size > m_DataBlockSize)
    {
        delete[] m_pRawDataBlock;
        m_pRawDataBlock = new uint8_t[size];
        m_DataBlockSize = size;
    }
    m_TableSize = table;
    m_pLines = reinterpret_cast<uint16_t **>(m_pRawDataBlock);
    m_DataBlockCurPos = table;
    return m_pRawDataBlock != nullptr;
}

void CTextScroller::SetText(const uint16_t *text)
{
    m_NumAddedLines = 0;
    m_DataBlockCurPos = 0;
    if (m_pFont && text)
    {
        Count count;
        // The end mark is skipped and never stored. "A\n\nB" counts as three lines and 5
        // characters with terminators; an empty text, or the end of one that closes with '\n',
        // counts as one empty line.
        for (const uint16_t *p = text; p;)
        {
            const uint16_t *cr = FindCR(p);
            const uint16_t *end = cr ? cr : FindEND(p);
            if (end == p)
            {
                ++count.lines;
                ++count.chars;
            }
            else
                WordWrapCountLinesAndChars(p, end, count);
            p = cr ? cr + 1 : nullptr;
        }
        if (count.lines > 0 && ReserveBlock(count))
            for (const uint16_t *p = text; p;)
            {
                const uint16_t *cr = FindCR(p);
                const uint16_t *end = cr ? cr : FindEND(p);
                if (end == p)
                    AddLine(p, 0);
                else
                    WordWrapAddLines(p, end);
                p = cr ? cr + 1 : nullptr;
            }
    }
    // Reset before the bar is updated, as the bar reads m_TopLine.
    m_TopLine = 0;
    UpdateScrollBar();
    Display(0);
}

// Leaves m_TopLine alone. Slots past the last line receive an empty string, which erases what an
// earlier text left there, and a slot name not found in the package is passed over.
void CTextScroller::Display(int topLine)
{
    if (!m_pOwner)
        return;
    static const uint16_t kEmpty[1] = {0};
    for (int i = 0; i < m_ViewVisibleLines; ++i)
    {
        char name[64];
        FEngSNPrintf(name, sizeof(name), m_TextBoxNameTemplate, i + 1);
        FEString *slot = FEngFindString(m_pOwner->GetPackageName(), FEHashUpper(name));
        if (!slot)
            continue;
        const uint16_t *line = GetLine(topLine + i);
        FESetString(slot, line ? line : kEmpty);
        slot->Flags |= FF_Dirty;
    }
}

void CTextScroller::Scroll(int delta)
{
    // This also keeps the clamp's upper bound above zero. With 10 lines and 4 visible, the top
    // line stays within 0 to 6.
    if (m_ViewVisibleLines >= m_NumAddedLines)
        return;
    m_TopLine = std::clamp(m_TopLine + delta, 0, m_NumAddedLines - m_ViewVisibleLines);
    Display(m_TopLine);
}

bool CTextScroller::HandleNotificationMessage(unsigned int message)
{
    if (message != m_ScrollUpMsg && message != m_ScrollDownMsg)
        return false;
    // Scroll does not touch the bar, hence the update after it. The message counts as handled even
    // when the view is already at its end.
    Scroll(message == m_ScrollUpMsg ? -1 : 1);
    UpdateScrollBar();
    return true;
}

void CTextScroller::UpdateScrollBar()
{
    // Lines count from 0 here but from 1 for the bar, so the top of the text is sent as 1.
    if (m_pScrollBar)
        m_pScrollBar->Update(m_ViewVisibleLines, m_NumAddedLines, m_TopLine + 1, m_TopLine + 1);
}
