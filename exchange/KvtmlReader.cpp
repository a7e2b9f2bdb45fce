// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/KvtmlReader.h"

#include "exchange/LanguageName.h"
#include "exchange/TextDecoding.h"

#include <QBuffer>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <QtDebug>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

namespace exchange {

namespace {

// One <identifier> of the document: its id attribute and the trimmed text of its <locale> and
// <name> children, each empty when absent.
struct KvtmlIdentifier {
    QString id;
    QString name;
    QString locale;
};

// How a translation was taken for a language.
struct TakenTranslation {
    QString id;          // the translation's id, null for none
    int identifier = -1; // which identifier, -1 without identifiers
    QString label;       // the locale or name that says the language, empty when none did
};

// Bytes a flat store may hold: its offsets are 32 bits.
constexpr std::size_t kMaxStored = std::numeric_limits<std::uint32_t>::max();

// Appends text to a flat store of UTF-8 bytes, with no string of its own.
void AppendUtf8Text(std::string& store, QStringEncoder& encoder, QStringView text)
{
    const std::size_t from = store.size();
    // requiredSpace gives an upper bound in bytes, so the store grows to that bound, the encoder
    // writes in place, and the store shrinks back to where the encoder stopped, with no temporary
    // byte array.
    store.resize(from + static_cast<std::size_t>(encoder.requiredSpace(text.size())));
    char* end = encoder.appendToBuffer(store.data() + from, text);
    store.resize(static_cast<std::size_t>(end - store.data()));
    // The check comes after appending, so every offset kept below the limit fits the uint32
    // fields; passing it aborts the whole read with std::length_error rather than FormatError.
    if (store.size() > kMaxStored)
        throw std::length_error("KVTML texts too large");
}

// Reads the document in one pass, keeping identifiers, entry ids, the texts of wanted translations
// and lesson references in flat stores addressed by uint32 offsets; Build then resolves
// references, drops duplicate ids and feeds ImportedItems.
class KvtmlParser {
public:
    // fromRawData wraps bytes without copying, so the caller's string must stay alive and
    // unchanged while the parser reads it.
    explicit KvtmlParser(const std::string& bytes)
        : bytes_(bytes)
    {
        // Read a piece at a time, not decoded whole as characters first.
        buffer_.setData(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
        buffer_.open(QIODevice::ReadOnly);
        xml_.setDevice(&buffer_);
    }

    ImportedItems Parse()
    {
        // The root must be <kvtml> with a version attribute starting with '2', so "2.0" passes and
        // "1.0" or a missing version is refused before anything else is read.
        if (!xml_.readNextStartElement() || xml_.name() != QLatin1StringView("kvtml"))
            Fail(QStringLiteral("Soubor není slovníček KVTML."));
        if (!xml_.attributes().value(QLatin1StringView("version")).startsWith(u'2'))
            Fail(QStringLiteral("Soubor KVTML není ve verzi 2."));
        // Top-level children are handled in document order and unknown ones skipped whole; the
        // loop also ends on a reader error, which is checked right after.
        while (xml_.readNextStartElement()) {
            const QStringView name = xml_.name();
            if (name == QLatin1StringView("identifiers"))
                ReadIdentifiers();
            else if (name == QLatin1StringView("entries"))
                ReadEntries();
            else if (name == QLatin1StringView("lessons"))
                ReadContainers();
            else
                xml_.skipCurrentElement();
        }
        if (xml_.hasError()) {
            // Qt's reader explains in English, for standard error; the user
            // reads a Czech reason and the line.
            qWarning().noquote() << QStringLiteral("KVTML, line %1:").arg(xml_.lineNumber()) << xml_.errorString();
            Fail(QStringLiteral("Soubor KVTML je poškozený (řádek %1: %2).")
                     .arg(xml_.lineNumber())
                     .arg(xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError
                             ? QStringLiteral("soubor předčasně končí")
                             : QStringLiteral("chybný zápis XML")));
        }
        // Build runs only after the whole document was read, so containers may name entries that
        // come later in the file.
        return Build();
    }

private:
    // Every rejection leaves through this throw, with the Czech message converted to UTF-8 as
    // what().
    [[noreturn]] static void Fail(const QString& message) { throw FormatError(message.toStdString()); }

    // Each <identifier> is kept in order, even without id, locale or name, because its position is
    // what Languages falls back on.
    void ReadIdentifiers()
    {
        while (xml_.readNextStartElement()) {
            if (xml_.name() != QLatin1StringView("identifier")) {
                xml_.skipCurrentElement();
                continue;
            }
            KvtmlIdentifier identifier;
            identifier.id = xml_.attributes().value(QLatin1StringView("id")).toString();
            while (xml_.readNextStartElement()) {
                if (xml_.name() == QLatin1StringView("locale"))
                    identifier.locale = xml_.readElementText().trimmed();
                else if (xml_.name() == QLatin1StringView("name"))
                    identifier.name = xml_.readElementText().trimmed();
                else
                    xml_.skipCurrentElement();
            }
            identifiers_.push_back(identifier);
        }
    }

    // The index of a translation id among those met, added when new.
    std::uint32_t TranslationIndex(QStringView id)
    {
        // Linear in the distinct ids met so far; ids get indices in order of first sight, so "0"
        // then "1" become 0 and 1.
        for (std::size_t i = 0; i < translations_.size(); ++i)
            if (translations_[i] == id)
                return static_cast<std::uint32_t>(i);
        translations_.push_back(id.toString());
        return static_cast<std::uint32_t>(translations_.size() - 1);
    }

    // At a <text> start: its characters onto the store, as readElementText
    // reads them.
    void ReadText(std::uint32_t translation)
    {
        // from marks where this text begins in textBytes_; every piece appended until the end tag
        // belongs to it, so text split by entity references is stored as one.
        const std::size_t from = textBytes_.size();
        for (;;) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::EntityReference:
                AppendUtf8Text(textBytes_, utf8_, xml_.text());
                break;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                break;
            // A nested element is refused as readElementText refuses it, and the raised error
            // stops the enclosing loops so that Parse reports a damaged file.
            case QXmlStreamReader::StartElement:
                xml_.raiseError(QStringLiteral("Expected character data."));
                return;
            default:
                // Only the matching end tag records the text; a text cut off by an error or the
                // end of input is not stored.
                if (xml_.isEndElement()) {
                    texts_.push_back(StoredText{translation, static_cast<std::uint32_t>(from),
                        static_cast<std::uint32_t>(textBytes_.size() - from)});
                    return;
                }
                // Without this the loop would keep calling readNext after the reader has nothing
                // more to give.
                if (xml_.hasError() || xml_.atEnd())
                    return;
            }
        }
    }

