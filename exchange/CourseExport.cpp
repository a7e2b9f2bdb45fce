// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/CourseExport.h"

#include "storage/CourseFolders.h"
#include "storage/PathLookup.h"
#include "storage/WholeFile.h"
#include "text/Encoding.h"

#include <QStringDecoder>
#include <QXmlStreamWriter>

namespace exchange {

namespace {

class ExportTexts {
public:
    QByteArray Utf8(std::string_view ansi) { return Text(ansi).toUtf8(); }
    QString Text(std::string_view ansi)
    {
        return decoder_.decode(QByteArrayView(ansi.data(), static_cast<qsizetype>(ansi.size())));
    }

private:
    QStringDecoder decoder_{"windows-1250"};
};

// A field in quotes when it holds the separator, a quote or a line end, or
// (in Anki's text, hashLeads) starts with "#", which would read as a header
// line at the top.
void PutField(std::string& out, const QByteArray& field, char separator, bool hashLeads = false)
{
    const bool quoted = field.contains(separator) || field.contains('"') || field.contains('\r') || field.contains('\n')
        || (hashLeads && field.startsWith('#'));
    if (!quoted) {
        out.append(field.constData(), static_cast<std::size_t>(field.size()));
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

std::string FormatCsv(const std::vector<CourseLesson>& lessons)
{
    ExportTexts texts;
    std::string out = "\xEF\xBB\xBF"
                      "English,Czech\r\n";
    for (const CourseLesson& lesson : lessons) {
        for (std::size_t i = 0; i < lesson.items.size(); ++i) {
            PutField(out, texts.Utf8(lesson.items.English(i)), ',');
            out += ',';
            PutField(out, texts.Utf8(lesson.items.Czech(i)), ',');
            out += "\r\n";
        }
    }
    return out;
}

std::string FormatAnki(const std::vector<CourseLesson>& lessons)
{
    ExportTexts texts;
    std::string out = "#separator:tab\n#html:false\n#columns:English\tCzech\n#tags column:3\n";
    for (const CourseLesson& lesson : lessons) {
        const std::string tag = (lesson.kind == storage::LessonKind::Words ? "lekce-" : "fraze-")
            + std::to_string(lesson.number);
        for (std::size_t i = 0; i < lesson.items.size(); ++i) {
            PutField(out, texts.Utf8(lesson.items.English(i)), '\t', true);
            out += '\t';
            PutField(out, texts.Utf8(lesson.items.Czech(i)), '\t');
            out += '\t';
            out += tag;
            out += '\n';
        }
    }
    return out;
}

std::string FormatKvtml(const std::vector<CourseLesson>& lessons, const QString& title)
{
    ExportTexts texts;
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral(R"(<!DOCTYPE kvtml PUBLIC "kvtml2.dtd" "http://edu.kde.org/kvtml/kvtml2.dtd">)"));
    xml.writeStartElement(QStringLiteral("kvtml"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));

    xml.writeStartElement(QStringLiteral("information"));
    xml.writeTextElement(QStringLiteral("generator"), QStringLiteral("Lexidril"));
    xml.writeTextElement(QStringLiteral("title"), title);
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("identifiers"));
    const auto identifier = [&xml](const QString& id, const QString& name, const QString& locale) {
        xml.writeStartElement(QStringLiteral("identifier"));
        xml.writeAttribute(QStringLiteral("id"), id);
        xml.writeTextElement(QStringLiteral("name"), name);
        xml.writeTextElement(QStringLiteral("locale"), locale);
        xml.writeEndElement();
    };
    identifier(QStringLiteral("0"), QStringLiteral("English"), QStringLiteral("en"));
    identifier(QStringLiteral("1"), QStringLiteral("Czech"), QStringLiteral("cs"));
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("entries"));
    std::size_t id = 0;
    for (const CourseLesson& lesson : lessons) {
        for (std::size_t i = 0; i < lesson.items.size(); ++i) {
            xml.writeStartElement(QStringLiteral("entry"));
            xml.writeAttribute(QStringLiteral("id"), QString::number(id++));
            for (int side = 0; side < 2; ++side) {
                xml.writeStartElement(QStringLiteral("translation"));
                xml.writeAttribute(QStringLiteral("id"), QString::number(side));
                xml.writeTextElement(QStringLiteral("text"),
                    texts.Text(side == 0 ? lesson.items.English(i) : lesson.items.Czech(i)));
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
    }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("lessons"));
    id = 0;
    for (const CourseLesson& lesson : lessons) {
        xml.writeStartElement(QStringLiteral("container"));
        xml.writeTextElement(QStringLiteral("name"),
            (lesson.kind == storage::LessonKind::Words ? QStringLiteral("Lekce %1") : QStringLiteral("Fráze %1"))
                .arg(lesson.number));
        xml.writeTextElement(QStringLiteral("inpractice"), QStringLiteral("true"));
        for (std::size_t i = 0; i < lesson.items.size(); ++i) {
            xml.writeEmptyElement(QStringLiteral("entry"));
            xml.writeAttribute(QStringLiteral("id"), QString::number(id++));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();

    xml.writeEndElement();
    xml.writeEndDocument();
    return out.toStdString();
}

} // namespace

QString ExportSuffix(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Kvtml:
        return QStringLiteral(".kvtml");
    case ExportFormat::Csv:
        return QStringLiteral(".csv");
    case ExportFormat::AnkiText:
        break;
    }
    return QStringLiteral(".txt");
}

void KeepCompleteItems(std::vector<CourseLesson>& lessons)
{
    for (CourseLesson& lesson : lessons) {
        lesson.items.Retain(
            [&lesson](std::size_t i) { return !lesson.items.English(i).empty() && !lesson.items.Czech(i).empty(); });
    }
}

QString LessonNames(const std::vector<CourseLesson>& lessons)
{
    QString words;
    QString phrases;
    for (const CourseLesson& lesson : lessons) {
        QString& names = lesson.kind == storage::LessonKind::Words ? words : phrases;
        if (!names.isEmpty())
            names += QStringLiteral(", ");
        names += text::FromPath(lesson.name);
    }
    if (!words.isEmpty())
        words.prepend(QStringLiteral("slovíčka "));
    if (!phrases.isEmpty())
        phrases.prepend(QStringLiteral("fráze "));
    return words.isEmpty() || phrases.isEmpty() ? words + phrases : words + QStringLiteral("; ") + phrases;
}

std::string FormatExport(const std::vector<CourseLesson>& lessons, ExportFormat format, const QString& title)
{
    switch (format) {
    case ExportFormat::Kvtml:
        return FormatKvtml(lessons, title);
    case ExportFormat::Csv:
        return FormatCsv(lessons);
    case ExportFormat::AnkiText:
        break;
    }
    return FormatAnki(lessons);
}

bool WriteExportFile(const std::string& path, const std::string& bytes, bool replace)
{
    if (replace) {
        storage::WriteWholeFile(path, bytes);
        return true;
    }
    return storage::CreateWholeFile(path, bytes);
}

} // namespace exchange
