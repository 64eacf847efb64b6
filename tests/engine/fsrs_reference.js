// The reference scheduler's answer for each review history given on stdin as JSON:
// [[[gapDays, grade], ...], ...]. For each history, after each review: the days until the next
// one is due, and the memory state. Day-level, no fuzz, retention 0.9, a year at most.
const { fsrs, createEmptyCard, generatorParameters } = require('ts-fsrs');

const scheduler = fsrs(generatorParameters({
    enable_short_term: false, enable_fuzz: false, request_retention: 0.9, maximum_interval: 365,
}));
const histories = JSON.parse(require('fs').readFileSync(0, 'utf8'));
const out = histories.map((history) => {
    let now = new Date(Date.UTC(2026, 0, 1, 12));
    let card = createEmptyCard(now);
    return history.map(([gap, grade]) => {
        now = new Date(now.getTime() + gap * 86400000);
        card = scheduler.next(card, now, grade).card;
        return { days: card.scheduled_days, stability: card.stability, difficulty: card.difficulty };
    });
});
process.stdout.write(JSON.stringify(out));
