// SPDX-License-Identifier: GPL-3.0-or-later
// Courses in and out: the readers of KVTML, CSV/TSV and Anki's text, what
// they leave out and why, the lessons an import makes, and round trips
// through every export format.
#include "exchange/CourseExport.h"
#include "exchange/ImportFile.h"
#include "exchange/KvtmlReader.h"
#include "exchange/TableReader.h"
#include "storage/CourseFolders.h"
#include "storage/FileIo.h"
#include "storage/LessonFiles.h"
#include "storage/LessonList.h"
#include "support/LessonItems.h"
#include "support/TempDir.h"
#include "text/Encoding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamWriter>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using exchange::ExportFormat;
using exchange::ImportChoice;
using exchange::ImportedItems;
using storage::Item;
using storage::LessonKind;
using testsupport::TempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Every expectation below is a UTF-8 literal, so texts that the code under test returns as QString
// are compared after this conversion; toStdString gives UTF-8.
std::string Utf8(const QString& text)
{
    return text.toStdString();
}

// A literal's bytes, NULs included.
template <std::size_t N> std::string Bytes(const char (&literal)[N])
{
    // N counts the literal's closing NUL, so N - 1 drops only that one; building from a plain char
    // pointer would stop at the first embedded NUL, and the UTF-16 cases are full of them.
    return std::string(literal, N - 1);
}

std::string Ansi(const char* utf8)
{
    // Gives the bytes a lesson stores, in the lesson encoding that the reasons below name as
    // Windows-1250, so lesson-encoded cases can be written as readable UTF-8 source text.
    return text::ToAnsi(QString::fromUtf8(utf8));
}

// Takes the reader's own guesses for a header row and for swapped sides, so a test sees what a
// user who accepts the defaults would get; lessons are cut at 50 items unless the test asks
// otherwise.
ImportChoice Suggested(const ImportedItems& items, int lessonSize = 50)
{
    ImportChoice choice;
    choice.header = items.SuggestHeader();
    choice.swap = items.SuggestSwap();
    choice.lessonSize = lessonSize;
    return choice;
}

// Every lesson as UTF-8 pairs, English first.
std::vector<Pairs> Lessons(const ImportedItems& items, const ImportChoice& choice)
{
    // Each span is one lesson as the choice cuts it, by lessonSize or by the lessons the file
    // names. Its rows hold lesson-encoding bytes, and Held(i, true) is read as the English side,
    // so both sides are decoded back to UTF-8 to compare with the literals.
    std::vector<Pairs> lessons;
    for (const exchange::LessonSpan& span : items.Lessons(choice)) {
        const ImportedItems::Rows rows = items.LessonRows(span, choice);
        Pairs pairs;
        for (std::size_t i = 0; i < rows.size(); ++i)
            pairs.emplace_back(Utf8(text::FromAnsi(std::string(*rows.Held(i, true)))),
                Utf8(text::FromAnsi(std::string(*rows.Held(i, false)))));
        lessons.push_back(std::move(pairs));
    }
    return lessons;
}

// Lesson boundaries are lost here; tests that care about them call Lessons instead.
Pairs AllItems(const ImportedItems& items, const ImportChoice& choice)
{
    Pairs all;
    for (const Pairs& lesson : Lessons(items, choice))
        all.insert(all.end(), lesson.begin(), lesson.end());
    return all;
}

// A record number is the line on which the record starts, counting header lines and blank lines,
// so the table cases give 3 to a quoted record that follows one item and one blank line.
std::vector<std::size_t> LeftOutRecords(const ImportedItems& items, const ImportChoice& choice)
{
    std::vector<std::size_t> records;
    for (const exchange::LeftOutItem& item : items.LeftOut(choice))
        records.push_back(item.record);
    return records;
}

// --- Text tables -----------------------------------------------------------

struct TableCase {
    const char* name;
    std::string bytes;
    Pairs items;
    std::vector<std::size_t> leftOut; // their records
};

class TableReading : public ::testing::TestWithParam<TableCase> {};

// Both the itemised list and the bare count are checked, because the count must agree with the
// list for the same choice.
TEST_P(TableReading, GivesItemsAndLeavesOutWhatALessonCannotHold)
{
    const TableCase& c = GetParam();
    const ImportedItems items = exchange::ReadTable(c.bytes);
    const ImportChoice choice = Suggested(items);
    EXPECT_EQ(AllItems(items, choice), c.items);
    EXPECT_EQ(LeftOutRecords(items, choice), c.leftOut);
    EXPECT_EQ(items.LeftOutCount(choice), c.leftOut.size());
}

