// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's rules without a window: a state, an action and the files on
// disk, against what the action comes to, what the user is told or asked,
// and the files afterwards.
#include "drill/ReviewHistory.h"
#include "editor/EditorSession.h"
#include "editor/RowRenames.h"
#include "storage/ReviewLog.h"
#include "storage/StorageError.h"
#include "support/FixedClock.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using editor::EditorSession;
using editor::Saved;
using storage::Item;
using storage::LessonKind;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Lesson files of the course by name; kFolder stands for a folder of that name.
using Files = std::map<std::string, std::string>;
// Put turns this value into a directory and OnDisk reports any directory as it, so a Files map can
// say "a folder stands where a lesson should be". A lesson whose bytes are exactly this text can't
// be expressed this way.
const std::string kFolder = "<folder>";

// Messages as they are said, questions with "? " before them.
class ScriptedUser final : public editor::Conversation {
public:
    void ShowMessage(const std::string& text) override { said.push_back(text); }
    // Records the question with the "? " prefix, then takes the next scripted answer. If none is
    // left, the test fails and the answer is No, so a case that asks more than it scripted shows
    // up as a failure.
    bool AskYesNo(const std::string& text) override
    {
        said.push_back("? " + text);
        // std::exchange clears the hook before calling it, so the hook runs only on the first
        // question after it was set.
        if (whileAsked)
            std::exchange(whileAsked, nullptr)();
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text;
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Rethrows the reported exception and records a StorageError as "failure". Any other exception
    // type escapes from ReportFailure itself.
    void ReportFailure(std::exception_ptr failure) override
    {
        try {
            std::rethrow_exception(failure);
        } catch (const storage::StorageError&) {
            said.push_back("failure");
        }
    }

    std::vector<std::string> said;
    // Answers are consumed front first. The tests check that this is empty afterwards, which
    // proves every scripted answer was actually asked for.
    std::deque<bool> answers;
    // What happens elsewhere while the next question is open.
    std::function<void()> whileAsked;
};

// The expected records of the session's own questions, with the same "? " prefix that AskYesNo
// adds, so they compare directly against ScriptedUser::said.
const std::string kCloseUnsaved = std::string("? ") + editor::kCloseUnsaved;
const std::string kCloseAfterFailure = std::string("? ") + editor::kCloseAfterFailure;
const std::string kOverwrite = std::string("? ") + editor::kOverwrite;
const std::string kReplaceTyped = std::string("? ") + editor::kReplaceTyped;

// The states an action starts from: a new-lesson opening, a correction
// opening before "Načti", and one that has loaded lesson 1.
enum class State { New, NotLoaded, Loaded };

storage::ItemTable Rows(const std::vector<Item>& items)
{
    return storage::ItemTable::From(items);
}

// The session is given the relative course "kurz", while files are placed and read under dir /
// "kurz". The tests therefore rely on the working directory being dir for the session's lifetime.
class EditorSessionTest : public ::testing::Test {
protected:
    // Each test starts with an empty course folder. The case loops recreate it between cases the
    // same way.
    void SetUp() override { fs::create_directory(dir / "kurz"); }

    // Each named entry is removed first, so a case can replace a file with a folder or put new
    // bytes in place of old ones.
    void Put(const Files& files)
    {
        for (const auto& [name, bytes] : files) {
            fs::remove(dir / ("kurz/" + name));
            if (bytes == kFolder)
                fs::create_directory(dir / ("kurz/" + name));
            else
                WriteFile(dir / ("kurz/" + name), bytes);
        }
    }

    // A snapshot of the whole course folder, compared as one map against the expected files. Any
    // file that is written, left behind or missing makes the comparison fail.
    Files OnDisk() const
    {
        Files files;
        for (const std::string& name : testsupport::Entries(dir / "kurz"))
            files[name] = fs::is_directory(dir / ("kurz/" + name)) ? kFolder : ReadFile(dir / ("kurz/" + name));
        return files;
    }

    // Opens as the main window would for the word lessons of kurz; Loaded
    // then loads lesson 1.
    void Reach(State state, std::int32_t count = 1)
    {
        // A new-lesson opening stops here, with no load and nothing said.
        if (state == State::New) {
            session.OpenNew("kurz", LessonKind::Words, count);
            return;
        }
        // A correction opening. Loaded then loads lesson 1 with no typed rows, so no "replace
        // typed rows" question is asked.
        session.OpenCorrection("kurz", LessonKind::Words, count);
        if (state == State::Loaded) {
            ASSERT_TRUE(session.Button2Click("1", Rows({})));
        }
        // Reaching a state must be silent, so each case's expected said list starts from nothing.
        // An ASSERT in this helper only leaves Reach, not the test.
        ASSERT_TRUE(user.said.empty());
    }

