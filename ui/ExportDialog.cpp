// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ExportDialog.h"

#include "widgets/ScreenFit.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// Makes one radio button in group, named so that it can be found by its object name, and adds it
// to the group's layout; group must already have a layout. The buttons of one group share a
// parent, so Qt makes them exclusive within it.
QRadioButton* Choice(QGroupBox* group, const QString& text, const char* name)
{
    auto* button = new QRadioButton(text, group);
    button->setObjectName(QLatin1StringView(name));
    group->layout()->addWidget(button);
    return button;
}

} // namespace

// Opens with both kinds of lessons and KVTML chosen, so accepting at once exports the whole course
// as KVTML.
ExportDialog::ExportDialog(QWidget* parent, const QString& course)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ExportDialog"));
    setWindowTitle(QStringLiteral("Exportovat kurz %1").arg(course));
    setAccessibleName(windowTitle());
    auto* layout = new QVBoxLayout(this);

    auto* lessons = new QGroupBox(QStringLiteral("Lekce"), this);
    lessons->setAccessibleName(QStringLiteral("Které lekce"));
    lessons->setLayout(new QVBoxLayout);
    WordsButton = Choice(lessons, QStringLiteral("&Slovíčka"), "WordsButton");
    PhrasesButton = Choice(lessons, QStringLiteral("&Fráze"), "PhrasesButton");
    BothButton = Choice(lessons, QStringLiteral("Slovíčka &i fráze"), "BothButton");
    BothButton->setChecked(true);
    layout->addWidget(lessons);

    auto* format = new QGroupBox(QStringLiteral("Formát"), this);
    format->setAccessibleName(QStringLiteral("Formát souboru"));
    format->setLayout(new QVBoxLayout);
    KvtmlButton = Choice(format, QStringLiteral("&KVTML (KWordQuiz, Parley)"), "KvtmlButton");
    CsvButton = Choice(format, QStringLiteral("&CSV (tabulkové procesory, Quizlet)"), "CsvButton");
    AnkiButton = Choice(format, QStringLiteral("Text pro &Anki"), "AnkiButton");
    KvtmlButton->setChecked(true);
    layout->addWidget(format);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ExportButton = new QPushButton(QStringLiteral("&Exportovat…"), this);
    ExportButton->setObjectName(QStringLiteral("ExportButton"));
    ExportButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("&Zrušit"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(ExportButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    // Tab goes from the chosen lessons to the chosen format and the buttons;
    // the arrows choose within a group.
    BothButton->setFocus();

    connect(ExportButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void ExportDialog::showEvent(QShowEvent* event)
{
    // The move runs after the base class has shown the dialog, so it starts from the position over
    // the parent.
    QDialog::showEvent(event); // placed over the parent
    widgets::MoveOnScreen(this);
}

// True for Words and for Both, false only for Phrases. With Both checked, Words() and Phrases()
// are both true.
bool ExportDialog::Words() const
{
    return !PhrasesButton->isChecked();
}

// True for Phrases and for Both, false only for Words.
bool ExportDialog::Phrases() const
{
    return !WordsButton->isChecked();
}

// KVTML is the fallback whenever neither CSV nor Anki is checked.
exchange::ExportFormat ExportDialog::Format() const
{
    if (CsvButton->isChecked())
        return exchange::ExportFormat::Csv;
    if (AnkiButton->isChecked())
        return exchange::ExportFormat::AnkiText;
    return exchange::ExportFormat::Kvtml;
}

} // namespace ui