// Doubled quotes inside a quoted field give one quote, and a leading '=' stays text. The encoding
// is found from the bytes, with or without a byte order mark. An unclosed quote is an ordinary
// character, so the next line is still its own record. A first row naming the languages is taken
// as a header, and Czech named first also suggests the swap. In the last case, records 2 to 7 fail
// in turn: an empty side, a semicolon, a control character, a character the lesson encoding lacks,
// one outside the BMP, and a single field.
INSTANTIATE_TEST_SUITE_P(Tables, TableReading,
    ::testing::Values(TableCase{"CommaQuotesAndEscapes",
                          "dog,pes\r\n\"say \"\"hi\"\"\",\"řekni \"\"ahoj\"\"\"\r\n\"a, b\",\"c, d\"\r\n=1+1,=2\r\n", //
                          {{"dog", "pes"}, {"say \"hi\"", "řekni \"ahoj\""}, {"a, b", "c, d"}, {"=1+1", "=2"}}, {}},
        TableCase{"SemicolonInWindows1250", Ansi("kůň;horse\r\nžlutý;yellow\r\n"),
            {{"kůň", "horse"}, {"žlutý", "yellow"}}, {}},
        TableCase{"Utf8WithMarkAndTabs",
            "\xEF\xBB\xBF"
            "cat\tkočka\nowl\tsova\n",
            {{"cat", "kočka"}, {"owl", "sova"}}, {}},
        TableCase{"Utf16LittleEndianWithMark",
            Bytes("\xFF\xFE"
                  "a\0\t\0\x61\x01\n\0b\0\t\0\x0d\x01\n\0"),
            {{"a", "š"}, {"b", "č"}}, {}},
        TableCase{"Utf16BigEndianWithMark", Bytes("\xFE\xFF\0a\0,\x01\x7e\0\n"), {{"a", "ž"}}, {}},
        // A comma inside quotes and a TAB inside quotes split no field: the
        // comma wins, and the TAB is a control character a lesson cannot hold.
        TableCase{"TabInsideQuotes", "one,jedna\n\"t\two\",dva\nthree,tři\n", {{"one", "jedna"}, {"three", "tři"}},
            {2}},
        // A field over two lines is left out, and the records after it keep
        // the numbers of their lines.
        TableCase{"LineEndInsideQuotesAndBlankLines", "a,b\n\n\"x\ny\",z\r\rc,d\r\n", {{"a", "b"}, {"c", "d"}}, {3}},
        TableCase{"UnclosedQuoteIsACharacter", "a,\"b\nc,d\n", {{"a", "\"b"}, {"c", "d"}}, {}},
        TableCase{"ClosedAfterUnclosed", "a,\"b\n\"\",\"\"\"\"\n", {{"a", "\"b"}}, {2}},
        TableCase{"HeaderRowIsSuggested", "English,Czech\nrun,běžet\n", {{"run", "běžet"}}, {}},
        TableCase{"CzechFirstHeaderSuggestsTheSwap", "Česky;Anglicky\nběžet;run\n", {{"run", "běžet"}}, {}},
        TableCase{"EmptySideSemicolonControlAndNonAnsi",
            "ok,dobře\n,prázdné\nsemi;colon,x\nbell\x07,x\ncafé,ŝ\nsmile,\xF0\x9F\x98\x80\none\n", {{"ok", "dobře"}},
            {2, 3, 4, 5, 6, 7}}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

TEST(TableReading, NamesSideAndCharacterOfWhatIsLeftOut)
{
    // Record 3 has faults on both sides: an empty English text and a semicolon in the Czech one.
    // Its reason below holds both.
    const ImportedItems items = exchange::ReadTable("ok,x\nsmile,\xF0\x9F\x98\x80\n,x;y\n");
    ImportChoice choice;
    std::vector<exchange::LeftOutItem> leftOut = items.LeftOut(choice);
    ASSERT_EQ(leftOut.size(), 2u);
    // The reason names the side by the language it is stored as, and for a character it gives the
    // character and its code point.
    EXPECT_EQ(Utf8(leftOut[0].reason),
        "Český text: Znak „😀“ (U+1F600) nelze v lekci uložit, kódování lekcí Windows-1250 ho nezná.");
    EXPECT_THAT(Utf8(leftOut[1].reason), HasSubstr("Anglický text: Prázdný text."));
    EXPECT_THAT(Utf8(leftOut[1].reason), HasSubstr("Český text: Znak „;“"));

    // Swapped, the sides change their names.
    choice.swap = true;
    // Left-out items are judged under the choice given, so the list is asked for again; swapped,
    // the emoji column is the English side and fills the english field.
    leftOut = items.LeftOut(choice);
    EXPECT_EQ(Utf8(leftOut[0].english), "😀");
    EXPECT_THAT(Utf8(leftOut[0].reason), HasSubstr("Anglický text: Znak „😀“"));
}

// The second header line would itself be left out for its semicolon. With header set it is dropped
// before any judging, so it is neither an item nor counted as left out; neither first line is
// suggested as a header.
TEST(TableReading, HeaderChoiceDropsTheFirstRecordWhetherKeptOrLeftOut)
{
    for (const std::string& header : {std::string("From,To\n"), std::string("From;x,To\n")}) {
        const ImportedItems items = exchange::ReadTable(header + "a,b\nc,d\n");
        EXPECT_FALSE(items.SuggestHeader());
        ImportChoice choice;
        choice.header = true;
        EXPECT_EQ(AllItems(items, choice), (Pairs{{"a", "b"}, {"c", "d"}})) << header;
        EXPECT_EQ(items.LeftOutCount(choice), 0u) << header;
        EXPECT_EQ(items.ItemCount(choice), 2u);
    }
}

TEST(TableReading, LessonSizeCutsTablesAndPreviewShowsTheFirstItemsAsStored)
{
    std::string bytes;
    for (int i = 1; i <= 7; ++i)
        bytes += "en" + std::to_string(i) + ",cs" + std::to_string(i) + "\n";
    const ImportedItems items = exchange::ReadTable(bytes);
    ImportChoice choice;
    // Seven rows cut at three give lessons of 3, 3 and 1, and the last lesson takes the remainder.
    choice.lessonSize = 3;
    std::vector<std::size_t> sizes;
    for (const Pairs& lesson : Lessons(items, choice))
        sizes.push_back(lesson.size());
    EXPECT_THAT(sizes, ElementsAre(3u, 3u, 1u));

    // Swapped, the second column becomes the English side, so the preview's first text for row 2
    // is cs2; only the 2 rows asked for come back.
    choice.swap = true;
    const auto preview = items.Preview(choice, 2);
    ASSERT_EQ(preview.size(), 2u);
    EXPECT_EQ(Utf8(preview[1].first), "cs2");
    EXPECT_EQ(Utf8(preview[1].second), "en2");
}

// The first case is a tie: comma and semicolon each split both records into two fields, and
// semicolon is expected. In the second, the semicolon splits only the first record, so comma wins.
// A separator inside quotes counts for nothing, and a lone word with no separator gives comma.
TEST(TableReading, SeparatorIsTheOneThatSplitsTheFirstRecordsAlike)
{
    struct Case {
        const char* bytes;
        char separator;
    };
    for (const Case& c : {Case{"a,b;c\nd,e;f\n", ';'}, Case{"a;b,c\nd,e\n", ','}, Case{"a\tb,c;d\ne\tf\n", '\t'},
             Case{"\"a;b\",c\n\"d;e\",f\n", ','}, Case{"word\n", ','}})
        EXPECT_EQ(exchange::DetectSeparator(c.bytes), c.separator) << c.bytes;
}

TEST(AnkiText, HeaderLinesAreHonoured)
{
    // Anki's own export: a GUID and a tags column around the fields, HTML.
    const std::string bytes = "#separator:Semicolon\n#html:true\n#guid column:1\n#tags column:4\n"
                              "g1;\"<b>dog</b>&nbsp;&amp; cat\";\"pes<br>a&#160;kočka\";animals\n"
                              "g2;\"a;b\";x;animals\n"
                              "g3;\"&lt;tag&gt; &#x17E;\";\"&quot;tag&quot;\";\n";
    // The GUID and tags columns are dropped. Tags are stripped and entities decoded: <br> and
    // &nbsp; or &#160; each give a space, and &#x17E; gives ž.
    const ImportedItems items = exchange::ReadTable(bytes);
    const ImportChoice choice = Suggested(items);
    EXPECT_EQ(AllItems(items, choice), (Pairs{{"dog & cat", "pes a kočka"}, {"<tag> ž", "\"tag\""}}));
    // Records count every header line, so with four of them the g2 record, whose first field holds
    // a semicolon, is record 6.
    EXPECT_EQ(LeftOutRecords(items, choice), (std::vector<std::size_t>{6}));
    // The tag "animals" names no lesson, so lessons are still cut by size.
    EXPECT_TRUE(items.SizedLessons());

    // A "<" with no ">" after it and a "&" with no ";" close by are
    // characters of the text.
    const ImportedItems loose = exchange::ReadTable("#separator:tab\n#html:true\na < b & c\t&lt;x&gt; < y &z\n");
    EXPECT_EQ(AllItems(loose, ImportChoice{}), (Pairs{{"a < b & c", "<x> < y &z"}}));

    // Without #html:true the same text is kept as it stands.
    const ImportedItems plain = exchange::ReadTable("#separator:tab\n<b>x</b>\t&nbsp\n");
    EXPECT_EQ(AllItems(plain, ImportChoice{}), (Pairs{{"<b>x</b>", "&nbsp"}}));
}

TEST(AnkiText, ColumnsNamingCzechFirstSuggestTheSwapAndLessonTagsMakeLessons)
{
    const std::string bytes = "#separator:tab\n#html:false\n#columns:Czech\tEnglish\n#tags column:3\n"
                              "pes\tdog\tlekce-1\nkočka\tcat\tlekce-1 zvířata\n"
                              "sova\towl\tlekce-2\nmyš\tmouse\tlekce-1\n";
    const ImportedItems items = exchange::ReadTable(bytes);
    // #columns names Czech first, so the swap is suggested even without a header row.
    EXPECT_TRUE(items.SuggestSwap());
    EXPECT_FALSE(items.SuggestHeader());
    EXPECT_FALSE(items.SizedLessons());
    // lessonSize 1 is asked for, yet the first lesson holds two items, because the lesson tags
    // decide the lessons. A new lesson starts when the tag changes, so mouse, tagged lekce-1 again
    // after the lekce-2 record, becomes a third lesson. The extra tag on the kočka record does not
    // split it off.
    const ImportChoice choice = Suggested(items, 1);
    EXPECT_THAT(Lessons(items, choice),
        ElementsAre(Pairs{{"dog", "pes"}, {"cat", "kočka"}}, Pairs{{"owl", "sova"}}, Pairs{{"mouse", "myš"}}));
    // Records count the header lines: "sova" stands on line 7.
    EXPECT_EQ(items.LeftOutCount(choice), 0u);
}

// --- Encodings ---------------------------------------------------------------

std::string Latin2(const char* utf8)
{
    // Encodes UTF-8 source text as ISO-8859-2 through Qt's encoder, for the case that the reader
    // must tell apart from Windows-1250.
    const QByteArray bytes = QStringEncoder("ISO-8859-2").encode(QString::fromUtf8(utf8));
    return bytes.toStdString();
}

std::string Utf16Le(const char* utf8, bool mark)
{
    const QString text = QString::fromUtf8(utf8);
    // A mark means the two bytes FF FE before the text; without one the reader has nothing in the
    // bytes to show UTF-16, so that case forces the encoding.
    std::string bytes = mark ? std::string("\xFF\xFE") : std::string();
    // Each UTF-16 code unit is written low byte first; a character outside the BMP would come as
    // two surrogate units, each written the same way.
    for (const QChar c : text) {
        bytes += static_cast<char>(c.unicode() & 0xFF);
        bytes += static_cast<char>(c.unicode() >> 8);
    }
    return bytes;
}

// 1,001 rows of UTF-8 whose last one holds a Latin-1 "é".
std::string Utf8WithOneBadByte()
{
    std::string bytes;
    for (int i = 1; i <= 1000; ++i)
        bytes += "house " + std::to_string(i) + ",dům " + std::to_string(i) + "\n";
    // \xE9 followed by a comma is no valid UTF-8 sequence, so only this last row fails to decode
    // while every row before it is plain UTF-8.
    return bytes + "caf\xE9,kavárna\n";
}

// An empty forced value lets the reader decide. used is what Encoding() must report either way.
// first is compared only as a prefix of all the items, and items is their total.
struct EncodingCase {
    const char* name;
    std::string bytes;
    std::optional<exchange::FileEncoding> forced;
    exchange::FileEncoding used;
    Pairs first; // the first items
    std::size_t items;
    std::vector<std::size_t> leftOut;
};

class EncodingReading : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingReading, DecidesFromTheWholeFileOrAsChosen)
{
    const EncodingCase& c = GetParam();
    // With no forced encoding, the whole file is weighed: in the first case, 1,000 good UTF-8 rows
    // outweigh the one bad byte, and only record 1001 is left out.
    const ImportedItems items = exchange::ReadTable(c.bytes, false, c.forced);
    EXPECT_EQ(items.Encoding(), c.used);
    const Pairs all = AllItems(items, ImportChoice{});
    EXPECT_EQ(all.size(), c.items);
    // The prefix is cut to the shorter length, so a case may list only its first few items while
    // items checks the total.
    EXPECT_EQ(Pairs(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), c.first.size()))),
        c.first);
    EXPECT_EQ(LeftOutRecords(items, ImportChoice{}), c.leftOut);
}

