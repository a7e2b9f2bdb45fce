// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/Work.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Read during static initialisation of this file: the shared instance must
// already be there, whatever order the linker gives the initialisers.
const bool sharedWorkBeforeMain = SharedWork != nullptr;

// One input line and the fields expected at numbers 1 to 3; a number past the last field is
// expected to give empty text.
struct FieldCase {
    const char* line;
    const char* field1;
    const char* field2;
    const char* field3;
};

// Fields are counted from 1, and separators are neither trimmed nor merged: "a;;b" gives an empty
// field 2 and "b" as field 3.
TEST(Work, ExtractFieldSplitsAtEverySemicolon)
{
    const FieldCase cases[] = {
        {"a;b", "a", "b", ""},
        {"a;;b", "a", "", "b"},
        {"a; b", "a", " b", ""},
        {";b", "", "b", ""},
        {"a;", "a", "", ""},
        {"a", "a", "", ""},
        {"", "", "", ""},
        {";", "", "", ""},
        {"a;b;c", "a", "b", "c"},
        // Windows-1250 bytes and spaces pass through untouched.
        {" \xe8"
         "erven\xfd ;  \x9e"
         "lut\xfd ",
            " \xe8"
            "erven\xfd ",
            "  \x9e"
            "lut\xfd ",
            ""},
    };
    for (const FieldCase& c : cases) {
        // Puts the line text into any failure message, so the failing case in the loop can be told
        // apart.
        SCOPED_TRACE(std::string("line \"") + c.line + "\"");
        EXPECT_EQ(SharedWork->ExtractField(c.line, 1, ';'), c.field1);
        EXPECT_EQ(SharedWork->ExtractField(c.line, 2, ';'), c.field2);
        EXPECT_EQ(SharedWork->ExtractField(c.line, 3, ';'), c.field3);
        // No case has more than three fields, so field 4 must always be empty.
        EXPECT_EQ(SharedWork->ExtractField(c.line, 4, ';'), "");
    }
}

TEST(Work, FieldNumberBelowOneGivesEmptyText)
{
    // INT32_MIN is expected to act like 0, not wrap into a valid field number.
    for (int n : {0, -1, INT32_MIN}) {
        EXPECT_EQ(SharedWork->ExtractField("a;b", n, ';'), "") << n;
        EXPECT_EQ(SharedWork->ExtractField("a", n, ';'), "") << n;
    }
}

TEST(Work, CountFields)
{
    // The count is the separators plus one, except for the empty line, which counts 0; so "a;"
    // counts 2.
    EXPECT_EQ(SharedWork->CountFields("", ';'), 0);
    EXPECT_EQ(SharedWork->CountFields("a", ';'), 1);
    EXPECT_EQ(SharedWork->CountFields("a;", ';'), 2);
    EXPECT_EQ(SharedWork->CountFields(";b", ';'), 2);
    EXPECT_EQ(SharedWork->CountFields("a;;b", ';'), 3);
    EXPECT_EQ(SharedWork->CountFields("a,b;c", ','), 2); // the separator is the argument
}

TEST(Work, StepsStopAtTheEndOfTheLine)
{
    // The position after the last separator lies beyond the end of "a;".
    EXPECT_EQ(SharedWork->NextFieldStart("a;", 1, ';'), 3);
    // Positions are 1-based: in "a;b;c", 'b' is at 3 and the next field starts at 5.
    EXPECT_EQ(SharedWork->CopyUntilSeparator("a;", 3, ';'), "");
    EXPECT_EQ(SharedWork->NextFieldStart("a;b;c", 3, ';'), 5);
    EXPECT_EQ(SharedWork->CopyUntilSeparator("a;bc;d", 3, ';'), "bc");
    // With no separator ahead, the copy runs to the end of the line.
    EXPECT_EQ(SharedWork->CopyUntilSeparator("abc", 2, ';'), "bc");
}

TEST(Work, MinOf)
{
    EXPECT_EQ(SharedWork->MinOf(3, 7), 3);
    EXPECT_EQ(SharedWork->MinOf(7, 3), 3);
    EXPECT_EQ(SharedWork->MinOf(-2, -5), -5);
    EXPECT_EQ(SharedWork->MinOf(4, 4), 4);
}

TEST(Work, SharedInstanceExistsBeforeMain)
{
    // Checks the value read during static initialisation, not SharedWork as it stands once tests
    // run.
    EXPECT_TRUE(sharedWorkBeforeMain);
}

} // namespace
