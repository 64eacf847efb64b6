/*
 * Builds the panel's screens by preparing files and then driving a live panel, one recipe for each
 * PNG name. A recipe gets a Stage, writes the banks, state or settings it needs, calls start() so
 * that the Session finds them, then clicks and types and waits for the widget the picture is
 * about. The Stage holds the fixture together with the reminder, the grader and the model server a
 * recipe may add, and takes them off the view before they are destroyed. QVERIFY and QCOMPARE
 * leave just the function they stand in, so a helper's failure reaches its caller only through
 * QTest::currentTestFailed().
 */
#pragma once

// Every screen of the panel as make screenshots pictures it, built the way a user gets there:
// the screenshot tests save each one, the text-fit test measures each one's texts.

#include "popover/PanelFixture.h"
#include "popover/Screenshots.h"

#include "engine/grader/Grader.h"
#include "engine/grader/GraderLink.h"
#include "engine/reminder/Reminder.h"
#include "engine/persist/AnswerDraft.h"
#include "support/SessionParts.h"
#include "model/AnswerRecord.h"
#include "model/DeviceFile.h"
#include "popover/history/HistoryDelegate.h"
#include "popover/GraderDialog.h"
#include "popover/history/HistoryList.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

namespace Shots {

// A model server that takes every request and never answers: the panel shows it at work.
class SilentModel final : public HttpTransport
{
public:
    // The callback is dropped, so the request stays open for good. Ids count up from 1, so no
    // request gets 0.
    quint64 start(const Request &, std::function<void(const Reply &)>) override { return ++m_last; }
    // Nothing is pending here that would have to be cancelled.
    void abort(quint64) override {}

private:
    quint64 m_last = 0;
};

// A model server that lists two models and grades at once: the dialog's list and its "Test".
class ReadyModel final : public HttpTransport
{
public:
    // The body tells the two kinds of request apart: one without a body gets the model list, one
    // with a body gets a finished grade. In the grade, "content" is itself JSON packed into a
    // string, which is why its inner quotes are escaped.
    quint64 start(const Request &request, std::function<void(const Reply &)> done) override
    {
        Reply r;
        r.status = 200;
        r.body = request.body.isEmpty()
            ? QByteArray(R"({"object":"list","data":[{"id":"llama3.2:3b"},{"id":"qwen2.5:3b-instruct-q4_K_M"}]})")
            : QByteArray(R"({"choices":[{"message":{"role":"assistant","content":"{\"verdict\":\"right\",\"missed\":\"\",\"remember\":\"Paris\"}"}}]})");
        // The reply comes a turn of the event loop later, so the caller has the returned id before
        // done runs. The lambda copies done and the reply, because both locals are gone by then.
        QTimer::singleShot(0, [done, r] { done(r); });
        return ++m_last;
    }
    // An abort does not stop the timer, so a request aborted before its turn is still answered.
    void abort(quint64) override {}

private:
    quint64 m_last = 0;
};

// A panel with what one scene needs beside it.
struct Stage
{
    // The order of these members matters, since they are destroyed from the last to the first: the
    // link goes before the grader it refers to, the grader before its model, and the fixture with
    // the store and the view goes last.
    PanelFixture f;
    std::unique_ptr<Reminder> reminder;
    SilentModel model;
    std::unique_ptr<Grader> grader;
    std::unique_ptr<GraderLink> link;

    // Runs before any member is destroyed, so the view lets go of the reminder and the grader
    // while both still exist. The view is null when a scene never called start(), as with
    // graderDialog(), and then there is nothing to detach.
    ~Stage()
    {
        if (reminder && f.view)
            f.view->setReminder(nullptr);
        if (grader && f.view)
            f.view->setGrader(nullptr);
    }
    // Grading on, with a model that is still thinking.
    void gradeWith(const QString &model)
    {
        // The parameter hides the member of the same name, so this-> is needed to pass the silent
        // server and not the model's name. Call this after start(), because the store and the view
        // are used below.
        grader = std::make_unique<Grader>(f.clock, QString(), this->model);
        Grader::Settings on;
        on.enabled = true;
        on.model = model;
        grader->setSettings(on);
        // Joins the store's history to the grader. It is made once the settings are in, so grading
        // is already on when the link first sees the grader.
        link = std::make_unique<GraderLink>(f.store->history(), *grader, f.clock);
        f.view->setGrader(grader.get());
    }
    void offerReminder()
    {
        // The settings file lies in the fixture's own folder, so a time set in a scene stays with
        // that scene. Needs start() first, for the store's day and the view.
        reminder = std::make_unique<Reminder>(f.store->day(), f.dir.path() + QLatin1String("/settings.ini"));
        f.view->setReminder(reminder.get());
    }
};

