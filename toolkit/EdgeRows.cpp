// Edge table rows built and clipped with the framework's arithmetic: the rounding, the sub-row steps, the levels
// and the merging of EdgeTable, so that the pixels walked from them are the framework's own.
#include "toolkit/EdgeRows.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tessel2::detail
{
namespace
{
constexpr int scale = 256; // an edge table's steps per pixel, across and down
} // namespace

void EdgeRows::addPath (juce::Rectangle<int> area, const juce::Path& path, const juce::AffineTransform& transform)
{
    bounds = area;
    nonZero = path.isUsingNonZeroWinding();
    unsorted.clear();
    const auto leftLimit = scale * area.getX();
    const auto topLimit = scale * area.getY();
    const auto rightLimit = scale * area.getRight();
    const auto heightLimit = scale * area.getHeight();
    for (juce::PathFlatteningIterator segment (path, transform); segment.next();)
    {
        auto y1 = juce::roundToInt (segment.y1 * 256.0f);
        auto y2 = juce::roundToInt (segment.y2 * 256.0f);
        if (y1 == y2)
            continue;
        y1 -= topLimit;
        y2 -= topLimit;
        const auto startY = y1;
        int direction = -1;
        if (y1 > y2)
        {
            std::swap (y1, y2);
            direction = 1;
        }
        if (y1 < 0)
            y1 = 0;
        if (y2 > heightLimit)
            y2 = heightLimit;
        if (y1 >= y2)
            continue;
        // The same expressions in the same types as the table's, down to the float products widened to double.
        const double startX = 256.0f * segment.x1;
        const double multiplier = (segment.x2 - segment.x1) / (segment.y2 - segment.y1);
        const auto stepSize = juce::jlimit (1, 256, 256 / (1 + (int) std::abs (multiplier)));
        do
        {
            const auto step = juce::jmin (stepSize, y2 - y1, 256 - (y1 & 255));
            auto x = juce::roundToInt (startX + multiplier * ((y1 + (step >> 1)) - startY));
            if (x < leftLimit)
                x = leftLimit;
            else if (x >= rightLimit)
                x = rightLimit - 1;
            unsorted.push_back ({ y1 / scale, { x, direction * step } });
            y1 += step;
        } while (y1 < y2);
    }
    sortIntoRows();
}

void EdgeRows::addRectangles (const juce::RectangleList<int>& rectangles)
{
    bounds = rectangles.getBounds();
    nonZero = true;
    unsorted.clear();
    for (const auto& r : rectangles)
        for (int y = r.getY() - bounds.getY(); y < r.getBottom() - bounds.getY(); ++y)
        {
            unsorted.push_back ({ y, { scale * r.getX(), 255 } });
            unsorted.push_back ({ y, { scale * r.getRight(), -255 } });
        }
    sortIntoRows();
}

void EdgeRows::sortIntoRows()
{
    const auto height = (size_t) std::max (0, bounds.getHeight());
    starts.assign (height + 1, 0);
    for (const auto& point : unsorted)
        ++starts[(size_t) point.row + 1];
    for (size_t r = 0; r < height; ++r)
        starts[r + 1] += starts[r];
    edges.resize (unsorted.size());
    next.assign (starts.begin(), starts.end() - 1);
    for (const auto& point : unsorted)
        edges[(size_t) next[(size_t) point.row]++] = point.edge;
}

void EdgeRows::levelsOf (int r, std::vector<Edge>& line)
{
    line.clear();
    auto* row = edges.data() + starts[(size_t) r];
    const auto count = starts[(size_t) r + 1] - starts[(size_t) r];
    if (count == 0)
        return;

    // EdgeTable::sanitiseLevels: the points in order of x, those at one x added up, and the running winding after
    // each x made a level. Their order among points at one x does not matter.
    int level = 0, x = 0;
    const auto settle = [&]
    {
        auto corrected = std::abs (level);
        if (corrected / scale)
        {
            if (nonZero)
                corrected = 255;
            else
            {
                corrected &= 511;
                if (corrected / scale)
                    corrected = 511 - corrected;
            }
        }
        line.push_back ({ x, corrected });
    };
    const auto add = [&] (const Edge& edge)
    {
        if (edge.x != x)
        {
            settle();
            x = edge.x;
        }
        level += edge.level;
    };

    // A row's points come in runs along the outline, each rising or falling in x (a stroke's row crosses its upper
    // edge one way and its lower edge the other), so the runs are put in order and merged rather than sorted.
    runEnds.clear();
    for (int i = 0; i < count;)
    {
        auto j = i + 1;
        if (j < count && row[j].x < row[i].x)
        {
            while (j < count && row[j].x < row[j - 1].x)
                ++j;
            std::reverse (row + i, row + j);
        }
        else
            while (j < count && row[j].x >= row[j - 1].x)
                ++j;
        runEnds.push_back (j);
        i = j;
    }
    if (runEnds.size() == 1)
    {
        x = row[0].x;
        for (int i = 0; i < count; ++i)
            add (row[i]);
    }
    else if (runEnds.size() == 2)
    {
        const auto middle = runEnds[0];
        x = std::min (row[0].x, row[middle].x);
        int a = 0, b = middle;
        while (a < middle && b < count)
            add (row[b].x < row[a].x ? row[b++] : row[a++]);
        for (; a < middle; ++a)
            add (row[a]);
        for (; b < count; ++b)
            add (row[b]);
    }
    else
    {
        std::sort (row, row + count);
        x = row[0].x;
        for (int i = 0; i < count; ++i)
            add (row[i]);
    }
    settle();
    line.back().level = 0;
}

void intersect (std::vector<Edge>& line, const Edge* other, int count, int right, std::vector<Edge>& scratch)
{
    if (line.empty())
        return;
    if (count == 0)
    {
        line.clear();
        return;
    }
    // A row that is one fully covered run clips to its range, as EdgeTable::clipEdgeTableLineToRange does.
    if (count == 2 && other[0].level >= 255)
    {
        const auto x1 = other[0].x, x2 = std::min (right, other[1].x);
        auto last = line.size() - 1;
        if (x2 < line[last].x)
        {
            if (x2 <= line[0].x)
            {
                line.clear();
                return;
            }
            while (x2 < line[last - 1].x)
            {
                line.pop_back();
                --last;
            }
            line[last] = { x2, 0 };
        }
        if (x1 > line[0].x)
        {
            auto k = last;
            while (line[k].x > x1)
                --k;
            line.erase (line.begin(), line.begin() + (std::ptrdiff_t) k);
            line[0].x = x1;
        }
        return;
    }

    scratch.clear();
    size_t next1 = 0, next2 = 0;
    auto left1 = (int) line.size(), left2 = count;
    auto x1 = line[0].x, x2 = other[0].x;
    int level1 = 0, level2 = 0;
    auto lastX = INT_MIN, lastLevel = 0;
    const auto advance1 = [&]
    {
        level1 = line[next1++].level;
        x1 = next1 < line.size() ? line[next1].x : INT_MAX;
        --left1;
    };
    const auto advance2 = [&]
    {
        level2 = other[next2++].level;
        x2 = (int) next2 < count ? other[next2].x : INT_MAX;
        --left2;
    };
    while (left1 > 0 && left2 > 0)
    {
        int nextX;
        if (x1 <= x2)
        {
            if (x1 == x2)
                advance2();
            nextX = x1;
            advance1();
        }
        else
        {
            nextX = x2;
            advance2();
        }
        if (nextX > lastX)
        {
            if (nextX >= right)
                break;
            lastX = nextX;
            const auto nextLevel = (level1 * (level2 + 1)) / scale;
            if (nextLevel != lastLevel)
            {
                scratch.push_back ({ nextX, nextLevel });
                lastLevel = nextLevel;
            }
        }
    }
    if (lastLevel > 0)
        scratch.push_back ({ right, 0 });
    line.swap (scratch);
}
} // namespace tessel2::detail
