// The host's translator on hand-made catalogues: language names and their fallbacks, the
// order of catalogues, and catalogue files that are damaged or unsafe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "i18n/mo_file.h"
#include "support/memory_limit.h"
#include "vex/translate.h"

namespace {

using i18ntest::LocaleDir;
using i18ntest::MoEntry;
using i18ntest::MoFile;

class Translator : public ::testing::Test {
  protected:
    // The language belongs to the translator's global functions, not to this object, so it is
    // reset for the test that follows.
    void TearDown() override { TranslatorInitialize("", false); }
    // Chooses the language and then adds the catalogues (already added ones stay).
    static void Use(const char* language, std::initializer_list<const char*> catalogues) {
        TranslatorInitialize(language, false);
        for (const char* name : catalogues)
            TranslatorAddCatalog(name);
    }
    // GoogleTest builds a new fixture object for each test, so each test starts with a LocaleDir
    // of its own.
    LocaleDir locale;
};

TEST_F(Translator, LanguageNamesFallBackToTheBareLanguage) {
    // The two folders translate the same word differently, so the answer tells which one was used.
    // "de_AT.UTF-8" loses its encoding and finds de_AT, giving "Jo"; "de_DE.UTF-8" has no de_DE
    // folder and goes on to de, giving "Ja"; "fr" finds nothing and the source text comes back.
    locale.Put("de", "probe", MoFile({{"Yes", "Ja"}}));
    locale.Put("de_AT", "probe", MoFile({{"Yes", "Jo"}}));
    const struct {
        const char* language;
        const char* expected;
    } cases[] = {
        {"de", "Ja"},
        {"de_DE", "Ja"},
        {"de_DE.UTF-8", "Ja"},
        {"de_DE.utf8@euro", "Ja"},
        {"de_AT", "Jo"},
        {"de_AT.UTF-8", "Jo"},
        {"fr", "Yes"},
        {"fr_FR.UTF-8", "Yes"},
        {"", "Yes"},
        {"C", "Yes"},
        // Not language names: nothing outside the catalogue folders is opened.
        {"../de", "Yes"},
        {"de/../de", "Yes"},
        {"de\n", "Yes"},
    };
    // Added once before the loop: TranslatorInitialize changes the language and keeps the set of
    // catalogues.
    TranslatorAddCatalog("probe");
    for (const auto& c : cases) {
        TranslatorInitialize(c.language, false);
        EXPECT_EQ(Translate("Yes"), c.expected) << "language \"" << c.language << "\"";
        // A text that no catalogue holds comes back unchanged, whatever the language.
        EXPECT_EQ(Translate("Unknown text"), "Unknown text") << c.language;
    }
}

TEST_F(Translator, EnvironmentLocaleNeverChoosesTheLanguage) {
    locale.Put("de", "probe", MoFile({{"Yes", "Ja"}}));
    // The last argument 1 overwrites a value already present, so the test runs under a German
    // locale on each machine.
    setenv("LANG", "de_DE.UTF-8", 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    setenv("LANGUAGE", "de", 1);
    TranslatorAddCatalog("probe");
    EXPECT_EQ(Translate("Yes"), "Yes");
    // The second check covers an explicit choice of no language, after the first one covered a
    // changed catalogue set alone.
    TranslatorInitialize("", false);
    EXPECT_EQ(Translate("Yes"), "Yes");
    // The environment is shared by the whole process, so the variables are removed before other
    // tests run.
    unsetenv("LANG");
    unsetenv("LC_ALL");
    unsetenv("LANGUAGE");
}

TEST_F(Translator, CataloguesAnswerInTheOrderAdded) {
    // The explicit length keeps the second plural form: a std::string made from the plain literal
    // would end at the NUL that separates the forms.
    locale.Put("de", "first",
               MoFile({{"Yes", "Ja"}, {"file\0files", std::string("Datei\0Dateien", 14)}}));
    // "Yes" is in both catalogues and shows which one wins; "No" is only here and shows that a
    // miss in the first goes on to the second.
    locale.Put("de", "second", MoFile({{"Yes", "Jawohl"}, {"No", "Nein"}}));
    // "missing" has no file and must not keep the names after it from being read.
    Use("de", {"missing", "first", "second"});
    EXPECT_EQ(Translate("Yes"), "Ja");
    EXPECT_EQ(Translate("No"), "Nein");
    EXPECT_EQ(Translate("file"), "Datei");  // a plural entry answers with its first form
    EXPECT_EQ(Translate(""), "");           // the header entry is no translation
}

TEST_F(Translator, ACatalogueAddedOrReplacedLaterIsRead) {
    Use("de", {"late"});
    EXPECT_EQ(Translate("Yes"), "Yes");
    locale.Put("de", "late", MoFile({{"Yes", "Ja"}}));
    // "other" has no file either; adding the name alone is enough to have "late" read again.
    TranslatorAddCatalog("other");  // any change of the set reloads
    EXPECT_EQ(Translate("Yes"), "Ja");
    locale.Put("de", "late", MoFile({{"Yes", "Jawohl"}}));
    // Choosing the language already in force also rereads the files, so the replaced catalogue
    // answers.
    TranslatorInitialize("de", false);
    EXPECT_EQ(Translate("Yes"), "Jawohl");
}

TEST_F(Translator, BigEndianCataloguesRead) {
    // The same entries with the byte order reversed; a reader recognises the order from the magic
    // number at the start of the file.
    locale.Put("de", "probe", MoFile({{"Yes", "Ja"}}, true));
    Use("de", {"probe"});
    EXPECT_EQ(Translate("Yes"), "Ja");
}

// A damaged file is ignored as a whole; the catalogues after it still answer.
TEST_F(Translator, DamagedCataloguesAreIgnored) {
    const std::string valid = MoFile({{"Yes", "Ja"}});
    // Overwrites four bytes in a copy of the valid file, lowest byte first. 0x00020000 becomes 00
    // 00 02 00, which sets the major revision, held in the upper half of the word, to 2. Each case
    // thus differs from a readable file in a single field.
    auto patched = [&valid](size_t offset, uint32_t value) {
        std::string bytes = valid;
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    // The header takes 28 bytes and the source table two pairs of 8 bytes, so the translation
    // table starts at 44. Its second pair has its length at 52 and its offset at 56. In the count
    // cases, 0xFFFFFFFF times 8 bytes no longer fits 32 bits, while 0x10000000 times 8 does but
    // lies far past the end.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"bad magic", patched(0, 0x12345678)},
        {"unknown major revision", patched(4, 0x00020000)},
        {"count past the end", patched(8, 0x10000000)},
        {"count that wraps", patched(8, 0xFFFFFFFF)},
        {"source table past the end", patched(12, 0xFFFFFFF0)},
        {"translation table past the end", patched(16, static_cast<uint32_t>(valid.size()))},
        // The second pair of the translation table is the "Yes" entry (after the header).
        {"string past the end", patched(28 + 16 + 12, static_cast<uint32_t>(valid.size()))},
        {"length past the end", patched(28 + 16 + 8, 0xFFFFFFFF)},
        {"not UTF-8",
         MoFile({{"Yes", "Ja"}}, false, "Content-Type: text/plain; charset=ISO-8859-1\n")},
    };
    // This undamaged catalogue comes second in the list: its "Nein" shows that the damaged one was
    // passed over without ending the search.
    locale.Put("de", "after", MoFile({{"No", "Nein"}}));
    for (const auto& c : cases) {
        locale.Put("de", "damaged", c.bytes);
        // Has to follow Put in each pass, because the replaced file is read only when the language
        // or the set of catalogues changes.
        Use("de", {"damaged", "after"});
        EXPECT_EQ(Translate("Yes"), "Yes") << c.what;
        EXPECT_EQ(Translate("No"), "Nein") << c.what;
    }
    // Cuts the file at each length from 0 to one byte short of the whole, so that each table and
    // string is broken off at each possible place.
    for (size_t length = 0; length < valid.size(); ++length) {
        locale.Put("de", "damaged", valid.substr(0, length));
        // The names added in the loop above are still in the set, so choosing the language is
        // enough to reread.
        TranslatorInitialize("de", false);
        ASSERT_EQ(Translate("Yes"), "Yes") << "prefix of " << length << " bytes";
    }
    // The same name with the whole file answers again, which shows that the refusals came from the
    // contents and not from the name or folder.
    locale.Put("de", "damaged", valid);
    TranslatorInitialize("de", false);
    EXPECT_EQ(Translate("Yes"), "Ja");
}

// A translation is used only when it is UTF-8 and consumes the same printf arguments as its
// source: callers use translated texts as format strings.
TEST_F(Translator, UnsafeEntriesAreLeftOut) {
    // Flags and widths may differ, since "%5d" takes the same int as "%d", and "%%" takes nothing.
    // "%*d" takes two ints, so "%d" can't replace it. Order counts as well: "%s %d" for "%d %s"
    // has the same kinds but would read each argument as the wrong type.
    const struct {
        const char* source;
        // The last rows break UTF-8 in different ways: ff begins no character, c0 af spells "/" in
        // two bytes instead of one, ed a0 80 is the surrogate U+D800, and c3 lacks its second
        // byte.
        std::string translation;
        bool used;
    } cases[] = {
        {"Device %s", "Gerät %s", true},
        {"Level %d%%", "Stufe %d %%", true},
        {"Chassis %d of %lu", "Chassis %5d von %-3lu", true},
        {"Slot %*d", "Steckplatz %*d", true},
        {"Device %s.", "Gerät %n.", false},
        {"Count %d", "Anzahl %s", false},
        {"Pair %d %s", "Paar %s %d", false},
        {"Long %ld", "Lang %d", false},
        {"Width %*d", "Breite %d", false},
        {"Plain", "Schlicht %s", false},
        {"Name %s", "Name", false},
        {"Umlaut",
         "\xc3\x9c"
         "berl\xc3\xa4nge",
         true},
        {"Stray byte", "Stray \xff", false},
        {"Overlong", "\xc0\xaf", false},
        {"Surrogate", "\xed\xa0\x80", false},
        {"Cut sequence", "Ende \xc3", false},
    };
    // All the rows go into one catalogue, so a refused entry must leave the others usable, unlike
    // a damaged file, which is dropped as a whole.
    std::vector<MoEntry> entries;
    for (const auto& c : cases)
        entries.push_back({c.source, c.translation});
    locale.Put("de", "probe", MoFile(entries));
    Use("de", {"probe"});
    for (const auto& c : cases)
        EXPECT_EQ(Translate(c.source), c.used ? c.translation : std::string(c.source)) << c.source;
}

// Many entries pointing at one long translation: each would be checked and copied again, so
// a file of one megabyte could take gigabytes. Such a catalogue is refused as a whole, and
// reading it stays within a small multiple of its size (checked under an address-space
// limit, in a child, so a regression cannot exhaust the machine's memory).
TEST_F(Translator, CataloguesWithSharedStringsAreRefusedWithinTheirSize) {
    if (!support::kAddressSpaceLimitsWork)
        GTEST_SKIP() << "address-space limits do not work under the sanitizers";
    constexpr size_t kTranslationBytes = 1 << 20;
    constexpr uint32_t kEntries = 200;
    std::vector<MoEntry> entries{{"Yes", std::string(kTranslationBytes, 'J')}};
    for (uint32_t n = 1; n < kEntries; ++n)
        entries.push_back({"Text " + std::to_string(n), ""});
    std::string bytes = MoFile(entries);
    // Every translation but the header's (entry 0) points at the long one (entry 1).
    const size_t translationTable = 28 + 8 * (kEntries + 1);
    for (uint32_t n = 2; n <= kEntries; ++n)
        bytes.replace(translationTable + 8 * n, 8, bytes, translationTable + 8, 8);
    locale.Put("de", "shared", bytes);
    locale.Put("de", "after", MoFile({{"No", "Nein"}}));

    const int status = support::RunInBoundedChild(8 * bytes.size(), [] {
        Use("de", {"shared", "after"});
        return Translate("Yes") == "Yes" && Translate("Text 7") == "Text 7" &&
               Translate("No") == "Nein";
    });
    EXPECT_EQ(status, 0) << "1 when the catalogue was used, 2 when memory ran out";
}

}  // namespace
