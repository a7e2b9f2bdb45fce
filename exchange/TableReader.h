// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text tables: CSV as RFC 4180 writes it, TSV, and Anki's "Notes in Plain
// Text".
//
// A field that starts with a double quote runs to the next lone double
// quote and may hold separators and line ends; "" inside it is one double
// quote, and what follows the closing quote up to the next separator belongs
// to the field too. A quote that is never closed is an ordinary character.
// Records end at CR LF, LF or CR; blank lines are no record.
//
// The separator is TAB, ";" or "," (tried in that order), the first that
// splits the first records into the same number of fields, at least two.
// Leading lines of Anki's header ("#separator:", "#html:", "#columns:",
// "#tags column:" and the other "#... column:" lines) are honoured: its
// separator is used, the columns it names as tags, note type, deck or GUID
// hold no text, and with "#html:true" tags are removed from the texts and
// entities replaced. A tags column with our lesson tags ("lekce-3",
// "fraze-3") keeps the items of one tag together as a lesson.
//
// The English text is the first text column and the Czech the second; a
// header row or a "#columns:" line that names them the other way round
// suggests the swap.
//
// The bytes are read in encoding, or in the one they show (TextDecoding.h);
// a record with bytes that are no character there is left out. Anki's tags
// and entities are removed in one pass over the text.
#include "exchange/ImportedItems.h"
#include "exchange/TextDecoding.h"

#include <optional>
#include <string>

namespace exchange {

// tsv: TAB is the separator, whatever the first records say.
ImportedItems ReadTable(std::string bytes, bool tsv = false, std::optional<FileEncoding> encoding = std::nullopt);

// The separator that the first records of bytes (UTF-8 or Windows-1250)
// suggest, as above; ',' when none fits.
char DetectSeparator(std::string_view bytes);

} // namespace exchange
