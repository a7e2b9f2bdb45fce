// SPDX-License-Identifier: GPL-3.0-or-later
#include "drill/DrillSession.h"
#include "drill/SiblingAnswers.h"
#include "DrillCourse.h"
#include "storage/FileIo.h"
#include "storage/StorageError.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

using drill::Direction;
using drill::DrillSession;
using drill::QuestionPool;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace fs = std::filesystem;

using drilltest::Course;

// --- DrillSession: what the drill window shows

namespace {

class DrillSessionTest : public testing::Test {
protected:
    drill::RandomEngine random{7};
    // Member order matters here: random is declared first, so it is initialized before session is
    // constructed from it.
    DrillSession session{random};
    Course course;

    // Writes lesson 1.slo with the given number of tagged rows and builds the pool from lesson 1
    // alone. The direction only decides which side the first card asks.
    void Start(int items, Direction direction = Direction::English)
    {
        // Tagged rows read back as "1.slo N" on the English side and "1.slo cz N" on the Czech
        // side, as the expectations below show.
        course.Tagged("1.slo", items);
        session.BuildPool(course.Range(1, 1), direction);
    }
    // On a hidden card this shows the answer; on a revealed card it toggles the mark. That is why
    // several tests call it twice in a row.
    void Reveal() { session.RevealOrMark(Direction::English); }
    // Returns true only when the step ends the drill. It returns false for a step within the pass,
    // for a step refused while the answer is hidden, and for a step that starts a repeat pass.
    bool Next() { return session.NextItem(Direction::English); }
    void Prev() { session.PrevItem(Direction::English); }
    // The hidden state: the answer is empty, nothing is highlighted, and the forward step stays
    // disabled until a reveal.
    void ExpectHidden()
    {
        EXPECT_EQ(session.Answer(), "");
        EXPECT_FALSE(session.AnswerHighlighted());
        EXPECT_FALSE(session.NextEnabled());
    }
};

} // namespace

// Before any BuildPool even the position is empty. An empty pool, by contrast, shows position "1".
TEST_F(DrillSessionTest, NothingShowsBeforeTheFirstDrill)
{
    EXPECT_EQ(session.Question(), "");
    EXPECT_EQ(session.PositionText(), "");
    EXPECT_EQ(session.CountText(), "");
    ExpectHidden();
}

// Walks one pass of three items in whatever order the seeded shuffle drew. Each item must arrive
// hidden, and each reveal must enable the step.
TEST_F(DrillSessionTest, ThreeItemsAreEachShownOnceThenThePassEnds)
{
    Start(3);
    std::vector<std::string> questions;
    // The position runs 1..3 while the count stays at the pass size of 3.
    for (const char* position : {"1", "2", "3"}) {
        EXPECT_EQ(session.PositionText(), position);
        EXPECT_EQ(session.CountText(), "3");
        ExpectHidden();
        questions.push_back(session.Question());
        Reveal();
        EXPECT_TRUE(session.NextEnabled());
        // Steps from the first two items stay in the pass and return false. The step from the
        // third is taken after the loop.
        if (questions.size() < 3) {
            EXPECT_FALSE(Next());
        }
    }
    EXPECT_THAT(questions, UnorderedElementsAre("1.slo 1", "1.slo 2", "1.slo 3"));
    EXPECT_TRUE(Next()); // nothing marked: the drill ends
    // After the end, the question is empty and the count drops to 0 while the position reads "1",
    // the same state as an empty pool.
    EXPECT_EQ(session.Question(), "");
    EXPECT_EQ(session.PositionText(), "1");
    EXPECT_EQ(session.CountText(), "0");
    ExpectHidden();
}

// The direction is passed at each call, not stored. ShowItem uses it to pick the question side,
// and RevealOrMark uses it to pick the answer side.
TEST_F(DrillSessionTest, DirectionChoosesTheSidesAndIsReadAtEachCall)
{
    Start(1, Direction::Czech);
    EXPECT_EQ(session.Question(), "1.slo cz 1");
    session.RevealOrMark(Direction::Czech);
    EXPECT_EQ(session.Answer(), "1.slo 1");

    // Showing the card again resets it to hidden, so the answer clears.
    session.ShowItem(Direction::English);
    EXPECT_EQ(session.Question(), "1.slo 1");
    EXPECT_EQ(session.Answer(), "");
    session.RevealOrMark(Direction::English);
    EXPECT_EQ(session.Answer(), "1.slo cz 1");

    // Switched between showing and revealing: the answer repeats the question's side.
    session.ShowItem(Direction::Czech);
    session.RevealOrMark(Direction::English);
    EXPECT_EQ(session.Question(), "1.slo cz 1");
    EXPECT_EQ(session.Answer(), "1.slo cz 1");
}

