// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ExchangeCommands.h"

#include "exchange/CourseExport.h"
#include "exchange/ImportFile.h"
#include "exchange/KvtmlReader.h"
#include "storage/LessonList.h"
#include "storage/PathLookup.h"
#include "text/Encoding.h"
#include "text/GroupedCount.h"
#include "ui/CourseCheck.h"
#include "ui/ExportDialog.h"
#include "ui/FailureText.h"
#include "ui/ImportDialog.h"
#include "widgets/Dialogs.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStringList>

#include <memory>
#include <optional>

namespace ui {

namespace {

// The course's folder, or an empty string after telling the user why there
// is none to work with.
std::string CourseFolder(const QString& course)
{
    const std::optional<std::string> chosen = ChosenCourseFolder(course);
    if (!chosen)
        return {};
    const std::string& folder = *chosen;
    if (!QFileInfo(text::FromPath(folder)).isDir()) {
        widgets::ShowMessage(QStringLiteral("Kurz %1 ještě nemá složku. Založ ho tlačítkem „Nový“.").arg(course));
        return {};
    }
    return folder;
}

void WriteImport(const ImportDialog& dialog, const std::string& folder, const QString& course,
    const std::function<void()>& lessonsMade)
{
    exchange::ImportResult result;
    try {
        exchange::WriteImportedLessons(folder, dialog.Kind(), dialog.Items(), dialog.Choice(), result);
    } catch (...) {
        // What was made before the failure stays, and is counted.
        lessonsMade();
        if (result.lessons > 0)
            widgets::ShowMessage(exchange::ImportMessage(result, course));
        throw;
    }
    lessonsMade();
    widgets::ShowMessage(exchange::ImportMessage(result, course));
}

void Import(QWidget* window, const QString& course, const std::function<void()>& lessonsMade)
{
    const std::string folder = CourseFolder(course);
    if (folder.empty())
        return;
    const QString file = widgets::AskOpenFileName(QStringLiteral("Importovat do kurzu %1").arg(course),
        QDir::homePath(), ImportFilter());
    if (file.isEmpty())
        return;
    exchange::ImportedItems items;
    try {
        items = exchange::ReadImportFile(text::ToPath(file));
    } catch (const exchange::FormatError& failure) {
        widgets::ReportError(QString::fromUtf8(failure.what()));
        return;
    }
    const exchange::ImportChoice suggested;
    if (items.ItemCount(suggested) == 0 && items.LeftOutCount(suggested) == 0) {
        widgets::ShowMessage(QStringLiteral("V souboru %1 není nic k importu.").arg(QFileInfo(file).fileName()));
        return;
    }
    auto* dialog = new ImportDialog(window, std::move(items), file, course);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, window, [dialog, folder, course, lessonsMade] {
        widgets::Guarded([&] { WriteImport(*dialog, folder, course, lessonsMade); });
    });
    dialog->open();
}

// Names the lessons left out and why, and asks whether to export the rest.
QString UnreadableQuestion(const std::vector<storage::UnreadableLesson>& unreadable)
{
    QStringList lines;
    for (const storage::UnreadableLesson& lesson : unreadable)
        lines << FailureText(std::make_exception_ptr(lesson.error));
    return QStringLiteral("Tyto lekce nejde přečíst, export je vynechá:\n%1\n\nExportovat ostatní lekce?")
        .arg(lines.join(QLatin1Char('\n')));
}

void WriteExport(const ExportDialog& dialog, const std::string& folder, const QString& course)
{
    storage::CourseLessons read = storage::ReadCourseLessons(folder, dialog.Words(), dialog.Phrases());
    if (!read.unreadable.empty() && !widgets::AskYesNo(UnreadableQuestion(read.unreadable)))
        return;
    std::vector<exchange::CourseLesson>& lessons = read.lessons;
    exchange::KeepCompleteItems(lessons);
    std::size_t items = 0;
    for (const exchange::CourseLesson& lesson : lessons)
        items += lesson.items.size();
    if (items == 0) {
        widgets::ShowMessage(QStringLiteral("Kurz %1 nemá žádné položky k exportu.").arg(course));
        return;
    }
    const exchange::ExportFormat format = dialog.Format();
    const QString suffix = exchange::ExportSuffix(format);
    QString file = widgets::AskSaveFileName(QStringLiteral("Exportovat kurz %1").arg(course),
        QDir::home().filePath(course + suffix), ExportFilter(static_cast<int>(format)));
    if (file.isEmpty())
        return;
    if (!file.endsWith(suffix, Qt::CaseInsensitive)) {
        file += suffix;
        if (QFileInfo::exists(file)
            && !widgets::AskYesNo(QStringLiteral("Soubor %1 už existuje. Nahradit ho?").arg(file)))
            return;
    }
    // Replaced only when it stood there when the user agreed; a file made
    // since is left alone.
    const bool replace = QFileInfo::exists(file);
    const std::string bytes = exchange::FormatExport(lessons, format, course);
    if (!exchange::WriteExportFile(text::ToPath(file), bytes, replace)) {
        widgets::ShowMessage(QStringLiteral("Soubor %1 mezitím vznikl, nic nebylo zapsáno.").arg(file));
        return;
    }
    widgets::ShowMessage(QStringLiteral("Exportováno do souboru %1: lekcí %2 (%3), položek %4.")
                             .arg(QFileInfo(file).fileName(), text::GroupedCount(lessons.size()),
                                 exchange::LessonNames(lessons), text::GroupedCount(items)));
}

void Export(QWidget* window, const QString& course)
{
    const std::string folder = CourseFolder(course);
    if (folder.empty())
        return;
    auto* dialog = new ExportDialog(window, course);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, window,
        [dialog, folder, course] { widgets::Guarded([&] { WriteExport(*dialog, folder, course); }); });
    dialog->open();
}

} // namespace

QString ImportFilter()
{
    return QStringLiteral(
        "Slovníčky a tabulky (*.kvtml *.csv *.tsv *.txt);;Slovníček KVTML – KWordQuiz, Parley (*.kvtml);;"
        "Tabulka CSV (*.csv);;Tabulka oddělená tabulátory (*.tsv *.txt);;"
        "Poznámky z Anki jako text (*.txt);;Všechny soubory (*)");
}

QString ExportFilter(int format)
{
    switch (static_cast<exchange::ExportFormat>(format)) {
    case exchange::ExportFormat::Kvtml:
        return QStringLiteral("Slovníček KVTML (*.kvtml)");
    case exchange::ExportFormat::Csv:
        return QStringLiteral("Tabulka CSV (*.csv)");
    case exchange::ExportFormat::AnkiText:
        break;
    }
    return QStringLiteral("Text pro Anki (*.txt)");
}

void AddExchangeCommands(QWidget* window, QMenu* menu, std::function<QString()> course,
    std::function<void()> lessonsMade)
{
    QAction* import = menu->addAction(QStringLiteral("Importovat do kurzu…"));
    import->setObjectName(QStringLiteral("ImportAction"));
    QObject::connect(import, &QAction::triggered, window,
        [window, course, lessonsMade] { widgets::Guarded([&] { Import(window, course(), lessonsMade); }); });
    QAction* exportAction = menu->addAction(QStringLiteral("Exportovat kurz…"));
    exportAction->setObjectName(QStringLiteral("ExportAction"));
    QObject::connect(exportAction, &QAction::triggered, window,
        [window, course] { widgets::Guarded([&] { Export(window, course()); }); });
}

} // namespace ui