    // Declared first so it is built, and the directory changed, before the session exists. Members
    // are constructed in declaration order, and session keeps user by reference.
    testsupport::TempDir dir{testsupport::TempDir::Chdir::Yes};
    ScriptedUser user;
    EditorSession session{user};
};

// A lesson as stored on disk, with CRLF line ends. kLessonRows is the grid that loading it gives,
// kChanged adds one row, and kChangedBytes is what saving kChanged writes.
const std::string kLesson = "dog;pes\r\ncat;ko\xE8ka\r\n";
const std::vector<Item> kLessonRows = {{"dog", "pes"}, {"cat", "ko\xE8ka"}};
const std::vector<Item> kChanged = {{"dog", "pes"}, {"cat", "ko\xE8ka"}, {"cow", "kr\xE1va"}};
const std::string kChangedBytes = kLesson + "cow;kr\xE1va\r\n";

// One close scenario, from the files before it to the files after it.
struct CloseCase {
    const char* name;
    State state;
    Files before;
    std::string number;
    std::vector<Item> rows;
    std::deque<bool> answers;
    // What happens to the files between reaching the state and closing.
    Files meanwhile;
    // The expected return of FormClose: true means the window may close.
    bool closes;
    std::vector<std::string> said;
    Files after;
};

// Each case runs on the same session object: Reach reopens it, and the folder is rebuilt at the
// end of the loop.
TEST_F(EditorSessionTest, Closing)
{
    // Expected question and message texts, checked word for word. Each question carries the "? "
    // prefix that AskYesNo adds.
    const std::string halfRow = "? Uložením se ztratí:\n• řádek 2, který má vyplněný jen jeden text\nPřesto uložit?";
    const std::string kBlankLine = "dog;pes\r\n\r\ncat;ko\xE8ka\r\n";
    const std::string blankLine = "? Uložením se ztratí:\n• prázdný řádek 2 souboru lekce\nPřesto uložit?";
    const std::string ctrlZ = "Lekce nebyla uložena: řádek 2 začíná znakem Ctrl+Z, u kterého by čtení lekce skončilo.";
    const CloseCase cases[] = {
        {"new, nothing typed", State::New, {}, "1", {}, {}, {}, true, {}, {}},
        {"new, typed", State::New, {}, "1", kLessonRows, {}, {}, true, {}, {{"1.slo", kLesson}}},
        {"new, number taken, Ne", State::New, {{"1.slo", "a;b\r\n"}}, "1", kLessonRows, {false}, {}, false,
            {"Lekce už existuje", kCloseUnsaved}, {{"1.slo", "a;b\r\n"}}},
        {"new, number taken, Ano", State::New, {{"1.slo", "a;b\r\n"}}, "1", kLessonRows, {true}, {}, true,
            {"Lekce už existuje", kCloseUnsaved}, {{"1.slo", "a;b\r\n"}}},
        {"new, no number", State::New, {}, "", kLessonRows, {false}, {}, false, {"Napiš číslo lekce", kCloseUnsaved},
            {}},
        {"new, a folder of that name", State::New, {{"2.slo", kFolder}}, "2", kLessonRows, {false}, {}, false,
            {"Lekce už existuje", kCloseUnsaved}, {{"2.slo", kFolder}}},
        {"new, half rows only, Ano", State::New, {}, "1", {{"a", "b"}, {"half", ""}}, {true}, {}, true, {halfRow},
            {{"1.slo", "a;b\r\n"}}},
        {"new, half row, Ne, Ne keeps the window", State::New, {}, "1", {{"a", "b"}, {"", "half"}}, {false, false}, {},
            false, {halfRow, kCloseUnsaved}, {}},
        {"new, half row, Ne, Ano closes without writing", State::New, {}, "1", {{"a", "b"}, {"", "half"}},
            {false, true}, {}, true, {halfRow, kCloseUnsaved}, {}},
        {"new, a line starting with Ctrl+Z", State::New, {}, "1",
            {{"a", "b"},
                {"\x1a"
                 "c",
                    "d"}},
            {false}, {}, false, {ctrlZ, kCloseUnsaved}, {}},
        {"correction not loaded, nothing typed", State::NotLoaded, {{"1.slo", kLesson}}, "1", {}, {}, {}, true, {},
            {{"1.slo", kLesson}}},
        {"correction not loaded, typed, Ne", State::NotLoaded, {{"1.slo", kLesson}}, "1", {{"a", "b"}}, {false}, {},
            false, {kCloseUnsaved}, {{"1.slo", kLesson}}},
        {"correction not loaded, typed, Ano", State::NotLoaded, {{"1.slo", kLesson}}, "1", {{"a", "b"}}, {true}, {},
            true, {kCloseUnsaved}, {{"1.slo", kLesson}}},
        {"loaded, unchanged", State::Loaded, {{"1.slo", kLesson}}, "1", kLessonRows, {}, {}, true, {},
            {{"1.slo", kLesson}}},
        {"loaded, changed", State::Loaded, {{"1.slo", kLesson}}, "1", kChanged, {}, {}, true, {},
            {{"1.slo", kChangedBytes}}},
        {"loaded, emptied", State::Loaded, {{"1.slo", kLesson}}, "1", {{"", ""}}, {}, {}, true, {}, {{"1.slo", ""}}},
        {"loaded, a folder in its place, Ne", State::Loaded, {{"1.slo", kLesson}}, "1", kChanged, {true, false},
            {{"1.slo", kFolder}}, false, {kOverwrite, "failure", kCloseAfterFailure}, {{"1.slo", kFolder}}},
        {"loaded, changed elsewhere, Ne, Ano", State::Loaded, {{"1.slo", kLesson}}, "1", kChanged, {false, true},
            {{"1.slo", "x;y\r\n"}}, true, {kOverwrite, kCloseUnsaved}, {{"1.slo", "x;y\r\n"}}},
        {"loaded, changed elsewhere, Ano", State::Loaded, {{"1.slo", kLesson}}, "1", kChanged, {true},
            {{"1.slo", "x;y\r\n"}}, true, {kOverwrite}, {{"1.slo", kChangedBytes}}},
        {"loaded, a blank line of the file, Ne, Ne keeps the window", State::Loaded, {{"1.slo", kBlankLine}}, "1",
            kChanged, {false, false}, {}, false, {blankLine, kCloseUnsaved}, {{"1.slo", kBlankLine}}},
        {"loaded, a blank line of the file, Ne, Ano closes without writing", State::Loaded, {{"1.slo", kBlankLine}},
            "1", kChanged, {false, true}, {}, true, {blankLine, kCloseUnsaved}, {{"1.slo", kBlankLine}}},
        {"loaded, a blank line of the file, Ano writes", State::Loaded, {{"1.slo", kBlankLine}}, "1", kChanged, {true},
            {}, true, {blankLine}, {{"1.slo", kChangedBytes}}},
        {"loaded, a line starting with Ctrl+Z, Ne", State::Loaded, {{"1.slo", kLesson}}, "1",
            {{"a", "b"}, {"\x1a", "d"}}, {false}, {}, false, {ctrlZ, kCloseUnsaved}, {{"1.slo", kLesson}}},
        {"loaded, a control character elsewhere is kept", State::Loaded, {{"1.slo", kLesson}}, "1", {{"a\x1a", "\x01"}},
            {}, {}, true, {}, {{"1.slo", "a\x1a;\x01\r\n"}}},
    };
    // Order matters: the lesson files come first, then the opening and any load, then the outside
    // change, then the answers, then the close.
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Put(c.before);
        Reach(c.state);
        Put(c.meanwhile);
        user.answers = c.answers;
        EXPECT_EQ(session.FormClose(c.number, Rows(c.rows)), c.closes);
        EXPECT_EQ(user.said, c.said);
        // Every scripted answer must have been used, so a question that goes missing fails just as
        // an extra one does.
        EXPECT_TRUE(user.answers.empty());
        EXPECT_EQ(OnDisk(), c.after);
        // A new lesson that stays open keeps its new-lesson mode with the number box enabled, so
        // the user can pick another number.
        if (!c.closes && c.state == State::New) {
            EXPECT_TRUE(session.New());
            EXPECT_TRUE(session.NumberEnabled()); // to choose a free number
        }
        // Reset for the next case. The session is not rebuilt; the next case's Reach reopens it.
        user.said.clear();
        fs::remove_all(dir / "kurz");
        fs::create_directory(dir / "kurz");
    }
}