// A single marked item stepped past starts a repeat pass of one. The mark is cleared when that
// pass starts, so the next reveal leaves the item unmarked and the following step ends the drill.
TEST_F(DrillSessionTest, OneMarkedItemComesBackUnmarkedInARepeatPass)
{
    Start(1);
    Reveal();
    Reveal(); // mark
    EXPECT_TRUE(session.Pool().CurrentItem()->marked);
    // False here because a repeat pass begins, not because the drill ends.
    EXPECT_FALSE(Next());
    EXPECT_EQ(session.PositionText(), "1");
    EXPECT_EQ(session.CountText(), "1");
    EXPECT_EQ(session.Question(), "1.slo 1");
    EXPECT_FALSE(session.Pool().CurrentItem()->marked);
    ExpectHidden();
    Reveal();
    // Unmarked in the repeat pass, so stepping past it ends the drill.
    EXPECT_TRUE(Next());
}

// Marks the first and third items of the drawn order and only reveals the second. The repeat pass
// must then ask exactly the two marked questions, in either order.
TEST_F(DrillSessionTest, RepeatPassHoldsTheMarkedItemsOnly)
{
    Start(3);
    std::vector<std::string> marked;
    for (int i = 0; i < 3; ++i) {
        Reveal();
        // The item at i == 1 is revealed once only, so it stays unmarked.
        if (i != 1) {
            marked.push_back(session.Question());
            Reveal();
        }
        // The return value is ignored; the third step starts the repeat pass.
        Next();
    }
    // The count is now the number of marked items (2), and the position starts again at 1.
    EXPECT_EQ(session.CountText(), "2");
    EXPECT_EQ(session.PositionText(), "1");
    std::vector<std::string> asked{session.Question()};
    ExpectHidden();
    Reveal();
    Next();
    EXPECT_EQ(session.PositionText(), "2");
    asked.push_back(session.Question());
    ExpectHidden();
    EXPECT_THAT(asked, UnorderedElementsAre(marked[0], marked[1]));
}

// Next refuses while the answer is hidden, but Prev steps back regardless. Going back shows the
// earlier card hidden again, and Prev at position 1 stays put but hides the card again.
TEST_F(DrillSessionTest, NextWaitsForTheAnswerWhilePreviousWorks)
{
    Start(3);
    // Hidden, so no step: the position stays at 1.
    EXPECT_FALSE(Next());
    EXPECT_EQ(session.PositionText(), "1");
    Reveal();
    Next();
    const std::string second = session.Question();
    EXPECT_FALSE(Next()); // hidden again: no step
    EXPECT_EQ(session.PositionText(), "2");
    // Prev from position 2 is allowed without revealing.
    Prev();
    EXPECT_EQ(session.PositionText(), "1");
    ExpectHidden();
    Reveal();
    Reveal(); // marked, yellow
    Prev();   // at position 1: the same item again, hidden
    EXPECT_EQ(session.PositionText(), "1");
    ExpectHidden();
    // Still the first item, so its question differs from the second one captured earlier.
    EXPECT_NE(session.Question(), second);
}

// After the first reveal, each further reveal flips the mark and the highlight together. The
// answer text and the enabled step stay as they were. The sequence true, false, true, false checks
// two full toggles.
TEST_F(DrillSessionTest, MarkActionsToggleTheMarkAndTheColour)
{
    Start(2);
    Reveal();
    const std::string answer = session.Answer();
    for (bool marked : {true, false, true, false}) {
        Reveal();
        EXPECT_EQ(session.AnswerHighlighted(), marked);
        EXPECT_EQ(session.Pool().CurrentItem()->marked, marked);
        EXPECT_TRUE(session.NextEnabled());
        EXPECT_EQ(session.Answer(), answer);
    }
}

