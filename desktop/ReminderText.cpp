// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/ReminderText.h"

#include <QStringList>

namespace desktop {

namespace {

// "1 nová", "3 nové", "5 nových" (položka, of items).
QString NewItemsText(std::int32_t count)
{
    // Czech plural agreement on the whole count: 1 takes "nová", 2 to 4 take "nové", and 0, 5 and
    // up (22 as well) fall through to "nových".
    if (count == 1)
        return QStringLiteral("1 nová");
    if (count >= 2 && count <= 4)
        return QStringLiteral("%1 nové").arg(count);
    return QStringLiteral("%1 nových").arg(count);
}

} // namespace

QString WorkText(const drill::DayWork& work)
{
    QStringList parts;
    // A count of 0 adds no part, so work with both counts 0 gives an empty string; TextOf leaves
    // such courses out before it calls this.
    if (work.due > 0)
        parts.append(QStringLiteral("%1 na řadě").arg(work.due));
    if (work.fresh > 0)
        parts.append(NewItemsText(work.fresh));
    return parts.join(QStringLiteral(" a "));
}

ReminderText TextOf(const std::vector<CourseWork>& courses)
{
    ReminderText text;
    drill::DayWork sum;
    QStringList lines;
    for (const CourseWork& course : courses) {
        if (!course.work.Any())
            continue;
        // Only the first course with work, in list order, becomes the click target; later ones
        // never replace it.
        if (text.course.isNull())
            text.course = course.name;
        sum.due += course.work.due;
        sum.fresh += course.work.fresh;
        lines.append(QStringLiteral("%1: %2").arg(course.name, WorkText(course.work)));
    }
    if (lines.isEmpty())
        return text;
    // Example: A with 3 due and B with 2 new give the summary "Lexidril: dnes 3 na řadě a 2 nové
    // ve více kurzech." and the body "A: 3 na řadě" newline "B: 2 nové".
    if (lines.size() == 1) {
        text.summary = QStringLiteral("Lexidril: dnes %1 v kurzu %2.").arg(WorkText(sum), text.course);
        return text;
    }
    text.summary = QStringLiteral("Lexidril: dnes %1 ve více kurzech.").arg(WorkText(sum));
    text.body = lines.join(u'\n');
    return text;
}

} // namespace desktop