// One picture and the steps that lead to it. The steps return nothing, which lets them use QVERIFY
// and QCOMPARE directly; whoever runs them has to ask QTest whether they failed before using the
// panel.
struct Scene
{
    // Has to be unique in the list, or one picture would overwrite another; the leading number may
    // repeat.
    const char *file; // the PNG's name after "panel-"
    std::function<void(Stage &)> build;
};

// Sends Ctrl and the key to the widget that has the focus, as the keyboard would, and falls back
// to the window when nothing has it. Scenes use it with the left bracket to step back to an
// earlier answer.
inline void pressControl(PanelFixture &f, Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.window.get(), key, Qt::ControlModifier);
    f.settle();
}

// Clicks the footer's way into the history and checks that the screen changed. A failed check
// returns from here alone, so a caller that goes on to use the list should look at
// QTest::currentTestFailed() first.
inline void openHistory(PanelFixture &f)
{
    QTest::mouseClick(f.find("historyButton"), Qt::LeftButton);
    f.settle();
    QCOMPARE(f.view->screen(), PopoverView::Screen::History);
}

// Answers with verdicts over six weeks, the last lastDay days before today.
inline QList<AnswerRecord> weeksOfAnswers(int lastDay = 1)
{
    // Seven subjects and seven verdicts, both picked by the running number n, so the same history
    // comes out on each run without a random source.
    const QStringList subjects{QStringLiteral("biology"), QStringLiteral("history"), QStringLiteral("physics"),
                               QStringLiteral("economics"), QStringLiteral("philosophy"), QStringLiteral("geography"),
                               QStringLiteral("psychology")};
    const QList<Verdict> verdicts{Verdict::Right, Verdict::Partly, Verdict::Right, Verdict::Missed, Verdict::None,
                                  Verdict::Right, Verdict::Partly};
    QList<AnswerRecord> history;
    int n = 0;
    // Counting down makes the records come out oldest first. Days 39 and 40 are left out, for
    // example, as 39 % 13 is 0 and 40 % 9 is 4.
    for (int day = 45; day >= lastDay; --day) {
        // A few days off, more answers on some.
        if (day % 9 == 4 || day % 13 == 0)
            continue;
        // The comparisons count as 0 or 1, which gives one to four answers a day. Day 10 has 1,
        // day 45 is a multiple of three and has 2, and day 30 also leaves 2 when divided by 7, so
        // it has 1 + 1 + 2 = 4.
        const int answers = 1 + (day % 3 == 0) + 2 * (day % 7 == 2);
        for (int i = 0; i < answers; ++i, ++n) {
            const QString subject = subjects.at(n % subjects.size());
            // The number in the id keeps the loop's records apart from each other. Answers of one
            // day are ten minutes apart, so the fourth comes at 12:30 and still lies before the
            // two records added after the loop.
            AnswerRecord r = record(subject + QStringLiteral(":%1").arg(n), QStringLiteral("An earlier %1 question, number %2?").arg(subject).arg(n),
                                    QStringLiteral("An answer from memory."), march7Noon - day * oneDay + i * 600 * 1000);
            // The n / 7 term moves the choice on by one in each round of subjects, so a subject
            // does not keep one verdict. Biology has n = 0 and gets index 0, Right; at n = 7 it
            // gets (21 + 1) % 7 = 1, Partly.
            r.verdict = verdicts.at((n * 3 + n / 7) % verdicts.size());
            history.append(r);
        }
    }
    // Two records with real text, one and two hours after noon on the last day, so they are the
    // newest and the list stays in order. The search scenes look for words of this one. It gets no
    // verdict here, which the scene without a match relies on.
    history.append(record(QStringLiteral("history:1"), QStringLiteral("What was the Hanseatic League?"),
                          QStringLiteral("A trading network of North German towns.\nStrong from the 13th to the 15th century."),
                          march7Noon - lastDay * oneDay + 3600 * 1000));
    history.append(record(QStringLiteral("economics:1"), QStringLiteral("What is comparative advantage?"),
                          QStringLiteral("Producing what costs you least to give up — not what you make best…"),
                          march7Noon - lastDay * oneDay + 7200 * 1000));
    history.last().verdict = Verdict::Partly;
    return history;
}

