// SPDX-License-Identifier: GPL-3.0-or-later
// What a cell may hold and what a course may be named, as the windows say it.
#include "text/CharacterRules.h"
#include "support/QStringPrinting.h"

#include <gtest/gtest.h>

namespace {

// Each case pairs a text with the exact message CellTextFault returns, and an empty one means the
// text is accepted. When a text has several faults, the first offending character in the text
// decides which message is given.
TEST(CellText, RefusesWhatALessonLineCannotGiveBackNamingTheFirstSuchCharacter)
{
    // Three cases share this message: the plain semicolon, the semicolon that comes before Ø, and
    // the two-argument call at the end.
    const QString semicolon = QStringLiteral("Znak „;“ nelze v lekci uložit, odděluje v ní anglický text od českého.");
    const struct {
        const char* name;
        QString text;
        QString fault;
    } cases[] = {
        {"plain", QStringLiteral("dog"), {}},
        {"empty", QString(), {}},
        {"Czech and the euro sign: Windows-1250 has them", QStringLiteral("žluťoučký kůň €"), {}},
        {"semicolon", QStringLiteral("a;b"), semicolon},
        {"tab", QStringLiteral("a\tb"), QStringLiteral("Řídicí znak U+0009 (tabulátor) nelze v lekci uložit.")},
        {"line end", QStringLiteral("a\nb"), QStringLiteral("Řídicí znak U+000A (konec řádku) nelze v lekci uložit.")},
        {"Ctrl+Z",
            QStringLiteral("\x1a"
                           "a"),
            QStringLiteral("Řídicí znak U+001A nelze v lekci uložit.")},
        {"DEL", QStringLiteral("a\x7f"), QStringLiteral("Řídicí znak U+007F nelze v lekci uložit.")},
        {"not in Windows-1250", QStringLiteral("Øja"),
            QStringLiteral("Znak „Ø“ (U+00D8) nelze v lekci uložit, kódování lekcí Windows-1250 ho nezná.")},
        {"a character of two halves, whole", QStringLiteral("a😀"),
            QStringLiteral("Znak „😀“ (U+1F600) nelze v lekci uložit, kódování lekcí Windows-1250 ho nezná.")},
        {"the first fault counts: the semicolon", QStringLiteral("a;Ø"), semicolon},
        {"the first fault counts: the character", QStringLiteral("Ø;"),
            QStringLiteral("Znak „Ø“ (U+00D8) nelze v lekci uložit, kódování lekcí Windows-1250 ho nezná.")},
    };
    // The emoji case holds a surrogate pair in QString; the expected message names it whole as
    // U+1F600, not by its two halves.
    for (const auto& c : cases) {
        // SCOPED_TRACE adds the case's name to any failure inside the loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text::CellTextFault(c.text), c.fault);
    }
    // Known to be Windows-1250: the other rules still hold.
    EXPECT_EQ(text::CellTextFault(QStringLiteral("a;b"), true), semicolon);
}

// Each message maker gets the name as typed and a CourseNameFault made of a kind and the offending
// character, which is 0 for kinds that need none.
TEST(CourseNameTexts, NameTheCourseAndWhatBreaksTheRule)
{
    using Kind = storage::CourseNameFault::Kind;
    // The two makers word their messages differently: CourseNameRefusal starts with „Kurz … nelze
    // vytvořit“, while CourseNameUnusable starts with „Název kurzu … nelze použít“.
    EXPECT_EQ(text::CourseNameRefusal(QStringLiteral("../venku"), {Kind::Slash, U'/'}),
        QStringLiteral("Kurz „../venku“ nelze vytvořit: název nesmí obsahovat znak „/“, kurz je jedna složka v "
                       "datové složce."));
    EXPECT_EQ(text::CourseNameRefusal(QStringLiteral("a\tb"), {Kind::ControlCharacter, U'\t'}),
        QStringLiteral("Kurz „a\tb“ nelze vytvořit: název nesmí obsahovat řídicí znak U+0009 (tabulátor)."));
    EXPECT_EQ(text::CourseNameUnusable(QStringLiteral(".skryty"), {Kind::Hidden, 0}),
        QStringLiteral("Název kurzu „.skryty“ nelze použít: název nesmí začínat tečkou, skryté složky patří "
                       "programu."));
    EXPECT_EQ(text::CourseNameUnusable(QStringLiteral(".."), {Kind::DotName, 0}),
        QStringLiteral("Název kurzu „..“ nelze použít: název nesmí být „.“ ani „..“, kurz je jedna složka v "
                       "datové složce."));
    // CourseNameNotInList checks the name against Windows-1250 only. Ø is refused, while Škola
    // encodes and gives an empty string.
    EXPECT_EQ(text::CourseNameNotInList(QStringLiteral("Kurz Øja")),
        QStringLiteral("Kurz „Kurz Øja“ nelze vytvořit: seznam kurzů dir.txt je v kódování Windows-1250, které "
                       "znak „Ø“ (U+00D8) nezná."));
    EXPECT_EQ(text::CourseNameNotInList(QStringLiteral("Škola")), QString());
}

} // namespace
