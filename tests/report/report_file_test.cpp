// The report's escaping and its file writing, in process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "report/html_text.h"
#include "report/report_file.h"
#include "support/files.h"

namespace {

TEST(HtmlText, EscapesMarkupAndReplacesWhatIsNotText) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"<script>a&b</script>", "&lt;script&gt;a&amp;b&lt;/script&gt;"},
        {"\"'", "&quot;&#39;"},
        {"caf\xC3\xA9 \xE2\x9A\xA0 \xF0\x9F\x94\xA5", "caf\xC3\xA9 \xE2\x9A\xA0 \xF0\x9F\x94\xA5"},
        {"a\tb\nc", "a\tb\nc"},
        {"a\x01"
         "b\x7F",
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"},
        {"a\xC2\x85"
         "b\xC2\x9F"
         "c\xC2\xA0",
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"
         "c\xC2\xA0"},                                             // C1, then NBSP
        {"\x80", "\xEF\xBF\xBD"},                                  // a lone continuation byte
        {"\xC3", "\xEF\xBF\xBD"},                                  // cut short at the end
        {"\xC3<", "\xEF\xBF\xBD&lt;"},                             // cut short by markup
        {"\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // > U+10FFFF
        {"\xEF\xBF\xBE", "\xEF\xBF\xBD"},  // U+FFFE: as in every document, one U+FFFD
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlText(c.in), c.out) << c.in;
    EXPECT_EQ(HtmlText(std::string("a\0b", 3)),
              "a\xEF\xBF\xBD"
              "b");
}

TEST(HtmlText, ShortTextCutsAtACharacter) {
    // The limit counts characters, not bytes, and includes the ellipsis: "abcd" cut to 3 keeps two
    // letters, and three two-byte characters cut to 2 keep one. With a limit of 0 even the
    // ellipsis has no room.
    EXPECT_EQ(ShortText("abc", 3), "abc");
    EXPECT_EQ(ShortText("abcd", 3), "ab\xE2\x80\xA6");
    EXPECT_EQ(ShortText("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xE2\x80\xA6");
    EXPECT_EQ(ShortText("abc", 0), "");
}

TEST(HtmlText, FitTextCutsToTheWidth) {
    const double size = 10;  // "W" is 11.1 wide, "i" 3.5, "Ä" 11.5 and "…" 10
    // Three W take exactly 33.3 and stay whole. Four need 44.4, so two are kept: 22.2 plus 10 for
    // the ellipsis is 32.2, while a third would make 43.3. In the mixed text four i and the
    // ellipsis take 24, and one W more would make 35.1. A width of 9 cannot hold the ellipsis, so
    // nothing is left.
    EXPECT_EQ(FitText("WWW", 33.3, size), "WWW");
    EXPECT_EQ(FitText("WWWW", 33.3, size), "WW\xE2\x80\xA6");
    EXPECT_EQ(FitText("iiiiWWWW", 33.3, size), "iiii\xE2\x80\xA6");
    EXPECT_EQ(FitText("\xC3\x84\xC3\x84\xC3\x84", 30, size), "\xC3\x84\xE2\x80\xA6");
    EXPECT_EQ(FitText("WWWW", 9, size), "");
    // A byte that is not text is shown as U+FFFD, and takes its room.
    EXPECT_EQ(TextWidth("\xFF", size), TextWidth("\xEF\xBF\xBD", size));
    EXPECT_GE(TextWidth("\xEF\xBF\xBD", size), 11.1);
}

class ReportFile : public ::testing::Test {
  protected:
    static std::string Read(const std::string& file) { return support::ReadText(file); }
    static void Put(const std::string& file, const std::string& text) {
        support::WriteText(file, text);
    }
    // The names in the folder other than . and ..
    std::string Listing() const {
        std::string names;
        FILE* list = popen(("LC_ALL=C ls -A '" + folder + "'").c_str(), "r");
        char line[256];
        while (list && fgets(line, sizeof line, list))
            names += line;
        if (list)
            pclose(list);
        return names;
    }

    // Members are initialised in the order of declaration, so dir must come before folder, and
    // folder before path. Each test has its own fixture object and so starts with an empty folder.
    const support::TempDir dir;
    const std::string folder = dir.Path();
    const std::string path = folder + "/report.html";
    std::string problem;
    const std::string marker = "<meta name=\"generator\" content=\"ours\">";
};

TEST_F(ReportFile, WritesANewFileWithTheUsualMode) {
    // Fixes the umask so that the expected mode does not depend on the caller's: 0666 without 022
    // is 0644.
    const mode_t old = umask(022);
    ASSERT_TRUE(WriteReportFile(path, "new " + marker, marker, problem)) << problem;
    umask(old);
    EXPECT_EQ(Read(path), "new " + marker);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // The report must be the only name left, with no temporary file beside it.
    EXPECT_EQ(Listing(), "report.html\n");
}

TEST_F(ReportFile, ReplacesOnlyAnEarlierReport) {
    // The marker after 100 blanks still counts as near the start. The replacement text has no
    // marker itself, so only the file already there is judged.
    Put(path, std::string(100, ' ') + marker + " old");
    ASSERT_TRUE(WriteReportFile(path, "second", marker, problem)) << problem;
    EXPECT_EQ(Read(path), "second");

    // The marker must be near the start: a file that merely mentions it later is not ours.
    const std::string foreign = std::string(kMarkerWindow, 'x') + marker;
    // The filler is exactly kMarkerWindow long, so the marker begins just past the part that is
    // searched.
    Put(path, foreign);
    EXPECT_FALSE(WriteReportFile(path, "third " + marker, marker, problem));
    EXPECT_NE(problem.find("not a report"), std::string::npos) << problem;
    EXPECT_EQ(Read(path), foreign);
    EXPECT_EQ(Listing(), "report.html\n");
}

TEST_F(ReportFile, RefusesWhatIsNotARegularFile) {
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    EXPECT_FALSE(WriteReportFile(path, marker, marker, problem));

    // The target carries the marker and would pass as an earlier report, so the refusal is due to
    // the link itself.
    const std::string target = folder + "/target.html", link = folder + "/link.html";
    Put(target, marker);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_FALSE(WriteReportFile(link, "via link " + marker, marker, problem));
    EXPECT_EQ(Read(target), marker);
}

TEST_F(ReportFile, AFailedWriteLeavesNothingBehind) {
    // The parent folder does not exist, so the write already fails at its temporary file.
    EXPECT_FALSE(WriteReportFile(folder + "/missing/report.html", marker, marker, problem));
    EXPECT_NE(problem.find("temporary"), std::string::npos) << problem;
    EXPECT_EQ(Listing(), "");
}

// A report written after a vexhost that was killed mid-write removes that one's temporary
// (its name carries the gone writer's pid), and no other.
TEST_F(ReportFile, RemovesTheTemporaryOfAWriterThatIsGone) {
    const pid_t gone = support::PidOfAnEndedProcess();
    ASSERT_GT(gone, 0);
    const std::string dead = ".vexhost-report-" + std::to_string(gone) + "-abc123";
    const std::string live = ".vexhost-report-" + std::to_string(getppid()) + "-abc123";
    ASSERT_EQ(mkdir((folder + "/" + dead).c_str(), 0700), 0);
    Put(folder + "/" + dead + "/new", "half a report");
    Put(folder + "/" + live, "another's");
    ASSERT_TRUE(WriteReportFile(path, marker, marker, problem)) << problem;
    EXPECT_EQ(Listing(), live + "\nreport.html\n");
}

}  // namespace
