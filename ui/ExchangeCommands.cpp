// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ExchangeCommands.h"

#include "exchange/CourseExport.h"
#include "exchange/ImportFile.h"
#include "exchange/KvtmlReader.h"
#include "storage/LessonList.h"
#include "storage/PathLookup.h"
#include "storage/StorageError.h"
#include "text/Encoding.h"
#include "text/GroupedCount.h"
#include "ui/CourseCheck.h"
#include "ui/ExportDialog.h"
#include "ui/FailureText.h"
#include "ui/ImportDialog.h"
#include "widgets/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStringList>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <memory>
#include <optional>

namespace ui {

namespace {

// Work that ends sooner shows no progress dialog.
constexpr int kShowProgressAfter = 500;

// An import that failed after it had made lessons: what it made, and why it
// ended.
struct PartlyWritten {
    exchange::ImportResult result;
    std::exception_ptr failure;
};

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

std::function<void(std::size_t)>& StepHook()
{
    static std::function<void(std::size_t)> hook;
    return hook;
}

// Tells the items done so far, false once the user chose "Zrušit".
using Step = std::function<bool(std::size_t done)>;

// What a task on the working thread shares with the window's thread.
template <class Outcome> struct Task {
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> done{0};
    std::atomic<bool> shownDone{true}; // the window has seen the last done
    Outcome outcome{};
    std::exception_ptr failure;
};

QString ItemsDone(std::size_t done, std::size_t total)
{
    return QStringLiteral("%1 z %2 položek").arg(text::GroupedCount(done), text::GroupedCount(total));
}

// Runs work on a thread of its own. Over parent, a progress dialog (label,
// "Zrušit") shows itself when the work lasts longer than half a second:
// with total above 0 the items done of total, as work tells them through its
// step, else a busy bar. finished runs on parent's thread with the task
// (outcome, failure, whether the user stopped it) once work has returned,
// unless parent is gone by then. Quitting the program waits for the work,
// told to stop.
template <class Outcome>
void RunInBackground(QWidget* parent, const QString& label, std::size_t total,
    std::function<Outcome(const Step& step)> work, std::function<void(Task<Outcome>& task)> finished)
{
    auto task = std::make_shared<Task<Outcome>>();
    auto* dialog = new QProgressDialog(parent);
    dialog->setObjectName(QStringLiteral("ExchangeProgress"));
    dialog->setWindowTitle(parent->window()->windowTitle());
    dialog->setLabelText(label);
    dialog->setAccessibleName(label);
    dialog->setCancelButtonText(QStringLiteral("Zrušit"));
    // The bar is set directly: QProgressDialog::setValue runs the event loop
    // of a modal dialog, inside the handler that tells the progress.
    QPointer<QProgressBar> bar = new QProgressBar(dialog);
    bar->setObjectName(QStringLiteral("ExchangeProgressBar"));
    bar->setAccessibleName(QStringLiteral("Průběh"));
    dialog->setBar(bar);
    const auto maximum = static_cast<int>(std::min<std::size_t>(total, std::numeric_limits<int>::max()));
    dialog->setRange(0, maximum);
    if (total > 0)
        bar->setFormat(ItemsDone(0, total));
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(kShowProgressAfter);
    dialog->setValue(0); // the half second starts; not shown yet, so no event loop runs
    // "Zrušit", or Escape (which only rejects the dialog).
    QObject::connect(dialog, &QProgressDialog::canceled, dialog, [task] { task->stop = true; });
    QObject::connect(dialog, &QDialog::rejected, dialog, [task] { task->stop = true; });

    QThread* thread = QThread::create([task, work = std::move(work), total, maximum, bar] {
        QThread* self = QThread::currentThread();
        const Step step = [&](std::size_t done) {
            task->done = done;
            // One update waits at a time; it shows the latest count.
            if (total > 0 && task->shownDone.exchange(false))
                QMetaObject::invokeMethod(
                    self,
                    [task, total, maximum, bar] {
                        task->shownDone = true;
                        if (!bar)
                            return;
                        const std::size_t now = task->done;
                        bar->setValue(static_cast<int>(std::min<std::size_t>(now, static_cast<std::size_t>(maximum))));
                        bar->setFormat(ItemsDone(now, total));
                    },
                    Qt::QueuedConnection);
            if (StepHook())
                StepHook()(done);
            return !task->stop;
        };
        try {
            task->outcome = work(step);
        } catch (...) {
            task->failure = std::current_exception();
        }
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, thread, [task, thread] {
        task->stop = true;
        thread->wait();
    });
    QObject::connect(thread, &QThread::finished, dialog, [dialog, task, finished = std::move(finished)] {
        dialog->hide();
        dialog->deleteLater();
        widgets::Guarded([&] { finished(*task); });
    });
    thread->start();
}

// The file read on the working thread, in encoding when one is given; then
// ended is called with the items, or with none when the user stopped the
// reading or it failed (a broken file is reported after the call).
void ReadInBackground(QWidget* parent, const QString& file, std::optional<exchange::FileEncoding> encoding,
    std::function<void(exchange::ImportedItems* items)> ended)
{
    RunInBackground<exchange::ImportedItems>(
        parent, QStringLiteral("Načítám soubor %1…").arg(QFileInfo(file).fileName()), 0,
        [path = text::ToPath(file), encoding](const Step&) { return exchange::ReadImportFile(path, encoding); },
        [ended = std::move(ended)](Task<exchange::ImportedItems>& task) {
            if (task.stop || task.failure)
                ended(nullptr);
            if (task.stop)
                return;
            if (task.failure) {
                try {
                    std::rethrow_exception(task.failure);
                } catch (const exchange::FormatError& failure) {
                    widgets::ReportError(QString::fromUtf8(failure.what()));
                    return;
                }
            }
            ended(&task.outcome);
        });
}

void WriteImport(QWidget* window, std::shared_ptr<const exchange::ImportedItems> items, storage::LessonKind kind,
    const exchange::ImportChoice& choice, const std::string& folder, const QString& course,
    const std::function<void()>& lessonsMade)
{
    const std::size_t total = items->ItemCount(choice);
    RunInBackground<exchange::ImportResult>(
        window, QStringLiteral("Importuji…"), total,
        [folder, kind, items, choice](const Step& step) {
            exchange::ImportResult result;
            try {
                exchange::WriteImportedLessons(folder, kind, *items, choice, result, step);
            } catch (const storage::StorageError&) {
                // What was made before the failure stays, and is counted.
                if (result.lessons > 0)
                    throw PartlyWritten{result, std::current_exception()};
                throw;
            }
            return result;
        },
        [course, lessonsMade](Task<exchange::ImportResult>& task) {
            lessonsMade();
            if (task.failure) {
                try {
                    std::rethrow_exception(task.failure);
                } catch (const PartlyWritten& partly) {
                    widgets::ShowMessage(exchange::ImportMessage(partly.result, course));
                    std::rethrow_exception(partly.failure);
                }
            }
            widgets::ShowMessage(exchange::ImportMessage(task.outcome, course));
        });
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
    ReadInBackground(window, file, std::nullopt,
        [window, file, folder, course, lessonsMade](exchange::ImportedItems* read) {
            if (!read)
                return;
            exchange::ImportedItems& items = *read;
            const exchange::ImportChoice suggested;
            if (items.ItemCount(suggested) == 0 && items.LeftOutCount(suggested) == 0) {
                widgets::ShowMessage(
                    QStringLiteral("V souboru %1 není nic k importu.").arg(QFileInfo(file).fileName()));
                return;
            }
            auto* dialog = new ImportDialog(window, std::move(items), file, course);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            QObject::connect(dialog, &ImportDialog::encodingChosen, dialog,
                [dialog, file](exchange::FileEncoding encoding) {
                    // The choices wait until the file is read again.
                    dialog->SetReading(true);
                    ReadInBackground(dialog, file, encoding, [dialog](exchange::ImportedItems* again) {
                        if (again)
                            dialog->SetItems(std::move(*again));
                        dialog->SetReading(false);
                    });
                });
            QObject::connect(dialog, &QDialog::accepted, window, [window, dialog, folder, course, lessonsMade] {
                auto items = std::make_shared<const exchange::ImportedItems>(dialog->TakeItems());
                WriteImport(window, std::move(items), dialog->Kind(), dialog->Choice(), folder, course, lessonsMade);
            });
            dialog->open();
        });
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

void WriteExport(QWidget* window, std::vector<exchange::CourseLesson> lessons, exchange::ExportFormat format,
    const QString& course)
{
    exchange::KeepCompleteItems(lessons);
    std::size_t items = 0;
    for (const exchange::CourseLesson& lesson : lessons)
        items += lesson.items.size();
    if (items == 0) {
        widgets::ShowMessage(QStringLiteral("Kurz %1 nemá žádné položky k exportu.").arg(course));
        return;
    }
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
    const std::size_t lessonCount = lessons.size();
    const QString names = exchange::LessonNames(lessons);
    RunInBackground<std::optional<bool>>(
        window, QStringLiteral("Exportuji…"), 0,
        [lessons = std::make_shared<const std::vector<exchange::CourseLesson>>(std::move(lessons)), format, course,
            path = text::ToPath(file), replace](const Step& step) -> std::optional<bool> {
            const std::string bytes = exchange::FormatExport(*lessons, format, course);
            // Stopped before the file is named: the old one stays as it was.
            if (!step(0))
                return std::nullopt;
            return exchange::WriteExportFile(path, bytes, replace);
        },
        [file, lessonCount, names, items](Task<std::optional<bool>>& task) {
            if (task.failure)
                std::rethrow_exception(task.failure);
            if (!task.outcome)
                return;
            if (!*task.outcome) {
                widgets::ShowMessage(QStringLiteral("Soubor %1 mezitím vznikl, nic nebylo zapsáno.").arg(file));
                return;
            }
            widgets::ShowMessage(QStringLiteral("Exportováno do souboru %1: lekcí %2 (%3), položek %4.")
                                     .arg(QFileInfo(file).fileName(), text::GroupedCount(lessonCount), names,
                                         text::GroupedCount(items)));
        });
}

void Export(QWidget* window, const QString& course)
{
    const std::string folder = CourseFolder(course);
    if (folder.empty())
        return;
    auto* dialog = new ExportDialog(window, course);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, window, [window, dialog, folder, course] {
        const exchange::ExportFormat format = dialog->Format();
        RunInBackground<storage::CourseLessons>(
            window, QStringLiteral("Exportuji…"), 0,
            [folder, words = dialog->Words(), phrases = dialog->Phrases()](
                const Step&) { return storage::ReadCourseLessons(folder, words, phrases); },
            [window, format, course](Task<storage::CourseLessons>& task) {
                if (task.failure)
                    std::rethrow_exception(task.failure);
                if (task.stop)
                    return;
                if (!task.outcome.unreadable.empty() && !widgets::AskYesNo(UnreadableQuestion(task.outcome.unreadable)))
                    return;
                WriteExport(window, std::move(task.outcome.lessons), format, course);
            });
    });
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

void SetExchangeStepHook(std::function<void(std::size_t done)> hook)
{
    StepHook() = std::move(hook);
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