inline void openHistoryOfWeeks(PanelFixture &f, int lastDay = 1)
{
    // The bank and the state have to be on disk before start(), which creates the Session. With
    // lastDay at 1 the answers reach up to yesterday; a larger value leaves a gap before today.
    writeBank(f);
    f.writeState(weeksOfAnswers(lastDay));
    QVERIFY(f.start());
    openHistory(f);
}

// Weeks of answers in every shipped subject and two own ones, one of whose file is gone since,
// opened with the subject filter on the own subject still there.
inline void openHistoryWithOwnSubjects(PanelFixture &f)
{
    writeBank(f);
    // The only own subject that gets a file. The records below also name latin-verbs, for which
    // none is written, so that subject is known from its answers alone.
    writeFile(f.ownFolder() + QLatin1String("/word-roots.json"),
              bankJson({QStringLiteral("What does 'bio' mean?"), QStringLiteral("Where does 'geo' come from?")}));
    QList<AnswerRecord> history = weeksOfAnswers();
    const QStringList more{QStringLiteral("religion"), QStringLiteral("finance"), QStringLiteral("markets"),
                           QStringLiteral("word-roots"), QStringLiteral("latin-verbs")};
    // Two records for each of the five subjects, one a day from 20 to 11 days ago. For word-roots
    // these are i = 3, which is Missed, and i = 8, which is Right.
    for (qsizetype i = 0; i < 10; ++i) {
        const QString subject = more.at(i % more.size());
        AnswerRecord r = record(subject + QStringLiteral(":%1").arg(i), QStringLiteral("An earlier %1 question?").arg(subject),
                                QStringLiteral("An answer from memory."), march7Noon - (20 - i) * oneDay);
        r.verdict = i % 3 == 0 ? Verdict::Missed : Verdict::Right;
        history.append(r);
    }
    // Half an hour after the newest record of weeksOfAnswers(), so an own subject holds the latest
    // answer. With the two from the loop, the filter on word-roots has three records to show.
    history.append(record(QStringLiteral("word-roots:1"), QStringLiteral("Where does 'geo' come from?"),
                          QStringLiteral("From the Greek for earth, as in geography."), march7Noon - oneDay + 9000 * 1000));
    history.last().verdict = Verdict::Right;
    // The ten records from the loop were appended behind newer ones, so the whole list is put back
    // in the oldest-first order that the other scenes write.
    std::sort(history.begin(), history.end(), [](const AnswerRecord &a, const AnswerRecord &b) { return a.date < b.date; });
    f.writeState(history);
    QVERIFY(f.start());
    openHistory(f);
    // Without this check a failed openHistory() would be followed by a lookup of the filter on a
    // screen that never opened.
    if (QTest::currentTestFailed())
        return;
    auto *subject = f.find<QComboBox>("historySubjectFilter");
    subject->setCurrentIndex(subject->findData(QStringLiteral("word-roots")));
    QTRY_VERIFY(f.find("historyMatchCount")->isVisible());
}

// A day done, with a question missed nine days ago due again.
inline void finishDayWithMissedQuestionDue(PanelFixture &f)
{
    // The missed record is written before start() so that the Session knows of it when the day
    // ends. The three answers below use up the day's questions, after which the panel can offer
    // the old one again.
    writeBank(f);
    AnswerRecord missed = record(QStringLiteral("history:1"), QStringLiteral("What was the Hanseatic League?"),
                                 QStringLiteral("Some kind of Dutch navy?"), march7Noon - 9 * oneDay);
    missed.verdict = Verdict::Missed;
    f.writeState({missed});
    QVERIFY(f.start());
    answer(f, QStringLiteral("ATP."));
    answer(f, QStringLiteral("Money, borders, and a split empire."));
    answer(f, QStringLiteral("Borrowing costs rise, spending cools."));
}

