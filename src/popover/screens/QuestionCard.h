#pragma once

#include "popover/widgets/ShadowCaster.h"
#include "popover/widgets/TextBlock.h"
#include "model/Question.h"

#include <QWidget>

// One question on a white card: the subject pill in the subject's accent, the question text
// wrapped to the card's width, and the accent bar along the leading edge.
class QuestionCard : public QWidget, public ShadowCaster
{
    Q_OBJECT
    Q_PROPERTY(QString pillText READ pillText)
    Q_PROPERTY(QString questionText READ questionText)
    Q_PROPERTY(QColor accent READ accent)
    Q_PROPERTY(QString noteText READ noteText)

public:
    explicit QuestionCard(QWidget *parent = nullptr);

    void setQuestion(const Question &question);
    // A small line under the question ("Revisit · first answered …"); empty for none.
    void setNote(const QString &note);
    QString noteText() const { return m_note.text(); }
    // What a screen reader reads for the card, which it sees as static text.
    static QString accessibleText(const Question &question);
    QString pillText() const { return m_pill.text(); }
    QString questionText() const { return m_text.text(); }
    QColor accent() const { return m_accent; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    std::optional<SoftShadow::Spec> castShadow() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Geometry
    {
        QRectF pill;
        QPointF pillText;
        QPointF text;
        QPointF note;
        qreal height = 0;
    };
    // The one place that places things: painting and heightForWidth both use it.
    Geometry layout(qreal width) const;

    Question m_question;
    QColor m_accent;
    mutable TextBlock m_pill;
    mutable TextBlock m_text;
    mutable TextBlock m_note;
};