    void ReadEntries()
    {
        // Which translations an import needs is known once the identifiers
        // are (they come first in the documents KWordQuiz and Parley
        // write); until then every one is kept.
        if (!identifiers_.empty() && !wanted_) {
            // wanted_ stays fixed once set, so identifiers appearing after this point no longer
            // change which texts are stored, though Build chooses languages again from all
            // identifiers.
            const auto [english, czech] = Languages();
            wanted_ = {english.id, czech.id};
        }
        while (xml_.readNextStartElement()) {
            if (xml_.name() != QLatin1StringView("entry")) {
                xml_.skipCurrentElement();
                continue;
            }
            // An id is appended for every entry, even an empty or missing one, so idEnds_ and
            // textStarts_ gain one element per entry and stay aligned by entry index.
            AppendUtf8Text(ids_, utf8_, xml_.attributes().value(QLatin1StringView("id")));
            idEnds_.push_back(static_cast<std::uint32_t>(ids_.size()));
            textStarts_.push_back(static_cast<std::uint32_t>(texts_.size()));
            while (xml_.readNextStartElement()) {
                if (xml_.name() != QLatin1StringView("translation")) {
                    xml_.skipCurrentElement();
                    continue;
                }
                const QStringView language = xml_.attributes().value(QLatin1StringView("id"));
                const bool wanted = !wanted_ || language == wanted_->first || language == wanted_->second;
                // An unwanted translation gets index 0 without being registered; the index is
                // never used because its <text> children are skipped.
                const std::uint32_t translation = wanted ? TranslationIndex(language) : 0;
                while (xml_.readNextStartElement()) {
                    if (wanted && xml_.name() == QLatin1StringView("text"))
                        ReadText(translation);
                    else
                        xml_.skipCurrentElement();
                }
            }
        }
    }

