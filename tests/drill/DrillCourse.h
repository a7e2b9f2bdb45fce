// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The question pool's and the drill session's tests read their lessons from
// such a folder.
#include "drill/QuestionPool.h"
#include "support/TempDir.h"

#include <filesystem>
#include <string>

namespace drilltest {

// A course folder in a temporary folder, with lesson files written on demand.
class Course {
public:
    Course() { std::filesystem::create_directory(path()); }
    std::string path() const { return dir_ / "kurz"; }

    void Lesson(const std::string& fileName, const std::string& bytes) const
    {
        testsupport::WriteFile(path() + "/" + fileName, bytes);
    }
    // A lesson whose lines are "<tag> 1;<tag> cz 1" ... "<tag> n;<tag> cz n".
    void Tagged(const std::string& fileName, int lines) const
    {
        std::string bytes;
        for (int i = 1; i <= lines; ++i)
            bytes += Line(fileName, i) + "\r\n";
        Lesson(fileName, bytes);
    }
    static std::string Line(const std::string& tag, int i)
    {
        return tag + " " + std::to_string(i) + ";" + tag + " cz " + std::to_string(i);
    }

    drill::PoolOptions Range(int first, int last, bool words = true, bool phrases = true) const
    {
        return drill::PoolOptions{path(), first, last, words, phrases};
    }

private:
    testsupport::TempDir dir_;
};

} // namespace drilltest
