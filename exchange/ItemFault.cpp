// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ItemFault.h"

#include "text/Encoding.h"

namespace exchange {

namespace {

QString FaultCodeName(char32_t code)
{
    QString name = QStringLiteral("U+%1").arg(QString::number(code, 16).toUpper().rightJustified(4, u'0'));
    if (code == u'\t')
        name += QStringLiteral(" (tabulátor)");
    else if (code == u'\r' || code == u'\n')
        name += QStringLiteral(" (konec řádku)");
    return name;
}

} // namespace

QString ItemFault(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Prázdný text.");
    const qsizetype notAnsi = text::FirstNonAnsi(text);
    const qsizetype end = notAnsi < 0 ? text.size() : notAnsi;
    for (qsizetype i = 0; i < end; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u';')
            return QStringLiteral("Znak „;“ nelze v lekci uložit, odděluje v ní anglický text od českého.");
        if (c < 32 || c == 127)
            return QStringLiteral("Řídicí znak %1 nelze v lekci uložit.").arg(FaultCodeName(c));
    }
    if (notAnsi < 0)
        return QString();
    const bool pair = text[notAnsi].isHighSurrogate() && notAnsi + 1 < text.size();
    const QString character = text.mid(notAnsi, pair ? 2 : 1);
    const char32_t code = pair ? QChar::surrogateToUcs4(text[notAnsi], text[notAnsi + 1]) : text[notAnsi].unicode();
    return QStringLiteral("Znak „%1“ (%2) nelze v lekci uložit, kódování lekcí Windows-1250 ho nezná.")
        .arg(character, FaultCodeName(code));
}

} // namespace exchange
