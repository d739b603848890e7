// The rows of the software renderer's edge tables made, clipped and walked outside the framework, with its own
// arithmetic step for step, so that a kept stroke can be rasterised into the very pixels the framework draws.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tessel2::detail
{
/** A point of an edge table's row: from `x` (in 1/256 pixel) on, coverage `level` (0 to 255); while rows are
    being built, `level` is the winding the point adds. */
struct Edge
{
    int x, level;
    bool operator<(const Edge& other) const noexcept { return x < other.x; }
};

/** The rows `juce::EdgeTable` builds from a path or from rectangles: the same points from the same rounding, each
    row sorted and turned into levels as the table does once it is built. Storage is kept from one use to the next. */
class EdgeRows
{
public:
    /** As EdgeTable (area, path, transform). */
    void addPath (juce::Rectangle<int> area, const juce::Path& path, const juce::AffineTransform& transform);
    /** As EdgeTable (rectangles). */
    void addRectangles (const juce::RectangleList<int>& rectangles);

    juce::Rectangle<int> area() const noexcept { return bounds; }
    /** Row r (0 at the top of the area) as the built table holds it, into `line`. Sorts the row's points in place:
        call once per row. */
    void levelsOf (int r, std::vector<Edge>& line);

private:
    struct RowEdge
    {
        int row;
        Edge edge;
    };
    void sortIntoRows();

    juce::Rectangle<int> bounds;
    bool nonZero = true;
    std::vector<RowEdge> unsorted;
    std::vector<Edge> edges;
    std::vector<int> starts, next, runEnds;
};

/** A run of pixels of one row and the factor (1 to 256) a solid fill of the table blends them with. */
struct Span
{
    int x, width, factor;
};

/** Rows as a clipped edge table holds them: one list of points per row of `bounds`, and the same rows walked into
    spans of pixels. */
struct ClipRows
{
    juce::Rectangle<int> bounds;
    std::vector<Edge> edges;
    std::vector<int> starts; // row r is edges[starts[r]] up to edges[starts[r + 1]]
    std::vector<Span> spans;
    std::vector<int> spanStarts; // row r is spans[spanStarts[r]] up to spans[spanStarts[r + 1]], left to right
};

/** EdgeTable::intersectWithEdgeTableLine: `line` clipped to the row `other` of `count` points, in a table whose right
    edge is `right` (1/256 pixel). `scratch` is working storage. */
void intersect (std::vector<Edge>& line, const Edge* other, int count, int right, std::vector<Edge>& scratch);

/** What EdgeTable::iterate hands a fill for one row `y` whose points are `line`. */
template <class Callback> void walk (const std::vector<Edge>& line, int y, Callback& to)
{
    if (line.size() < 2)
        return;
    to.setEdgeTableYPos (y);
    auto x = line.front().x;
    int accumulated = 0;
    for (size_t i = 1; i < line.size(); ++i)
    {
        const auto level = line[i - 1].level;
        const auto endX = line[i].x;
        const auto endOfRun = endX / 256;
        if (endOfRun == x / 256)
            accumulated += (endX - x) * level;
        else
        {
            accumulated += (0x100 - (x & 0xff)) * level;
            accumulated /= 256;
            x /= 256;
            if (accumulated > 0)
            {
                if (accumulated >= 255)
                    to.handleEdgeTablePixelFull (x);
                else
                    to.handleEdgeTablePixel (x, accumulated);
            }
            if (level > 0)
            {
                const auto count = endOfRun - ++x;
                if (count > 0)
                    to.handleEdgeTableLine (x, count, level);
            }
            accumulated = (endX & 0xff) * level;
        }
        x = endX;
    }
    accumulated /= 256;
    if (accumulated > 0)
    {
        x /= 256;
        if (accumulated >= 255)
            to.handleEdgeTablePixelFull (x);
        else
            to.handleEdgeTablePixel (x, accumulated);
    }
}
} // namespace tessel2::detail
