// The state-file decoder: whatever loads must save again and read back to the same values,
// since the session rewrites the file after every change; and its two readers, the fast one and
// Qt's for rare files, must read alike whatever both of them take.

#include "FuzzSupport.h"
#include "model/StateCodec.h"
#include "model/StateCodec_p.h"
#include "model/HistoryExport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cstring>

namespace {

bool sameDate(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameState(const State &a, const State &b)
{
    if (a.day != b.day || a.today != b.today || a.answeredToday != b.answeredToday
        || a.history.size() != b.history.size())
        return false;
    for (qsizetype i = 0; i < a.history.size(); ++i) {
        const AnswerRecord &x = a.history[i];
        const AnswerRecord &y = b.history[i];
        if (x.id != y.id || x.subject != y.subject || x.question != y.question || x.answer != y.answer
            || !sameDate(x.date, y.date) || x.verdict != y.verdict)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<State> state = StateCodec::decode(fuzzBytes(data, size));
    const std::optional<State> slow = StateCodec::decodeWithQt(fuzzBytes(data, size));
    if (state && slow)
        FUZZ_CHECK(sameState(*state, *slow));

    // The file is read with padding after it, which the parser may look at but must not
    // take for text, whatever it holds: blanks as StateFile writes them, or the last byte.
    const char last = size > 0 ? char(data[size - 1]) : '"';
    for (const char fill : {' ', last}) {
        QByteArray padded(reinterpret_cast<const char *>(data), qsizetype(size));
        padded.append(StateCodec::parserPadding, fill);
        const std::optional<State> fromPadded = StateCodec::decodePadded(padded);
        FUZZ_CHECK(fromPadded.has_value() == state.has_value());
        if (state)
            FUZZ_CHECK(sameState(*fromPadded, *state));
        // A start's reading refuses what the whole reading refuses and agrees on what it takes.
        const std::optional<StateCodec::StateHead> head = StateCodec::decodeHeadPadded(padded);
        FUZZ_CHECK(head.has_value() == state.has_value());
        if (head)
            FUZZ_CHECK(head->checkedWhole);
        if (state)
            FUZZ_CHECK(!head->historyDecoded || head->checkedWhole);
        if (head && state) {
            State rest{head->state.day, head->state.today, head->state.answeredToday, head->state.history.toRecords()};
            FUZZ_CHECK(head->historyDecoded || rest.history.isEmpty());
            rest.history = state->history;
            FUZZ_CHECK(sameState(rest, *state));
            FUZZ_CHECK(head->historyCount == state->history.size());
            FUZZ_CHECK(head->lastRecord.has_value() == !state->history.isEmpty());
            for (const AnswerRecord &r : state->history)
                FUZZ_CHECK(head->firstDates.contains(r.id));
        }
    }
    if (!state)
        return 0;

    const QByteArray encoded = StateCodec::encode(*state);
    FUZZ_CHECK(!encoded.isEmpty());
    const std::optional<State> again = StateCodec::decode(encoded);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(sameState(*state, *again));
    FUZZ_CHECK(StateCodec::encode(*again) == encoded);

    // Another parser must read the writer's text too, with the same strings.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(encoded, &error);
    FUZZ_CHECK(error.error == QJsonParseError::NoError && doc.isObject());
    FUZZ_CHECK(doc.object().value(QLatin1String("day")).toString() == state->day);

    // Whatever loads also exports, whatever its dates: one JSON element per record.
    const QTimeZone zone("Europe/Berlin");
    const HistoryExport::LocalTime local = [&zone](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, zone); };
    FUZZ_CHECK(!HistoryExport::markdown(state->history, local).isEmpty());
    FUZZ_CHECK(HistoryExport::csv(state->history, local).count("\r\n") >= state->history.size() + 1);
    FUZZ_CHECK(QJsonDocument::fromJson(HistoryExport::json(state->history, local)).array().size()
               == state->history.size());
    return 0;
}