// The loaded lesson's file vanishes before closing. Saving the changed rows is refused with "Lekce
// neexistuje", then the unsaved-close question comes; No keeps the window, and no file is
// recreated.
TEST_F(EditorSessionTest, ALessonDeletedElsewhereIsNotDroppedUnasked)
{
    Put({{"1.slo", kLesson}});
    Reach(State::Loaded);
    fs::remove(dir / "kurz/1.slo");
    user.answers = {false};
    EXPECT_FALSE(session.FormClose("1", Rows(kChanged)));
    EXPECT_EQ(user.said, (std::vector<std::string>{"Lekce neexistuje", kCloseUnsaved}));
    EXPECT_EQ(OnDisk(), Files{});
}

// One save scenario for Button1Click, the "Uložit" button and Ctrl+S.
struct SaveCase {
    const char* name;
    State state;
    Files before;
    std::string number;
    std::vector<Item> rows;
    std::deque<bool> answers;
    Saved saved;
    std::vector<std::string> said;
    Files after;
};

// In the "unchanged rows" case, a file with LF line ends and a trailing Ctrl+Z is rewritten with
// CRLF and without the mark. No question is asked, because nothing after the mark is lost.
TEST_F(EditorSessionTest, UlozitAndCtrlS)
{
    const SaveCase cases[] = {
        {"new", State::New, {}, "1", kLessonRows, {}, Saved::Created, {}, {{"1.slo", kLesson}}},
        {"new, leading zero kept", State::New, {}, "01", kLessonRows, {}, Saved::Created, {}, {{"01.slo", kLesson}}},
        {"new, nothing complete", State::New, {}, "1", {}, {}, Saved::NothingToWrite, {}, {}},
        {"new, taken in another letter case", State::New, {{"1.SLO", "a;b\r\n"}}, "1", kLessonRows, {}, Saved::Stopped,
            {"Lekce už existuje"}, {{"1.SLO", "a;b\r\n"}}},
        {"new, no number", State::New, {}, "", kLessonRows, {}, Saved::Stopped, {"Napiš číslo lekce"}, {}},
        {"correction, unchanged rows are written", State::Loaded, {{"1.slo", "dog;pes\n\x1a"}}, "1", {{"dog", "pes"}},
            {}, Saved::Written, {}, {{"1.slo", "dog;pes\r\n"}}},
        {"correction, gone", State::Loaded, {{"1.slo", kLesson}}, "2", kLessonRows, {}, Saved::Stopped,
            {"Lekce neexistuje"}, {{"1.slo", kLesson}}},
        {"correction, a line starting with Ctrl+Z", State::Loaded, {{"1.slo", kLesson}}, "1",
            {{"", ""}, {"a", "b"}, {"\x1a", "c"}}, {}, Saved::Stopped,
            {"Lekce nebyla uložena: řádek 3 začíná znakem Ctrl+Z, u kterého by čtení lekce skončilo."},
            {{"1.slo", kLesson}}},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Put(c.before);
        Reach(c.state);
        user.answers = c.answers;
        EXPECT_EQ(session.Button1Click(c.number, Rows(c.rows)), c.saved);
        EXPECT_EQ(user.said, c.said);
        EXPECT_EQ(OnDisk(), c.after);
        // A new lesson once written is corrected from then on.
        EXPECT_EQ(session.New(), c.state == State::New && c.saved != Saved::Created);
        EXPECT_EQ(session.NumberEnabled(), c.state == State::New && c.saved != Saved::Created);
        // No case ends in the not-loaded state, whether it started as a new lesson or as a load.
        EXPECT_FALSE(session.NotLoaded());
        user.said.clear();
        fs::remove_all(dir / "kurz");
        fs::create_directory(dir / "kurz");
    }
}

