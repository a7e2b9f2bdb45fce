// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop reminder: what it counts, what it says, and the notification
// it sends over a real session bus (dbus-daemon) to a stand-in of the
// notification service, which answers as a real notification server does.
#include "desktop/AutostartEntry.h"
#include "desktop/CourseWorkList.h"
#include "desktop/Reminder.h"
#include "desktop/ReminderText.h"
#include "drill/DailyReview.h"
#include "storage/ReviewLog.h"
#include "support/FixedClock.h"
#include "support/QStringPrinting.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::FixedClock;
using testsupport::kDay;
using testsupport::kMonday;
using testsupport::WriteFile;

namespace {

// Builds a DayWork from due and fresh counts; fresh defaults to zero, so Work(3) means three due
// and no new items.
drill::DayWork Work(std::int32_t due, std::int32_t fresh = 0)
{
    drill::DayWork work;
    work.due = due;
    work.fresh = fresh;
    return work;
}

// Courses with no work are skipped, so Němčina at zero leaves Angličtina as the one course. One
// course gives a summary naming it and an empty body; several give summed counts (20+94=114 due,
// 5+10=15 new), a body line each, and the first with work as course.
TEST(ReminderText, OneCourseOneLineSeveralASumAndALineEach)
{
    struct Case {
        std::vector<desktop::CourseWork> courses;
        QString summary, body, course;
    };
    const QString en = QStringLiteral("Angličtina");
    const QString de = QStringLiteral("Němčina");
    // Each case holds the course list and the expected summary, body and course; no work at all,
    // or no courses, gives all three empty.
    const Case cases[] = {
        {{{en, Work(94, 10)}}, QStringLiteral("Lexidril: dnes 94 na řadě a 10 nových v kurzu Angličtina."), {}, en},
        {{{de, Work(0)}, {en, Work(3)}}, QStringLiteral("Lexidril: dnes 3 na řadě v kurzu Angličtina."), {}, en},
        {{{en, Work(0, 1)}}, QStringLiteral("Lexidril: dnes 1 nová v kurzu Angličtina."), {}, en},
        {{{en, Work(1, 4)}}, QStringLiteral("Lexidril: dnes 1 na řadě a 4 nové v kurzu Angličtina."), {}, en},
        {{{de, Work(20, 5)}, {en, Work(94, 10)}},
            QStringLiteral("Lexidril: dnes 114 na řadě a 15 nových ve více kurzech."),
            QStringLiteral("Němčina: 20 na řadě a 5 nových\nAngličtina: 94 na řadě a 10 nových"), de},
        {{{de, Work(0)}, {en, Work(0)}}, {}, {}, {}},
        {{}, {}, {}, {}},
    };
    // All three fields of the text are checked for every case.
    for (const Case& c : cases) {
        const desktop::ReminderText text = desktop::TextOf(c.courses);
        EXPECT_EQ(text.summary, c.summary);
        EXPECT_EQ(text.body, c.body);
        EXPECT_EQ(text.course, c.course);
    }
}

// Every entry below a folder with its size and modification time.
std::map<std::string, std::pair<std::uintmax_t, std::int64_t>> Snapshot(const std::string& folder)
{
    // Keyed by path, each entry keeps size and modification time in nanoseconds (seconds ×
    // 1,000,000,000 + nanoseconds), so any write shows up as a difference.
    std::map<std::string, std::pair<std::uintmax_t, std::int64_t>> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat st;
        // lstat reports a link itself rather than the file it points to.
        lstat(entry.path().c_str(), &st);
        entries[entry.path().string()] = {static_cast<std::uintmax_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    }
    return entries;
}

// One formatted review log line; the grade defaults to 3 and the kind to Words.
std::string LogLine(std::int64_t time, const char* english, const char* czech, bool englishAsked, int grade = 3,
    storage::LessonKind kind = storage::LessonKind::Words)
{
    return storage::FormatReviewLine(storage::ReviewLine{time, kind, englishAsked, grade, english, czech});
}

class CourseCount : public ::testing::Test {
protected:
    // Chdir::Yes makes the temporary folder the working folder, so relative names like "dir.txt"
    // land inside it.
    testsupport::TempDir data{testsupport::TempDir::Chdir::Yes};
};

// The count is the daily review's, of both kinds and both directions, and
// comes from reads that leave every file as it was.
TEST_F(CourseCount, EveryListedCourseCountedAsTheReviewWouldAndNothingWritten)
{
    // With no course list there is nothing to count.
    EXPECT_TRUE(desktop::CountCourses(FixedClock(kMonday)).empty());
    EXPECT_FALSE(testsupport::Exists("dir.txt")); // not made, unlike at a start

    // "Angličtina" in Windows-1250, as the program writes the list; the
    // folder's name is UTF-8 on disk.
    WriteFile("dir.txt", "Angli\xe8tina\r\nPr\xe1zdn\xfd\r\nAngli\xe8tina\r\nChyb\xed\r\n");
    // The same name in UTF-8, as the folder is named on disk.
    const std::string course = "Angličtina";
    fs::create_directories(course + "/.lexidril");
    fs::create_directory("Prázdný");
    WriteFile(course + "/1.slo", "dog;pes\r\ncat;ko\xe8ka\r\n");
    WriteFile(course + "/1.fra", "a dog;pes\r\n");
    // The dog word is graded 1 both ways, the cat 4, and the phrase 1 in the English direction.
    WriteFile(course + "/.lexidril/reviews-a.tsv",
        LogLine(kMonday, "dog", "pes", false, 1) + LogLine(kMonday, "dog", "pes", true, 1)
            + LogLine(kMonday, "cat", "kočka", false, 4)
            + LogLine(kMonday, "a dog", "pes", true, 1, storage::LessonKind::Phrases));
    // Taken after every file is written, and compared with a second snapshot once all counting is
    // done.
    const auto before = Snapshot(".");

    // Counting happens a day after the answers, so the ones graded 1 come due.
    const FixedClock tomorrow(kMonday + kDay);
    const std::vector<desktop::CourseWork> courses = desktop::CountCourses(tomorrow);
    // The name listed twice appears once.
    ASSERT_EQ(courses.size(), 3u); // each name once, in list order
    EXPECT_EQ(courses[0].name, QStringLiteral("Angličtina"));
    EXPECT_EQ(courses[0].work.due, 3); // dog both ways and the phrase; not the Easy cat
    EXPECT_EQ(courses[1].name, QStringLiteral("Prázdný"));
    EXPECT_FALSE(courses[1].work.Any());
    EXPECT_EQ(courses[2].name, QStringLiteral("Chybí")); // no folder: nothing due
    EXPECT_FALSE(courses[2].work.Any());

    // The same as the review's own choice.
    const drill::ReviewHistory history = drill::ReviewHistory::Load(course, tomorrow);
    const auto lessons = storage::ReadCourseLessons(course, true, true).lessons;
    const drill::DailyCounts counts = drill::CountDailyReview(history, lessons, history.Today(),
        drill::kDefaultNewItems);
    EXPECT_EQ(courses[0].work.due, counts.due);
    EXPECT_EQ(courses[0].work.fresh, counts.newItems);
    // Neither the counting nor the history load changed any file.
    EXPECT_EQ(Snapshot("."), before);
}

// --- the notification over D-Bus

// A session bus of the test's own: the real dbus-daemon, with no services
// to start on demand (no installed notification daemon turns up).
class SessionBus {
public:
    // Writes a config that listens on a socket folder inside the temporary folder and allows any
    // sending and owning. It then starts dbus-daemon in the foreground, printing its address. If
    // the daemon never starts, the address stays empty.
    SessionBus()
    {
        const QString config = folder_.filePath(QStringLiteral("session.conf"));
        WriteFile(config.toStdString(),
            "<busconfig><type>session</type><listen>unix:dir=" + folder_.path().toStdString()
                + "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        daemon_.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!daemon_.waitForStarted())
            return;
        // Waits until a whole line can be read or output stops; that line is the bus address.
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead()) {
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    // The named connection is dropped before the daemon is killed.
    ~SessionBus()
    {
        QDBusConnection::disconnectFromBus(kName);
        daemon_.kill();
        daemon_.waitForFinished();
    }
    // Not copyable: each instance owns its daemon process and its folder.
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    const QString& address() const { return address_; }
    // Every call uses the name kName, which is the connection the destructor disconnects.
    QDBusConnection Connect() const { return QDBusConnection::connectToBus(address_, kName); }

private:
    static inline const QString kName = QStringLiteral("reminder-test");
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
};

class ReminderBus : public ::testing::Test {
protected:
    // An empty address means the daemon never started, and every test of the fixture then fails
    // here.
    void SetUp() override { ASSERT_FALSE(bus.address().isEmpty()) << "no dbus-daemon"; }
    // The service process is killed even when a test stops early.
    void TearDown() override
    {
        service.kill();
        service.waitForFinished();
    }

    // The stand-in, on the bus, in that mode; true once it owns the name.
    bool StartService(const char* mode)
    {
        // Points the service's session bus at this test's daemon instead of the user's.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        service.setProcessEnvironment(environment);
        // The mode is "click" or "close", passed as the service's single argument.
        service.start(QStringLiteral(LEXIDRIL_NOTIFICATION_STANDIN), {QString::fromLatin1(mode)});
        // True only once the service has printed "ready", that is, once it owns the name.
        return service.waitForStarted() && NextLine() == "ready";
    }
    // The stand-in's next line of output.
    QByteArray NextLine()
    {
        // Same wait as for the daemon's address; gives an empty line if the process ends without
        // printing one.
        while (!service.canReadLine() && service.waitForReadyRead()) {
        }
        return service.readLine().trimmed();
    }
    // A line that is not a JSON object gives an empty object, so the field checks then fail.
    QJsonObject NotifyCall() { return QJsonDocument::fromJson(NextLine()).object(); }

    SessionBus bus;
    QProcess service;
    // Course names the reminder passes to its launch callback.
    QStringList launched;
    // The course names contain & and <, so the body shows whether markup is escaped.
    const desktop::ReminderText text{QStringLiteral("Lexidril: dnes 114 na řadě ve více kurzech."),
        QStringLiteral("R&D: 20 na řadě\n<b>: 94 na řadě"), QStringLiteral("R&D")};
};

// In click mode the service answers Notify, then sends ActionInvoked with "default" and
// NotificationClosed with reason 2.
TEST_F(ReminderBus, AClickStartsTheReviewOfTheCourseNamed)
{
    ASSERT_TRUE(StartService("click"));
    desktop::Reminder reminder(bus.Connect(), [this](const QString& course) { launched.append(course); });
    QSignalSpy finished(&reminder, &desktop::Reminder::finished);
    ASSERT_TRUE(reminder.Show(text));
    const QJsonObject call = NotifyCall();
    EXPECT_EQ(call[QStringLiteral("app_name")].toString(), QStringLiteral("Lexidril"));
    EXPECT_EQ(call[QStringLiteral("replaces_id")].toInt(), 0);
    EXPECT_EQ(call[QStringLiteral("app_icon")].toString(), QStringLiteral("lexidril"));
    EXPECT_EQ(call[QStringLiteral("summary")].toString(), text.summary);
    // The service reads markup in the body: the names are escaped.
    EXPECT_EQ(call[QStringLiteral("body")].toString(), QStringLiteral("R&amp;D: 20 na řadě\n&lt;b&gt;: 94 na řadě"));
    EXPECT_EQ(call[QStringLiteral("actions")].toArray().first().toString(), QStringLiteral("default"));
    EXPECT_EQ(call[QStringLiteral("hints")].toObject()[QStringLiteral("desktop-entry")].toString(),
        QStringLiteral("lexidril"));
    EXPECT_EQ(call[QStringLiteral("expire_timeout")].toInt(), 0); // never: it waits to be clicked
    // finished comes after the closing; the wait allows up to a minute.
    ASSERT_TRUE(finished.wait(60000));
    // The click launches exactly the text's course, once.
    EXPECT_EQ(launched, QStringList{QStringLiteral("R&D")});
}

// In close mode only NotificationClosed arrives, so nothing is launched.
TEST_F(ReminderBus, ANotificationClosedUnclickedStartsNothing)
{
    ASSERT_TRUE(StartService("close"));
    desktop::Reminder reminder(bus.Connect(), [this](const QString& course) { launched.append(course); });
    QSignalSpy finished(&reminder, &desktop::Reminder::finished);
    ASSERT_TRUE(reminder.Show(text));
    EXPECT_EQ(NotifyCall()[QStringLiteral("summary")].toString(), text.summary);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(launched.isEmpty());
}

TEST_F(ReminderBus, NoServiceOrNothingToSayIsNoNotification)
{
    desktop::Reminder reminder(bus.Connect(), [this](const QString& course) { launched.append(course); });
    // No service has started yet, so Show fails.
    EXPECT_FALSE(reminder.Show(text)); // nobody owns the name
    ASSERT_TRUE(StartService("click"));
    // An empty text sends nothing, even with the service running.
    EXPECT_FALSE(reminder.Show({}));
    // A connection object made from a name that was never connected is not connected, so Show
    // fails.
    desktop::Reminder offBus(QDBusConnection(QStringLiteral("no bus")), [](const QString&) {});
    EXPECT_FALSE(offBus.Show(text));
}

// --- the autostart entry

TEST(AutostartEntry, OffWritesTheUsersHiddenEntryOnRemovesIt)
{
    const testsupport::TempDir config;
    // The autostart entry is looked up under this folder for the rest of the test.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path()));
    const std::string entry = config.path() + "/autostart/lexidril-remind.desktop";
    EXPECT_EQ(desktop::UserAutostartEntry().toStdString(), entry);
    // With no entry of the user's, reminding at login is on.
    EXPECT_TRUE(desktop::RemindsAtLogin());
    ASSERT_TRUE(desktop::SetRemindsAtLogin(false));
    EXPECT_THAT(testsupport::ReadFile(entry), ::testing::HasSubstr("\nHidden=true\n"));
    EXPECT_FALSE(desktop::RemindsAtLogin());
    // Turning it on removes the user's entry rather than writing one with Hidden=false.
    ASSERT_TRUE(desktop::SetRemindsAtLogin(true));
    EXPECT_FALSE(testsupport::Exists(entry));
    EXPECT_TRUE(desktop::RemindsAtLogin());
    // An entry of the user's own that does not hide it leaves it on.
    WriteFile(entry, "[Desktop Entry]\nType=Application\nExec=lexidril-launch --remind\n");
    EXPECT_TRUE(desktop::RemindsAtLogin());
    // Unset so later tests see the usual configuration folder.
    qunsetenv("XDG_CONFIG_HOME");
}

} // namespace

// QProcess, D-Bus and QSignalSpy::wait need a QCoreApplication for their event loop.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
