// SPDX-License-Identifier: GPL-3.0-or-later
// The grid's cell editor shows a long text through a window around the
// cursor; whatever the keys, it must edit exactly as a plain QLineEdit
// holding the whole text. Random key sequences on random texts go to both,
// and after every key the window must show the plain editor's text around
// its cursor, with its selection; at the end of a sequence Enter commits the
// cell, which must hold the plain editor's text.
//
// The window is made small, so that texts of a few hundred characters cross
// its edges often and the plain QLineEdit stays fast; one test keeps the
// real window on texts long enough to use it.
//
// LEXIDRIL_MODEL_ITERATIONS sets how many sequences run (scripts/fuzz asks
// for many); LEXIDRIL_MODEL_SEED replays another seed. A failing sequence is
// shrunk and printed as keys with their counts.
#include "widgets/LineEditModel.h"
#include "widgets/StringAlignGrid.h"
#include "support/GuiHelpers.h"

#include <QKeyEvent>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

int EnvNumber(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text; // what the key types, for a character
    int repeat = 1;
};

std::string Describe(const Step& step)
{
    std::string name;
    if (step.modifiers & Qt::ControlModifier)
        name += "Ctrl+";
    if (step.modifiers & Qt::ShiftModifier)
        name += "Shift+";
    if (!step.text.isEmpty() && !(step.modifiers & Qt::ControlModifier)) {
        name += "'" + step.text.toStdString() + "'";
    } else {
        const QString key = QKeySequence(step.key).toString();
        name += key.toStdString();
    }
    if (step.repeat > 1)
        name += " x" + std::to_string(step.repeat);
    return name;
}

std::string Describe(const std::vector<Step>& steps)
{
    std::string out;
    for (const Step& step : steps)
        out += (out.empty() ? "" : ", ") + Describe(step);
    return out;
}

const QString kLetters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                        "ěščřžýáíéúůťďňóĚŠČŘŽÝÁÍÉÚŮŤĎŇÓ");
const QString kSeparators = QStringLiteral(" .,-;()!?");

QChar RandomChar(std::mt19937& random)
{
    std::uniform_int_distribution<int> kind(0, 9);
    if (kind(random) < 3) {
        std::uniform_int_distribution<qsizetype> pick(0, kSeparators.size() - 1);
        return kSeparators[pick(random)];
    }
    std::uniform_int_distribution<qsizetype> pick(0, kLetters.size() - 1);
    return kLetters[pick(random)];
}

QString RandomText(std::mt19937& random, qsizetype size)
{
    QString text;
    text.reserve(size);
    while (text.size() < size)
        text += RandomChar(random);
    return text;
}

// One random key of those a user edits a cell with, with how many times it
// is pressed; moves are often pressed many times, to cross the window's
// edges.
Step RandomStep(std::mt19937& random, qsizetype half)
{
    const auto chance = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random) == 0; };
    const auto count = [&] {
        const int most = static_cast<int>(std::min<qsizetype>(half + 8, 400));
        return chance(3) ? std::uniform_int_distribution<int>(2, most)(random) : 1;
    };
    switch (std::uniform_int_distribution<int>(0, 15)(random)) {
    case 0:
    case 1:
    case 2: {
        const QChar c = RandomChar(random);
        return {static_cast<Qt::Key>(c.toUpper().unicode()), Qt::NoModifier, QString(c), 1};
    }
    case 3:
        return {Qt::Key_Backspace, chance(3) ? Qt::ControlModifier : Qt::NoModifier, {}, count()};
    case 4:
        return {Qt::Key_Delete, chance(3) ? Qt::ControlModifier : Qt::NoModifier, {}, count()};
    case 5:
    case 6:
    case 7:
    case 8: {
        const Qt::Key key = chance(2) ? Qt::Key_Left : Qt::Key_Right;
        Qt::KeyboardModifiers modifiers;
        if (chance(2))
            modifiers |= Qt::ShiftModifier;
        if (chance(2))
            modifiers |= Qt::ControlModifier;
        return {key, modifiers, {}, count()};
    }
    case 9:
        return {chance(2) ? Qt::Key_Home : Qt::Key_End, chance(2) ? Qt::ShiftModifier : Qt::NoModifier, {}, 1};
    case 10:
        return {Qt::Key_A, Qt::ControlModifier, {}, 1};
    case 11:
        return {chance(2) ? Qt::Key_C : Qt::Key_X, Qt::ControlModifier, {}, 1};
    case 12:
        return {Qt::Key_V, Qt::ControlModifier, {}, chance(4) ? 3 : 1};
    case 13:
    case 14:
        return {Qt::Key_Z, Qt::ControlModifier, {}, chance(3) ? 3 : 1};
    default:
        return chance(2) ? Step{Qt::Key_Y, Qt::ControlModifier, {}, 1}
                         : Step{Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, {}, 1};
    }
}

