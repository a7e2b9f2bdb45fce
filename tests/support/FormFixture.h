// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fixture for window tests: a fresh working folder, the real main window
// (which creates the other windows), message boxes answered in advance, and
// a recording voice in place of the speech engine, and settings of its own
// (empty at the start of each test, kept across restarts within it).
#include "ui/Unit1.h"
#include "speech/Voice.h"
#include "support/GuiHelpers.h"
#include "support/KilledSave.h"
#include "support/RecordingVoice.h"
#include "support/TempDir.h"
#include "widgets/Dialogs.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace testsupport {

class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        widgets::SetDialogResponder([this](const widgets::DialogRequest& request) -> widgets::DialogAnswer {
            shown.push_back(request);
            switch (request.kind) {
            case widgets::DialogKind::Question:
                return Next(answers, true);
            case widgets::DialogKind::OpenFile:
            case widgets::DialogKind::SaveFile:
            case widgets::DialogKind::Text:
            case widgets::DialogKind::Number:
                return Next(choices, widgets::DialogAnswer(false));
            default:
                return true;
            }
        });
        speech::SetVoiceMaker([log = speechLog] { return std::make_unique<RecordingVoice>(log); });
    }

    void TearDown() override
    {
        form.reset();
        widgets::SetDialogResponder({});
        speech::SetVoiceMaker({});
    }

    // Creates and shows the main window in the working folder.
    TForm1& Start()
    {
        form = std::make_unique<TForm1>();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return *form;
    }

    std::string File(const std::string& name) const { return dir / name; }

    // Texts of the message boxes shown so far.
    std::vector<QString> Messages(widgets::DialogKind kind) const
    {
        std::vector<QString> texts;
        for (const widgets::DialogRequest& request : shown)
            if (request.kind == kind)
                texts.push_back(request.text);
        return texts;
    }

    // Types text key by key into the widget (or the control that has the
    // focus in its window, when the widget hands its focus on).
    static void Type(QWidget* widget, const QString& text)
    {
        widget->setFocus();
        TypeText(widget->focusProxy() ? widget->focusProxy() : widget, text);
    }

    // The front of queue, taken from it; otherwise when it is empty.
    template <class Answer>
    static widgets::DialogAnswer Next(std::deque<Answer>& queue, widgets::DialogAnswer otherwise)
    {
        if (queue.empty())
            return otherwise;
        widgets::DialogAnswer answer = std::move(queue.front());
        queue.pop_front();
        return answer;
    }

    // The device id of the review logs is made here, not in the user's
    // state folder.
    TempDir stateDir;
    StateHome stateHome{stateDir.path()};
    TempDir dir{TempDir::Chdir::Yes};
    QTemporaryDir settingsDir;
    std::vector<widgets::DialogRequest> shown;
    std::deque<bool> answers; // for questions; messages are always confirmed
    // For file and text dialogs, in turn: a QString is the file chosen or the
    // text typed, false a cancel. When none is left, they are cancelled.
    std::deque<widgets::DialogAnswer> choices;
    std::unique_ptr<TForm1> form;
    std::shared_ptr<SpeechLog> speechLog = std::make_shared<SpeechLog>();
};

} // namespace testsupport
