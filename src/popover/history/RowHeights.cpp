/*
 * Keeps the row heights next to a tree of their partial sums, so that changing a height, finding a
 * row's top and finding the row at a height each take a logarithmic number of steps. reset() sizes
 * all three vectors and has to run before a row is measured; setMeasured() then keeps the tree in
 * step with the heights.
 */
#include "popover/history/RowHeights.h"

#include <algorithm>

void RowHeights::reset(int count, int estimate)
{
    count = std::max(count, 0);
    m_heights.assign(size_t(count), estimate);
    m_measured.assign(size_t(count), false);
    m_tree.assign(size_t(count) + 1, 0);
    // Built in one pass: each node passes its sum on to its parent.
    for (size_t i = 1; i <= size_t(count); ++i) {
        m_tree[i] += estimate;
        // i & (~i + 1) is the lowest set bit of i: node 6 holds the sum of rows 4 and 5 and passes
        // it on to node 8.
        const size_t parent = i + (i & (~i + 1));
        if (parent <= size_t(count))
            m_tree[parent] += m_tree[i];
    }
}

bool RowHeights::setMeasured(int row, int height)
{
    m_measured[size_t(row)] = true;
    const int delta = height - m_heights[size_t(row)];
    if (delta == 0)
        return false;
    m_heights[size_t(row)] = height;
    // Only the nodes whose range contains the row are touched, and they take the difference, not
    // the new height.
    for (size_t i = size_t(row) + 1; i < m_tree.size(); i += i & (~i + 1))
        m_tree[i] += delta;
    return true;
}

qint64 RowHeights::top(int row) const
{
    qint64 sum = 0;
    for (size_t i = size_t(std::clamp(row, 0, count())); i > 0; i -= i & (~i + 1))
        sum += m_tree[i];
    return sum;
}

int RowHeights::rowAt(qint64 y) const
{
    if (m_heights.empty())
        return -1;
    // Down the tree: the most rows whose heights together stay at or below y.
    size_t rows = 0;
    size_t step = 1;
    while (step * 2 <= size_t(count()))
        step *= 2;
    for (; step > 0; step /= 2) {
        // y shrinks to what is left below the rows already passed. Three rows of 10 and y = 25:
        // node 2 holds 20, so two rows are passed and 5 remains; node 3 holds 10, which is too
        // much, so the answer is row 2.
        if (rows + step <= size_t(count()) && m_tree[rows + step] <= y) {
            rows += step;
            y -= m_tree[rows];
        }
    }
    return int(std::min(rows, size_t(count()) - 1));
}
