#pragma once

#include "popover/widgets/ShadowCaster.h"

#include <QPlainTextEdit>
#include <QWidget>

// The text editor inside the answer area: no frame, no background of its own, and a
// placeholder painted over its empty page (it takes no clicks, they reach the editor).
class AnswerTextEdit : public QPlainTextEdit
{
    Q_OBJECT
    Q_PROPERTY(bool placeholderShown READ isPlaceholderShown)

public:
    explicit AnswerTextEdit(QWidget *parent = nullptr);

    void setPlaceholder(const QString &text);
    QString placeholder() const { return m_placeholder; }
    void setPlaceholderShown(bool shown);
    bool isPlaceholderShown() const { return m_placeholderShown; }

    // Where the placeholder's top-left corner sits, in the viewport.
    static constexpr QPoint placeholderOffset{5, 0};

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_placeholder;
    bool m_placeholderShown = true;
};

// The white rounded area that holds the editor, 110 points tall with its paddings.
class AnswerEditor : public QWidget, public ShadowCaster
{
    Q_OBJECT

public:
    explicit AnswerEditor(QWidget *parent = nullptr);

    AnswerTextEdit *editor() const { return m_edit; }

    QSize sizeHint() const override;
    std::optional<SoftShadow::Spec> castShadow() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    AnswerTextEdit *m_edit;
};
