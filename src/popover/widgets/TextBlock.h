#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextLayout>
#include <memory>

class QPainter;

// A paragraph of plain text wrapped to a width: line breaks in the text are kept, long words
// break anywhere, and extra space can be put between lines. The same layout measures and paints.
class TextBlock
{
public:
    TextBlock() = default;
    TextBlock(const QString &text, const QFont &font, qreal lineGap = 0);

    void setText(const QString &text);
    const QString &text() const { return m_text; }
    void setFont(const QFont &font);
    const QFont &font() const { return m_font; }

    // Lays the text out at this width (only when it differs from the last one).
    void setWidth(qreal width);
    qreal width() const { return m_width; }
    qreal height() const;
    // The widest line; at most the width.
    qreal naturalWidth() const;
    int lineCount() const;
    // The first line's baseline from the top.
    qreal firstBaseline() const;

    void paint(QPainter &painter, const QPointF &topLeft, const QColor &colour) const;

    // The height of the text at a width, without keeping a layout: for measuring many texts.
    static qreal measure(const QString &text, const QFont &font, qreal width, qreal lineGap = 0);

private:
    void relayout() const;

    QString m_text;
    QFont m_font;
    qreal m_lineGap = 0;
    qreal m_width = -1;
    mutable std::unique_ptr<QTextLayout> m_layout;
    mutable qreal m_height = 0;
    mutable qreal m_natural = 0;
};
