// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/LanguageName.h"

#include <QString>

#include <array>

namespace exchange {

namespace {

// A locale code of language: the code alone or followed by a territory,
// a character set or a modifier.
bool IsLocaleOf(const QString& label, QLatin1StringView code)
{
    // The code must open the label; this also turns away a label shorter than the code, so the
    // index read below stays within the label.
    if (!label.startsWith(code))
        return false;
    if (label.size() == code.size())
        return true;
    // Only these four characters may follow the code: "en_US", "en-GB", "cs.UTF-8" and "en@x"
    // count, while "enabled" fails because an "a" follows "en".
    const QChar next = label[code.size()];
    return next == u'_' || next == u'-' || next == u'.' || next == u'@';
}

} // namespace

Language LanguageNamed(QStringView label)
{
    static const std::array<const char16_t*, 7> english{u"english", u"angličtina", u"anglictina", u"anglicky",
        u"anglický", u"anglicky jazyk", u"anglický jazyk"};
    static const std::array<const char16_t*, 8> czech{u"czech", u"čeština", u"cestina", u"česky", u"cesky", u"český",
        u"český jazyk", u"cesky jazyk"};
    // Both tables hold lower-case names, and toLower also lowers "Čeština" to "čeština", so letter
    // case never matters.
    const QString lower = label.trimmed().toString().toLower();
    for (const char16_t* name : english)
        if (lower == QStringView(name))
            return Language::English;
    for (const char16_t* name : czech)
        if (lower == QStringView(name))
            return Language::Czech;
    // Codes are tried only after the names.
    if (IsLocaleOf(lower, QLatin1StringView("en")))
        return Language::English;
    if (IsLocaleOf(lower, QLatin1StringView("cs")))
        return Language::Czech;
    return Language::Other;
}

} // namespace exchange