TEST_F(EditorSessionTest, ASaveThatWouldDropSomethingAsksOnceAndNamesIt)
{
    // Lines 1 to 8: a third field, a lone CR, two blank lines, a line with
    // one text, an item, then text after an end mark.
    Put({{"1.slo", "a;b;c\r\nlo\rne;x\r\n\r\n;\r\njen anglicky\r\nd;e\r\n\x1a\r\nmore;text\r\n"}});
    // Loading the eight-line file above gives the grid that rows below reproduces.
    Reach(State::Loaded);
    const std::vector<Item> rows = {{"a", "b"}, {"lone", "x"}, {"", ""}, {"", ""}, {"jen anglicky", ""}, {"d", "e"}};
    // The listed losses are grouped by kind in this order (half rows, blank lines, third field,
    // CR, text after Ctrl+Z), not by line number.
    const std::string question = "? Uložením se ztratí:\n"
                                 "• řádek 5, který má vyplněný jen jeden text\n"
                                 "• prázdné řádky 3 a 4 souboru lekce\n"
                                 "• text za druhým středníkem na řádku 1 souboru lekce\n"
                                 "• znak CR uprostřed řádku 2 souboru lekce\n"
                                 "• vše za znakem Ctrl+Z na řádku 7 souboru lekce\n"
                                 "Přesto uložit?";
    const Files before = OnDisk();

    user.answers = {false};
    // Answering No keeps the rows in the grid and writes nothing.
    EXPECT_EQ(session.Button1Click("1", Rows(rows)), Saved::RowsKept);
    EXPECT_EQ(OnDisk(), before);
    // Closing with nothing changed writes nothing and asks nothing; with a
    // change it asks, and after "Ne" asks whether to close without saving.
    EXPECT_TRUE(session.FormClose("1", Rows(rows)));
    std::vector<Item> changed = rows;
    changed.push_back({"f", "g"});
    user.answers = {false, false};
    // The earlier No is not remembered: the same loss question comes again, and after a No the
    // unsaved-close question follows. No to that keeps the window open.
    EXPECT_FALSE(session.FormClose("1", Rows(changed)));
    EXPECT_EQ(user.said, (std::vector<std::string>{question, question, kCloseUnsaved}));
    EXPECT_EQ(OnDisk(), before);

    user.said.clear();
    user.answers = {true};
    // Yes writes the items that survive: the third field, the CR, the blank lines, the half row
    // and the text after Ctrl+Z are all gone.
    EXPECT_EQ(session.Button1Click("1", Rows(rows)), Saved::Written);
    EXPECT_EQ(OnDisk(), (Files{{"1.slo", "a;b\r\nlone;x\r\nd;e\r\n"}}));
    // Agreed once: the same half row goes again unasked, a new one is asked.
    EXPECT_EQ(session.Button1Click("1", Rows(rows)), Saved::Written);
    std::vector<Item> more = rows;
    more.push_back({"", "jen česky"});
    more.push_back({"f", "g"});
    user.answers = {true};
    // A new half row at row 7 brings the question back, naming both 5 and 7. The file's own losses
    // are no longer listed, since the previous save already removed them.
    EXPECT_EQ(session.Button1Click("1", Rows(more)), Saved::Written);
    EXPECT_EQ(user.said,
        (std::vector<std::string>{question,
            "? Uložením se ztratí:\n• řádky 5 a 7, které mají vyplněný jen jeden ze dvou textů\nPřesto uložit?"}));
    EXPECT_EQ(OnDisk(), (Files{{"1.slo", "a;b\r\nlone;x\r\nd;e\r\nf;g\r\n"}}));

    // Many half rows: the first five are named.
    std::vector<Item> many;
    // Twelve half rows: the question names rows 1 to 5, then gives the total. Only the wording is
    // checked, not the save result.
    for (int i = 0; i < 12; ++i)
        many.push_back({"half " + std::to_string(i), ""});
    user.said.clear();
    user.answers = {true};
    session.Button1Click("1", Rows(many));
    EXPECT_EQ(user.said,
        std::vector<std::string>{"? Uložením se ztratí:\n• řádky 1, 2, 3, 4, 5, … (celkem 12), které "
                                 "mají vyplněný jen jeden ze dvou textů\nPřesto uložit?"});
}

