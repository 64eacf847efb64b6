#pragma once

// Shared by the fuzz targets: a failed property aborts, so libFuzzer keeps the input.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                                       \
    do {                                                                                       \
        if (!(cond)) {                                                                         \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

inline QByteArrayView fuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Reads an input front to back; past the end every read gives zero or empty.
class FuzzReader
{
public:
    explicit FuzzReader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_pos >= m_bytes.size(); }

    quint8 byte() { return atEnd() ? 0 : quint8(m_bytes[m_pos++]); }

    quint32 word()
    {
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | byte();
        return v;
    }

    // One length byte, then that many bytes.
    QByteArray chunk()
    {
        const qsizetype n = qMin<qsizetype>(byte(), m_bytes.size() - m_pos);
        const QByteArray out(m_bytes.data() + m_pos, n);
        m_pos += n;
        return out;
    }

    // UTF-8, or raw UTF-16 when the flag asks for it, so that lone surrogates occur too.
    QString text(bool utf16)
    {
        const QByteArray raw = chunk();
        if (!utf16)
            return QString::fromUtf8(raw);
        return QString(reinterpret_cast<const QChar *>(raw.constData()), raw.size() / 2);
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

// The writing side of FuzzReader, for the seed corpora.
class FuzzWriter
{
public:
    FuzzWriter &byte(quint8 v)
    {
        m_out += char(v);
        return *this;
    }
    FuzzWriter &word(quint32 v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            byte(quint8(v >> shift));
        return *this;
    }
    FuzzWriter &chunk(const QByteArray &bytes)
    {
        const QByteArray cut = bytes.left(255);
        byte(quint8(cut.size()));
        m_out += cut;
        return *this;
    }
    QByteArray bytes() const { return m_out; }

private:
    QByteArray m_out;
};

// Inputs that split into NUL-separated fields, simpler to seed and mutate.
inline QList<QByteArray> fuzzFields(QByteArrayView bytes, qsizetype count)
{
    QList<QByteArray> fields = QByteArray(bytes.data(), bytes.size()).split('\0');
    while (fields.size() < count)
        fields.append(QByteArray());
    return fields;
}