using exchange::FileEncoding;
// A forced encoding is used even when it gives wrong text. UTF-8 bytes read as Windows-1250 become
// other characters and still make an item. Windows-1250 bytes read as ISO-8859-2 or as UTF-8 leave
// their record out, while an ASCII-only line reads the same either way.
INSTANTIATE_TEST_SUITE_P(Encodings, EncodingReading,
    ::testing::Values(EncodingCase{"Utf8WithOneBadByte", Utf8WithOneBadByte(), std::nullopt, FileEncoding::Utf8,
                          {{"house 1", "dům 1"}}, 1000, {1001}},
        EncodingCase{"Windows1250", Ansi("kůň,horse\nšťáva,juice\n„žár“,glow\n"), std::nullopt,
            FileEncoding::Windows1250, {{"kůň", "horse"}, {"šťáva", "juice"}, {"„žár“", "glow"}}, 3, {}},
        EncodingCase{"Iso8859_2", Latin2("kůň,horse\nšťáva,juice\nžár,glow\n"), std::nullopt, FileEncoding::Iso8859_2,
            {{"kůň", "horse"}, {"šťáva", "juice"}, {"žár", "glow"}}, 3, {}},
        EncodingCase{"Utf16WithMark", Utf16Le("kůň\thorse\nžár\tglow\n", true), std::nullopt, FileEncoding::Utf16,
            {{"kůň", "horse"}, {"žár", "glow"}}, 2, {}},
        // Chosen by the user: the choice holds, whatever the bytes say.
        EncodingCase{"Utf16WithoutMarkChosen", Utf16Le("kůň\thorse\n", false), FileEncoding::Utf16, FileEncoding::Utf16,
            {{"kůň", "horse"}}, 1, {}},
        EncodingCase{"Windows1250ChosenForUtf8", "dům,house\n", FileEncoding::Windows1250, FileEncoding::Windows1250,
            {{"dĹŻm", "house"}}, 1, {}},
        EncodingCase{"Iso8859_2ChosenForWindows1250", Ansi("šála,scarf\n"), FileEncoding::Iso8859_2,
            FileEncoding::Iso8859_2, {}, 0, {1}},
        EncodingCase{"Utf8ChosenForWindows1250", Ansi("kůň,horse\nowl,sova\n"), FileEncoding::Utf8, FileEncoding::Utf8,
            {{"owl", "sova"}}, 1, {1}}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

TEST(EncodingReading, ABadByteIsNamedAndItsRowShownAsFarAsItDecodes)
{
    const ImportedItems items = exchange::ReadTable(Utf8WithOneBadByte());
    const std::vector<exchange::LeftOutItem> leftOut = items.LeftOut(ImportChoice{});
    ASSERT_EQ(leftOut.size(), 1u);
    // The bad byte shows as U+FFFD (UTF-8 bytes EF BF BD), and the valid text before it is kept;
    // the reason names the byte in hex.
    EXPECT_EQ(Utf8(leftOut[0].english), "caf\xEF\xBF\xBD");
    EXPECT_EQ(Utf8(leftOut[0].czech), "kavárna");
    EXPECT_EQ(Utf8(leftOut[0].reason), "Anglický text: Neplatný znak (bajt 0xE9 tu není znakem UTF-8).");
}

TEST(TableReading, AStrayQuoteMakesOneTextShownCutToItsFirstLine)
{
    // The quote opened before "obrazovka" closes only at the last line: one
    // text of all the lines between.
    std::string bytes = "5\" screen,\"obrazovka\n";
    for (int i = 0; i < 20000; ++i)
        bytes += "word " + std::to_string(i) + ",slovo\n";
    bytes += "end,\"konec\"\nlast,poslední\n";
    // With some 20,000 lines inside one quoted text, only the record after the closing line is an
    // item. The one left out is shown cut at its first line end with an ellipsis, and its reason
    // names the line end as the character that a lesson cannot hold.
    const ImportedItems items = exchange::ReadTable(bytes);
    EXPECT_EQ(AllItems(items, ImportChoice{}), (Pairs{{"last", "poslední"}}));
    const std::vector<exchange::LeftOutItem> leftOut = items.LeftOut(ImportChoice{});
    ASSERT_EQ(leftOut.size(), 1u);
    EXPECT_EQ(Utf8(leftOut[0].english), "5\" screen");
    EXPECT_EQ(Utf8(leftOut[0].czech), "obrazovka…");
    EXPECT_THAT(Utf8(leftOut[0].reason), HasSubstr("U+000A (konec řádku)"));

    // A long text on one line: at most 200 characters shown, in the preview
    // as in the list.
    const std::string longText(5000, 'x');
    // The second record fails on its semicolon, so its English side turns up in the left-out list,
    // cut the same way as in the preview.
    const ImportedItems longItems = exchange::ReadTable(longText + ",dlouhé\n" + longText + ";,x\n");
    const auto preview = longItems.Preview(ImportChoice{}, 1);
    ASSERT_EQ(preview.size(), 1u);
    EXPECT_EQ(preview[0].first, QString(199, u'x') + u'…');
    EXPECT_EQ(longItems.LeftOut(ImportChoice{}).at(0).english, QString(199, u'x') + u'…');
    // ShownText keeps a text of exactly 200 characters and cuts one of 201 to 199 characters plus
    // an ellipsis, so the 200-character limit includes the ellipsis.
    EXPECT_EQ(exchange::ShownText(u"krátký"), QStringLiteral("krátký"));
    EXPECT_EQ(exchange::ShownText(QString(200, u'x')), QString(200, u'x'));
    EXPECT_EQ(exchange::ShownText(QString(201, u'x')), QString(199, u'x') + u'…');
}

// --- KVTML -----------------------------------------------------------------

std::string TestData(const std::string& name)
{
    // The test data folder comes from a macro set at build time.
    return testsupport::ReadFile(std::string(LEXIDRIL_EXCHANGE_TEST_DATA) + "/" + name);
}

TEST(Kvtml, KWordQuizDocumentGivesItsLessonsInOrder)
{
    const ImportedItems items = exchange::ReadKvtml(TestData("kwordquiz.kvtml"));
    // lessonSize 1 is asked for, yet lessons of two items come back, because the document's
    // containers decide the lessons and SizedLessons is false.
    const ImportChoice choice = Suggested(items, 1);
    EXPECT_FALSE(items.SizedLessons());
    // Locales say English is the second translation; nested containers
    // follow their parent; the empty container makes no lesson; the entry in
    // no container comes last.
    EXPECT_THAT(Lessons(items, choice),
        ElementsAre(Pairs{{"horse", "kůň"}, {"dog", "pes"}}, Pairs{{"owl", "sova"}},
            Pairs{{"yellow", "žlutý"}, {"light <blue>", "modrý & „světle“"}}, Pairs{{"cat", "kočka"}}));
    // The entry with no English text is left out as record 6, with the empty-English reason; its
    // Czech side is still shown.
    const std::vector<exchange::LeftOutItem> leftOut = items.LeftOut(choice);
    ASSERT_EQ(leftOut.size(), 1u);
    EXPECT_EQ(leftOut[0].record, 6u);
    EXPECT_EQ(Utf8(leftOut[0].czech), "myš");
    EXPECT_EQ(Utf8(leftOut[0].reason), "Anglický text: Prázdný text.");
}

// The identifiers named A and B mark no language, so identifier 0 is taken as English even though
// its translation comes second in the entry; order inside an entry does not decide.
TEST(Kvtml, WithoutLocalesTheFirstTranslationIsEnglish)
{
    const std::string document = R"(<?xml version="1.0"?><kvtml version="2.0"><identifiers>
        <identifier id="0"><name>A</name></identifier><identifier id="1"><name>B</name></identifier></identifiers>
        <entries><entry id="7"><translation id="1"><text>jedna</text></translation>
        <translation id="0"><text>one</text></translation></entry></entries></kvtml>)";
    const ImportedItems items = exchange::ReadKvtml(document);
    EXPECT_EQ(AllItems(items, ImportChoice{}), (Pairs{{"one", "jedna"}}));
}

std::string TwoLanguageDocument(const char* first, const char* second)
{
    // Translation 0 holds the Czech text and translation 1 the English, so a reader that
    // recognises the languages returns dog/pes, and one that falls back to identifier order
    // returns pes/dog.
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?><kvtml version="2.0"><identifiers>)")
        + "<identifier id=\"0\">" + first + "</identifier><identifier id=\"1\">" + second
        + R"(</identifier></identifiers><entries><entry id="0"><translation id="0"><text>pes</text></translation>
        <translation id="1"><text>dog</text></translation></entry></entries></kvtml>)";
}

