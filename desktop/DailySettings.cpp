// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/DailySettings.h"

#include "drill/DailyReview.h"
#include "text/Encoding.h"

#include <QSettings>
#include <QUrl>

#include <algorithm>

namespace desktop {

namespace {

// One key a course; the name is escaped, so that no letter of it makes a
// group or a character the settings file would change.
QString NewItemsKey(const std::string& course)
{
    return QStringLiteral("daily/newItems/") + QString::fromLatin1(QUrl::toPercentEncoding(text::FromPath(course)));
}

QSettings Settings()
{
    return QSettings(QStringLiteral("lexidril"), QStringLiteral("lexidril"));
}

} // namespace

int NewItemsPerDay(const std::string& course)
{
    bool number = false;
    const int count = Settings().value(NewItemsKey(course), drill::kDefaultNewItems).toInt(&number);
    return number ? std::clamp(count, 0, drill::kMaxNewItems) : drill::kDefaultNewItems;
}

void SetNewItemsPerDay(const std::string& course, int count)
{
    Settings().setValue(NewItemsKey(course), std::clamp(count, 0, drill::kMaxNewItems));
}

} // namespace desktop