TEST_F(EditorSessionTest, ANewLessonWrittenElsewhereMeanwhileIsNeverReplaced)
{
    // While "Uložením se ztratí" is open, another copy of the program writes
    // lesson 1: "Ano" must not replace it.
    Reach(State::New);
    user.answers = {true};
    // Runs while the loss question is open. The Yes that follows still meets an existing lesson 1,
    // so the existence check also happens after the question, not only before it.
    user.whileAsked = [this] { Put({{"1.slo", "theirs;jejich\r\n"}}); };
    EXPECT_EQ(session.Button1Click("1", Rows({{"dog", "pes"}, {"half", ""}})), Saved::Stopped);
    EXPECT_EQ(user.said,
        (std::vector<std::string>{"? Uložením se ztratí:\n• řádek 2, který má vyplněný jen jeden text\nPřesto uložit?",
            "Lekce už existuje"}));
    // The other program's lesson survives unchanged.
    EXPECT_EQ(OnDisk(), (Files{{"1.slo", "theirs;jejich\r\n"}}));
    // The rows stay, with the number box free for another number.
    EXPECT_TRUE(session.New());
    EXPECT_TRUE(session.NumberEnabled());
    user.said.clear();
    // Saving under number 2 drops the half row without asking again. The answers are empty, so a
    // repeated question would fail the test.
    EXPECT_EQ(session.Button1Click("2", Rows({{"dog", "pes"}, {"half", ""}})), Saved::Created);
    EXPECT_EQ(OnDisk(), (Files{{"1.slo", "theirs;jejich\r\n"}, {"2.slo", "dog;pes\r\n"}}));
}