TEST(Kvtml, LanguagesNamedInTheIdentifiersAreRecognisedAndTheChoiceIsExplained)
{
    struct Case {
        const char* first;
        const char* second;
        bool czechFirst;
        const char* note;
    };
    // Names and locales are both looked at: a Czech name, an English name with a cs_CZ locale,
    // bare locales, and a German identifier that leaves the first of the others to be English. The
    // note says, for each side, which translation was taken and on what grounds, quoting the name
    // and the label from the file.
    for (const Case& c : {
             Case{"<name>Čeština</name><locale>Čeština</locale>", "<name>English</name><locale>English</locale>", true,
                 "Jako angličtina se bere překlad „English“ (soubor ho označuje „English“), jako čeština překlad "
                 "„Čeština“ (soubor ho označuje „Čeština“)."},
             Case{"<name>Czech</name><locale>cs_CZ</locale>", "<name>Angličtina</name>", true,
                 "Jako angličtina se bere překlad „Angličtina“ (soubor ho označuje „Angličtina“), jako čeština "
                 "překlad „Czech“ (soubor ho označuje „cs_CZ“)."},
             Case{"<locale>cs</locale>", "<locale>en-GB</locale>", true,
                 "Jako angličtina se bere překlad „en-GB“ (soubor ho označuje „en-GB“), jako čeština překlad „cs“ "
                 "(soubor ho označuje „cs“)."},
             Case{"<name>German</name><locale>de</locale>", "<name>Čeština</name>", false,
                 "Jako angličtina se bere překlad „German“ (soubor angličtinu neoznačuje, bere se první z ostatních "
                 "překladů), jako čeština překlad „Čeština“ (soubor ho označuje „Čeština“)."},
             Case{"<name>A</name>", "<name>B</name>", false,
                 "Jako angličtina se bere překlad „A“ (soubor angličtinu neoznačuje, bere se první z ostatních "
                 "překladů), jako čeština překlad „B“ (soubor češtinu neoznačuje, bere se další z ostatních "
                 "překladů)."},
         }) {
        const ImportedItems items = exchange::ReadKvtml(TwoLanguageDocument(c.first, c.second));
        const Pairs expected = c.czechFirst ? Pairs{{"dog", "pes"}} : Pairs{{"pes", "dog"}};
        EXPECT_EQ(AllItems(items, ImportChoice{}), expected) << c.first;
        EXPECT_EQ(Utf8(items.LanguageNote()), c.note);
    }
    // A table has no translations to choose between, so its note is empty.
    EXPECT_TRUE(exchange::ReadTable("a,b\n").LanguageNote().isEmpty());
}

