// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/KvtmlReader.h"

#include <QHash>
#include <QXmlStreamReader>
#include <QtDebug>

#include <vector>

namespace exchange {

namespace {

struct KvtmlEntry {
    std::size_t ordinal = 0;
    QHash<QString, QString> texts; // translation id -> text
    bool inLesson = false;
};

struct KvtmlIdentifier {
    QString id;
    QString locale;
};

class KvtmlParser {
public:
    explicit KvtmlParser(const std::string& bytes)
        : xml_(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())))
    {
    }

    ImportedItems Parse()
    {
        if (!xml_.readNextStartElement() || xml_.name() != QLatin1StringView("kvtml"))
            Fail(QStringLiteral("Soubor není slovníček KVTML."));
        if (!xml_.attributes().value(QLatin1StringView("version")).startsWith(u'2'))
            Fail(QStringLiteral("Soubor KVTML není ve verzi 2."));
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
        return Build();
    }

private:
    [[noreturn]] static void Fail(const QString& message) { throw FormatError(message.toStdString()); }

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
                    identifier.locale = xml_.readElementText().trimmed().toLower();
                else
                    xml_.skipCurrentElement();
            }
            identifiers_.push_back(identifier);
        }
    }

    void ReadEntries()
    {
        while (xml_.readNextStartElement()) {
            if (xml_.name() != QLatin1StringView("entry")) {
                xml_.skipCurrentElement();
                continue;
            }
            const QString id = xml_.attributes().value(QLatin1StringView("id")).toString();
            KvtmlEntry entry;
            entry.ordinal = ++entryCount_;
            while (xml_.readNextStartElement()) {
                if (xml_.name() != QLatin1StringView("translation")) {
                    xml_.skipCurrentElement();
                    continue;
                }
                const QString language = xml_.attributes().value(QLatin1StringView("id")).toString();
                while (xml_.readNextStartElement()) {
                    if (xml_.name() == QLatin1StringView("text"))
                        entry.texts.insert(language, xml_.readElementText());
                    else
                        xml_.skipCurrentElement();
                }
            }
            if (!entries_.contains(id)) {
                order_.push_back(id);
                entries_.insert(id, std::move(entry));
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
        const std::size_t lesson = lessons_.size();
        lessons_.emplace_back();
        while (xml_.readNextStartElement()) {
            const QStringView name = xml_.name();
            if (name == QLatin1StringView("entry")) {
                lessons_[lesson].push_back(xml_.attributes().value(QLatin1StringView("id")).toString());
                xml_.skipCurrentElement();
            } else if (name == QLatin1StringView("container") && depth < 64) {
                ReadContainer(depth + 1);
            } else {
                xml_.skipCurrentElement();
            }
        }
    }

    // Which translations are English and Czech.
    std::pair<QString, QString> Languages() const
    {
        QString english;
        QString czech;
        for (const KvtmlIdentifier& identifier : identifiers_) {
            const QString locale = identifier.locale;
            const bool isEnglish = locale == QLatin1StringView("en") || locale.startsWith(QLatin1StringView("en_"))
                || locale.startsWith(QLatin1StringView("en-"));
            const bool isCzech = locale == QLatin1StringView("cs") || locale.startsWith(QLatin1StringView("cs_"))
                || locale.startsWith(QLatin1StringView("cs-"));
            if (isEnglish && english.isNull())
                english = identifier.id;
            else if (isCzech && czech.isNull())
                czech = identifier.id;
        }
        // The rest in document order, or "0" and "1" without identifiers.
        std::vector<QString> others;
        for (const KvtmlIdentifier& identifier : identifiers_)
            if (identifier.id != english && identifier.id != czech)
                others.push_back(identifier.id);
        if (identifiers_.empty())
            others = {QStringLiteral("0"), QStringLiteral("1")};
        std::size_t next = 0;
        if (english.isNull() && next < others.size())
            english = others[next++];
        if (czech.isNull() && next < others.size())
            czech = others[next++];
        return {english, czech};
    }

    void AddEntry(ImportedItems& items, const KvtmlEntry& entry, const std::pair<QString, QString>& languages) const
    {
        items.Add(entry.ordinal, entry.texts.value(languages.first), entry.texts.value(languages.second));
    }

    ImportedItems Build()
    {
        ImportedItems items;
        const std::pair<QString, QString> languages = Languages();
        for (const std::vector<QString>& lesson : lessons_) {
            items.BeginLesson();
            for (const QString& id : lesson) {
                const auto found = entries_.find(id);
                if (found == entries_.end())
                    continue;
                found->inLesson = true;
                AddEntry(items, *found, languages);
            }
        }
        items.BeginLesson();
        for (const QString& id : order_) {
            const KvtmlEntry& entry = entries_[id];
            if (!entry.inLesson)
                AddEntry(items, entry, languages);
        }
        items.SetSizedLessons(false);
        return items;
    }

    QXmlStreamReader xml_;
    std::vector<KvtmlIdentifier> identifiers_;
    QHash<QString, KvtmlEntry> entries_;
    std::vector<QString> order_;
    std::vector<std::vector<QString>> lessons_;
    std::size_t entryCount_ = 0;
};

} // namespace

ImportedItems ReadKvtml(const std::string& bytes)
{
    return KvtmlParser(bytes).Parse();
}

} // namespace exchange
