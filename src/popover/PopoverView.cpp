#include "PopoverView.h"

#include "AnswerBox.h"
#include "AnswerEditor.h"
#include "AppActions.h"
#include "CapsuleButton.h"
#include "ChevronButton.h"
#include "DateText.h"
#include "DoneCard.h"
#include "HeaderRow.h"
#include "HistoryScreen.h"
#include "MiniCheckBox.h"
#include "OutlinedButton.h"
#include "Palette.h"
#include "PlainButton.h"
#include "ProgressMarks.h"
#include "QuestionCard.h"
#include "ShadowCaster.h"
#include "Typography.h"
#include "engine/HandOff.h"
#include "engine/Store.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int framePadding = 16;
constexpr int frameSpacing = 12;
constexpr int rowSpacing = 8;

QString nativeShortcut(const QKeySequence &keys)
{
    return keys.toString(QKeySequence::NativeText);
}

const QKeySequence &backKeys()
{
    static const QKeySequence keys(Qt::CTRL | Qt::Key_BracketLeft);
    return keys;
}

const QKeySequence &forwardKeys()
{
    static const QKeySequence keys(Qt::CTRL | Qt::Key_BracketRight);
    return keys;
}

const QKeySequence &answerKeys()
{
    static const QKeySequence keys(Qt::CTRL | Qt::Key_Return);
    return keys;
}

// A shortcut that presses its button; owned by the button, so it acts only while the button
// is shown and enabled.
void pressOn(PlainButton *button, const QList<QKeySequence> &keys)
{
    auto *shortcut = new QShortcut(button);
    shortcut->setKeys(keys);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, button, [button] { button->click(); });
}

PlainButton *footerButton(QWidget *parent, const char *name)
{
    auto *button = new PlainButton(QString(), parent);
    button->setObjectName(QLatin1String(name));
    button->setFont(Typography::caption2());
    button->setColour(Palette::cocoaSoft());
    return button;
}

}

