#pragma once

#include <juce_graphics/juce_graphics.h>

/*  Where the OpenGL view reads the atlas. The view's quads take these places
    in normalised device coordinates; texture v runs from the picture's
    bottom row (0) to its top row (1), so the cell in column c and row r
    (rows from the top) is the picture's pixels c*256.. and r*256...
*/
namespace artgen::atlas
{
    constexpr int atlasSize = 2048;
    constexpr int cellSize = 256;
    constexpr int panelRows = 751;                       // v 0 .. 751/2048
    constexpr int panelTop = atlasSize - panelRows;      // 1297

    // row 4: lamps in columns 0..2 (the view samples u L..L+0.1, v 0.5..0.4,
    // i.e. the cell's top-left 204.8 px, of which the lamp fills 120)
    constexpr int lampRow = 4;
    constexpr int lampSize = 120;
    constexpr int whiteCapColumn = 3, redCapColumn = 4, markerColumn = 5;

    // A cap quad is 0.15 wide and 0.39 tall; the stored-level marker lies
    // 0.132..0.155 below the cap quad's top and its centre 0.051 right of the
    // cap quad's left edge, so the cap's level line sits at row 94 and its
    // centre at column 87 of the cell: with live = stored, marker and line meet.
    constexpr float capCentreX = 87.0f;
    constexpr float capLineY = 94.2f;
    constexpr float capTop = 28.0f, capBottom = 162.0f, capWidth = 100.0f;

    // magenta bar cell: the view samples u 1297..1441, rows 1113..1124
    // (cell-relative 17..161, 89..100); the bar covers that with a margin
    constexpr float markerBarLeft = 8.0f, markerBarRight = 176.0f;
    constexpr float markerBarTop = 84.0f, markerBarBottom = 106.0f;

    inline float ndcToAtlasX (double x) { return (float) ((x + 1.0) * 0.5 * atlasSize); }
    inline float ndcToPanelRow (double y) { return (float) ((1.0 - y) * 0.5 * panelRows); }

    inline double faderOffset (int i)
    {
        if (i < 4) return 0.0;
        if (i < 8) return 0.011;
        if (i < 12) return 0.024;
        if (i < 16) return 0.036;
        return i == 16 ? 0.187 : 0.238;
    }

    inline double lampOffset (int j)
    {
        if (j < 4) return 0.0;
        if (j < 8) return 0.011;
        if (j < 12) return 0.024;
        if (j < 16) return 0.036;
        return 0.046;
    }

    /** Atlas x of fader i's slot: the middle of its stored-level marker. */
    inline float slotCentreX (int i) { return ndcToAtlasX (i * 0.0829 + faderOffset (i) - 0.8475 + 0.0375); }

    /** Panel row of the cap's level line (and the marker's middle) at a level 0..214. */
    inline float levelLineRow (float level) { return ndcToPanelRow (level * 0.00535 - 0.54 - 0.1435); }

    /** Where lamp j lands on the panel (panel coordinates, row 0 at the panel's top). */
    inline juce::Rectangle<float> lampRect (int j)
    {
        auto left = j * 0.0829 + lampOffset (j) - 0.84;
        auto fraction = lampSize / (0.1 * atlasSize);    // lamp share of the sampled square
        auto x0 = ndcToAtlasX (left), x1 = ndcToAtlasX (left + 0.105 * fraction);
        auto y0 = ndcToPanelRow (0.8), y1 = ndcToPanelRow (0.8 - 0.29 * fraction);
        return { x0, y0, x1 - x0, y1 - y0 };
    }

    constexpr float numberRow = 40.0f;
    constexpr float lampCentreRow = 107.0f;
    constexpr float slotTopRow = 182.0f, slotBottomRow = 652.0f;
    constexpr float legendRow = 706.0f;

    struct ScaleMark { int level; int dB; };    // dB -100 stands for minus infinity

    constexpr ScaleMark faderScale[] = { { 214, 10 }, { 190, 5 }, { 166, 0 }, { 142, -5 }, { 118, -10 },
                                         { 86, -20 }, { 58, -30 }, { 36, -40 }, { 16, -60 }, { 0, -100 } };
}