// A marked item reached again by Prev arrives hidden. Revealed, it shows plain although its stored
// mark is still set. The next reveal clears the mark, and the one after sets it again with the
// highlight, so the highlight follows marks made during this showing.
TEST_F(DrillSessionTest, MarkedItemReachedAgainShowsPlainThenClearsThenSets)
{
    Start(2);
    Reveal();
    Reveal(); // mark the first item
    Next();
    Prev();
    EXPECT_FALSE(session.AnswerHighlighted());
    Reveal();
    EXPECT_FALSE(session.AnswerHighlighted());
    EXPECT_TRUE(session.Pool().CurrentItem()->marked);
    Reveal();
    EXPECT_FALSE(session.AnswerHighlighted());
    EXPECT_FALSE(session.Pool().CurrentItem()->marked);
    Reveal();
    EXPECT_TRUE(session.AnswerHighlighted());
    EXPECT_TRUE(session.Pool().CurrentItem()->marked);
}

// BuildPool in mid-drill, over a revealed and marked card, replaces everything. The position goes
// back to 1, the count becomes 4, and the card is hidden.
TEST_F(DrillSessionTest, TestAgainWhileAnAnswerIsShownStartsOverHidden)
{
    Start(3);
    Reveal();
    Next();
    Reveal();
    Reveal();
    // Rewrites 1.slo with four tagged rows before building again.
    course.Tagged("1.slo", 4);
    session.BuildPool(course.Range(1, 1), Direction::English);
    EXPECT_EQ(session.PositionText(), "1");
    EXPECT_EQ(session.CountText(), "4");
    ExpectHidden();
}

// A pool with no items still reports position "1" and count "0". Reveal and mark toggling work on
// the empty card, and the first step ends the drill.
TEST_F(DrillSessionTest, EmptyOrderShowsNothingAndEndsAtTheFirstStep)
{
    session.BuildPool(course.Range(1, 1), Direction::English); // no lesson files
    EXPECT_EQ(session.Question(), "");
    EXPECT_EQ(session.PositionText(), "1");
    EXPECT_EQ(session.CountText(), "0");
    EXPECT_EQ(session.SpeechText(), "");
    ExpectHidden();
    // Revealing the empty card enables the step although there is no answer text.
    Reveal();
    EXPECT_EQ(session.Answer(), "");
    EXPECT_TRUE(session.NextEnabled());
    EXPECT_FALSE(session.AnswerHighlighted());
    Reveal();
    EXPECT_TRUE(session.AnswerHighlighted());
    Reveal();
    EXPECT_FALSE(session.AnswerHighlighted());
    EXPECT_TRUE(Next());
}

// SpeechText is the English side even while the Czech side is asked, and before or after the
// reveal. A row with nothing before the semicolon gives empty speech.
TEST_F(DrillSessionTest, SpeechTextIsTheEnglishSideWhateverIsShown)
{
    course.Lesson("1.slo", ";prázdná\r\n");
    session.BuildPool(course.Range(1, 1), Direction::Czech);
    EXPECT_EQ(session.SpeechText(), "");

    course.Lesson("1.slo", "dog;pes\r\n");
    session.BuildPool(course.Range(1, 1), Direction::Czech);
    EXPECT_EQ(session.SpeechText(), "dog");
    session.RevealOrMark(Direction::Czech);
    EXPECT_EQ(session.SpeechText(), "dog");
}

// Covers a short text with inline markup and one of more than 5000 characters ending in a break
// tag; both must come back unchanged.
TEST_F(DrillSessionTest, SpeechTextIsTheWholeEnglishSide)
{
    // Speech bounds itself by time; the text is never cut, not even in markup.
    std::string words;
    // Builds at least 5000 characters from repeated "word ".
    while (words.size() < 5000)
        words += "word ";
    for (const std::string& english :
        {std::string("the quick brown fox <emphasis>now</emphasis>"), words + "<break time=\"100s\"/> end"}) {
        // Each round rewrites 1.slo with the text as the English side and "cz" as the Czech side.
        course.Lesson("1.slo", english + ";cz\r\n");
        session.BuildPool(course.Range(1, 1), Direction::Czech);
        EXPECT_EQ(session.SpeechText(), english);
    }
}

