#pragma once
// Word-wraps a long text into a fixed number of string objects of a screen's package (named by a
// printf pattern of the 1-based slot) and pages through it. All wrapped lines live in one owned
// block, the pointer table first, reused for later texts and grown when one needs more room. A
// scroll bar may be kept in step. Main thread only.
#include <cstdint>

class MenuScreen;
class FEngFont;
class FEScrollBar;

class CTextScroller
{
  public:
    CTextScroller() = default;
    ~CTextScroller();
    CTextScroller(const CTextScroller &) = delete;
    CTextScroller &operator=(const CTextScroller &) = delete;

    // viewWidth in screen units; lines are measured to viewWidth - 16. nameTemplate takes one
    // integer (the slot from 1); at most 31 characters of it are kept.
    void Initialise(MenuScreen *owner, int viewWidth, int visibleLines, const char *nameTemplate, FEngFont *font);
    void UseScrollBar(FEScrollBar *bar) { m_pScrollBar = bar; }
    void SetScrollMessages(unsigned int down, unsigned int up)
    {
        m_ScrollDownMsg = down;
        m_ScrollUpMsg = up;
    }
    int GetNumVisibleLines() const { return m_ViewVisibleLines; }
    int GetNumLines() const { return m_NumAddedLines; }
    int GetTopLine() const { return m_TopLine; }
    unsigned int CalculateMemorySize() const { return m_DataBlockSize; }
    // The wrapped line, or null past the last.
    const uint16_t *GetLine(int index) const;

    void SetTextHash(unsigned int labelHash);
    // '\n' and '^' end a paragraph; a null text or a missing font clears the scroller.
    void SetText(const uint16_t *text);
    void Scroll(int delta);
    void Display(int topLine);
    // True for the two scroll messages, which page by one line.
    bool HandleNotificationMessage(unsigned int message);
    void UpdateScrollBar();

  private:
    struct Count
    {
        int lines = 0;
        int chars = 0; // each line's length plus its terminator
    };
    // The characters of the next line from start (at least one), and where the line after begins.
    int MeasureLine(const uint16_t *start, const uint16_t *end, const uint16_t *&next) const;
    void WordWrapCountLinesAndChars(const uint16_t *start, const uint16_t *end, Count &count) const;
    void WordWrapAddLines(const uint16_t *start, const uint16_t *end);
    void AddLine(const uint16_t *source, int n);
    static const uint16_t *FindCR(const uint16_t *text);
    static const uint16_t *FindEND(const uint16_t *text);
    // Room for the count's lines; false when no block can be had.
    bool ReserveBlock(const Count &count);

    MenuScreen *m_pOwner = nullptr;
    FEngFont *m_pFont = nullptr;
    FEScrollBar *m_pScrollBar = nullptr;
    char m_TextBoxNameTemplate[32] = {};
    int m_ViewWidth = 0;
    int m_ViewVisibleLines = 0;
    int m_NumAddedLines = 0;
    uint16_t **m_pLines = nullptr;
    uint8_t *m_pRawDataBlock = nullptr;
    unsigned int m_DataBlockSize = 0;
    unsigned int m_DataBlockCurPos = 0;
    unsigned int m_TableSize = 0; // bytes of the pointer table at the block's start
    int m_TopLine = 0;
    unsigned int m_ScrollDownMsg = 0x911C0A4B; // "PAD_DOWN"
    unsigned int m_ScrollUpMsg = 0x72619778;   // "PAD_UP"
};