PopoverView::PopoverView(Store &store, AppActions &actions, UrlOpener &opener, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_actions(actions)
    , m_opener(opener)
    , m_refreshTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("popover"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Holds the focus while the editor is away, so that it does not land on a footer control.
    setFocusPolicy(Qt::ClickFocus);
    setFixedWidth(panelWidth);
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(framePadding, framePadding, framePadding, framePadding);
    frame->setSpacing(frameSpacing);

    buildHeader();
    buildQuestionScreen();
    buildLookBackScreen();
    buildDoneCard();
    buildHistoryScreen();
    buildFooter();

    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(0);
    connect(m_refreshTimer, &QTimer::timeout, this, &PopoverView::refresh);

    // The announcement before each change is enough to know that a refresh is due; the
    // NOTIFY signals are listened to as well so that nothing depends on which one is sent.
    connect(&m_store, &Store::aboutToChange, this, &PopoverView::scheduleRefresh);
    connect(&m_store, &Store::todayChanged, this, &PopoverView::scheduleRefresh);
    connect(&m_store, &Store::answeredTodayChanged, this, &PopoverView::scheduleRefresh);
    connect(&m_store, &Store::launchAtLoginChanged, this, &PopoverView::scheduleRefresh);
    connect(&m_store, &Store::historyChanged, this, &PopoverView::scheduleRefresh);
    connect(&m_store, &Store::remainingChanged, this, &PopoverView::scheduleRefresh);
    connect(&m_store, &Store::currentChanged, this, &PopoverView::scheduleRefresh);

    // The first picture is there before the panel is ever shown, so its size is right at once.
    refresh();
}

PopoverView::~PopoverView()
{
    if (m_editor)
        m_editor->removeEventFilter(this);
}

void PopoverView::buildHeader()
{
    m_header = new HeaderRow(this);
    m_header->setObjectName(QStringLiteral("header"));
    m_header->mark()->setObjectName(QStringLiteral("mark"));
    m_header->progress()->setObjectName(QStringLiteral("progressMarks"));
    LookBackControls *controls = m_header->lookBack();
    controls->setObjectName(QStringLiteral("lookBackControls"));

    ChevronButton *backButton = controls->backButton();
    backButton->setObjectName(QStringLiteral("backButton"));
    backButton->setToolTip(tr("Previous question and your answer (%1)").arg(nativeShortcut(backKeys())));
    backButton->setAccessibleName(tr("Previous question and your answer"));
    connect(backButton, &QAbstractButton::clicked, this, [this] { setBack(m_back + 1); });
    pressOn(backButton, {backKeys()});

    ChevronButton *forwardButton = controls->forwardButton();
    forwardButton->setObjectName(QStringLiteral("forwardButton"));
    forwardButton->setToolTip(tr("Forward (%1)").arg(nativeShortcut(forwardKeys())));
    forwardButton->setAccessibleName(tr("Forward"));
    connect(forwardButton, &QAbstractButton::clicked, this, [this] { setBack(m_back - 1); });
    pressOn(forwardButton, {forwardKeys()});

    layout()->addWidget(m_header);
}

void PopoverView::buildQuestionScreen()
{
    m_questionCard = new QuestionCard(this);
    m_questionCard->setObjectName(QStringLiteral("questionCard"));

    m_editorArea = new AnswerEditor(this);
    m_editorArea->setObjectName(QStringLiteral("answerArea"));
    m_editor = m_editorArea->editor();
    m_editor->setObjectName(QStringLiteral("answerEditor"));
    m_editor->setPlaceholder(tr("Answer in your own words…"));
    m_editor->setAccessibleName(tr("Your answer"));
    m_editor->installEventFilter(this);
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { setAnswer(m_editor->toPlainText()); });

    m_actionRow = new QWidget(this);
    m_actionRow->setObjectName(QStringLiteral("actionRow"));
    auto *row = new QHBoxLayout(m_actionRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(rowSpacing);

    m_skipButton = new PlainButton(tr("Skip"), m_actionRow);
    m_skipButton->setObjectName(QStringLiteral("skipButton"));
    m_skipButton->setFont(Typography::caption());
    m_skipButton->setToolTip(tr("Swap in a different question — doesn't use up one of today's three"));
    connect(m_skipButton, &QAbstractButton::clicked, this, &PopoverView::skip);

    m_answerButton = new CapsuleButton(tr("Answer & discuss →"), m_actionRow);
    m_answerButton->setObjectName(QStringLiteral("answerButton"));
    m_answerButton->setFont(Typography::callout(Typography::Weight::Semibold));
    m_answerButton->setToolTip(tr("Saves your answer and opens ChatGPT for a quick verdict and the answer (%1)")
                                   .arg(nativeShortcut(answerKeys())));
    connect(m_answerButton, &QAbstractButton::clicked, this, &PopoverView::submit);
    pressOn(m_answerButton, {answerKeys(), QKeySequence(Qt::CTRL | Qt::Key_Enter)});

    row->addWidget(m_skipButton, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_answerButton, 0, Qt::AlignVCenter);

    layout()->addWidget(m_questionCard);
    layout()->addWidget(m_editorArea);
    layout()->addWidget(m_actionRow);
    m_shadowCasters << m_questionCard << m_editorArea << m_answerButton;
}

void PopoverView::buildLookBackScreen()
{
    m_lookBackCard = new QuestionCard(this);
    m_lookBackCard->setObjectName(QStringLiteral("lookBackCard"));

    m_answerBox = new AnswerBox(this);
    m_answerBox->setObjectName(QStringLiteral("answerBox"));
    m_answerBox->setHeading(tr("YOUR ANSWER"));

    m_linkBack = new PlainButton(QString(), this);
    m_linkBack->setObjectName(QStringLiteral("linkBackButton"));
    m_linkBack->setFont(Typography::caption());
    m_linkBack->setLabelAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    m_linkBack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_linkBack, &QAbstractButton::clicked, this, [this] { setBack(0); });

    layout()->addWidget(m_lookBackCard);
    layout()->addWidget(m_answerBox);
    layout()->addWidget(m_linkBack);
    m_shadowCasters << m_lookBackCard;
}

void PopoverView::buildDoneCard()
{
    m_doneCard = new DoneCard(this);
    m_doneCard->setObjectName(QStringLiteral("doneCard"));
    m_doneCard->title()->setText(tr("Congratulations — you're done for today!"));
    OutlinedButton *ask = m_doneCard->askButton();
    ask->setText(tr("Ask me another"));
    ask->setToolTip(tr("One more question, just for today — it won't change tomorrow's three"));
    connect(ask, &QAbstractButton::clicked, this, [this] { m_store.askAnother(); });
    layout()->addWidget(m_doneCard);
}