// A history of three, the middle one a long answer, opened.
inline void openHistoryWithLongAnswer(PanelFixture &f)
{
    writeBank(f);
    AnswerRecord right = record(QStringLiteral("economics:1"), QStringLiteral("What is comparative advantage?"),
                                QStringLiteral("Producing what costs you least to give up — not what you make best."),
                                march7Noon - oneDay);
    right.verdict = Verdict::Right;
    // Twelve sentences joined by spaces make one long block without line breaks, far more than a
    // card shows at first, so the card gets its toggle.
    QStringList paragraphs;
    for (int i = 0; i < 12; ++i)
        paragraphs << QStringLiteral("The Hanse was a league of merchant guilds and market towns around the Baltic and the "
                                     "North Sea; part %1 of a long answer.").arg(i + 1);
    AnswerRecord missed = record(QStringLiteral("history:1"), QStringLiteral("What was the Hanseatic League?"),
                                 paragraphs.join(QLatin1Char(' ')), march7Noon - 2 * oneDay);
    missed.verdict = Verdict::Missed;
    AnswerRecord partly = record(QStringLiteral("philosophy:0"), QStringLiteral("What is the trolley problem?"),
                                 QStringLiteral("Whether to divert harm onto fewer people."), march7Noon - 3 * oneDay);
    partly.verdict = Verdict::Partly;
    // Oldest first, with the long answer in the middle: it is row 1 of the list whichever end the
    // list starts from, and the "show more" scene counts on that.
    f.writeState({partly, missed, right});
    QVERIFY(f.start());
    openHistory(f);
    // Past the progress header: the cards fill the list.
    f.find<HistoryListView>("historyList")->viewport()->repaint();
}

// "Verdict from a model…" on, with Ollama's model list and a "Test" that answered.
inline std::unique_ptr<GraderDialog> graderDialog(Stage &s, ReadyModel &model)
{
    // The dialog is a window of its own and needs no started panel, so this is not one of the
    // scenes(). The grader stays in the Stage and the model with the caller; both have to outlive
    // the returned dialog.
    s.grader = std::make_unique<Grader>(s.f.clock, QString(), model);
    Grader::Settings on;
    on.enabled = true;
    on.model = QStringLiteral("llama3.2:3b");
    s.grader->setSettings(on);
    auto dialog = std::make_unique<GraderDialog>(*s.grader);
    dialog->show();
    // The function returns a value, so QVERIFY with its plain return cannot be used here. Each
    // wait that runs out gives an empty pointer instead, which the caller has to check.
    if (!QTest::qWaitForWindowExposed(dialog.get()))
        return {};
    auto *models = dialog->findChild<QComboBox *>(QStringLiteral("graderModel"));
    // ReadyModel lists exactly two models. Waiting for them first keeps the list's reply from
    // arriving in the middle of the test that follows.
    if (!QTest::qWaitFor([models] { return models->count() == 2; }, 2000))
        return {};
    dialog->test();
    auto *outcome = dialog->findChild<QLabel *>(QStringLiteral("graderOutcome"));
    // The bracket is the sign that the result is in; until the text has one, the test counts as
    // still running.
    if (!QTest::qWaitFor([outcome] { return outcome->text().contains(QLatin1String("(")); }, 2000))
        return {};
    QCoreApplication::processEvents();
    return dialog;
}

// A record the model graded, its verdict not confirmed yet.
inline AnswerRecord gradedRecord(qint64 unixMs)
{
    AnswerRecord r = record(QStringLiteral("biology:0"), QStringLiteral("What do mitochondria do in a cell?"),
                            QStringLiteral("They make the cell's energy."), unixMs);
    // The grade is dated 18 seconds after the answer. Its verdict sits in the grade alone and
    // r.verdict is left untouched, which is what makes it unconfirmed. The values are given by
    // position, so they have to follow the order of Grade's fields.
    r.grade = Grade{ReferenceDate::fromUnixMSecs(unixMs + 18000), QStringLiteral("That the energy is ATP, made from food and oxygen."),
                    QStringLiteral("llama3.2:3b"), QStringLiteral("Mitochondria turn food and oxygen into ATP."), Verdict::Partly};
    return r;
}