TEST_F(EditorSessionTest, Nacti)
{
    struct Case {
        const char* name;
        std::string number;
        std::vector<Item> typed;
        std::deque<bool> answers;
        // Whether Button2Click returns rows. When it does, they must equal kLessonRows.
        bool loads;
        bool switched; // "Uložit" enabled, "Načti" and the number box disabled
        std::vector<std::string> said;
    };
    // Each case starts from lesson 1 as a file and "3.slo" as a folder. Only the folder case
    // throws, and it leaves every control as it was.
    const Case cases[] = {
        {"nothing typed", "1", {}, {}, true, true, {}},
        {"over typed rows, Ano", "1", {{"a", "b"}}, {true}, true, true, {kReplaceTyped}},
        {"over typed rows, Ne", "1", {{"a", ""}}, {false}, false, false, {kReplaceTyped}},
        {"no number", "", {{"a", "b"}}, {}, false, true, {"Napiš číslo lekce"}},
        {"no such lesson", "2", {{"a", "b"}}, {}, false, true, {"Lekce neexistuje"}},
        {"a folder of that name", "3", {}, {}, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put({{"1.slo", kLesson}, {"3.slo", kFolder}});
        // Opened with count 3, matching the files that Put created.
        Reach(State::NotLoaded, 3);
        user.answers = c.answers;
        std::optional<storage::ItemTable> items;
        // Loading a folder escapes as a StorageError instead of going through ReportFailure, so
        // items stays empty.
        if (c.number == "3") {
            EXPECT_THROW(items = session.Button2Click(c.number, Rows(c.typed)), storage::StorageError);
        } else {
            items = session.Button2Click(c.number, Rows(c.typed));
        }
        EXPECT_EQ(items.has_value(), c.loads);
        if (items) {
            EXPECT_EQ(*items, kLessonRows);
        }
        EXPECT_EQ(user.said, c.said);
        EXPECT_EQ(session.SaveEnabled(), c.switched);
        EXPECT_EQ(session.LoadEnabled(), !c.switched);
        EXPECT_EQ(session.NumberEnabled(), !c.switched);
        EXPECT_EQ(session.NotLoaded(), !c.switched);
        // Whatever the outcome the lesson is as it was.
        EXPECT_EQ(ReadFile(dir / "kurz/1.slo"), kLesson);
        user.said.clear();
        fs::remove_all(dir / "kurz");
        fs::create_directory(dir / "kurz");
    }
}

TEST_F(EditorSessionTest, Openings)
{
    // "3.SLO" counts as a taken word lesson despite its upper-case extension, since the first free
    // number after it is 4. "1.fra" is no word lesson.
    Put({{"1.slo", ""}, {"3.SLO", ""}, {"1.fra", ""}});
    EXPECT_THAT(session.OpenNew("kurz", LessonKind::Words, 2),
        testing::FieldsAre(1000, 3, 4)); // max, min, the first number after 3 that is free
    EXPECT_TRUE(session.New());
    EXPECT_TRUE(session.Words());
    EXPECT_TRUE(session.NumberEnabled());
    EXPECT_FALSE(session.LoadEnabled());
    EXPECT_TRUE(session.SaveEnabled());
    // The phrase opening sees "1.fra" as taken and offers 2.
    EXPECT_THAT(session.OpenNew("kurz", LessonKind::Phrases, 1), testing::FieldsAre(1000, 2, 2));
    EXPECT_FALSE(session.Words());

    EXPECT_THAT(session.OpenCorrection("kurz", LessonKind::Words, 2), testing::FieldsAre(2, 1, 2));
    EXPECT_FALSE(session.New());
    EXPECT_TRUE(session.NotLoaded());
    EXPECT_TRUE(session.LoadEnabled());
    EXPECT_FALSE(session.SaveEnabled());
    // A new-lesson opening after a correction opening without a load leaves
    // "Uložit" disabled and FNotLoaded set: the new lesson is saved by closing.
    session.OpenNew("kurz", LessonKind::Words, 2);
    EXPECT_FALSE(session.SaveEnabled());
    EXPECT_TRUE(session.NotLoaded());
    // Closing writes the new lesson as number 4, the free number found before.
    EXPECT_TRUE(session.FormClose("4", Rows(kLessonRows)));
    EXPECT_EQ(ReadFile(dir / "kurz/4.slo"), kLesson);

    // Every opening keeps the course it was given, whatever the main window
    // shows later; an empty one reads and writes nothing.
    session.OpenNew("", LessonKind::Words, 0);
    user.answers = {true};
    EXPECT_TRUE(session.FormClose("1", Rows(kLessonRows)));
    EXPECT_EQ(user.said, (std::vector<std::string>{"Napiš název kurzu", kCloseUnsaved}));
    EXPECT_EQ(session.Course(), "");
}

TEST_F(EditorSessionTest, AFailedSaveAsksWithItsOwnWording)
{
    Put({{"1.slo", kLesson}});
    Reach(State::Loaded);
    // A folder now stands where the loaded lesson was, so every write fails with a StorageError.
    fs::remove(dir / "kurz/1.slo");
    fs::create_directory(dir / "kurz/1.slo");
    user.answers = {true};
    // The overwrite question is answered Yes. The failure then escapes from Button1Click instead
    // of being reported through ReportFailure.
    EXPECT_THROW(session.Button1Click("1", Rows(kChanged)), storage::StorageError);
    // First close: Yes to overwrite, the failure is reported, then No to the after-failure
    // question keeps the window. Second close: Yes, failure, then Yes closes. The after-failure
    // question stands in place of the plain unsaved-close one.
    user.answers = {true, false, true, true};
    EXPECT_FALSE(session.FormClose("1", Rows(kChanged)));
    EXPECT_TRUE(session.FormClose("1", Rows(kChanged)));
    EXPECT_EQ(user.said,
        (std::vector<std::string>{kOverwrite, kOverwrite, "failure", kCloseAfterFailure, kOverwrite, "failure",
            kCloseAfterFailure}));
}

// The tables differ only in ways that a sum of texts would miss: row order, a leading empty row,
// and where the text is split between the two fields or between rows.
TEST_F(EditorSessionTest, TheFingerprintTellsRowsApart)
{
    const std::vector<std::vector<Item>> tables = {
        {},
        {{"a", "b"}},
        {{"ab", ""}},
        {{"", "ab"}},
        {{"a", "b"}, {"c", "d"}},
        {{"c", "d"}, {"a", "b"}},
        {{"", ""}, {"a", "b"}},
        {{"a", "bc"}},
        {{"ab", "c"}},
    };
    std::vector<std::uint64_t> seen;
    for (const auto& table : tables) {
        const std::uint64_t fingerprint = EditorSession::RowsFingerprint(Rows(table));
        // Each fingerprint must be new among the ones before it. The table is printed when a
        // collision is found.
        EXPECT_THAT(seen, testing::Not(testing::Contains(fingerprint))) << testing::PrintToString(table);
        seen.push_back(fingerprint);
    }
    // Empty rows below the texts do not count.
    std::vector<Item> padded = tables[4];
    // Empty rows appended below the last text, up to 200 rows in total, leave the fingerprint
    // unchanged.
    padded.resize(200);
    EXPECT_EQ(EditorSession::RowsFingerprint(Rows(padded)), seen[4]);
    // An empty table has the fingerprint 0.
    EXPECT_EQ(EditorSession::RowsFingerprint(Rows({})), 0u);
}

// Rows made while they are read, as the grid hands over its huge cells: no
// table, no text held, every text cut into pieces of random sizes (empty
// ones too), cut anew at every reading.
class PieceRows final : public storage::LessonRows {
public:
    // Keeps a reference to the items, which must outlive this object. The seed fixes how texts are
    // cut, so a failing trial can be repeated.
    PieceRows(const std::vector<Item>& items, unsigned seed)
        : items_(items)
        , random_(seed)
    {
    }
    std::size_t size() const override { return items_.size(); }
    // There is neither a whole table nor any held text, so every reader has to go through Text.
    const storage::ItemTable* Whole() const override { return nullptr; }
    std::optional<std::string_view> Held(std::size_t, bool) const override { return std::nullopt; }
    // Hands over an empty piece first, then pieces of 0 to 11 bytes until the text is used up. A
    // zero-size piece takes nothing off and the loop simply draws again.
    void Text(std::size_t i, bool english, const Put& put) const override
    {
        std::string_view text = english ? items_[i].english : items_[i].czech;
        put({});
        while (!text.empty()) {
            const std::size_t size = std::min<std::size_t>(text.size(), random_() % 12);
            put(text.substr(0, size));
            text.remove_prefix(size);
        }
    }

private:
    const std::vector<Item>& items_;
    // Mutable because Text is const. Every call advances the sequence, so a second reading of the
    // same cell is cut differently.
    mutable std::mt19937 random_;
};

// Whatever the pieces, the rows count as their table: the same fingerprint
// (a huge loaded cell is handed over whole, a typed one in pieces), the same
// file, the same refusal of a line that would start with Ctrl+Z.
TEST_F(EditorSessionTest, RowsInPiecesAreTheirTable)
{
    // A fixed seed makes the 50 trials the same on every run.
    std::mt19937 random(2024);
    // Makes a text of 0 to longest bytes, drawn from six characters that include the field
    // separator ";", a space and two non-ASCII bytes.
    const auto text = [&random](std::size_t longest) {
        std::string made(random() % (longest + 1), ' ');
        for (char& c : made)
            c = "ab;\x9e\xe8 "[random() % 6];
        return made;
    };
    for (int trial = 0; trial < 50; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        // Zero to seven rows. A quarter of the English texts may reach 300 bytes, standing for the
        // huge cells.
        std::vector<Item> items(random() % 8);
        for (Item& item : items)
            item = {text(random() % 4 == 0 ? 300 : 20), text(20)};
        const storage::ItemTable table = Rows(items);
        // The cutting seed changes with each trial, while the texts come from the shared
        // generator.
        const PieceRows pieces(items, static_cast<unsigned>(trial));
        EXPECT_EQ(EditorSession::RowsFingerprint(pieces), EditorSession::RowsFingerprint(table));

        const std::string fromTable = dir / "table.slo";
        const std::string fromPieces = dir / "pieces.slo";
        // Writing from pieces must return the same result as writing from the table and give
        // byte-identical files.
        EXPECT_EQ(storage::WriteLessonItems(fromPieces, pieces), storage::WriteLessonItems(fromTable, table));
        EXPECT_EQ(ReadFile(fromPieces), ReadFile(fromTable));
    }

    // The only risky row starts with Ctrl+Z. Even handed over in pieces, with an empty first
    // piece, it has to be recognised as starting the line.
    const std::vector<Item> ctrlZ = {{"a", "b"}, {"\x1a", "d"}};
    const PieceRows pieces(ctrlZ, 1);
    session.OpenNew("kurz", LessonKind::Words, 0);
    // The refusal names the row and no lesson file is created.
    EXPECT_EQ(session.Button1Click("1", pieces), Saved::Stopped);
    EXPECT_EQ(user.said,
        std::vector<std::string>{
            "Lekce nebyla uložena: řádek 2 začíná znakem Ctrl+Z, u kterého by čtení lekce skončilo."});
    EXPECT_FALSE(testsupport::Exists(dir / "kurz/1.slo"));
}

} // namespace

