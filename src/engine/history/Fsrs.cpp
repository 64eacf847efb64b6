/*
 * Turns a question's reviews into a memory state and the days until it is due again. schedule()
 * replays the reviews oldest first: for each one scheduledDays() works out the wait from the state
 * before it, then step() moves that state on. Nothing is kept between calls, so the same days and
 * grades give the same result. Stability is the gap in days at which predicted recall has fallen
 * to 0.9; difficulty runs from 1 to 10.
 */
#include "engine/history/Fsrs.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Fsrs {

namespace {

// FSRS-6's default parameters, as published with the scheduler.
constexpr std::array<double, 21> w = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                      0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                      1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
constexpr double minStability = 0.001;
constexpr double maxStability = 36500;

// Rounding as the reference implementation does it, half up, so that results agree to the day.
double roundHalfUp(double x)
{
    return std::floor(x + 0.5);
}

double roundTo8(double x)
{
    return roundHalfUp(x * 1e8) / 1e8;
}

double decay()
{
    return -w[20];
}

double factor()
{
    return roundTo8(std::exp(std::log(0.9) / decay()) - 1);
}

// Recall is 1 at no gap and 0.9 when the gap equals the stability, which is what factor() is built
// to give.
double forgettingCurve(double elapsedDays, double stability)
{
    return roundTo8(std::pow(1 + factor() * elapsedDays / stability, decay()));
}

double initStability(Grade g)
{
    return std::clamp(w[size_t(g) - 1], minStability, maxStability);
}

// Not clamped here: Easy gives about -4.77, which nextDifficulty() takes as it is, while step()
// clamps a first difficulty to 1..10.
double initDifficulty(Grade g)
{
    return roundTo8(w[4] - std::exp((int(g) - 1) * w[5]) + 1);
}

double nextDifficulty(double d, Grade g)
{
    const double delta = -w[6] * (int(g) - 3);
    // Good has a delta of 0, and the nearer d is to 10 the less it moves: Again at 5.5 adds 6.0388
    // * 4.5 / 9 = 3.0194.
    const double damped = d + roundTo8(delta * (10 - d) / 9);
    const double reverted = roundTo8(w[7] * initDifficulty(Grade::Easy) + (1 - w[7]) * damped);
    return std::clamp(reverted, 1.0, 10.0);
}

double recallStability(double d, double s, double r, Grade g)
{
    const double hardPenalty = g == Grade::Hard ? w[15] : 1;
    const double easyBonus = g == Grade::Easy ? w[16] : 1;
    // On the day of the last review r is 1, so the growth term is 0 and the stability stays as it
    // was.
    const double next = s * (1 + std::exp(w[8]) * (11 - d) * std::pow(s, -w[9]) * (std::exp((1 - r) * w[10]) - 1) * hardPenalty * easyBonus);
    return roundTo8(std::clamp(next, minStability, maxStability));
}

double forgetStability(double d, double s, double r)
{
    const double next = w[11] * std::pow(d, -w[12]) * (std::pow(s + 1, w[13]) - 1) * std::exp((1 - r) * w[14]);
    return roundTo8(std::clamp(next, minStability, maxStability));
}

int nextInterval(double stability)
{
    const double days = stability / factor() * (std::pow(retention, 1 / decay()) - 1);
    return std::max(int(roundHalfUp(days)), 1);
}

} // namespace

Memory step(const std::optional<Memory> &memory, int elapsedDays, Grade grade)
{
    if (!memory)
        return Memory{initStability(grade), std::clamp(initDifficulty(grade), 1.0, 10.0)};
    const double d = memory->difficulty;
    const double s = memory->stability;
    const double r = forgettingCurve(std::max(elapsedDays, 0), s);
    double next = 0;
    if (grade == Grade::Again)
        // Day-level: no same-day steps, so a lapse never leaves more stability than there was.
        next = std::clamp(roundTo8(s), minStability, forgetStability(d, s, r));
    else
        next = recallStability(d, s, r, grade);
    return Memory{next, nextDifficulty(d, grade)};
}

int scheduledDays(const std::optional<Memory> &before, int elapsedDays, Grade grade)
{
    // Each grade's wait is at least a day longer than the one below it, all within the cap.
    int last = 0;
    // On a first review the stabilities round to 0, 1, 2 and 8 days; the floor of one day and the
    // ordering make that 1, 2, 3 and 8. At the cap grades can tie at 365.
    for (const Grade g : {Grade::Again, Grade::Hard, Grade::Good, Grade::Easy}) {
        const int candidate = nextInterval(step(before, elapsedDays, g).stability);
        const int days = std::min(g == Grade::Again ? candidate : std::max(candidate, last == 0 ? 0 : last + 1), longestDays);
        if (g == grade)
            return days;
        last = days;
    }
    return 1;
}

std::optional<Schedule> schedule(const QList<Review> &reviews)
{
    if (reviews.isEmpty())
        return std::nullopt;
    std::optional<Memory> memory;
    int days = 0;
    qint64 lastDay = 0;
    for (const Review &review : reviews) {
        const int elapsed = memory ? int(std::max<qint64>(review.day - lastDay, 0)) : 0;
        // Needs the memory from before this review, so it comes ahead of step().
        days = scheduledDays(memory, elapsed, review.grade);
        memory = step(memory, elapsed, review.grade);
        lastDay = review.day;
    }
    return Schedule{*memory, days};
}

}