    // The containers of <lessons>: each a lesson of the entries it names
    // itself, followed by the lessons of the containers inside it.
    void ReadContainers()
    {
        while (xml_.readNextStartElement()) {
            if (xml_.name() == QLatin1StringView("container"))
                ReadContainer(0);
            else
                xml_.skipCurrentElement();
        }
    }

    // At a <container> start.
    void ReadContainer(int depth)
    {
        // A lesson begins at the next reference, so a container naming no entries gives an empty
        // range.
        lessonStarts_.push_back(static_cast<std::uint32_t>(refEnds_.size()));
        while (xml_.readNextStartElement()) {
            const QStringView name = xml_.name();
            if (name == QLatin1StringView("entry")) {
                AppendUtf8Text(refs_, utf8_, xml_.attributes().value(QLatin1StringView("id")));
                refEnds_.push_back(static_cast<std::uint32_t>(refs_.size()));
                xml_.skipCurrentElement();
            } else if (name == QLatin1StringView("container") && depth < 64) {
                ReadContainer(depth + 1);
            } else {
                xml_.skipCurrentElement();
            }
        }
    }

    // Which translations are English and Czech: the first identifier whose
    // locale, or else name, says so; the rest in document order ("0" and
    // "1" without identifiers).
    std::pair<TakenTranslation, TakenTranslation> Languages() const
    {
        TakenTranslation english;
        TakenTranslation czech;
        // The first identifier naming a language wins; a later one for the same language is
        // ignored because taken->id is no longer null.
        for (std::size_t i = 0; i < identifiers_.size(); ++i) {
            const KvtmlIdentifier& identifier = identifiers_[i];
            QString label = identifier.locale;
            Language language = LanguageNamed(label);
            // The locale decides whenever it names English or Czech; only otherwise is the name
            // consulted, and label keeps whichever one said it.
            if (language == Language::Other) {
                label = identifier.name;
                language = LanguageNamed(label);
            }
            TakenTranslation* taken = language == Language::English ? &english
                : language == Language::Czech                       ? &czech
                                                                    : nullptr;
            if (taken && taken->id.isNull())
                *taken = TakenTranslation{identifier.id, static_cast<int>(i), label};
        }
        std::vector<TakenTranslation> others;
        for (std::size_t i = 0; i < identifiers_.size(); ++i)
            if (identifiers_[i].id != english.id && identifiers_[i].id != czech.id)
                others.push_back(TakenTranslation{identifiers_[i].id, static_cast<int>(i), QString()});
        // Without identifiers the translation ids "0" and "1" are assumed, in that order.
        if (identifiers_.empty())
            others = {TakenTranslation{QStringLiteral("0"), -1, QString()},
                TakenTranslation{QStringLiteral("1"), -1, QString()}};
        // English is filled first, then Czech, from the same list: unlabelled German and French
        // give English German and Czech French; labelled English plus French gives Czech French;
        // one unlabelled identifier leaves Czech null.
        std::size_t next = 0;
        if (english.id.isNull() && next < others.size())
            english = others[next++];
        if (czech.id.isNull() && next < others.size())
            czech = others[next++];
        return {english, czech};
    }

    QString TranslationName(const TakenTranslation& taken) const
    {
        // A negative identifier marks an assumed "0" or "1" id, which is all there is to show.
        if (taken.identifier < 0)
            return QStringLiteral("„%1“").arg(taken.id);
        const KvtmlIdentifier& identifier = identifiers_[static_cast<std::size_t>(taken.identifier)];
        // Name first, then locale, then id: an empty name and locale "de" give „de“.
        return QStringLiteral("„%1“").arg(!identifier.name.isEmpty() ? identifier.name
                : !identifier.locale.isEmpty()                       ? identifier.locale
                                                                     : identifier.id);
    }