// Marked items of each kind are saved as a new lesson under the lowest free number. Words go to 3
// because 1.slo and 2.SLO exist, and phrases go to 2. Only complete items are written, and the
// running pool is left as it was.
TEST_F(DrillSessionTest, MarkedItemsAreSavedAsTheNextFreeLessonOfTheirKind)
{
    course.Lesson("1.slo", "dog;pes\r\ncat;ko\xE8ka\r\nhouse\r\n");
    course.Lesson("1.fra", "Good morning;Dobr\xE9 r\xE1no\r\n");
    course.Lesson("2.SLO", "taken;obsazeno\r\n");
    session.BuildPool(course.Range(1, 1), Direction::English);
    // Nothing is marked yet, so saving is not offered.
    EXPECT_FALSE(session.CanSaveMarked());
    QuestionPool& pool = session.Pool();
    for (std::int32_t r = 1; r <= pool.RowCount(); ++r)
        pool.SetMark(r, pool.Row(r).english != "cat");
    ASSERT_TRUE(session.CanSaveMarked());
    // The order and position are captured so the checks below can show that saving leaves the
    // drill alone.
    const std::vector<std::int32_t> order = pool.Order();
    const std::int32_t current = pool.Current();

    // The course as typed in another letter case is the same folder.
    const std::string typed = fs::path(course.path()).parent_path() / "KURZ";
    const drill::SavedLessons saved = session.SaveMarkedAsLessons(typed, 1, 1);
    EXPECT_EQ(saved.words, 3); // 2 is taken, as 2.SLO
    // Only 1.fra exists among the phrases, so they go to lesson 2.
    EXPECT_EQ(saved.phrases, 2);
    // As the editor writes: complete items only ("house" has no Czech side).
    EXPECT_EQ(testsupport::ReadFile(course.path() + "/3.slo"), "dog;pes\r\n");
    EXPECT_EQ(testsupport::ReadFile(course.path() + "/2.fra"), "Good morning;Dobr\xE9 r\xE1no\r\n");
    // The drill goes on as it was, marks and all.
    EXPECT_EQ(pool.MarkedCount(), 3);
    EXPECT_EQ(pool.Order(), order);
    EXPECT_EQ(pool.Current(), current);
}

// Another writer takes the number the drill's command chose, between the
// look and the naming of the new lesson.
std::string takenMeanwhile;
// Save-step hook: once the temporary file is written, it creates the lesson named in
// takenMeanwhile with someone else's content.
void TakeTheNumber(storage::fileio::SaveStep step)
{
    // Fires at most once, because std::exchange empties takenMeanwhile before the write and later
    // steps see an empty name.
    if (step == storage::fileio::SaveStep::TemporaryWritten && !takenMeanwhile.empty())
        testsupport::WriteFile(std::exchange(takenMeanwhile, std::string()), "theirs;jejich\r\n");
}

// With 1.slo present the free number is 2, but the hook takes 2.slo after the temporary is
// written. The save must notice the clash and land on 3, leaving the other writer's file intact.
TEST_F(DrillSessionTest, AMarkedLessonTakesTheNextNumberWhenItsOwnWasTakenMeanwhile)
{
    course.Lesson("1.slo", "dog;pes\r\n");
    session.BuildPool(course.Range(1, 1), Direction::English);
    session.Pool().SetMark(1, true);
    takenMeanwhile = course.path() + "/2.slo";
    // The hook is set only around this one save and cleared right after, so later tests save
    // without it.
    storage::fileio::SetSaveStepHook(&TakeTheNumber);
    const drill::SavedLessons saved = session.SaveMarkedAsLessons(course.path(), 1, 0);
    storage::fileio::SetSaveStepHook(nullptr);
    EXPECT_EQ(saved.words, 3);
    EXPECT_EQ(testsupport::ReadFile(course.path() + "/2.slo"), "theirs;jejich\r\n");
    EXPECT_EQ(testsupport::ReadFile(course.path() + "/3.slo"), "dog;pes\r\n");
}

// HalfMarkedItems lists marked rows with exactly one of their two texts, in pool order. The rows
// are "house", ";pes", "dog;pes", a blank line and "Hello;", and only ";pes" is left unmarked.
TEST_F(DrillSessionTest, HalfMarkedItemsAreTheMarkedOnesWithOneTextInPoolOrder)
{
    course.Lesson("1.slo", "house\r\n;pes\r\ndog;pes\r\n\r\n");
    course.Lesson("1.fra", "Hello;\r\n");
    session.BuildPool(course.Range(1, 1), Direction::English);
    // Nothing is marked yet, so the list is empty.
    EXPECT_TRUE(session.HalfMarkedItems().empty());
    for (std::int32_t r = 1; r <= session.Pool().RowCount(); ++r)
        session.Pool().SetMark(r, true);
    session.Pool().SetMark(2, false); // ";pes", not marked
    std::vector<std::string> half;
    for (const drill::PoolRow& row : session.HalfMarkedItems())
        half.push_back(std::string(row.english) + "|" + std::string(row.czech));
    // Complete items and items with neither text lose nothing.
    EXPECT_EQ(half, (std::vector<std::string>{"house|", "Hello|"}));
}