void PopoverView::buildHistoryScreen()
{
    m_history = new HistoryScreen(this);
    m_history->setObjectName(QStringLiteral("historyScreen"));
    m_history->setEmptyText(tr("Nothing answered yet — your past questions and answers will live here."));
    layout()->addWidget(m_history);
}

void PopoverView::buildFooter()
{
    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("footer"));
    auto *row = new QHBoxLayout(m_footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(rowSpacing);

    m_launchAtLogin = new MiniCheckBox(tr("Start at login"), m_footer);
    m_launchAtLogin->setObjectName(QStringLiteral("launchAtLoginCheckBox"));
    m_launchAtLogin->setFont(Typography::caption2());
    connect(m_launchAtLogin, &QAbstractButton::clicked, this, &PopoverView::toggleLaunchAtLogin);

    m_historyButton = footerButton(m_footer, "historyButton");
    m_historyButton->setToolTip(tr("Every question you've answered, with your answers"));
    connect(m_historyButton, &QAbstractButton::clicked, this, &PopoverView::toggleHistory);

    m_updatesButton = footerButton(m_footer, "updatesButton");
    m_updatesButton->setText(tr("Updates"));
    m_updatesButton->setPadding(QMargins(10, 0, 0, 0));
    m_updatesButton->setToolTip(tr("Check for updates — they also install themselves automatically"));
    connect(m_updatesButton, &QAbstractButton::clicked, this, [this] { m_actions.requestUpdateCheck(); });

    m_quitButton = footerButton(m_footer, "quitButton");
    m_quitButton->setText(tr("Quit"));
    m_quitButton->setPadding(QMargins(10, 0, 0, 0));
    connect(m_quitButton, &QAbstractButton::clicked, this, [this] { m_actions.quitApplication(); });

    row->addWidget(m_launchAtLogin, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_historyButton, 0, Qt::AlignVCenter);
    row->addWidget(m_updatesButton, 0, Qt::AlignVCenter);
    row->addWidget(m_quitButton, 0, Qt::AlignVCenter);
    layout()->addWidget(m_footer);
}

std::optional<AnswerRecord> PopoverView::lookBackRecord() const
{
    const QList<AnswerRecord> &history = m_store.history();
    if (m_back <= 0 || m_back > history.size())
        return std::nullopt;
    return history.at(history.size() - m_back);
}

PopoverView::Screen PopoverView::chooseScreen() const
{
    if (m_showHistory)
        return Screen::History;
    if (lookBackRecord())
        return Screen::LookingBack;
    if (m_store.current())
        return Screen::Question;
    return Screen::DoneForToday;
}

void PopoverView::scheduleRefresh()
{
    if (!m_refreshTimer->isActive())
        m_refreshTimer->start();
}

void PopoverView::refresh()
{
    m_refreshTimer->stop();
    const Screen previous = m_screen;
    const bool first = !m_refreshed;
    const QList<AnswerRecord> &history = m_store.history();
    const int records = int(history.size());
    const std::optional<Question> current = m_store.current();
    const std::optional<AnswerRecord> lookingAt = lookBackRecord();
    m_screen = chooseScreen();

    m_header->setState(records >= 1 && !m_showHistory, m_back < records, lookingAt.has_value(),
                       int(std::min<qsizetype>(m_store.answeredToday().size(), ProgressMarks::markCount)));

    const bool question = m_screen == Screen::Question;
    const bool lookingBack = m_screen == Screen::LookingBack;
    if (!question && window()->focusWidget() == m_editor)
        setFocus(Qt::OtherFocusReason);
    for (QWidget *w : {static_cast<QWidget *>(m_questionCard), static_cast<QWidget *>(m_editorArea), m_actionRow})
        w->setVisible(question);
    for (QWidget *w : {static_cast<QWidget *>(m_lookBackCard), static_cast<QWidget *>(m_answerBox),
                       static_cast<QWidget *>(m_linkBack)})
        w->setVisible(lookingBack);
    m_doneCard->setVisible(m_screen == Screen::DoneForToday);
    m_history->setVisible(m_screen == Screen::History);

    switch (m_screen) {
    case Screen::Question: {
        m_questionCard->setQuestion(*current);
        m_editor->setPlaceholderShown(m_answer.isEmpty());
        const bool blank = HandOff::isBlank(m_answer);
        m_answerButton->setEnabled(!blank);
        m_answerButton->setFilled(!blank);
        break;
    }
    case Screen::LookingBack:
        m_lookBackCard->setQuestion(Question{lookingAt->id, lookingAt->subject, lookingAt->question});
        m_answerBox->setAnswer(lookingAt->answer);
        m_answerBox->setDate(DateText::abbreviatedDateTime(DateText::fromReferenceDate(lookingAt->date)));
        m_linkBack->setText(current ? tr("Back to the current question →") : tr("Back to today →"));
        break;
    case Screen::DoneForToday:
        m_doneCard->tally()->setText(tr("New questions tomorrow. %n answered all-time.", nullptr, records));
        break;
    case Screen::History:
        m_history->setHistory(history, first || previous != Screen::History);
        break;
    }

    m_launchAtLogin->setChecked(m_store.launchAtLogin());
    m_historyButton->setText(m_showHistory ? tr("← Back") : tr("History (%n)", nullptr, records));

    // The editor is focused whenever its screen comes into view; answering or skipping keeps
    // the screen and leaves the focus alone.
    if (question && !first && previous != Screen::Question)
        focusEditor();

    layout()->invalidate();
    const int height = heightForWidth(panelWidth);
    m_refreshed = true;
    if (height != m_preferredHeight) {
        m_preferredHeight = height;
        updateGeometry();
        if (isWindow())
            resize(panelWidth, height);
        Q_EMIT contentSizeChanged();
    }
    update();
    Q_EMIT refreshed();
}