    // Why each column was taken, for the preview.
    QString LanguageNote(const TakenTranslation& english, const TakenTranslation& czech) const
    {
        // second only chooses the ordinal word; labelled or missing translations ignore it.
        const auto why = [this](const TakenTranslation& taken, bool isEnglish, bool second) {
            if (taken.id.isNull())
                return isEnglish ? QStringLiteral("angličtinu soubor nemá") : QStringLiteral("češtinu soubor nemá");
            const QString name = TranslationName(taken);
            if (!taken.label.isEmpty())
                return QStringLiteral("překlad %1 (soubor ho označuje „%2“)").arg(name, taken.label);
            if (identifiers_.empty())
                return QStringLiteral("překlad %1 (soubor jazyky neoznačuje, bere se %2 překlad)")
                    .arg(name, second ? QStringLiteral("druhý") : QStringLiteral("první"));
            return QStringLiteral("překlad %1 (soubor %2 neoznačuje, bere se %3 z ostatních překladů)")
                .arg(name, isEnglish ? QStringLiteral("angličtinu") : QStringLiteral("češtinu"),
                    second ? QStringLiteral("další") : QStringLiteral("první"));
        };
        // Czech counts as the next of the rest only when English was also taken from the rest, so
        // with no labels English reads „první“ and Czech „další“ or „druhý“.
        const bool czechSecond = english.label.isEmpty() && !english.id.isNull();
        return QStringLiteral("Jako angličtina se bere %1, jako čeština %2.")
            .arg(why(english, true, false), why(czech, false, czechSecond));
    }

    std::string_view EntryId(std::size_t entry) const
    {
        // idEnds_ holds end offsets, so an id starts where the previous one ends and entry 0
        // starts at 0.
        const std::size_t from = entry == 0 ? 0 : idEnds_[entry - 1];
        return std::string_view(ids_).substr(from, idEnds_[entry] - from);
    }

    // The text of a translation of an entry, the last one given; empty when
    // none is.
    std::string_view EntryText(std::size_t entry, std::optional<std::uint32_t> translation) const
    {
        std::string_view text;
        if (!translation)
            return text;
        // The last entry's texts run to the end of texts_, every other entry's to where the next
        // entry's begin.
        const std::size_t end = entry + 1 < textStarts_.size() ? textStarts_[entry + 1] : texts_.size();
        for (std::size_t i = textStarts_[entry]; i < end; ++i)
            if (texts_[i].translation == *translation)
                text = std::string_view(textBytes_).substr(texts_[i].from, texts_[i].size);
        return text;
    }

    // nullopt when no entry carried a stored text of this translation, which leaves that side
    // empty for every entry.
    std::optional<std::uint32_t> FindTranslation(const QString& id) const
    {
        for (std::size_t i = 0; i < translations_.size(); ++i)
            if (translations_[i] == id)
                return static_cast<std::uint32_t>(i);
        return std::nullopt;
    }

    FileEncoding DocumentEncoding() const
    {
        // The name comes from the XML declaration, lowercased; the byte-order-mark tests below
        // catch UTF-16 files that declare nothing.
        const QString name = xml_.documentEncoding().toString().toLower();
        if (name == QLatin1StringView("windows-1250") || name == QLatin1StringView("cp1250"))
            return FileEncoding::Windows1250;
        if (name == QLatin1StringView("iso-8859-2"))
            return FileEncoding::Iso8859_2;
        // rfind with position 0 is a prefix test on the raw bytes.
        if (name.startsWith(QLatin1StringView("utf-16")) || bytes_.rfind("\xFF\xFE", 0) == 0
            || bytes_.rfind("\xFE\xFF", 0) == 0)
            return FileEncoding::Utf16;
        // Anything else, including no declaration, counts as UTF-8.
        return FileEncoding::Utf8;
    }