TEST(Kvtml, BrokenOrOtherDocumentsAreRefused)
{
    // A truncated document, a version 1.0 document, an HTML page and empty input all throw
    // FormatError instead of giving an empty result.
    for (const char* document :
        {"<kvtml version=\"2.0\"><entries><entry>", "<kvtml version=\"1.0\"/>", "<html><body/></html>", ""}) {
        EXPECT_THROW(exchange::ReadKvtml(document), exchange::FormatError) << document;
    }
}

// The reader's own English goes to standard error; the user reads Czech.
TEST(Kvtml, ADamagedDocumentIsExplainedInCzechWithItsLine)
{
    const struct {
        const char* document;
        const char* message;
    } cases[] = {
        {"<kvtml version=\"2.0\">\n<entries>", "Soubor KVTML je poškozený (řádek 2: soubor předčasně končí)."},
        {"<kvtml version=\"2.0\">\n\n<entries></kvtml>", "Soubor KVTML je poškozený (řádek 3: chybný zápis XML)."},
    };
    // ADD_FAILURE marks a document that read without throwing; the message must be the Czech text
    // alone, giving the line where the XML error was found.
    for (const auto& c : cases) {
        try {
            exchange::ReadKvtml(c.document);
            ADD_FAILURE() << "read: " << c.document;
        } catch (const exchange::FormatError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// --- Writing lessons -------------------------------------------------------

TEST(ImportWriting, NewLessonsTakeTheNextFreeNumbersAndReplaceNothing)
{
    TempDir dir;
    const std::string course = dir / "Kurz";
    storage::CreateCourseFolder(course);
    // Three word lessons counted, the fourth number taken by a file in
    // another letter case: the import starts at 5.
    storage::WriteLessonItems(course + "/1.slo", std::vector<Item>{{"a", "b"}});
    storage::WriteLessonItems(course + "/2.slo", std::vector<Item>{{"a", "b"}});
    storage::WriteLessonItems(course + "/4.SLO", std::vector<Item>{{"keep", "me"}});
    storage::WriteLessonItems(course + "/1.fra", std::vector<Item>{{"a", "b"}});

    const ImportedItems items = exchange::ReadTable("x1,y1\nx2,y2\nx3,y3\n");
    ImportChoice choice;
    choice.lessonSize = 2;
    exchange::ImportResult result;
    // Three items at lessonSize 2 make two lessons, numbered 5 and 6 after the taken 4.
    exchange::WriteImportedLessons(course, LessonKind::Words, items, choice, result);
    EXPECT_EQ(result.items, 3u);
    EXPECT_EQ(result.lessons, 2);
    EXPECT_EQ(result.first, 5);
    EXPECT_EQ(result.last, 6);
    // The lesson stored under the other letter case is left exactly as it was.
    EXPECT_EQ(testsupport::ReadLessonItems(course + "/4.SLO"), (std::vector<Item>{{"keep", "me"}}));
    EXPECT_EQ(testsupport::ReadLessonItems(course + "/5.slo"), (std::vector<Item>{{"x1", "y1"}, {"x2", "y2"}}));
    EXPECT_EQ(testsupport::ReadLessonItems(course + "/6.slo"), (std::vector<Item>{{"x3", "y3"}}));

    // Phrases count on their own; a missing course folder is made.
    choice.swap = true;
    // Only 1.fra is a phrase lesson, so phrases start at 2; swapped, the second column is English,
    // which gives y3/x3.
    exchange::WriteImportedLessons(course, LessonKind::Phrases, items, choice, result);
    EXPECT_EQ(result.first, 2);
    EXPECT_EQ(testsupport::ReadLessonItems(course + "/3.fra"), (std::vector<Item>{{"y3", "x3"}}));
    exchange::WriteImportedLessons(dir / "Nový", LessonKind::Words, items, choice, result);
    // The same three items at lessonSize 2 give two word lessons in the new folder.
    EXPECT_EQ(storage::CountLessons(dir / "Nový").words, 2);
}

// Another copy of the program writes the number the import was about to
// give its second lesson: that lesson takes the next one, and theirs stays.
std::string takenMeanwhile;
// The path is written only once: std::exchange empties it, so the hook acts at the first temporary
// write (the one for lesson 1) and does nothing later.
void TakeTheNextNumber(storage::fileio::SaveStep step)
{
    // Writes in the lesson file form, fields split by a semicolon and the line ended by CRLF, so
    // that ReadLessonItems reads it back as an item below.
    if (step == storage::fileio::SaveStep::TemporaryWritten && !takenMeanwhile.empty())
        testsupport::WriteFile(std::exchange(takenMeanwhile, std::string()), "theirs;jejich\r\n");
}

TEST(ImportWriting, ANumberTakenDuringTheImportIsPassedOver)
{
    TempDir dir;
    const std::string course = dir / "Kurz";
    storage::CreateCourseFolder(course);
    const ImportedItems items = exchange::ReadTable("x1,y1\nx2,y2\nx3,y3\n");
    ImportChoice choice;
    choice.lessonSize = 1;
    exchange::ImportResult result;
    takenMeanwhile = course + "/2.slo";
    storage::fileio::SetSaveStepHook(&TakeTheNextNumber);
    exchange::WriteImportedLessons(course, LessonKind::Words, items, choice, result);
    // The hook is global, so it is cleared right after the import; otherwise later saves in the
    // same test program would run it.
    storage::fileio::SetSaveStepHook(nullptr);
    EXPECT_EQ(result.lessons, 3);
    EXPECT_EQ(result.first, 1);
    // Three lessons span numbers 1 to 4: last is the highest number written, not first plus
    // lessons minus one.
    EXPECT_EQ(result.last, 4);
    EXPECT_EQ(testsupport::ReadLessonItems(course + "/1.slo"), (std::vector<Item>{{"x1", "y1"}}));
    EXPECT_EQ(testsupport::ReadLessonItems(course + "/2.slo"), (std::vector<Item>{{"theirs", "jejich"}}));
    EXPECT_EQ(testsupport::ReadLessonItems(course + "/3.slo"), (std::vector<Item>{{"x2", "y2"}}));
    EXPECT_EQ(testsupport::ReadLessonItems(course + "/4.slo"), (std::vector<Item>{{"x3", "y3"}}));
}

TEST(ImportWriting, StoppedAfterALessonTheLessonsWrittenStayWhole)
{
    TempDir dir;
    const std::string course = dir / "Kurz";
    storage::CreateCourseFolder(course);
    const ImportedItems items = exchange::ReadTable("x1,y1\nx2,y2\nx3,y3\nx4,y4\nx5,y5\n");
    ImportChoice choice;
    choice.lessonSize = 2;
    exchange::ImportResult result;
    std::vector<std::size_t> told;
    // After each lesson the callback gets the items written so far, 2 and then 4. Returning false
    // stops the import before the next lesson, so x5 is never written and both lessons that were
    // written hold all their items.
    exchange::WriteImportedLessons(course, LessonKind::Words, items, choice, result, [&told](std::size_t done) {
        told.push_back(done);
        return told.size() < 2;
    });
    EXPECT_EQ(told, (std::vector<std::size_t>{2, 4}));
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.lessons, 2);
    EXPECT_EQ(result.items, 4u);
    EXPECT_EQ(result.last, 2);
    EXPECT_EQ(testsupport::ReadLessonItems(course + "/2.slo"), (std::vector<Item>{{"x3", "y3"}, {"x4", "y4"}}));
    EXPECT_EQ(storage::CountLessons(course).words, 2);

    // Told to stop after its last lesson, the import is whole.
    choice.lessonSize = 5;
    // One lesson of five items: the callback's false comes after the only lesson, when nothing is
    // left to stop, so stopped stays false.
    exchange::WriteImportedLessons(course, LessonKind::Phrases, items, choice, result,
        [](std::size_t) { return false; });
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.items, 5u);
}

TEST(ImportWriting, MessageNamesWhatWasMade)
{
    struct Case {
        exchange::ImportResult result;
        const char* message;
    };
    // ImportResult is built here in the order items, lessons, first, last, stopped. Counts group
    // thousands with a space, and the noun takes a different Czech form for 1, for 3 and for
    // counts such as 1,234. One lesson is named alone, while several give a first–last range. A
    // stopped import reports the lessons made and its item count instead.
    for (const Case& c : {Case{{1234, 25, 4, 28}, "Importováno 1 234 položek do lekcí 4–28 kurzu Kurz."},
             Case{{1, 1, 7, 7}, "Importována 1 položka do lekce 7 kurzu Kurz."},
             Case{{3, 1, 1, 1}, "Importovány 3 položky do lekce 1 kurzu Kurz."},
             Case{{1234567, 2, 9, 10}, "Importováno 1 234 567 položek do lekcí 9–10 kurzu Kurz."},
             Case{{31550, 628, 4, 631, true}, "Import zrušen: vytvořeny lekce 4–631 (31 550 položek)."},
             Case{{3, 1, 7, 7, true}, "Import zrušen: vytvořena lekce 7 (3 položky)."},
             Case{{1, 1, 2, 2, true}, "Import zrušen: vytvořena lekce 2 (1 položka)."}})
        EXPECT_EQ(Utf8(exchange::ImportMessage(c.result, QStringLiteral("Kurz"))), c.message);
}

// --- Export formats and round trips ----------------------------------------

// The lessons as the export command reads them.
std::vector<exchange::CourseLesson> ExportLessons(const std::string& course, bool words, bool phrases)
{
    // Reads word lessons, phrase lessons or both from the course folder, expects every file to
    // read, and applies KeepCompleteItems as the export command does before handing the lessons
    // over.
    storage::CourseLessons read = storage::ReadCourseLessons(course, words, phrases);
    EXPECT_TRUE(read.unreadable.empty());
    exchange::KeepCompleteItems(read.lessons);
    return std::move(read.lessons);
}

std::vector<exchange::CourseLesson> HostileCourse(const std::string& course)
{
    storage::CreateCourseFolder(course);
    // These are texts that trip up the formats: a leading '#', quotes inside and around a field,
    // separators, formula starts '=', '+' and '-', markup characters, padding spaces, a lone
    // apostrophe, and a pair of quotes as a whole text. That gives three lessons of 3, 3 and 2
    // items.
    const std::vector<std::vector<Item>> lessons{{{"#first", "\"quoted\""}, {"say \"hi\"", "řekni \"ahoj\""},
                                                     {"a, b", "c, d"}},
        {{"=SUM(A1:A2)", "=1+1"}, {"příliš žluťoučký kůň", "úpěl ďábelské ódy"}, {"<b>bold</b> &", "'x"}},
        {{" padded ", "\"\""}, {"-1", "+1"}}};
    // Each lesson is stored in lesson encoding as 1.slo, 2.slo and 3.slo, and the file names give
    // the lesson numbers.
    for (std::size_t i = 0; i < lessons.size(); ++i) {
        std::vector<Item> ansi;
        for (const Item& item : lessons[i])
            ansi.push_back({Ansi(item.english.c_str()), Ansi(item.czech.c_str())});
        storage::WriteLessonItems(course + "/" + std::to_string(i + 1) + ".slo", ansi);
    }
    return ExportLessons(course, true, false);
}

TEST(Export, BytesAreWhatSpreadsheetsAndAnkiRead)
{
    TempDir dir;
    const auto lessons = HostileCourse(dir / "Kurz");
    std::vector<exchange::CourseLesson> first;
    first.push_back(std::move(const_cast<exchange::CourseLesson&>(lessons[0])));
    // Numbered 3 though it came from 1.slo, so the lekce-3 tags below show that the tag follows
    // the lesson's number field.
    first.back().number = 3;
    // The CSV starts with a byte order mark and a header row, and its lines end in CRLF. A field
    // is quoted only when it holds a quote, a comma or a line end, with inner quotes doubled, so
    // #first stays bare.
    EXPECT_EQ(exchange::FormatExport(first, ExportFormat::Csv, QString()),
        "\xEF\xBB\xBF"
        "English,Czech\r\n#first,\"\"\"quoted\"\"\"\r\n\"say \"\"hi\"\"\",\"řekni \"\"ahoj\"\"\"\r\n"
        "\"a, b\",\"c, d\"\r\n");
    // In Anki text, header lines start with '#', so a first field starting with '#' is quoted to
    // keep it from reading as one. With TAB as the separator, a comma needs no quotes.
    EXPECT_EQ(exchange::FormatExport(first, ExportFormat::AnkiText, QString()),
        "#separator:tab\n#html:false\n#columns:English\tCzech\n#tags column:3\n"
        "\"#first\"\t\"\"\"quoted\"\"\"\tlekce-3\n\"say \"\"hi\"\"\"\t\"řekni \"\"ahoj\"\"\"\tlekce-3\n"
        "a, b\tc, d\tlekce-3\n");
}

// The simple twin of the export writers: texts through QString, the
// document through QXmlStreamWriter.
namespace simple {

QByteArray Utf8Of(std::string_view ansi)
{
    // Lesson bytes are decoded as Windows-1250 through Qt's decoder and encoded as UTF-8, as a
    // reference conversion independent of the writers under test.
    QStringDecoder decoder("windows-1250");
    const QString text = decoder.decode(QByteArrayView(ansi.data(), static_cast<qsizetype>(ansi.size())));
    return text.toUtf8();
}

void PutField(std::string& out, const QByteArray& field, char separator, bool hashLeads = false)
{
    // A field is quoted when it holds the separator, a quote, CR or LF, or, with hashLeads, when
    // it starts with '#'. Inside quotes each quote is doubled, so say "hi" becomes "say ""hi""".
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

std::string Export(const std::vector<exchange::CourseLesson>& lessons, ExportFormat format, const QString& title)
{
    std::string out;
    // One branch per format: CSV with mark, header and CRLF; Anki text with its header lines, TAB
    // fields and a lesson tag; KVTML for anything else.
    if (format == ExportFormat::Csv) {
        out = "\xEF\xBB\xBF"
              "English,Czech\r\n";
        for (const exchange::CourseLesson& lesson : lessons)
            for (std::size_t i = 0; i < lesson.items.size(); ++i) {
                PutField(out, Utf8Of(lesson.items.English(i)), ',');
                out += ',';
                PutField(out, Utf8Of(lesson.items.Czech(i)), ',');
                out += "\r\n";
            }
        return out;
    }
    if (format == ExportFormat::AnkiText) {
        out = "#separator:tab\n#html:false\n#columns:English\tCzech\n#tags column:3\n";
        for (const exchange::CourseLesson& lesson : lessons)
            for (std::size_t i = 0; i < lesson.items.size(); ++i) {
                PutField(out, Utf8Of(lesson.items.English(i)), '\t', true);
                out += '\t';
                PutField(out, Utf8Of(lesson.items.Czech(i)), '\t');
                // The tag is lekce- for word lessons and fraze- for phrase lessons, followed by
                // the lesson number, so word and phrase lessons with the same number stay apart
                // when the file is read back.
                out += (lesson.kind == LessonKind::Words ? "\tlekce-" : "\tfraze-") + std::to_string(lesson.number)
                    + "\n";
            }
        return out;
    }
    // QXmlStreamWriter escapes markup characters in the texts; the indent of 1 and the DTD line
    // must match the exporter exactly, because the comparison is byte for byte.
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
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
    // Identifier 0 is English with locale en and 1 is Czech with cs, so a reader of the file can
    // tell which translation is which.
    for (const auto& [id, name, locale] : {std::tuple{"0", "English", "en"}, std::tuple{"1", "Czech", "cs"}}) {
        xml.writeStartElement(QStringLiteral("identifier"));
        xml.writeAttribute(QStringLiteral("id"), QString::fromLatin1(id));
        xml.writeTextElement(QStringLiteral("name"), QString::fromLatin1(name));
        xml.writeTextElement(QStringLiteral("locale"), QString::fromLatin1(locale));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("entries"));
    // Entry ids count across all lessons in the order they are written.
    std::size_t id = 0;
    for (const exchange::CourseLesson& lesson : lessons)
        for (std::size_t i = 0; i < lesson.items.size(); ++i) {
            xml.writeStartElement(QStringLiteral("entry"));
            xml.writeAttribute(QStringLiteral("id"), QString::number(id++));
            for (int side = 0; side < 2; ++side) {
                xml.writeStartElement(QStringLiteral("translation"));
                xml.writeAttribute(QStringLiteral("id"), QString::number(side));
                xml.writeTextElement(QStringLiteral("text"),
                    QString::fromUtf8(Utf8Of(side == 0 ? lesson.items.English(i) : lesson.items.Czech(i))));
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("lessons"));
    // The counter restarts at 0 and the lessons are walked in the same order, so each container's
    // references meet the ids given above; lessons of 2 and 1 items refer to entries 0 and 1, then
    // 2.
    id = 0;
    for (const exchange::CourseLesson& lesson : lessons) {
        xml.writeStartElement(QStringLiteral("container"));
        xml.writeTextElement(QStringLiteral("name"),
            (lesson.kind == LessonKind::Words ? QStringLiteral("Lekce %1") : QStringLiteral("Fráze %1"))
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
    return bytes.toStdString();
}

} // namespace simple

TEST(Export, WritersGiveTheSimpleWritersBytesOnRandomLessons)
{
    // A fixed seed draws the same lessons on every run, so a failing round can be repeated.
    std::mt19937 random(37);
    // Any byte a lesson text may hold, the markup characters and quotes
    // often.
    const auto text = [&random] {
        static const std::string kOften = "<>&\"',#\t\r =";
        std::string made;
        // Texts of 0 to 11 characters. About a third of the characters come from kOften, the rest
        // are any byte from 1 to 255, so NUL never appears.
        const std::size_t size = random() % 12;
        for (std::size_t i = 0; i < size; ++i) {
            char c = random() % 3 == 0 ? kOften[random() % kOften.size()] : static_cast<char>(1 + random() % 255);
            // Line ends and semicolons become 'x', because a lesson cannot hold them; CR, TAB and
            // other control bytes stay in to test the quoting.
            made += c == '\n' || c == ';' ? 'x' : c;
        }
        return made;
    };
    for (int round = 0; round < 200; ++round) {
        // Each round has 0 to 3 lessons, each of random kind, with a number from 1 to 30 and 0 to
        // 4 items, so empty exports, empty lessons and repeated numbers all occur.
        std::vector<exchange::CourseLesson> lessons(random() % 4);
        for (exchange::CourseLesson& lesson : lessons) {
            lesson.kind = random() % 2 ? LessonKind::Words : LessonKind::Phrases;
            lesson.number = static_cast<std::int32_t>(1 + random() % 30);
            for (std::size_t i = random() % 5; i > 0; --i)
                lesson.items.Append(text(), text());
        }
        const QString title = text::FromAnsi(text());
        // ASSERT stops at the first mismatch, and the message names the round and format to
        // repeat.
        for (const ExportFormat format : {ExportFormat::Kvtml, ExportFormat::Csv, ExportFormat::AnkiText})
            ASSERT_EQ(exchange::FormatExport(lessons, format, title), simple::Export(lessons, format, title))
                << "round " << round << ", format " << static_cast<int>(format);
    }
}

TEST(Export, FileIsReplacedOnlyWhenAsked)
{
    TempDir dir;
    const std::string path = dir / "kurz.csv";
    testsupport::WriteFile(path, "old");
    // An existing file is kept unless replacing is asked for, and false reports that nothing was
    // written.
    EXPECT_FALSE(exchange::WriteExportFile(path, "new bytes", false));
    EXPECT_EQ(testsupport::ReadFile(path), "old");
    EXPECT_TRUE(exchange::WriteExportFile(path, "new bytes", true));
    EXPECT_EQ(testsupport::ReadFile(path), "new bytes");
    EXPECT_TRUE(exchange::WriteExportFile(dir / "nový.txt", "x", false));
    // The listing shows that only the two files written are left in the folder.
    EXPECT_EQ(testsupport::Entries(dir.path()), (std::vector<std::string>{"kurz.csv", "nový.txt"}));
}

TEST(Export, WordAndPhraseLessonsStaySeparateInKvtmlAndAnki)
{
    TempDir dir;
    const std::string course = dir / "Kurz";
    storage::CreateCourseFolder(course);
    // Word lesson 1 and phrase lesson 1 share a number, and the identical sides of cat must
    // survive too.
    storage::WriteLessonItems(course + "/1.slo", std::vector<Item>{{"dog", "pes"}, {"cat", "cat"}});
    storage::WriteLessonItems(course + "/1.fra", std::vector<Item>{{"good night", "dobrou noc"}});
    const auto lessons = ExportLessons(course, true, true);
    for (const ExportFormat format : {ExportFormat::Kvtml, ExportFormat::AnkiText}) {
        std::string bytes = exchange::FormatExport(lessons, format, QStringLiteral("Kurz"));
        EXPECT_THAT(bytes, HasSubstr(format == ExportFormat::Kvtml ? "<name>Fráze 1</name>" : "\tfraze-1\n"));
        // The bytes are no longer needed after the substring check, so the table reader takes them
        // by move.
        const ImportedItems items = format == ExportFormat::Kvtml ? exchange::ReadKvtml(bytes)
                                                                  : exchange::ReadTable(std::move(bytes));
        EXPECT_THAT(Lessons(items, Suggested(items)),
            ElementsAre(Pairs{{"dog", "pes"}, {"cat", "cat"}}, Pairs{{"good night", "dobrou noc"}}));
    }
}

class RoundTrip : public ::testing::TestWithParam<ExportFormat> {
protected:
    // Exports kind of course, imports the file into a new course as that
    // kind, and expects every lesson back under its own number.
    static void ExpectSameLessons(const std::string& course, LessonKind kind, int lessonSize)
    {
        const bool words = kind == LessonKind::Words;
        const auto lessons = ExportLessons(course, words, !words);
        ASSERT_FALSE(lessons.empty());
        // The file sits beside the course folder, and its name tells words from phrases, so both
        // kinds from one course can be exported without clashing.
        const std::string file = course + (words ? ".words" : ".phrases") + Utf8(exchange::ExportSuffix(GetParam()));
        ASSERT_TRUE(exchange::WriteExportFile(file, exchange::FormatExport(lessons, GetParam(), QStringLiteral("Kurz")),
            false));

        const ImportedItems items = exchange::ReadImportFile(file);
        const ImportChoice choice = Suggested(items, lessonSize);
        // Read back with the suggested choice, not one item may be left out.
        EXPECT_EQ(items.LeftOutCount(choice), 0u);
        // The copy folder is new, so its lessons are numbered from 1 up; comparing them by the
        // source numbers expects those numbers to run from 1 without gaps.
        const std::string copy = course + ".back";
        exchange::ImportResult result;
        exchange::WriteImportedLessons(copy, kind, items, choice, result);
        ASSERT_EQ(result.lessons, static_cast<int>(lessons.size()));
        for (const exchange::CourseLesson& lesson : lessons) {
            const std::string name = std::to_string(lesson.number) + (words ? ".slo" : ".fra");
            EXPECT_EQ(testsupport::ReadLessonItems(copy + "/" + name), lesson.items.ToItems()) << name;
        }
    }
};

TEST_P(RoundTrip, HostileTexts)
{
    TempDir dir;
    HostileCourse(dir / "Kurz");
    // lessonSize 3 matters only for CSV, which carries no lessons: three rows per lesson cut the
    // eight items back into 3, 3 and 2, as they were stored.
    ExpectSameLessons(dir / "Kurz", LessonKind::Words, 3);
}

// Numbers taken by the editor or an import leave gaps: every lesson file
// is exported, in number order, and named in the message.
TEST_P(RoundTrip, EveryLessonOfAGappedCourse)
{
    TempDir dir;
    const std::string course = dir / "Kurz";
    storage::CreateCourseFolder(course);
    // The files are written out of number order, and the reads below expect them back sorted by
    // number, words before phrases.
    storage::WriteLessonItems(course + "/1.slo", std::vector<Item>{{"one", "jedna"}});
    storage::WriteLessonItems(course + "/5.slo", std::vector<Item>{{"five", "p\xECt"}});
    storage::WriteLessonItems(course + "/2.slo", std::vector<Item>{{"two", "dv\xEC"}});
    storage::WriteLessonItems(course + "/2.fra", std::vector<Item>{{"good night", "dobrou noc"}});
    const auto lessons = ExportLessons(course, true, true);
    // LessonNames lists the word numbers, then the phrase numbers, with a semicolon between the
    // two kinds.
    EXPECT_EQ(Utf8(exchange::LessonNames(lessons)), "slovíčka 1, 2, 5; fráze 2");
    const std::string file = course + Utf8(exchange::ExportSuffix(GetParam()));
    ASSERT_TRUE(
        exchange::WriteExportFile(file, exchange::FormatExport(lessons, GetParam(), QStringLiteral("Kurz")), false));
    const ImportedItems items = exchange::ReadImportFile(file);
    EXPECT_EQ(AllItems(items, Suggested(items)),
        (Pairs{{"one", "jedna"}, {"two", "dvě"}, {"five", "pět"}, {"good night", "dobrou noc"}}));
}

TEST_P(RoundTrip, RealCourse)
{
    // The environment variable overrides the path set at build time.
    const char* fromEnvironment = std::getenv("LEXIDRIL_TEST_COURSE");
    const std::string source = fromEnvironment ? fromEnvironment : LEXIDRIL_TEST_COURSE;
    // Without a course directory the test is skipped, not failed.
    if (!std::filesystem::is_directory(source))
        GTEST_SKIP() << "no course at " << source << " (set LEXIDRIL_TEST_COURSE)";
    TempDir dir;
    const std::string course = dir / "en-cs-5000";
    // The course is copied into the temporary folder, so export and import write only there.
    std::filesystem::copy(source, course);
    ExpectSameLessons(course, LessonKind::Words, 50);
    ExpectSameLessons(course, LessonKind::Phrases, 50);
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip,
    ::testing::Values(ExportFormat::Kvtml, ExportFormat::Csv, ExportFormat::AnkiText),
    [](const ::testing::TestParamInfo<ExportFormat>& info) {
        // Each instance is named after its format, so test names read as the format they check.
        return std::string(info.param == ExportFormat::Kvtml ? "Kvtml"
                : info.param == ExportFormat::Csv            ? "Csv"
                                                             : "AnkiText");
    });

} // namespace