void PopoverView::focusEditor()
{
    if (m_screen == Screen::Question)
        m_editor->setFocus(Qt::OtherFocusReason);
}

void PopoverView::setAnswer(const QString &answer)
{
    if (m_editor->toPlainText() != answer)
        m_editor->setPlainText(answer);
    if (answer == m_answer)
        return;
    m_answer = answer;
    scheduleRefresh();
}

void PopoverView::setBack(int back)
{
    back = std::clamp(back, 0, int(m_store.history().size()));
    if (back == m_back)
        return;
    m_back = back;
    scheduleRefresh();
}

void PopoverView::setShowHistory(bool show)
{
    if (show == m_showHistory)
        return;
    m_showHistory = show;
    scheduleRefresh();
}

void PopoverView::setEditorFocused(bool focused)
{
    if (focused == m_editorFocused)
        return;
    m_editorFocused = focused;
    scheduleRefresh();
}

void PopoverView::skip()
{
    m_store.skipQuestion();
    setAnswer(QString());
}

void PopoverView::submit()
{
    const QUrl address = m_store.submitAnswer(m_answer);
    // Nothing recorded: the typed text stays, so nothing is lost.
    if (address.isEmpty())
        return;
    m_opener.openUrl(address);
    setAnswer(QString());
}

void PopoverView::toggleHistory()
{
    setShowHistory(!m_showHistory);
    setBack(0);
}

void PopoverView::toggleLaunchAtLogin()
{
    m_store.setLaunchAtLogin(!m_store.launchAtLogin());
    // The Store may have put the value back; the checkbox shows whatever it holds now.
    scheduleRefresh();
}

QSize PopoverView::sizeHint() const
{
    return {panelWidth, heightForWidth(panelWidth)};
}

QSize PopoverView::minimumSizeHint() const
{
    return sizeHint();
}

int PopoverView::heightForWidth(int width) const
{
    // What a layout around the panel asks too: it goes to the panel's layout directly.
    return layout()->totalHeightForWidth(width);
}

void PopoverView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Palette::cream());
    // Shadows reach past their widgets, so they are drawn here, under them.
    const qreal dpr = devicePixelRatioF();
    for (QWidget *w : std::as_const(m_shadowCasters)) {
        if (!w->isVisibleTo(this))
            continue;
        const auto *caster = dynamic_cast<const ShadowCaster *>(w);
        std::optional<SoftShadow::Spec> spec = caster ? caster->castShadow() : std::nullopt;
        if (!spec)
            continue;
        spec->shape.translate(w->mapTo(this, QPoint(0, 0)));
        SoftShadow::paint(p, *spec, dpr);
    }
}

void PopoverView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    focusEditor();
}

bool PopoverView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::FocusIn)
            setEditorFocused(true);
        else if (event->type() == QEvent::FocusOut)
            setEditorFocused(false);
    }
    return QWidget::eventFilter(watched, event);
}
