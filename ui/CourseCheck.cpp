// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CourseCheck.h"

#include "storage/CourseFolder.h"
#include "text/CharacterRules.h"
#include "text/Encoding.h"
#include "widgets/Dialogs.h"

#include <utility>

namespace ui {

std::optional<std::string> UsableCourseFolder(const QString& shown)
{
    // The shown name is turned into file-system bytes before ResolveCourse judges it as a folder.
    storage::CourseFolder course = storage::ResolveCourse(text::ToPath(shown));
    if (course.fault) {
        widgets::ShowMessage(text::CourseNameUnusable(shown, course.fault));
        return std::nullopt;
    }
    return std::move(course.path);
}

std::optional<std::string> ChosenCourseFolder(const QString& shown)
{
    std::optional<std::string> folder = UsableCourseFolder(shown);
    // A refused name has already shown its message and returns nullopt, so the user sees only one
    // message. Here only an empty path is left to refuse.
    if (folder && folder->empty()) {
        widgets::ShowMessage(QStringLiteral("Nejdřív vyber kurz nebo napiš název nového."));
        return std::nullopt;
    }
    return folder;
}

} // namespace ui
