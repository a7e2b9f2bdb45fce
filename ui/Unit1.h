// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the course box with the lesson counts, the drill options,
// the editor commands, "Test" and "Autor".
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QContextMenuEvent;
class QLabel;
class QMenu;
class QPushButton;
class TSpinEdit;
namespace widgets {
class KeyPreview;
class GroupBox;
class Panel;
class RadioGroup;
class StaticText;
} // namespace widgets

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Controls, in declaration order; the other windows read them directly.
    widgets::Panel* Panel1;
    QPushButton* Button1;
    QPushButton* Button2;
    QComboBox* CB1;
    widgets::Panel* Panel2;
    QPushButton* Button3;
    QPushButton* Button4;
    widgets::GroupBox* GroupBox1;
    widgets::RadioGroup* RG1;
    widgets::RadioGroup* RG2;
    widgets::Panel* Panel3;
    QLabel* Label1;
    TSpinEdit* ELe1;
    TSpinEdit* Ele2;
    widgets::RadioGroup* RG3;
    QPushButton* Button5;
    QPushButton* Button6;
    QPushButton* Button7;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    widgets::StaticText* st1;
    widgets::StaticText* ST2;

    // The course in the course box, as a file-system path ("" for none).
    std::string Course() const;

    std::int32_t WordLessons() const { return FWordLessons; }
    std::int32_t PhraseLessons() const { return FPhraseLessons; }

    // The window's context menu (a right click, Shift+F10, the Menu key).
    // Features add their commands to it; while it holds none that is
    // visible, nothing is shown.
    QMenu* ContextMenu() const { return FContextMenu; }

    // Sets the upper limits of ELe1, Ele2 and the editor's ELekce from the
    // counts and the kind selected in RG2.
    void UpdateLessonLimits();

signals:
    // The window was closed: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void FormCreate();
    bool FormKeyPress(QKeyEvent* event);
    void CB1Change();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void RG1Click();
    void RG2Click();
    void OpenEditor(bool words, bool correction);

    void LoadCourseList();
    void AddCourse(const QString& name);
    // Replaces the course box's list, keeping the text shown.
    void FillCourseBox(const std::vector<std::string>& names);
    void CountLessons();

    void CreateControls();
    void SetTabOrder();

    std::int32_t FWordLessons = 0;
    std::int32_t FPhraseLessons = 0;
    widgets::KeyPreview* FKeyPreview = nullptr;
    QMenu* FContextMenu = nullptr;
};

extern TForm1* Form1;