TEST_F(DrillSessionTest, SavingMarkedItemsWritesNoLessonWithoutACompleteItem)
{
    course.Lesson("1.slo", "house\r\ndog;pes\r\n");
    course.Lesson("1.fra", "Hello;Ahoj\r\n");
    session.BuildPool(course.Range(1, 1), Direction::English);
    session.Pool().SetMark(1, true); // "house" alone among the words
    // Only "house" is marked, and it has no Czech side, so no word lesson is written and words
    // stays 0.
    EXPECT_EQ(session.SaveMarkedAsLessons(course.path(), 1, 1).words, 0);
    EXPECT_EQ(session.SaveMarkedAsLessons("", 1, 1).words, 0); // no course: nothing anywhere
    // The folder still holds just the two original lessons.
    EXPECT_EQ(testsupport::Entries(course.path()), (std::vector<std::string>{"1.fra", "1.slo"}));

    // A course whose folder is gone gets it again, as the editor's saves do.
    session.Pool().SetMark(2, true);
    const std::string gone = course.path() + "/novy";
    // Row 2 is "dog;pes". The missing folder is created, and the row lands in 1.slo, the first
    // free number there.
    EXPECT_EQ(session.SaveMarkedAsLessons(gone, 0, 0).words, 1);
    EXPECT_EQ(testsupport::ReadFile(gone + "/1.slo"), "dog;pes\r\n");
    // Saved again before a recount: the next number that is free.
    const drill::SavedLessons again = session.SaveMarkedAsLessons(gone, 0, 0);
    // 1.slo now exists in that folder, so this save takes 2. No phrase is marked, so phrases stays
    // 0.
    EXPECT_EQ(again.words, 2);
    EXPECT_EQ(again.phrases, 0);
    EXPECT_EQ(testsupport::Entries(gone), (std::vector<std::string>{"1.slo", "2.slo"}));
}

// --- Typed answers

namespace {

// Typed-answer fixture: a three-item lesson asked in Czech. The map gives each question's English
// side, so tests can type right or nearly right answers whatever order the shuffle drew.
class TypedAnswerTest : public DrillSessionTest {
protected:
    // The English side of each Czech question of the lesson below.
    const std::map<std::string, std::string> english{{"k\xF9\xF2", "horse"}, {"d\xF9m", "house"}, {"my\x9A", "mouse"}};

    // Writes the three-line lesson and builds it asked in Czech.
    void StartThree()
    {
        course.Lesson("1.slo", "horse;k\xF9\xF2\r\nhouse;d\xF9m\r\nmouse;my\x9A\r\n");
        session.BuildPool(course.Range(1, 1), Direction::Czech);
    }
    // map::at throws if the shown question is not one of the three Czech sides.
    std::string Expected() const { return english.at(session.Question()); }
    void Type(const std::string& typed) { session.CheckTyped(typed, Direction::Czech); }
    void Flip() { session.RevealOrMark(Direction::Czech); }
    bool Step() { return session.NextItem(Direction::Czech); }
    bool Marked() const { return session.Pool().CurrentItem()->marked; }
    // The outcome recorded for the current row; empty when nothing was typed for that row in the
    // first pass.
    std::optional<drill::TypedOutcome> Recorded() const { return session.TypedOutcomeAt(session.Pool().CurrentRow()); }
};

} // namespace

