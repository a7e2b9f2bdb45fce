// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which language a file's label names: a table's header cell, Anki's
// "#columns:" line, a KVTML identifier's locale or name.
#include <QStringView>

namespace exchange {

enum class Language { Other, English, Czech };

// English or Czech when label (in any letter case, white space around it
// ignored) is an English or Czech name of either language ("English",
// "Angličtina", "anglicky", "Czech", "Čeština", "česky", also without
// diacritics) or its locale code ("en", "en_US", "en-GB", "cs", "cs_CZ",
// "cs_CZ.UTF-8"); Other for anything else.
Language LanguageNamed(QStringView label);

} // namespace exchange