// --- Typo fixes and the course's history

namespace {

// A table before editing, the edited rows, and the renames that FindRenames is expected to report.
struct RenameCase {
    const char* what;
    std::vector<Item> before;
    std::vector<Item> rows;
    std::vector<editor::RowRename> renames;
};

} // namespace

TEST(RowRenamesTest, OnlyRowsChangedInPlaceAreRenamed)
{
    const std::vector<Item> abc = {{"dgo", "pes"}, {"cat", "kocka"}, {"cow", "krava"}};
    // Renames are expected only when every row stays in its place. A trailing empty row is
    // ignored, but any row added, removed, swapped, emptied, halved or duplicated means no renames
    // at all, even for a fix made elsewhere in the table.
    const RenameCase cases[] = {
        {"English fixed", abc, {{"dog", "pes"}, {"cat", "kocka"}, {"cow", "krava"}, {"", ""}},
            {{"dgo", "pes", "dog", "pes"}}},
        {"both sides of two rows", abc, {{"dog", "pes"}, {"kat", "kočka"}, {"cow", "krava"}},
            {{"dgo", "pes", "dog", "pes"}, {"cat", "kocka", "kat", "kočka"}}},
        {"nothing changed", abc, abc, {}},
        {"two rows swapped", abc, {{"cat", "kocka"}, {"dgo", "pes"}, {"cow", "krava"}}, {}},
        {"a row deleted, one added", abc, {{"dgo", "pes"}, {"cow", "krava"}, {"hen", "slepice"}}, {}},
        {"a row inserted", abc, {{"dgo", "pes"}, {"hen", "slepice"}, {"cat", "kocka"}, {"cow", "krava"}}, {}},
        {"a row added below a fix", abc, {{"dog", "pes"}, {"cat", "kocka"}, {"cow", "krava"}, {"hen", "slepice"}}, {}},
        {"a row emptied", abc, {{"dog", "pes"}, {"", ""}, {"cow", "krava"}}, {}},
        {"a half row", abc, {{"dog", "pes"}, {"cat", ""}, {"cow", "krava"}}, {}},
        {"copied over another row", abc, {{"dgo", "pes"}, {"dgo", "pes"}, {"cow", "krava"}}, {}},
        {"a fix beside a copy", abc, {{"dog", "pes"}, {"dgo", "pes"}, {"cow", "krava"}}, {}},
    };
    for (const RenameCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The result is compared as a whole list, so both the order and the count of renames
        // matter.
        EXPECT_EQ(editor::FindRenames(Rows(c.before), Rows(c.rows)), c.renames);
    }
}