// One item per outcome. The exact answer is Right, the answer with its first letter replaced by
// "x" is Nearly, and empty input is Wrong. Each outcome reveals the answer, and only Wrong marks
// and highlights.
TEST_F(TypedAnswerTest, EachOutcomeRevealsAndOnlyAWrongOneMarks)
{
    using drill::TypedOutcome;
    struct Case {
        std::string typed;
        TypedOutcome outcome;
        bool marked;
    };
    StartThree();
    for (int i = 0; i < 3; ++i) {
        const std::string expected = Expected();
        // i == 0 types the answer exactly, i == 1 swaps its first character, and i == 2 types
        // nothing.
        const Case c = i == 0 ? Case{expected, TypedOutcome::Right, false}
            : i == 1          ? Case{"x" + expected.substr(1), TypedOutcome::Nearly, false}
                              : Case{"", TypedOutcome::Wrong, true};
        SCOPED_TRACE(expected + " / " + c.typed);
        Type(c.typed);
        EXPECT_EQ(session.Answer(), expected);
        ASSERT_TRUE(session.Checked());
        EXPECT_EQ(session.Checked()->outcome, c.outcome);
        EXPECT_EQ(session.Typed(), c.typed);
        EXPECT_EQ(Marked(), c.marked);
        EXPECT_EQ(session.AnswerHighlighted(), c.marked);
        EXPECT_TRUE(session.NextEnabled());
        EXPECT_EQ(Recorded(), c.outcome);

        // Checked once: typing again changes nothing, and the space bar
        // toggles the mark as on any revealed card.
        Type("");
        EXPECT_EQ(session.Checked()->outcome, c.outcome);
        Flip();
        EXPECT_EQ(Marked(), !c.marked);
        Flip();
        EXPECT_EQ(Marked(), c.marked);
        EXPECT_EQ(Recorded(), c.outcome);
        // Moves on to the next item in the pass.
        Step();
    }
}

// Only the first typed answer of a row in the first pass is recorded. A retype after Prev is still
// checked and shown but keeps the earlier record. Flash-card reveals record nothing, rows outside
// 1..3 have nothing, and a repeat pass records nothing.
TEST_F(TypedAnswerTest, TheFirstPassKeepsEachItemsFirstTypedOutcome)
{
    using drill::TypedOutcome;
    StartThree();
    const std::int32_t first = session.Pool().CurrentRow();
    // The Wrong outcome also marks this row, which later forces a repeat pass.
    Type("nothing like it");
    EXPECT_EQ(Recorded(), TypedOutcome::Wrong);
    Step();
    const std::int32_t second = session.Pool().CurrentRow();
    Flip(); // a flash card: nothing typed
    EXPECT_FALSE(Recorded());
    EXPECT_FALSE(session.Checked());
    // Back on the first row, shown hidden.
    session.PrevItem(Direction::Czech);
    EXPECT_FALSE(session.Checked()); // shown again with the answer hidden
    Type(Expected());                // typed again after going back: the first answer counts
    EXPECT_EQ(session.Checked()->outcome, TypedOutcome::Right);
    EXPECT_EQ(session.TypedOutcomeAt(first), TypedOutcome::Wrong);
    EXPECT_FALSE(session.TypedOutcomeAt(second));
    // Rows are numbered from 1, so 0 and 4 fall outside the three rows.
    EXPECT_FALSE(session.TypedOutcomeAt(0));
    EXPECT_FALSE(session.TypedOutcomeAt(4));

    // Answers the second and third rows correctly.
    Step();
    Type(Expected());
    Step();
    Type(Expected());
    EXPECT_FALSE(Step()); // the first item is still marked: a repeat pass
    EXPECT_EQ(session.CountText(), "1");
    // Once the repeat pass has started, its row 1 has no recorded outcome.
    EXPECT_FALSE(session.TypedOutcomeAt(1));
    Type("x");
    EXPECT_FALSE(Recorded()); // the repeat pass records nothing
}

// With an empty pool, a typed check still reveals: the answer is empty and the outcome is Wrong
// but nothing is highlighted, and the next step ends the drill.
TEST_F(TypedAnswerTest, WithNoItemTheCheckOnlyReveals)
{
    session.BuildPool(course.Range(1, 1), Direction::Czech);
    Type("horse");
    EXPECT_EQ(session.Answer(), "");
    EXPECT_EQ(session.Checked()->outcome, drill::TypedOutcome::Wrong);
    EXPECT_FALSE(session.AnswerHighlighted());
    EXPECT_TRUE(session.NextEnabled());
    EXPECT_TRUE(Step());
}

// A card is asked its own way, whatever the language chosen; rows without
// a way of their own follow the choice.
TEST_F(DrillSessionTest, ACardWithItsOwnDirectionIsAskedThatWay)
{
    // "dog" carries the English direction, and "cat" has none, so it follows the Czech choice
    // passed here.
    session.BuildPool(std::vector<drill::PoolItem>{{"dog", "pes", storage::LessonKind::Words, Direction::English},
                          {"cat", "kocka", storage::LessonKind::Words, std::nullopt}},
        Direction::Czech);
    EXPECT_EQ(session.Question(), "dog");
    // Revealed with the Czech choice, the answer still follows the card's own English way.
    session.RevealOrMark(Direction::Czech);
    EXPECT_EQ(session.Answer(), "pes");
    session.NextItem(Direction::Czech);
    EXPECT_EQ(session.Question(), "kocka");
    // Revealing with English, while the card was shown in Czech, repeats the Czech side as the
    // answer.
    session.RevealOrMark(Direction::English);
    EXPECT_EQ(session.Answer(), "kocka");
}