    ImportedItems Build()
    {
        ImportedItems items;
        items.SetEncoding(DocumentEncoding());
        const auto [english, czech] = Languages();
        items.SetLanguageNote(LanguageNote(english, czech));
        const std::optional<std::uint32_t> englishText = FindTranslation(english.id);
        const std::optional<std::uint32_t> czechText = FindTranslation(czech.id);
        // The stores hold UTF-8 whatever the file's encoding, so they are decoded as UTF-8; the
        // encoding set above is only reported.
        const TextDecoding utf8 = TextDecoding::Utf8Texts();
        const std::size_t count = idEnds_.size();
        const auto add = [&](std::size_t entry) {
            // Records are entry positions from 1, duplicates included, so a left-out item points
            // to the n-th <entry> of the document.
            items.AddBytes(entry + 1, EntryText(entry, englishText), EntryText(entry, czechText), utf8);
        };

        // The entries by id, each id's first entry first: a later entry of
        // the same id is none.
        std::vector<std::uint32_t> byId(count);
        for (std::size_t i = 0; i < count; ++i)
            byId[i] = static_cast<std::uint32_t>(i);
        // stable_sort keeps equal ids in document order, so the first entry of an id sorts ahead
        // of its repeats and survives.
        std::stable_sort(byId.begin(), byId.end(),
            [this](std::uint32_t a, std::uint32_t b) { return EntryId(a) < EntryId(b); });
        std::vector<bool> dropped(count, false);
        // Entries a, b, a at 0, 1, 2 sort as 0, 2, 1; entry 2 equals its predecessor and is
        // dropped.
        for (std::size_t i = 1; i < count; ++i)
            if (EntryId(byId[i]) == EntryId(byId[i - 1]))
                dropped[byId[i]] = true;

        std::vector<bool> inLesson(count, false);
        for (std::size_t lesson = 0; lesson < lessonStarts_.size(); ++lesson) {
            items.BeginLesson();
            const std::size_t end = lesson + 1 < lessonStarts_.size() ? lessonStarts_[lesson + 1] : refEnds_.size();
            for (std::size_t ref = lessonStarts_[lesson]; ref < end; ++ref) {
                const std::size_t from = ref == 0 ? 0 : refEnds_[ref - 1];
                const std::string_view id = std::string_view(refs_).substr(from, refEnds_[ref] - from);
                // lower_bound finds the first entry of the id in sorted order, which is the
                // surviving one, never a dropped repeat.
                const auto found = std::lower_bound(byId.begin(), byId.end(), id,
                    [this](std::uint32_t entry, std::string_view wanted) { return EntryId(entry) < wanted; });
                // A reference to an id no entry has adds nothing.
                if (found == byId.end() || EntryId(*found) != id)
                    continue;
                // An entry named by several containers is added to each; inLesson only keeps it
                // out of the final lesson.
                inLesson[*found] = true;
                add(*found);
            }
        }
        // The last lesson gathers, in document order, the surviving entries that no container
        // named.
        items.BeginLesson();
        for (std::size_t entry = 0; entry < count; ++entry)
            if (!dropped[entry] && !inLesson[entry])
                add(entry);
        // The lessons come from the file, so they are not cut by the chosen lesson size.
        items.SetSizedLessons(false);
        return items;
    }

    struct StoredText {
        // uint32 suffices because AppendUtf8Text keeps textBytes_ within kMaxStored.
        std::uint32_t translation; // index into translations_
        std::uint32_t from;        // in textBytes_
        std::uint32_t size;
    };

    const std::string& bytes_;
    QBuffer buffer_;
    QXmlStreamReader xml_;
    QStringEncoder utf8_{QStringEncoder::Utf8};
    std::vector<KvtmlIdentifier> identifiers_;
    // Unset until identifiers are known; then the English and Czech ids whose texts are stored.
    std::optional<std::pair<QString, QString>> wanted_;
    // Distinct translation ids in order of first sight, indexed by StoredText::translation.
    std::vector<QString> translations_;
    // The entries in document order: ids one after another (idEnds_), and
    // the texts of their wanted translations (from textStarts_ on).
    std::string ids_;
    std::vector<std::uint32_t> idEnds_;
    std::vector<std::uint32_t> textStarts_;
    std::vector<StoredText> texts_;
    std::string textBytes_;
    // The lessons: the entry ids each names (from lessonStarts_ on).
    std::string refs_;
    // End offset of each reference in refs_.
    std::vector<std::uint32_t> refEnds_;
    // Index of each lesson's first reference in refEnds_.
    std::vector<std::uint32_t> lessonStarts_;
};

} // namespace

// Besides FormatError, std::length_error can escape when the stored ids, references or texts pass
// kMaxStored bytes.
ImportedItems ReadKvtml(const std::string& bytes)
{
    return KvtmlParser(bytes).Parse();
}

} // namespace exchange
