// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/CourseExport.h"

#include "storage/CourseFolders.h"
#include "storage/PathLookup.h"
#include "storage/Windows1250.h"
#include "storage/WholeFile.h"
#include "text/Encoding.h"

namespace exchange {

namespace {

// Appends text to out in UTF-8, with the bytes special(c) picks written by
// escape(out, c) instead. A lesson text is Windows-1250 (ansi), any other
// text UTF-8 already. Runs of ASCII are copied whole.
template <class Special, class Escape>
void PutEscaped(std::string& out, std::string_view text, bool ansi, Special special, Escape escape)
{
    // from marks the start of the run not yet copied. Each special or high byte flushes the run
    // before it and then writes its replacement. For "a<b" with XML escapes, i=1 flushes "a" and
    // writes "&lt;", and the last append copies "b".
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only a Windows-1250 text has its high bytes converted. A UTF-8 text keeps them, since
        // they already form its multi-byte letters.
        const bool high = ansi && static_cast<unsigned char>(c) >= 0x80;
        if (!high && !special(c))
            continue;
        out.append(text.data() + from, i - from);
        if (high)
            storage::AppendUtf8(out, text.substr(i, 1));
        else
            escape(out, c);
        from = i + 1;
    }
    out.append(text.data() + from, text.size() - from);
}

// A text of an XML element, escaped as QXmlStreamWriter escapes it: "<",
// ">", "&" and '"' as entities; the control characters XML cannot hold are
// left out.
void PutXmlText(std::string& out, std::string_view text, bool ansi = true)
{
    PutEscaped(
        out, text, ansi,
        [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            // Tab, LF and CR pass through. Other bytes below 0x20 count as special, but the
            // default branch writes nothing for them, so they are dropped.
            return c == '<' || c == '>' || c == '&' || c == '"' || (byte < 0x20 && c != '\t' && c != '\n' && c != '\r');
        },
        [](std::string& to, char c) {
            switch (c) {
            case '<':
                to += "&lt;";
                break;
            case '>':
                to += "&gt;";
                break;
            case '&':
                to += "&amp;";
                break;
            case '"':
                to += "&quot;";
                break;
            default:
                break;
            }
        });
}

// A field in quotes when it holds the separator, a quote or a line end, or
// (in Anki's text, hashLeads) starts with "#", which would read as a header
// line at the top.
void PutField(std::string& out, std::string_view ansi, char separator, bool hashLeads = false)
{
    // The array holds no terminator, so sizeof stops is 4 and the view covers exactly these four
    // bytes.
    const char stops[] = {separator, '"', '\r', '\n'};
    const bool quoted = ansi.find_first_of(std::string_view(stops, sizeof stops)) != std::string_view::npos
        || (hashLeads && !ansi.empty() && ansi.front() == '#');
    if (!quoted) {
        PutEscaped(
            out, ansi, true, [](char) { return false; }, [](std::string&, char) {});
        return;
    }
    out += '"';
    PutEscaped(
        out, ansi, true, [](char c) { return c == '"'; }, [](std::string& to, char) { to += "\"\""; });
    out += '"';
}

// Room for the whole file at once: the texts, twice for letters that take
// two bytes in UTF-8 and for escapes, and the markup of each item.
std::string Reserved(const std::vector<CourseLesson>& lessons, std::size_t perItem)
{
    // One lesson with 1000 text bytes and 10 items at perItem 8 reserves 1024 + 2000 + 80 + 128 =
    // 3232 bytes. Only capacity is set, so a longer output still grows.
    std::size_t size = 1024;
    for (const CourseLesson& lesson : lessons)
        size += 2 * lesson.items.TextBytes() + perItem * lesson.items.size() + 128;
    std::string out;
    out.reserve(size);
    return out;
}

std::string FormatCsv(const std::vector<CourseLesson>& lessons)
{
    std::string out = Reserved(lessons, 8);
    // A UTF-8 byte-order mark, then the header record.
    out += "\xEF\xBB\xBF"
           "English,Czech\r\n";
    for (const CourseLesson& lesson : lessons) {
        for (std::size_t i = 0; i < lesson.items.size(); ++i) {
            // One record per item, in lesson order, with a comma after the English field only.
            PutField(out, lesson.items.English(i), ',');
            out += ',';
            PutField(out, lesson.items.Czech(i), ',');
            out += "\r\n";
        }
    }
    return out;
}

std::string FormatAnki(const std::vector<CourseLesson>& lessons)
{
    std::string out = Reserved(lessons, 24);
    // The header lines Anki reads before the notes, declaring tab as separator and the third
    // column as tags.
    out += "#separator:tab\n#html:false\n#columns:English\tCzech\n#tags column:3\n";
    for (const CourseLesson& lesson : lessons) {
        // Built once per lesson: words lesson 3 gives "lekce-3", phrase lesson 2 gives "fraze-2".
        const std::string tag = (lesson.kind == storage::LessonKind::Words ? "lekce-" : "fraze-")
            + std::to_string(lesson.number);
        for (std::size_t i = 0; i < lesson.items.size(); ++i) {
            // Only the English field can start a line, so only it is quoted for a leading "#".
            PutField(out, lesson.items.English(i), '\t', true);
            out += '\t';
            PutField(out, lesson.items.Czech(i), '\t');
            out += '\t';
            out += tag;
            out += '\n';
        }
    }
    return out;
}

// The layout QXmlStreamWriter gives with auto-formatting and an indent of one
// space, so that a file exported before reads the same.
std::string FormatKvtml(const std::vector<CourseLesson>& lessons, const QString& title)
{
    std::string out = Reserved(lessons, 200);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE kvtml PUBLIC \"kvtml2.dtd\" \"http://edu.kde.org/kvtml/kvtml2.dtd\">\n"
           "<kvtml version=\"2.0\">\n"
           " <information>\n"
           "  <generator>Lexidril</generator>\n"
           "  <title>";
    // toStdString gives UTF-8, so ansi is false and the title's high bytes stay as they are.
    PutXmlText(out, title.toStdString(), false);
    out += "</title>\n"
           " </information>\n"
           " <identifiers>\n"
           "  <identifier id=\"0\">\n"
           "   <name>English</name>\n"
           "   <locale>en</locale>\n"
           "  </identifier>\n"
           "  <identifier id=\"1\">\n"
           "   <name>Czech</name>\n"
           "   <locale>cs</locale>\n"
           "  </identifier>\n"
           " </identifiers>\n";
    // Entry ids run from 0 across all lessons. The lessons section resets id and walks the same
    // items in the same order, so each container lists exactly the ids its items got here.
    std::size_t id = 0;
    bool any = false;
    for (const CourseLesson& lesson : lessons) {
        for (std::size_t i = 0; i < lesson.items.size(); ++i) {
            // The opening tag is written at the first item, so a course with no items gets the
            // empty element "<entries/>" instead.
            if (!any)
                out += " <entries>\n";
            any = true;
            out += "  <entry id=\"";
            out += std::to_string(id++);
            out += "\">\n   <translation id=\"0\">\n    <text>";
            PutXmlText(out, lesson.items.English(i));
            out += "</text>\n   </translation>\n   <translation id=\"1\">\n    <text>";
            PutXmlText(out, lesson.items.Czech(i));
            out += "</text>\n   </translation>\n  </entry>\n";
        }
    }
    out += any ? " </entries>\n" : " <entries/>\n";

    // With no lessons the empty element is written, and no closing tag is added below.
    out += lessons.empty() ? " <lessons/>\n" : " <lessons>\n";
    id = 0;
    for (const CourseLesson& lesson : lessons) {
        out += lesson.kind == storage::LessonKind::Words ? "  <container>\n   <name>Lekce "
                                                         : "  <container>\n   <name>Fr\xC3\xA1ze ";
        out += std::to_string(lesson.number);
        out += "</name>\n   <inpractice>true</inpractice>\n";
        for (std::size_t i = 0; i < lesson.items.size(); ++i) {
            out += "   <entry id=\"";
            out += std::to_string(id++);
            out += "\"/>\n";
        }
        out += "  </container>\n";
    }
    if (!lessons.empty())
        out += " </lessons>\n";
    out += "</kvtml>\n";
    return out;
}

} // namespace