// Each Hint extends the hint of the hidden answer: "t", then "to", then "to g", so the space comes
// with the next letter. Once the whole answer is shown, further hints add nothing. After a reveal
// the hint stays full, and a new showing clears it.
TEST_F(DrillSessionTest, AHintShowsTheAnswerLetterByLetterWhileItIsHidden)
{
    course.Lesson("1.slo", "to go;j\xEDt\r\n");
    session.BuildPool(course.Range(1, 1), Direction::Czech);
    std::vector<std::string> hints;
    for (int i = 0; i < 6; ++i) {
        session.Hint(Direction::Czech);
        hints.push_back(session.HintText());
    }
    EXPECT_THAT(hints, ElementsAre("t", "to", "to g", "to go", "to go", "to go"));
    EXPECT_EQ(session.Answer(), "") << "the answer itself stays hidden";
    session.RevealOrMark(Direction::Czech);
    // A hint after the reveal still reads the full answer.
    session.Hint(Direction::Czech);
    EXPECT_EQ(session.HintText(), "to go");
    session.PrevItem(Direction::Czech);
    EXPECT_EQ(session.HintText(), "") << "a new showing starts without one";
}

// "pyrotechnický" is "pyrotechnic" in one item and "pyrotechnical" in
// another: typed in answer to either card, both are right.
TEST_F(TypedAnswerTest, TheAnswersOfOtherItemsWithTheSameQuestionCountToo)
{
    // Two items share the Czech question and one is unrelated; SiblingAnswers is built from all
    // three.
    storage::ItemTable items;
    items.Append("pyrotechnic", "pyrotechnick\xFD");
    items.Append("pyrotechnical", "pyrotechnick\xFD");
    items.Append("dog", "pes");
    const drill::SiblingAnswers siblings(std::move(items));
    struct Case {
        const char* typed;
        bool withSiblings;
        drill::TypedOutcome outcome;
        const char* shown;
    };
    // "pyrotechnical" is Right only when the siblings are given, and letter case is ignored. Near
    // misses show the closest sibling. Unrelated text is Wrong and shows the card's own answer.
    const Case cases[] = {
        {"pyrotechnic", true, drill::TypedOutcome::Right, "pyrotechnic"},
        {"Pyrotechnical", true, drill::TypedOutcome::Right, "pyrotechnical"},
        {"pyrotechnical", false, drill::TypedOutcome::Wrong, "pyrotechnic"},
        {"pyrotechnicl", true, drill::TypedOutcome::Nearly, "pyrotechnic"}, // the card's own first among equals
        {"pyrotechnicalx", true, drill::TypedOutcome::Nearly, "pyrotechnical"},
        {"dog", true, drill::TypedOutcome::Wrong, "pyrotechnic"},
    };
    for (const Case& c : cases) {
        // The pool is rebuilt for each case, so every check starts from a fresh, unchecked card.
        session.BuildPool(std::vector<drill::PoolItem>{{"pyrotechnic", "pyrotechnick\xFD", storage::LessonKind::Words,
                              Direction::Czech}},
            Direction::English);
        // A null siblings pointer leaves only the card's own answer counting.
        session.CheckTyped(c.typed, Direction::English, c.withSiblings ? &siblings : nullptr);
        EXPECT_EQ(session.Checked()->outcome, c.outcome) << c.typed;
        EXPECT_EQ(session.Answer(), c.shown) << c.typed;
        // CardAnswer keeps the card's own text even when Answer shows a sibling's.
        EXPECT_EQ(session.CardAnswer(), "pyrotechnic") << c.typed;
    }
    // Lookup is keyed on the asked side: "dog" asked in English has the answer "pes", while "pes"
    // is not an English question and gets nothing.
    EXPECT_THAT(siblings.AnswersTo(Direction::English, "dog"), ElementsAre("pes"));
    EXPECT_TRUE(siblings.AnswersTo(Direction::English, "pes").empty());
}
