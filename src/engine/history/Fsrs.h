#pragma once

#include <QList>
#include <optional>

// When a question should come back, by the free spaced-repetition scheduler FSRS-6 with its
// published default parameters, at the level of days: a question is due when the recall the
// model predicts falls to the wanted retention. Each answer is one review; the memory state
// follows from the answers' days and grades alone, so nothing new is stored.
namespace Fsrs {

enum class Grade { Again = 1, Hard = 2, Good = 3, Easy = 4 };

inline constexpr double retention = 0.9;
inline constexpr int longestDays = 365;

struct Memory
{
    double stability = 0;
    double difficulty = 0;
};

struct Review
{
    qint64 day = 0; // a day number (QDate::toJulianDay), so gaps are whole days
    Grade grade = Grade::Good;
};

// The memory state after one more review, elapsedDays after the one before (none: the first).
Memory step(const std::optional<Memory> &memory, int elapsedDays, Grade grade);

// The schedule after the reviews, oldest first: the memory then, and the days from the last
// review until the next one is due. Nothing for no reviews.
struct Schedule
{
    Memory memory;
    int days = 0;
};
std::optional<Schedule> schedule(const QList<Review> &reviews);

// The days after a review (elapsedDays after the one before, or none) until the next is due,
// as the scheduler orders the four grades: each longer than the one below it.
int scheduledDays(const std::optional<Memory> &before, int elapsedDays, Grade grade);

}