QString ExportSuffix(ExportFormat format)
{
    // AnkiText breaks out to the ".txt" return after the switch, as does any other value.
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
        // Retain keeps item i when the predicate holds: both the English and the Czech text must
        // be non-empty.
        lesson.items.Retain(
            [&lesson](std::size_t i) { return !lesson.items.English(i).empty() && !lesson.items.Czech(i).empty(); });
    }
}

QString LessonNames(const std::vector<CourseLesson>& lessons)
{
    QString words;
    QString phrases;
    for (const CourseLesson& lesson : lessons) {
        // Names go to the list of their kind, comma-joined, so each list keeps the order of
        // lessons.
        QString& names = lesson.kind == storage::LessonKind::Words ? words : phrases;
        if (!names.isEmpty())
            names += QStringLiteral(", ");
        names += text::FromPath(lesson.name);
    }
    if (!words.isEmpty())
        words.prepend(QStringLiteral("slovíčka "));
    if (!phrases.isEmpty())
        phrases.prepend(QStringLiteral("fráze "));
    // The semicolon appears only when both kinds are present. Phrases alone give just "fráze 2".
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
    // AnkiText and any other value end here.
    return FormatAnki(lessons);
}

bool WriteExportFile(const std::string& path, const std::string& bytes, bool replace)
{
    if (replace) {
        // Failures raise rather than return, so reaching the next line means the file was written.
        storage::WriteWholeFile(path, bytes);
        return true;
    }
    // false means the name existed and nothing was written.
    return storage::CreateWholeFile(path, bytes);
}

} // namespace exchange