// Fixing a typo in a course with a history appends a rename line to this
// device's log, and the replay carries the card on: the fixed item is due on
// the day the misspelt one was. A course without a history gets no log.
TEST_F(EditorSessionTest, ATypoFixCarriesTheCardsHistoryThroughTheReplay)
{
    Put({{"1.slo", "dog;pes\r\ncta;ko\xE8ka\r\n"}});
    // The session's clock gives the rename line's timestamp.
    session.SetClock([] { return testsupport::kMonday + 2 * testsupport::kDay; });
    const std::vector<Item> fixed = {{"dog", "pes"}, {"cat", "ko\xE8ka"}};

    // No history: nothing but the lesson.
    Reach(State::Loaded);
    EXPECT_EQ(session.Button1Click("1", Rows(fixed)), Saved::Written);
    // Without a history folder the save writes the lesson only and creates no log.
    EXPECT_FALSE(fs::exists(dir / "kurz/.lexidril"));

    Put({{"1.slo", "dog;pes\r\ncta;ko\xE8ka\r\n"}});
    fs::create_directory(dir / "kurz/.lexidril");
    WriteFile(dir / "kurz/.lexidril/reviews-other.tsv",
        storage::FormatReviewLine({testsupport::kMonday, LessonKind::Words, true, 3, "cta", "ko\xC4\x8Dka"}));
    const testsupport::FixedClock clock(testsupport::kMonday + 3 * testsupport::kDay);
    // The misspelt card's state before the fix, to compare with the card the rename hands it to.
    // The dereference assumes the replay found that card.
    const drill::CardHistory misspelt = *drill::ReviewHistory::Load("kurz", clock)
                                             .Find(drill::CardKey(LessonKind::Words, drill::Direction::English, "cta",
                                                 "ko\xC4\x8Dka"));

    Reach(State::Loaded);
    EXPECT_EQ(session.Button1Click("1", Rows(fixed)), Saved::Written);
    // A second save with the same rows adds no rename line, as the exact log content below shows.
    EXPECT_EQ(session.Button1Click("1", Rows(fixed)), Saved::Written); // nothing changed: no line
    const std::string own = storage::DeviceLogPath("kurz");
    // One line: the session clock's time in UTC, "ren", the lesson kind, then the old English and
    // Czech texts followed by the new ones.
    EXPECT_EQ(ReadFile(own), "2026-12-16T10:00:00Z\tren\tslo\tcta\tko\xC4\x8Dka\tcat\tko\xC4\x8Dka\n");

    // The replay must carry the misspelt card's due day and stability over to the fixed texts.
    const drill::ReviewHistory history = drill::ReviewHistory::Load("kurz", clock);
    const drill::CardHistory* card = history.Find(
        drill::CardKey(LessonKind::Words, drill::Direction::English, "cat", "ko\xC4\x8Dka"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->dueDay, misspelt.dueDay);
    EXPECT_DOUBLE_EQ(card->memory.stability, misspelt.memory.stability);

    // Over a lesson changed elsewhere, rows need not stand where they stood.
    Reach(State::Loaded);
    // Another program changes row 1 to "hen" after the load, and the save overwrites it after a
    // Yes. No rename line is added for "hen" to "dog": the log stays exactly as it was.
    Put({{"1.slo", "hen;slepice\r\ncat;ko\xE8ka\r\n"}});
    user.answers = {true};
    EXPECT_EQ(session.Button1Click("1", Rows({{"dog", "pes"}, {"cat", "ko\xE8ka"}})), Saved::Written);
    EXPECT_EQ(ReadFile(own), "2026-12-16T10:00:00Z\tren\tslo\tcta\tko\xC4\x8Dka\tcat\tko\xC4\x8Dka\n");
}
