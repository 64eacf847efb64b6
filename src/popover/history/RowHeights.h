#pragma once

#include <QtGlobal>
#include <vector>

// The heights of a long list's rows, each an estimate until it is measured, with the top of
// any row and the row at any height in logarithmic time (a Fenwick tree over the heights).
// A list of 50,000 cards is laid out in the time it takes to fill a vector: only the rows
// that are shown are ever measured.
class RowHeights
{
public:
    // count rows, none measured, each `estimate` high.
    void reset(int count, int estimate);

    int count() const { return int(m_heights.size()); }
    int height(int row) const { return m_heights[size_t(row)]; }
    bool isMeasured(int row) const { return m_measured[size_t(row)]; }
    // Sets the row's height and marks it measured; returns whether the height changed.
    bool setMeasured(int row, int height);

    // The sum of the heights of the rows above `row` (row may be count(): the total).
    qint64 top(int row) const;
    qint64 total() const { return top(count()); }
    // The row that covers `y`; the first row above 0 and the last one past the end. -1 if empty.
    int rowAt(qint64 y) const;

private:
    std::vector<int> m_heights;
    std::vector<bool> m_measured;
    std::vector<qint64> m_tree; // 1-based Fenwick tree over m_heights
};
