// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/Encoding.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

namespace text {

namespace {

constexpr const char* kAnsi = "windows-1250";

// One converter each way per thread, made on first use: making one costs ten
// times a short conversion. Each use starts from a clean state; an encoder
// that met a character it lacks is made anew in place, as neither resetState
// nor a move assignment gives a clean one (Qt 6.4: after the first the error
// flag stays set, after the second errors go unnoticed).
QStringDecoder& AnsiDecoder()
{
    thread_local QStringDecoder decoder(kAnsi);
    decoder.resetState();
    return decoder;
}

QStringEncoder& AnsiEncoder()
{
    thread_local std::optional<QStringEncoder> encoder;
    if (!encoder || encoder->hasError())
        encoder.emplace(kAnsi);
    else
        encoder->resetState();
    return *encoder;
}

} // namespace

QString FromAnsi(const std::string& bytes)
{
    return AnsiDecoder().decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string ToAnsi(const QString& text)
{
    const QByteArray bytes = AnsiEncoder().encode(text);
    return bytes.toStdString();
}

bool IsAnsi(const QString& text)
{
    QStringEncoder& encoder = AnsiEncoder();
    const QByteArray bytes = encoder.encode(text);
    return !encoder.hasError();
}

qsizetype FirstNonAnsi(const QString& text)
{
    if (IsAnsi(text))
        return -1;
    // Halving the part that holds it costs about two conversions of the text.
    qsizetype from = 0;
    qsizetype to = text.size();
    for (;;) {
        qsizetype mid = from + (to - from) / 2;
        if (text[mid].isLowSurrogate())
            ++mid; // never between the two halves of a character
        if (mid == from || mid == to)
            return from; // one character left

        if (!IsAnsi(text.sliced(from, mid - from)))
            to = mid;
        else
            from = mid;
    }
}

QString FromPath(const std::string& bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

std::string ToPath(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

} // namespace text
