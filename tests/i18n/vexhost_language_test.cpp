// The host program's language: chosen only by --lang or VEXHOST_LANG, never by the locale;
// it changes the texts an operator reads and nothing a script relies on (the answer on
// standard output, the exit status), and answers may name options in either language.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs the built program (on the simulator unless told otherwise) with extra environment
// settings ("NAME=VALUE ...") and the given arguments (already quoted where needed);
// standard input is /dev/null.
Outcome RunVexhost(const std::string& environment, const std::string& args, bool sim = true) {
    const std::string base = ::testing::TempDir() + "/vexhost_language_" + std::to_string(getpid());
    const std::string command = "env -u VEXHOST_LANG " + environment + " '" + VORLAN_BUILD_DIR +
                                "/bin/vexhost' " + (sim ? "--sim " : "") + args + " </dev/null >'" +
                                base + ".out' 2>'" + base + ".err'";
    const int raw = std::system(command.c_str());
    auto slurp = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(base + ".out"),
                    slurp(base + ".err")};
    unlink((base + ".out").c_str());
    unlink((base + ".err").c_str());
    return outcome;
}

bool Has(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

TEST(VexhostLanguage, ChosenByOptionOrVariableOnly) {
    const std::string run = "-v --answers OK,Yes,OK run rack0 UIDTest --retries 0";
    const Outcome english = RunVexhost("", run);
    ASSERT_EQ(english.status, 0) << english.err;
    ASSERT_TRUE(Has(english.err, "event: Test Started")) << english.err;
    const struct {
        const char* environment;
        const char* option;
        bool german;
    } cases[] = {
        {"", "--lang de", true},
        {"", "--lang=de_DE.UTF-8", true},
        {"VEXHOST_LANG=de_DE", "", true},
        {"VEXHOST_LANG=de", "--lang en", false},
        {"LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 LANGUAGE=de", "", false},
        {"", "--lang xx_YY", false},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunVexhost(c.environment, std::string(c.option) + " " + run);
        const std::string label = std::string(c.environment) + " " + c.option;
        EXPECT_EQ(outcome.status, english.status) << label << "\n" << outcome.err;
        EXPECT_EQ(outcome.out, english.out) << label;
        EXPECT_EQ(Has(outcome.err, "Ereignis: Test gestartet"), c.german) << label << outcome.err;
        EXPECT_EQ(Has(outcome.err, "Test fordert Bedienereingabe an"), c.german) << label;
    }
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// --lang takes a language tag as it is usually written, and a language that lacks a
// catalogue, or one of its two, is said once (in English) instead of silently giving English.
TEST(VexhostLanguage, ALanguageWithoutItsCataloguesIsToldOnce) {
    // A language with vexhost's catalogue only: the German one under another name.
    std::string folder = ::testing::TempDir();
    folder = folder.substr(0, folder.find_last_not_of('/') + 1) + "/vexhost_language_half";
    ASSERT_EQ(
        std::system(("mkdir -p '" + folder + "/xx/LC_MESSAGES' && cp '" + VORLAN_BUILD_DIR +
                     "/share/locale/de/LC_MESSAGES/vexhost.mo' '" + folder + "/xx/LC_MESSAGES/'")
                        .c_str()),
        0);
    const std::string half = "VEX_LOCALEDIR='" + folder + "'";
    const struct {
        std::string environment;
        const char* option;
        bool vexhostGerman;
        bool componentGerman;
        std::string notice;  // empty: none
    } cases[] = {
        {"", "--lang de-DE", true, true, ""},
        {"", "--lang DE", true, true, ""},
        {"", "--lang de_de.UTF-8", true, true, ""},
        {"VEXHOST_LANG=De-de", "", true, true, ""},
        {"", "--lang en", false, false, ""},
        {"", "--lang en-US", false, false, ""},
        {"", "--lang C", false, false, ""},
        {"", "--lang ''", false, false, ""},
        {"", "--lang xx", false, false,
         "vexhost: language 'xx' has no catalogue for vexhost, vorlan (looked for xx in "},
        {"", "-q --lang xx", false, false, ""},
        {"", "--debug --lang xx-YY", false, false,
         "vexhost: language 'xx_YY' has no catalogue for vexhost, vorlan (looked for xx_YY, xx "
         "in "},
        {"", "--lang 'de!'", false, false, "vexhost: 'de!' is not a language name"},
        {half, "--lang xx", true, false,
         "vexhost: language 'xx' has no catalogue for vorlan (looked for xx in " + folder + ", "},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunVexhost(c.environment, std::string(c.option) + " catalog");
        const std::string label = c.environment + " " + c.option;
        EXPECT_EQ(outcome.status, 0) << label << "\n" << outcome.err;
        EXPECT_EQ(Has(outcome.out, "[fragt den Bediener]"), c.vexhostGerman) << label;
        EXPECT_EQ(Has(outcome.out, "LED-Test"), c.componentGerman) << label;
        if (c.notice.empty()) {
            EXPECT_FALSE(Has(outcome.err, "catalogue")) << label << "\n" << outcome.err;
            EXPECT_FALSE(Has(outcome.err, "language name")) << label << "\n" << outcome.err;
        } else {
            EXPECT_EQ(Count(outcome.err, c.notice), 1u) << label << "\n" << outcome.err;
        }
    }
    std::system(("rm -rf '" + folder + "'").c_str());
}

// The component's English lines about its state file say what vexhost tells in the chosen
// language: vexhost tells it once and passes the component's line on only with -v.
TEST(VexhostLanguage, StateFileProblemsAreToldOnceInTheChosenLanguage) {
    const std::string damaged = ::testing::TempDir() + "/vexhost_language_damaged.vxs";
    const struct {
        const char* state;
        const char* told;
        const char* component;
    } cases[] = {
        {"/nonexistent/folder/state.vxs",
         "vexhost: die Zustandsdatei /nonexistent/folder/state.vxs "
         "wird nicht gespeichert",
         "vorlan: state file /nonexistent/folder/state.vxs not saved ("},
        {damaged.c_str(), "ist nicht lesbar (", "unreadable ("},
    };
    for (const auto& c : cases) {
        for (const bool verbose : {false, true}) {
            {
                std::ofstream out(damaged, std::ios::binary);
                out.write("VXST\x01garbage", 12);
            }
            const Outcome outcome =
                RunVexhost("", std::string("--lang de ") + (verbose ? "-v " : "") + "--state '" +
                                   c.state + "' version");
            EXPECT_EQ(outcome.status, 0) << outcome.err;
            EXPECT_EQ(Count(outcome.err, c.told), 1u) << c.state << "\n" << outcome.err;
            EXPECT_EQ(Count(outcome.err, c.component), verbose ? 1u : 0u) << c.state << "\n"
                                                                          << outcome.err;
        }
    }
    unlink(damaged.c_str());
}

TEST(VexhostLanguage, AnswersNameOptionsInEitherLanguage) {
    const struct {
        const char* answers;
        int status;
    } cases[] = {
        {"OK,Yes,OK", 0}, {"ok,ja,ok", 0}, {"1,1,1", 0}, {"OK,No,OK", 1}, {"OK,Nein,OK", 1},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunVexhost(
            "", std::string("--lang de --answers ") + c.answers + " run rack0 UIDTest --retries 0");
        EXPECT_EQ(outcome.status, c.status) << c.answers << "\n" << outcome.err;
        EXPECT_FALSE(Has(outcome.err, "passt nicht")) << c.answers << "\n" << outcome.err;
    }
    const Outcome wrong =
        RunVexhost("", "--lang de --answers OK,Vielleicht run rack0 UIDTest --retries 0");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_TRUE(Has(wrong.err, "keine Option namens \"Vielleicht\"; die Optionen sind Ja, Nein"))
        << wrong.err;
}

// vexhost's own problems reach the operator in German while the JSON documents carrying
// them keep their English texts, and the exit status stays.
TEST(VexhostLanguage, ProblemsAreToldInGermanAndDocumentsStayEnglish) {
    const std::string image = ::testing::TempDir() + "/vexhost_language_bad_header.bin";
    {
        std::ofstream out(image, std::ios::binary);
        out.write("\x01\0\0\0\0\0\0\0", 8);  // its checksum does not sum to zero
    }
    const struct {
        const char* environment;
        std::string args;
        bool sim;
        const char* english;
        const char* german;
    } cases[] = {
        {"", "--format=json fru '" + image + "'", true, "checksum failed (nothing decoded)",
         "Fehler: header: Prüfsumme falsch (nichts decodiert)"},
        {"XRBIPMB_LIBRARY=/nonexistent/libxrbipmb.so", "--format=json id", false,
         "access library unusable: /nonexistent/libxrbipmb.so",
         "Zugriffsbibliothek nicht verwendbar: /nonexistent/libxrbipmb.so"},
    };
    for (const auto& c : cases) {
        const Outcome english = RunVexhost(c.environment, c.args, c.sim);
        const Outcome german = RunVexhost(c.environment, "--lang de " + c.args, c.sim);
        EXPECT_EQ(german.status, english.status) << c.args;
        EXPECT_EQ(german.out, english.out) << c.args;
        EXPECT_TRUE(Has(german.out, c.english)) << c.args << "\n" << german.out;
        // The text view shows the German one.
        const std::string text = c.args.substr(c.args.find(' ') + 1);
        const Outcome shown = RunVexhost(c.environment, "--lang de " + text, c.sim);
        EXPECT_TRUE(Has(shown.out + shown.err, c.german)) << text << "\n" << shown.out << shown.err;
    }
    unlink(image.c_str());
}

// The component translates its error messages: the JSON carries them untranslated, the text
// view in the chosen language.
TEST(VexhostLanguage, JsonCarriesTheComponentsErrorCodesUntranslated) {
    const std::string run = "run rack0 chassisPowerZoneTest chassisNo=1";
    const Outcome json = RunVexhost("", "--lang de --format=json " + run);
    EXPECT_EQ(json.status, 1) << json.err;
    EXPECT_TRUE(Has(json.out, "\"code\": \"Incorrect Power Zone value detected.\"")) << json.out;
    const Outcome shown = RunVexhost("", "--lang de " + run);
    EXPECT_TRUE(Has(shown.out,
                    "error: Die Power-Zone-Einstellung des Chassis weicht vom erwarteten Wert ab."))
        << shown.out;
}

// The FRU listing's values start in one column in every language: the labels' column is as
// wide as the longest label, counted in characters (a German label is longer than the
// English column, and "Prüfsumme" has more bytes than letters).
TEST(VexhostLanguage, FruListingKeepsItsValueColumn) {
    const std::string image =
        std::string(VORLAN_SOURCE_DIR) + "/fuzz/corpus/fru_image/card-all-areas.bin";
    const char* values[] = {
        "CH-PART-0042", "CHSER7788",  "Acme Boards", "Dual Port 10G Mezz", "MZ12345678",
        "AS-0001-77",   "634921-001", "fru-v1.2",    "00:11:0a:01:02:03",  "00:11:0a:01:02:04"};
    for (const char* language : {"en", "de"}) {
        const Outcome listing = RunVexhost("", std::string("--lang ") + language + " fru " + image);
        ASSERT_EQ(listing.status, 0) << listing.err;
        std::vector<size_t> columns;
        size_t start = 0;
        while (start < listing.out.size()) {
            const size_t end = listing.out.find('\n', start);
            const std::string line = listing.out.substr(start, end - start);
            start = end == std::string::npos ? listing.out.size() : end + 1;
            for (const char* value : values) {
                if (line.rfind("  ", 0) != 0)
                    break;  // the card's line
                const size_t at = line.rfind(value);
                if (at == std::string::npos || at + std::strlen(value) != line.size())
                    continue;
                size_t characters = 0;
                for (size_t i = 0; i < at; ++i)
                    characters += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
                columns.push_back(characters);
                break;
            }
        }
        ASSERT_EQ(columns.size(), 11u) << language << "\n" << listing.out;
        for (size_t column : columns)
            EXPECT_EQ(column, columns.front()) << language << "\n" << listing.out;
    }
}

TEST(VexhostLanguage, UsageErrorsKeepTheirStatus) {
    const Outcome german = RunVexhost("", "--lang de frobnicate");
    const Outcome english = RunVexhost("", "frobnicate");
    EXPECT_EQ(german.status, 2);
    EXPECT_EQ(english.status, 2);
    EXPECT_TRUE(Has(german.err, "vexhost: unbekannter Befehl frobnicate")) << german.err;
    EXPECT_TRUE(Has(english.err, "vexhost: unknown command frobnicate")) << english.err;
    // Problems found while reading the options, before the language is chosen.
    const Outcome option = RunVexhost("", "--lang de --bogus id");
    EXPECT_EQ(option.status, 2);
    EXPECT_TRUE(Has(option.err, "vexhost: unbekannte Option \"--bogus\"")) << option.err;
    // The usage line quotes the help, which stays English.
    const Outcome usage = RunVexhost("", "--lang de run rack0");
    EXPECT_EQ(usage.status, 2);
    EXPECT_TRUE(Has(usage.err,
                    "vexhost: run braucht ein Gerät und einen Test\n"
                    "vexhost: usage: vexhost [options] run DEVICE TEST"))
        << usage.err;
}

}  // namespace