// One key pressed and released at the widget, with its modifiers held (not
// pressed as keys of their own, which would only slow the thousands of runs).
void press(QWidget* widget, const Step& step)
{
    QString text = step.text;
    if (text.isEmpty() && (step.modifiers & Qt::ControlModifier) && step.key >= Qt::Key_A && step.key <= Qt::Key_Z)
        text = QChar(step.key - Qt::Key_A + 1);
    QKeyEvent down(QEvent::KeyPress, step.key, step.modifiers, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, step.key, step.modifiers, text);
    QApplication::sendEvent(widget, &up);
}

class LongCellModelTest : public ::testing::Test {
protected:
    LongCellModelTest()
    {
        grid_.resize(600, 200);
        grid_.setColWidth(0, 400);
        grid_.show();
        grid_.activateWindow();
        active_ = QTest::qWaitForWindowActive(&grid_);
        grid_.setFocus();
        plain_.setMaxLength(std::numeric_limits<int>::max());
    }
    ~LongCellModelTest() override
    {
        widgets::EditorWindow::half = half_;
        widgets::EditorWindow::margin = margin_;
    }

    void SetUp() override { ASSERT_TRUE(active_); }

    // Runs the sequence on a fresh cell and a fresh plain editor holding
    // `text`; the first difference, or nothing.
    std::optional<std::string> run(const QString& text, const std::vector<Step>& steps)
    {
        grid_.commitEdit();
        grid_.setCell(0, 1, text);
        grid_.setCursor(0, 1);
        QTest::keyClick(&grid_, Qt::Key_F2); // edits the cell keeping its text, all selected
        QLineEdit* editor = grid_.cellEditor();
        if (!editor)
            return "no cell editor opened";
        plain_.setText(text);
        plain_.selectAll();
        QApplication::clipboard()->clear();

        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            for (int n = 0; n < step.repeat; ++n) {
                press(editor, step);
                press(&plain_, step);
                // Some redos leave QLineEdit a selection from before its
                // text, or its cursor past the text's end, from which it
                // reads outside its text: nothing to compare with from there
                // on but the text.
                if ((plain_.hasSelectedText() && plain_.selectionStart() < 0)
                    || plain_.cursorPosition() > plain_.text().size())
                    return finish(editor);
                if (grid_.cellEditor() != editor)
                    return "the cell editor closed at step " + std::to_string(i + 1);
                if (auto difference = compareWindow(editor))
                    return "after step " + std::to_string(i + 1) + " (" + Describe(step) + "), press "
                        + std::to_string(n + 1) + ": " + *difference;
            }
        }
        return finish(editor);
    }

    // Enter commits the cell, which must hold the plain editor's text.
    std::optional<std::string> finish(QLineEdit* editor)
    {
        QTest::keyClick(editor, Qt::Key_Return);
        if (grid_.isEditing())
            return "Enter did not end the editing";
        const QString cell = grid_.Cell(0, 1);
        if (cell == plain_.text())
            return std::nullopt;
        qsizetype at = 0;
        while (at < cell.size() && at < plain_.text().size() && cell[at] == plain_.text()[at])
            ++at;
        return "the cell holds " + std::to_string(cell.size()) + " characters, the plain editor "
            + std::to_string(plain_.text().size()) + "; first difference at " + std::to_string(at);
    }

    // The window must be the plain editor's text around its cursor, with the
    // part of its selection that falls inside.
    std::optional<std::string> compareWindow(const QLineEdit* editor) const
    {
        const QString window = editor->text();
        const qsizetype from = plain_.cursorPosition() - editor->cursorPosition();
        if (from < 0 || plain_.text().mid(from, window.size()) != window) {
            std::ostringstream out;
            out << "the window does not show the text at the cursor (cursor " << plain_.cursorPosition() << " in "
                << plain_.text().size() << " characters, " << editor->cursorPosition() << " in the window)";
            return out.str();
        }
        qsizetype start = -1;
        qsizetype end = -1;
        if (plain_.hasSelectedText()) {
            start = std::clamp<qsizetype>(plain_.selectionStart() - from, 0, window.size());
            end = std::clamp<qsizetype>(plain_.selectionEnd() - from, 0, window.size());
        }
        const qsizetype shownStart = editor->hasSelectedText() ? editor->selectionStart() : -1;
        const qsizetype shownEnd = editor->hasSelectedText() ? editor->selectionEnd() : -1;
        if (start == end && shownStart == -1)
            return std::nullopt;
        if (start != shownStart || end != shownEnd) {
            std::ostringstream out;
            out << "the window selects " << shownStart << ".." << shownEnd << " instead of " << start << ".." << end;
            return out.str();
        }
        return std::nullopt;
    }

    // A smaller sequence that fails too: steps left out, counts lowered.
    std::vector<Step> shrink(const QString& text, std::vector<Step> steps)
    {
        for (bool smaller = true; smaller;) {
            smaller = false;
            for (std::size_t i = steps.size(); i-- > 0;) {
                std::vector<Step> fewer = steps;
                fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
                if (run(text, fewer)) {
                    steps = std::move(fewer);
                    smaller = true;
                }
            }
            for (Step& step : steps) {
                while (step.repeat > 1) {
                    const int before = step.repeat;
                    step.repeat = before / 2;
                    if (run(text, steps)) {
                        smaller = true;
                        continue;
                    }
                    step.repeat = before - 1;
                    if (run(text, steps)) {
                        smaller = true;
                        continue;
                    }
                    step.repeat = before;
                    break;
                }
            }
        }
        return steps;
    }

    // `sequences` random sequences on texts of minSize..maxSize characters.
    void check(int sequences, qsizetype minSize, qsizetype maxSize)
    {
        const auto seed = static_cast<unsigned>(EnvNumber("LEXIDRIL_MODEL_SEED", 17));
        std::cout << "long cell model: seed " << seed << ", " << sequences << " sequences, window "
                  << widgets::EditorWindow::half << "\n";
        for (int s = 0; s < sequences; ++s) {
            std::mt19937 random(seed * 1'000'003u + static_cast<unsigned>(s));
            const QString text = RandomText(random, std::uniform_int_distribution<qsizetype>(minSize, maxSize)(random));
            std::vector<Step> steps;
            // Start near one of the window's edges: from the text's start or
            // end, by words, about a window's width in.
            const qsizetype half = widgets::EditorWindow::half;
            const int in = static_cast<int>(std::uniform_int_distribution<qsizetype>(half / 6,
                (2 * half + widgets::EditorWindow::margin) / 3)(random));
            steps.push_back(
                {std::uniform_int_distribution<int>(0, 1)(random) ? Qt::Key_Home : Qt::Key_End, Qt::NoModifier, {}, 1});
            steps.push_back(
                {steps.back().key == Qt::Key_Home ? Qt::Key_Right : Qt::Key_Left, Qt::ControlModifier, {}, in});
            const int length = std::uniform_int_distribution<int>(4, 24)(random);
            for (int i = 0; i < length; ++i)
                steps.push_back(RandomStep(random, half));

            if (const auto failure = run(text, steps)) {
                const std::vector<Step> small = shrink(text, steps);
                FAIL() << "seed " << seed << ", sequence " << s << ", a text of " << text.size() << " characters:\n  \""
                       << text.toStdString() << "\"\nkeys: " << Describe(small) << "\n"
                       << run(text, small).value_or(*failure);
            }
        }
    }

    TStringAlignGrid grid_{nullptr, 1, 3};
    QLineEdit plain_;
    bool active_ = false;
    const qsizetype half_ = widgets::EditorWindow::half;
    const qsizetype margin_ = widgets::EditorWindow::margin;
};

TEST_F(LongCellModelTest, SmallWindowEditsLikeAPlainLineEdit)
{
    widgets::EditorWindow::half = 24;
    widgets::EditorWindow::margin = 6;
    check(EnvNumber("LEXIDRIL_MODEL_ITERATIONS", 1000), 20, 400);
}

TEST_F(LongCellModelTest, RealWindowEditsLikeAPlainLineEdit)
{
    check(std::max(EnvNumber("LEXIDRIL_MODEL_ITERATIONS", 1000) / 1000, 1), 16'400, 24'000);
}

} // namespace
