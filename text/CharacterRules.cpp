// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/CharacterRules.h"

#include "text/Encoding.h"

namespace text {

namespace {

// What breaks the rule, as the end of a sentence about the name.
QString NameFaultReason(const storage::CourseNameFault& fault)
{
    using Kind = storage::CourseNameFault::Kind;
    // Each fault kind maps to the end of a sentence, closing with its own full stop. Kind::None
    // falls through to an empty string, so a caller given no fault gets a message that ends just
    // after the colon.
    switch (fault.kind) {
    case Kind::Slash:
        return QStringLiteral("název nesmí obsahovat znak „/“, kurz je jedna složka v datové složce.");
    case Kind::DotName:
        return QStringLiteral("název nesmí být „.“ ani „..“, kurz je jedna složka v datové složce.");
    case Kind::Hidden:
        return QStringLiteral("název nesmí začínat tečkou, skryté složky patří programu.");
    case Kind::ControlCharacter:
        return QStringLiteral("název nesmí obsahovat řídicí znak %1.").arg(CodeName(fault.character));
    case Kind::None:
        break;
    }
    return QString();
}

// The character that starts at text[i], whole (both halves of a pair).
QString CharacterAt(const QString& text, qsizetype i, char32_t* code)
{
    // A high surrogate counts as a pair only when a low surrogate follows it. A lone half is taken
    // as one unit with its own code, so *code is always set.
    const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    *code = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
    return text.mid(i, pair ? 2 : 1);
}

} // namespace

QString CodeName(char32_t code)
{
    // The code is upper-case hex padded to at least four digits, and longer codes are not cut:
    // 0xF8 gives "U+00F8", 0x1F600 gives "U+1F600".
    QString name = QStringLiteral("U+%1").arg(QString::number(code, 16).toUpper().rightJustified(4, u'0'));
    if (code == U'\t')
        name += QStringLiteral(" (tabulátor)");
    else if (code == U'\r' || code == U'\n')
        name += QStringLiteral(" (konec řádku)");
    return name;
}

QString CellTextFault(const QString& text, bool ansi)
{
    // When ansi is true, the encoding search is skipped. A result of -1 means no character lacks a
    // Windows-1250 byte.
    const qsizetype notAnsi = ansi ? -1 : FirstNonAnsi(text);
    // The scan stops at the first character Windows-1250 lacks, so the earliest fault is the one
    // named. For example, "a;ø" reports the semicolon, while "ø;" reports the ø.
    const qsizetype end = notAnsi < 0 ? text.size() : notAnsi;
    for (qsizetype i = 0; i < end; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u';')
            return QStringLiteral("Znak „;“ nelze v lekci uložit, odděluje v ní anglický text od českého.");
        // The range 0–31 plus 127 covers TAB, CR, LF and Ctrl+Z (26) alike.
        if (c < 32 || c == 127)
            return QStringLiteral("Řídicí znak %1 nelze v lekci uložit.").arg(CodeName(c));
    }
    if (notAnsi < 0)
        return QString();
    char32_t code = 0;
    // CharacterAt takes both halves of a surrogate pair, so a character outside the BMP is shown
    // whole, with its full code.
    const QString character = CharacterAt(text, notAnsi, &code);
    return QStringLiteral("Znak „%1“ (%2) nelze v lekci uložit, kódování lekcí Windows-1250 ho nezná.")
        .arg(character, CodeName(code));
}

QString CourseNameRefusal(const QString& name, const storage::CourseNameFault& fault)
{
    return QStringLiteral("Kurz „%1“ nelze vytvořit: %2").arg(name, NameFaultReason(fault));
}

QString CourseNameNotInList(const QString& name)
{
    // Only the encoding is checked here; a name that cannot be a folder is the concern of
    // CourseNameRefusal.
    const qsizetype notAnsi = FirstNonAnsi(name);
    if (notAnsi < 0)
        return QString();
    char32_t code = 0;
    const QString character = CharacterAt(name, notAnsi, &code);
    return QStringLiteral("Kurz „%1“ nelze vytvořit: seznam kurzů dir.txt je v kódování Windows-1250, které znak "
                          "„%2“ (%3) nezná.")
        .arg(name, character, CodeName(code));
}

QString CourseNameUnusable(const QString& name, const storage::CourseNameFault& fault)
{
    return QStringLiteral("Název kurzu „%1“ nelze použít: %2").arg(name, NameFaultReason(fault));
}

} // namespace text
