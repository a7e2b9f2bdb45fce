// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// KDE vocabulary documents, .kvtml version 2, as KWordQuiz and Parley write
// them: <identifiers> name the translations, <entries> hold the texts and
// <lessons> group the entries into (possibly nested) <container>s.
//
// The identifier whose <locale> is English ("en", "en_GB", ...) gives the
// English text and the one whose locale is Czech the Czech text; without
// such locales the first identifier is English and the second Czech. Each
// container with entries becomes a lesson, in document order (a container
// before the containers inside it); the entries in no container go into one
// more lesson at the end.
#include "exchange/ImportedItems.h"

#include <stdexcept>
#include <string>

namespace exchange {

// A file that is not what its reader takes; what() is a Czech sentence for
// the user, in UTF-8.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raises FormatError for a document that is not well-formed XML or not a
// kvtml document of version 2.
ImportedItems ReadKvtml(const std::string& bytes);

} // namespace exchange