// Building the list runs nothing: the lambdas capture nothing and work on the Stage they are
// handed. Give each one a fresh Stage, since it writes its own files and starts its own Session.
inline QList<Scene> scenes()
{
    return {
        {"01-question.png", [](Stage &s) {
             writeBank(s.f);
             QVERIFY(s.f.start());
         }},
        {"02-typed-answer.png", [](Stage &s) {
             writeBank(s.f);
             QVERIFY(s.f.start());
             QTest::keyClicks(s.f.find("answerEditor"), QStringLiteral("They turn food and oxygen into ATP, the cell's energy currency."));
             // The button becomes enabled once the panel has taken in the typed text, so the
             // picture does not show it still greyed out.
             QTRY_VERIFY(s.f.find("answerButton")->isEnabled());
         }},
        {"03-looking-back-short.png", [](Stage &s) {
             writeBank(s.f);
             QVERIFY(s.f.start());
             answer(s.f, QStringLiteral("They turn food and oxygen into ATP."));
             pressControl(s.f, Qt::Key_BracketLeft);
             QCOMPARE(s.f.view->screen(), PopoverView::Screen::LookingBack);
         }},
        {"04-looking-back-long.png", [](Stage &s) {
             writeBank(s.f);
             QStringList paragraphs;
             for (int i = 0; i < 6; ++i)
                 paragraphs << QStringLiteral("Pressure from outside – Goths, Huns and Vandals – met a state that could no longer pay "
                                              "its armies; paragraph %1 of a long answer.").arg(i + 1);
             // With no answer given today, stepping back from the question leads to this record of
             // two days ago. Its paragraphs are joined by line breaks, unlike the long answer in
             // the history scenes.
             s.f.writeState({record(QStringLiteral("history:0"), QStringLiteral("Why did the Western Roman Empire fall?"),
                                    paragraphs.join(QLatin1Char('\n')), march7Noon - 2 * oneDay)});
             QVERIFY(s.f.start());
             pressControl(s.f, Qt::Key_BracketLeft);
             QCOMPARE(s.f.view->screen(), PopoverView::Screen::LookingBack);
         }},
        {"05-done-for-today.png", [](Stage &s) {
             writeBank(s.f);
             QVERIFY(s.f.start());
             answer(s.f, QStringLiteral("ATP."));
             answer(s.f, QStringLiteral("Money, borders, and a split empire."));
             answer(s.f, QStringLiteral("Borrowing costs rise, spending cools."));
             QCOMPARE(s.f.view->screen(), PopoverView::Screen::DoneForToday);
         }},
        {"06-history-empty.png", [](Stage &s) {
             writeBank(s.f);
             QVERIFY(s.f.start());
             openHistory(s.f);
         }},
        {"07-history-full.png", [](Stage &s) {
             writeBank(s.f);
             // Three earlier answers go to disk and a fourth is given in the running panel, so the
             // history shows today's next to older days.
             s.f.writeState({
                 record(QStringLiteral("philosophy:0"), QStringLiteral("What is the trolley problem?"),
                        QStringLiteral("A thought experiment about whether to divert harm onto fewer people."), march7Noon - 3 * oneDay),
                 record(QStringLiteral("history:1"), QStringLiteral("What was the Hanseatic League?"),
                        QStringLiteral("A trading network of North German towns.\nStrong from the 13th to the 15th century."),
                        march7Noon - 2 * oneDay),
                 record(QStringLiteral("economics:1"), QStringLiteral("What is comparative advantage?"),
                        QStringLiteral("Producing what costs you least to give up — not what you make best…"), march7Noon - oneDay),
             });
             QVERIFY(s.f.start());
             answer(s.f, QStringLiteral("They turn food and oxygen into ATP, the cell's energy currency."));
             openHistory(s.f);
         }},
        {"08-long-question.png", [](Stage &s) {
             // The fixture's own writeBank() is used here to write a single subject with a single
             // question, which leaves the Session nothing else to choose.
             s.f.writeBank(QStringLiteral("philosophy"),
                           {QStringLiteral("If a ship has every one of its planks replaced, one at a time over many years, is it still "
                                           "the same ship — and if the old planks are gathered and rebuilt into a second ship, which "
                                           "of the two is the original?")});
             QVERIFY(s.f.start());
         }},
        {"09-verdict-row.png", [](Stage &s) {
             writeBank(s.f);
             QVERIFY(s.f.start());
             answer(s.f, QStringLiteral("They turn food and oxygen into ATP."));
             // The row asks when the panel opens again after the discussion.
             s.f.window->hide();
             s.f.window->show();
             s.f.settle();
             QVERIFY(s.f.find("verdictPrompt")->isVisible());
         }},
        {"10-done-with-revisit.png", [](Stage &s) { finishDayWithMissedQuestionDue(s.f); }},
        {"10-revisit-card.png", [](Stage &s) {
             finishDayWithMissedQuestionDue(s.f);
             // The helper may have failed before the day was done, and then there would be no
             // revisit button to click.
             if (QTest::currentTestFailed())
                 return;
             QTest::mouseClick(s.f.find("revisitButton"), Qt::LeftButton);
             s.f.settle();
             QCOMPARE(s.f.view->screen(), PopoverView::Screen::Question);
         }},
        {"11-then-and-now.png", [](Stage &s) {
             finishDayWithMissedQuestionDue(s.f);
             if (QTest::currentTestFailed())
                 return;
             QTest::mouseClick(s.f.find("revisitButton"), Qt::LeftButton);
             s.f.settle();
             answer(s.f, QStringLiteral("A league of North German trading towns that ran the Baltic trade from Luebeck, with "
                                        "offices in London and Bergen."));
             pressControl(s.f, Qt::Key_BracketLeft);
             QCOMPARE(s.f.view->screen(), PopoverView::Screen::LookingBack);
             // Searched for below the looking-back screen, so a button of the same name elsewhere
             // in the panel cannot be hit instead.
             QTest::mouseClick(s.f.find("lookBackScreen")->findChild<QWidget *>(QStringLiteral("verdictRight")), Qt::LeftButton);
         }},
        {"12-history-progress.png", [](Stage &s) { openHistoryOfWeeks(s.f); }},
        // The last answer three days ago: no streak.
        {"12-history-broken-streak.png", [](Stage &s) { openHistoryOfWeeks(s.f, 3); }},
        {"12-history-own-subjects.png", [](Stage &s) { openHistoryWithOwnSubjects(s.f); }},
        {"13-search-results.png", [](Stage &s) {
             openHistoryOfWeeks(s.f);
             if (QTest::currentTestFailed())
                 return;
             QTest::keyClicks(s.f.find("historySearch"), QStringLiteral("north"));
             // The index may still be folded on its worker.
             QTRY_VERIFY(s.f.find("historyMatchCount")->isVisible());
         }},
        {"14-search-no-match.png", [](Stage &s) {
             openHistoryOfWeeks(s.f);
             if (QTest::currentTestFailed())
                 return;
             auto *verdict = s.f.find<QComboBox>("historyVerdictFilter");
             // Either filter alone would leave records: the loop gives out Missed verdicts, and
             // one record mentions the Hanseatic League. That record is not marked Missed, so the
             // two together match nothing.
             verdict->setCurrentIndex(verdict->findData(int(Verdict::Missed)));
             QTest::keyClicks(s.f.find("historySearch"), QStringLiteral("hanseatic"));
             QTRY_VERIFY(s.f.find("historyNoMatch")->isVisible());
         }},
        // Every item of the footer's menu offered, and the reminder's setting open.
        {"15-reminder.png", [](Stage &s) {
             writeBank(s.f);
             QVERIFY(s.f.start());
             s.offerReminder();
             s.reminder->setTime(QTime(17, 30));
             s.f.view->showReminderSettings();
         }},
        {"20-notice-browser-failed.png", [](Stage &s) {
             writeBank(s.f);
             // Set before the answer, because the opener copies the flag when it is asked to open.
             // It reports a turn of the event loop later, so the notice has to be waited for.
             s.f.opener.succeeds = false;
             QVERIFY(s.f.start());
             answer(s.f, QStringLiteral("ATP."));
             QTRY_VERIFY(s.f.find("handOffNotice")->isVisible());
         }},
        {"21-notice-long-answer.png", [](Stage &s) {
             writeBank(s.f);
             QVERIFY(s.f.start());
             // Puts 9000 letters in at once; typing them would send key events for each one.
             s.f.find<QPlainTextEdit>("answerEditor")->setPlainText(QString(9000, QLatin1Char(0x78)));
             answer(s.f, QStringLiteral(" and more"));
             QTRY_VERIFY(s.f.find("handOffNotice")->isVisible());
         }},
        {"22-notice-save-failing.png", [](Stage &s) {
             writeBank(s.f);
             QVERIFY(s.f.start());
             // A folder now stands where the state file belongs, so the next save cannot put a
             // file there. The file has to go first, as a folder cannot be made over it, and this
             // comes after start() so that the Session itself starts normally.
             QFile::remove(s.f.statePath());
             QVERIFY(QDir().mkpath(s.f.statePath()));
             answer(s.f, QStringLiteral("ATP."));
             QTRY_VERIFY(s.f.find("saveNotice")->isVisible());
         }},
        {"22-notice-draft-failing.png", [](Stage &s) {
             writeBank(s.f);
             QVERIFY(s.f.start());
             // Makes draft.json a folder with something in it, so no draft can be written at that
             // path. It has to be there before the typing that sets off the save.
             QVERIFY(QDir().mkpath(s.f.dataFolder() + QLatin1String("/Oxlet/draft.json/in the way")));
             // Without a delay the draft is saved as soon as the event loop runs, so the scene
             // need not wait out the normal pause after typing.
             AnswerDraftProbe::delayTimer(s.f.store->persistence().draftFile())->setInterval(0);
             QTest::keyClicks(s.f.find<QPlainTextEdit>("answerEditor"), QStringLiteral("Half an answer"));
             QTRY_VERIFY(s.f.find("draftNotice")->isVisible());
         }},
        {"23-notice-state-kept.png", [](Stage &s) {
             writeBank(s.f);
             // The text is not valid JSON and lies there before start(), so the Session meets it
             // on its first read.
             QVERIFY(writeFile(s.f.statePath(), QByteArray("{ not a state file")));
             QVERIFY(s.f.start());
             QTRY_VERIFY(s.f.find("quarantineNotice")->isVisible());
         }},
        {"24-no-questions.png", [](Stage &s) {
             // No bank is written, and these fixed paths replace the fixture's folders, so the
             // paths are the same on each run. The scene holds only where neither folder has
             // questions in it.
             s.f.bankFolders = {QStringLiteral("/usr/local/share/pondly/questions"), QStringLiteral("/usr/share/pondly/questions")};
             QVERIFY(s.f.start());
             QCOMPARE(s.f.view->screen(), PopoverView::Screen::NoQuestions);
         }},
        {"07-history-synced.png", [](Stage &s) {
             // A device that syncs with two others, and one more silent for weeks.
             writeBank(s.f);
             const QString folder = s.f.dir.filePath("Sync");
             // The answers are two hours, one day and 40 days old, all counted back from the
             // fixture's noon.
             const struct
             {
                 const char *device, *name;
                 qint64 answered;
             } others[] = {{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "laptop", march7Noon - 2 * 3600'000},
                           {"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", "desktop", march7Noon - oneDay},
                           {"dddddddddddddddddddddddddddddddd", "netbook", march7Noon - 40 * oneDay}};
             for (const auto &o : others) {
                 DeviceFile other;
                 other.device = QLatin1String(o.device);
                 other.name = QLatin1String(o.name);
                 other.state.day = dayKeyFor(o.answered);
                 other.state.history.append(StoredRecord(record(QStringLiteral("history:1"), QStringLiteral("What was the Hanseatic League?"),
                                                                QStringLiteral("A trading network of North German towns."),
                                                                o.answered)));
                 // The file's name is made from the same device id that the content carries, so
                 // the two agree.
                 writeFile(folder + QLatin1Char('/') + DeviceFiles::fileName(other.device), DeviceFiles::encode(other));
             }
             // The temporary QSettings writes its file when it is destroyed at the end of this
             // statement, so the folder is on disk before start() creates the Session.
             QSettings(s.f.settingsPath(), QSettings::IniFormat).setValue("sync/folder", folder);
             QVERIFY(s.f.start());
             // The three records share one question id but differ in date, and all of them count.
             // This device has no answers of its own, so a size of 3 means each of the other
             // devices has been read.
             QTRY_COMPARE_WITH_TIMEOUT(s.f.store->history().size(), 3, 10000);
             openHistory(s.f);
             QTRY_VERIFY_WITH_TIMEOUT(!s.f.find<QLabel>("syncStatus")->text().isEmpty(), 10000);
             // The status may not be there yet, so it is tested before it is read.
             QTRY_VERIFY_WITH_TIMEOUT(s.f.store->sync().status() && s.f.store->sync().status()->otherDevices == 3, 10000);
         }},
        {"25-history-cards.png", [](Stage &s) { openHistoryWithLongAnswer(s.f); }},
        {"26-history-show-more.png", [](Stage &s) {
             openHistoryWithLongAnswer(s.f);
             auto *view = s.f.find<HistoryListView>("historyList");
             const QModelIndex longCard = view->model()->index(1, 0);
             // The cast needs the list to keep HistoryDelegate as its delegate. The toggle is
             // painted by the delegate and is no widget, so its place is computed from the card's
             // current rectangle; an empty one means the card has no toggle to click.
             const QRect toggle = static_cast<HistoryDelegate *>(view->itemDelegate())->toggleRect(view->visualRect(longCard), longCard);
             QVERIFY(!toggle.isEmpty());
             QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, toggle.center());
         }},
        {"27-looking-back-from-history.png", [](Stage &s) {
             // A card opened from the history, just after Copy prompt.
             openHistoryWithLongAnswer(s.f);
             auto *view = s.f.find<HistoryListView>("historyList");
             const QRect card = view->visualRect(view->model()->index(0, 0));
             // Cards are items of the list and not widgets, so the click goes to the viewport, in
             // the middle of the card's width and 20 pixels below its top edge.
             QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(card.center().x(), card.top() + 20));
             s.f.settle();
             QCOMPARE(s.f.view->screen(), PopoverView::Screen::LookingBack);
             QTest::mouseClick(s.f.find("copyPromptButton"), Qt::LeftButton);
         }},
        {"20-notice-browser-failed-no-clipboard-manager.png", [](Stage &s) {
             // Without a clipboard manager the notice says how long the prompt stays.
             writeBank(s.f);
             s.f.opener.succeeds = false;
             // Makes keptAfterQuit() return false, which changes what the notice says about the
             // copied prompt.
             s.f.clipboard.managerRuns = false;
             QVERIFY(s.f.start());
             answer(s.f, QStringLiteral("ATP."));
             QTRY_VERIFY(s.f.find("handOffNotice")->isVisible());
         }},
        {"24-notice-exported.png", [](Stage &s) {
             writeBank(s.f);
             QVERIFY(s.f.start());
             // Where "Export…" is.
             openHistory(s.f);
             // The view is told of the result directly. The recording actions just count export
             // requests, so no file is written and the path need not exist.
             s.f.view->showExported(QStringLiteral("/home/ada/Documents/pondly-answers.md"));
             QTRY_VERIFY(s.f.find("exportNotice")->isVisible());
         }},
        {"11-graded-verdict-row.png", [](Stage &s) {
             writeBank(s.f);
             // One hour before the fixture's noon, so the answer belongs to today although the
             // state file is of an earlier day.
             s.f.writeState({gradedRecord(march7Noon - 3600 * 1000)});
             QVERIFY(s.f.start());
             // As in the scene without a grade, the row asks when the panel opens again.
             s.f.window->hide();
             s.f.window->show();
             s.f.settle();
             QVERIFY(s.f.find("verdictPrompt")->isVisible());
         }},
        {"11-graded-looking-back.png", [](Stage &s) {
             writeBank(s.f);
             s.f.writeState({gradedRecord(march7Noon - 3600 * 1000)});
             QVERIFY(s.f.start());
             pressControl(s.f, Qt::Key_BracketLeft);
             QCOMPARE(s.f.view->screen(), PopoverView::Screen::LookingBack);
         }},
        {"11-graded-history.png", [](Stage &s) {
             writeBank(s.f);
             s.f.writeState({gradedRecord(march7Noon - 3600 * 1000)});
             QVERIFY(s.f.start());
             openHistory(s.f);
         }},
        {"11-asking-model.png", [](Stage &s) {
             writeBank(s.f);
             QVERIFY(s.f.start());
             s.gradeWith(QStringLiteral("llama3.2:3b"));
             answer(s.f, QStringLiteral("They turn food and oxygen into ATP."));
             // The fixture's clock moves only when told to, so the 12 seconds of thinking are
             // added by hand. The real wait of 1.1 seconds then gives the panel's timers a chance
             // to run and read the new time.
             s.f.clock->now += 12000;
             QTest::qWait(1100);
             s.f.settle();
             QVERIFY(s.f.find("gradeNotice")->isVisible());
         }},
        {"28-first-start.png", [](Stage &s) {
             writeBank(s.f);
             QVERIFY(s.f.start());
             // The hint is switched on from outside the view, so the scene does it itself after
             // start() and waits for it to appear.
             s.f.view->setTrayHint(true);
             QTRY_VERIFY(s.f.find("trayHint")->isVisible());
         }},
    };
}

}
